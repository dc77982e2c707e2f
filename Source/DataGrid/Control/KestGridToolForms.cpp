/*
 * Builds and paints the floating windows used while a column header is dragged. A tool form holds
 * a size hint in device pixels and a flag that disables painting; SetVisibleOnScreen turns these
 * into a window size, a shape and a show or hide, and paintEvent later asks the virtual
 * RenderImage for the picture again. Each derived form supplies its own image: a styled header
 * cell with icon and caption, or a stored arrow turned to its zone. The size hint must be set
 * before SetVisibleOnScreen, which both derived constructors do.
 */
#include "KestGridToolForms.h"

#include <QPaintEvent>
#include <QPainter>

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGeometry.h"
#include "KestGridColumnBase.h"
#include "KestGridThemeManager.h"
#include "KestGridViewBase.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestStyleManager.h"
#include "KestStyledPrimitive.h"
#include "KestTextRoutines.h"

namespace {

constexpr int HeaderContentSpacing = 3;

// A transparent image of Size device pixels for a screen of that scale.
QImage TransparentImageOf(const TSize &Size, float Scale)
{
    // A QImage with a zero side is null and cannot be painted on, so an empty size still gives 1 x
    // 1. The pixels start uninitialised, hence the fill.
    QImage Image(std::max(Size.cx, 1), std::max(Size.cy, 1), QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    Image.setDevicePixelRatio(Scale);
    return Image;
}

} // namespace

// --- TKestGridToolForm -----------------------------------------------------------------

TKestGridToolForm::TKestGridToolForm() : TKestCustomForm(nullptr, true)
{
    setWindowFlags(windowFlags() | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // show() would otherwise activate the window and could take the focus from the grid in the
    // middle of a drag.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

TKestGridToolForm::~TKestGridToolForm() = default;

void TKestGridToolForm::SetVisibleOnScreen(bool VisibleOnScreen)
{
    const double Scale = GetScreenScale();
    // The hint is in device pixels, the widget size in logical ones: 100 at a scale of 1.5 is
    // 66.67, rounded to 67, and plus 1 gives 68. The extra unit covers what rounding down would
    // cut off.
    resize(RoundHalfEven(FSizeHint.cx / Scale) + 1, RoundHalfEven(FSizeHint.cy / Scale) + 1);
    // Set before RenderImage is called below, because the overrides return an empty image while
    // this flag is set.
    FDisablePaint = !VisibleOnScreen;
    // Without translucency a form shows only its image's shape, and nothing while it
    // paints nothing.
    QImage Image = RenderImage();
    Image.setDevicePixelRatio(Scale);
    if (!ShapeToImage(Image))
        hide();
    else if (VisibleOnScreen)
        show();
    update();
}

QImage TKestGridToolForm::TransparentImage() const
{
    return TransparentImageOf(FSizeHint, GetScreenScale());
}

QImage TKestGridToolForm::RenderImage() const
{
    return TransparentImage();
}

void TKestGridToolForm::paintEvent(QPaintEvent *)
{
    // Painting is disabled while the window is not meant to be seen: it shows nothing.
    if (FDisablePaint) {
        PaintTranslucentImage(QImage());
        return;
    }
    QImage Image = RenderImage();
    Image.setDevicePixelRatio(GetScreenScale());
    PaintTranslucentImage(Image);
}

void TKestGridToolForm::MoveTo(int X, int Y)
{
    setGeometry(X, Y, width(), height());
}

// --- TKestGridDragColumnForm -----------------------------------------------------------

TKestGridDragColumnForm::TKestGridDragColumnForm(TKestGridColumnBase *ColumnBase, const TSize &Size)
    : FColumnBase(ColumnBase)
{
    KEST_ASSERT(ColumnBase);
    SetSizeHint(Size);
    if (const TKestGridViewBase *View = ColumnBase->GetView())
        if (const TStyleBookPtr Book = WindowStyleBook(View->GetGrid()))
            SetStyleBook(this, Book);
    FStyledControl = std::make_unique<TStyledControl>(this);
    FStyledControl->SetStyleLookup(QStringLiteral("headeritemstyle"));
    const double Scale = GetScreenScale();
    FStyledControl->setGeometry(0, 0, RoundHalfEven(Size.cx / Scale), RoundHalfEven(Size.cy / Scale));
    FStyledControl->hide();
}

TKestGridDragColumnForm::~TKestGridDragColumnForm() = default;

TKestStyleOptionHeader TKestGridDragColumnForm::MakeStyleOption() const
{
    TKestStyleOptionHeader Option;
    FColumnBase->InitStyleOption(Option);
    // These follow InitStyleOption so that they replace the column's own values: the header itself
    // may be pressed or hot, but its dragged image is drawn raised and standing alone.
    Option.SelectedPosition = TKestStyleSelectedPosition::NotAdjacent;
    Option.State.Exclude(TKestStyleStateFlag::State_Sunken);
    Option.State.Exclude(TKestStyleStateFlag::State_MouseOver);
    Option.State.Include(TKestStyleStateFlag::State_Raised);
    Option.TextAlignment = taRightJustify;
    Option.Rect = RectFromBounds(0, 0, FSizeHint.cx, FSizeHint.cy);
    return Option;
}

void TKestGridDragColumnForm::PaintColumnDecoration(TKestPainter &, const TKestStyleOptionHeader &) const
{
}

void TKestGridDragColumnForm::PaintColumnHeaderContent(TKestPainter &Painter,
                                                       const TKestStyleOptionHeader &Option) const
{
    Painter.SetTextColor(Option.Palette.GetButtonText());
    DrawIconAndText(Painter, Option.Rect, Option.Icon, Option.Text, Option.TextAlignment,
                    Option.TextVerticalAlignment, FColumnBase->GetTextElideMode(), FColumnBase->GetIconApperance(),
                    FColumnBase->GetTextOrientation(), HeaderContentSpacing);
}

void TKestGridDragColumnForm::PaintHeader(TKestPainter &Painter) const
{
    const TKestStyleOptionHeader Option = MakeStyleOption();
    Painter.SetFont(Option.Font);
    PaintColumnDecoration(Painter, Option);
    PaintColumnHeaderContent(Painter, Option);
}

QImage TKestGridDragColumnForm::RenderImage() const
{
    const float Scale = GetScreenScale();
    QImage Image = TransparentImage();
    if (FDisablePaint)
        return Image;
    const double Opacity = IsTranslucencyAvailable() ? HeaderOpacity : 1.0;
    QPainter Canvas(&Image);
    Canvas.setOpacity(Opacity);
    FStyledControl->ApplyStyleLookup();
    // The style is painted in logical units, since the image carries the screen's ratio, whereas
    // PaintHeader works with an option rectangle in device pixels.
    FStyledControl->PaintStyle(Canvas, QRectF(0, 0, FSizeHint.cx / Scale, FSizeHint.cy / Scale));
    TKestPainter Painter(Canvas, float(Opacity));
    PaintHeader(Painter);
    return Image;
}

// --- TKestGridColumnArrowForm ----------------------------------------------------------

TKestGridColumnArrowForm::TKestGridColumnArrowForm(TKestCustomDataGrid *Grid, TKestGridLayoutZone ArrowDirection)
    : FArrowDirection(ArrowDirection)
{
    KEST_ASSERT(Grid);
    QImage Arrow = LoadDataGridBitmap(QStringLiteral("grid_arrow_png"));
    if (const TKestGridThemeManager *Theme = Grid->GetThemeManager())
        TintBitmap(Arrow, Theme->ShadeColor());
    const TPoint Size = ScalePointF(TPointF(ArrowSize, ArrowSize), Grid->GetControlScale());
    FArrowBitmap = ResizeBitmap(Arrow, TSize(Size.X, Size.Y));
    // A quarter turn swaps width and height, so the window for a left or right arrow takes them
    // exchanged.
    if (ArrowDirection == ZoneLeft || ArrowDirection == ZoneRight)
        SetSizeHint(TSize(Size.Y, Size.X));
    else
        SetSizeHint(TSize(Size.X, Size.Y));
}

TKestGridColumnArrowForm::~TKestGridColumnArrowForm() = default;

QImage TKestGridColumnArrowForm::RenderImage() const
{
    // A ratio of 1 keeps the drawing below in device pixels, the unit of the bitmap's width and
    // height. SetVisibleOnScreen and paintEvent set the screen's ratio on the result.
    QImage Image = TransparentImageOf(FSizeHint, 1.0f);
    if (FDisablePaint || FArrowBitmap.isNull())
        return Image;
    const int W = FArrowBitmap.width();
    const int H = FArrowBitmap.height();
    QPainter Canvas(&Image);
    // The stored arrow points down; the turn makes it point the zone's way.
    switch (FArrowDirection) {
    case ZoneLeft:
        // Rotation is about the origin, so the bitmap is drawn at an offset that brings it back
        // into the image. This turn maps (x, y) to (-y, x): drawn at (0, -H), y runs from -H to 0
        // and lands on x from H to 0, and the downward tip ends on the left.
        Canvas.rotate(90);
        Canvas.drawImage(QPoint(0, -H), FArrowBitmap);
        break;
    case ZoneRight:
        Canvas.rotate(270);
        Canvas.drawImage(QPoint(-W, 0), FArrowBitmap);
        break;
    case ZoneUp:
        Canvas.rotate(180);
        Canvas.drawImage(QPoint(-W, -H), FArrowBitmap);
        break;
    default:
        Canvas.drawImage(QPoint(0, 0), FArrowBitmap);
        break;
    }
    return Image;
}

