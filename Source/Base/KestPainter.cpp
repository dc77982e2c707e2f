/*
 * Draws shapes, bitmaps and text on a QPainter in device pixels: the constructor scales the canvas
 * by 1 / FScale, and text undoes this while it is laid out. FState holds the pen, fill and font
 * that the drawing methods read and some of them change. PrepareDraw sets opacity and antialiasing
 * before a draw; aligned areas and strokes then end in FillArea, other shapes in QPainter's path
 * and line calls. Each Save needs its Restore before the painter is destroyed.
 */
#include "KestPainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QtDebug>

#include <cmath>

#include "KestAssert.h"
#include "KestGeometry.h"
#include "KestTextRoutines.h"
#include "KestTextWrap.h"

// ---------------------------------------------------------------------------------
// Conversions to Qt

namespace {

QColor ToQColor(TAlphaColor Color)
{
    return QColor::fromRgba(Color);
}

QBrush ToQBrush(const TBrush &Brush)
{
    if (Brush.Kind == TBrushKind::None)
        return Qt::NoBrush;
    if (Brush.Kind == TBrushKind::Bitmap && !Brush.Bitmap.isNull())
        return QBrush(Brush.Bitmap);
    return QBrush(ToQColor(Brush.Color));
}

// Dash patterns in units of the stroke thickness (on, off, ...); empty for solid.
QList<qreal> DashPattern(TStrokeDash Dash)
{
    // Even entries are painted and odd ones left out; each list has an even length, so
    // FillStrokeBand can wrap its index without swapping the two. Custom has no pattern here and
    // gives a solid stroke.
    switch (Dash) {
    case TStrokeDash::Dash: return {3, 1};
    case TStrokeDash::Dot: return {1, 1};
    case TStrokeDash::DashDot: return {3, 1, 1, 1};
    case TStrokeDash::DashDotDot: return {3, 1, 1, 1, 1, 1};
    case TStrokeDash::Solid:
    case TStrokeDash::Custom: break;
    }
    return {};
}

// The device pixels an aliased fill covers: those whose centres lie inside the area.
QRectF PixelCover(const QRectF &Area)
{
    // Pixel n has its centre at n + 0.5, hence the shift: an area from 0.5 to 1.5 becomes 0 to 1,
    // and one from 0.6 to 1.4 holds no centre and becomes empty. Neighbouring areas round their
    // shared edge alike, so no pixel between them is painted twice or missed.
    const auto Edge = [](qreal V) { return std::ceil(V - 0.5); };
    return QRectF(QPointF(Edge(Area.left()), Edge(Area.top())), QPointF(Edge(Area.right()), Edge(Area.bottom())));
}

Qt::Alignment ToQtAlignment(TAlignment Alignment, TVerticalAlignment VerticalAlignment)
{
    Qt::Alignment Result;
    switch (AlignmentToTextAlign(Alignment)) {
    case TTextAlign::Leading: Result = Qt::AlignLeft; break;
    case TTextAlign::Center: Result = Qt::AlignHCenter; break;
    case TTextAlign::Trailing: Result = Qt::AlignRight; break;
    }
    switch (VertAlignmentToTextAlign(VerticalAlignment)) {
    case TTextAlign::Leading: Result |= Qt::AlignTop; break;
    case TTextAlign::Center: Result |= Qt::AlignVCenter; break;
    case TTextAlign::Trailing: Result |= Qt::AlignBottom; break;
    }
    return Result;
}

// Word trimming cuts after the last whole word that fits, character trimming anywhere.
QString TrimText(const QString &Text, const QFont &Font, qreal Width, TTextTrimming Trimming)
{
    const QFontMetricsF Metrics(Font);
    const QString Elided = Metrics.elidedText(Text, Qt::ElideRight, Width);
    if (Trimming != TTextTrimming::Word || Elided == Text)
        return Elided;
    const QString Ellipsis(QChar(0x2026));
    const qsizetype Kept = Elided.size() - (Elided.endsWith(Ellipsis) ? 1 : 0);
    // One character past the cut is searched too, so a word that ends just at the cut stays. For
    // "one two three", a cut after "one two" has Kept 7 and finds the space at 7; a cut after "one
    // tw" finds the one at 3 and keeps "one". With no space found, the character cut stands.
    const qsizetype Space = Text.left(Kept + 1).lastIndexOf(QLatin1Char(' '));
    return Space > 0 ? Text.left(Space).trimmed() + Ellipsis : Elided;
}

// Wrapped text that overflows the box keeps the lines that fit; the last of them is trimmed.
QString TrimWrappedText(const QString &Text, const QFont &Font, const QSizeF &Box, TTextTrimming Trimming)
{
    const QStringList Lines = WrapTextAtWords(Text, Font, Box.width()).split(u'\n');
    const qreal LineHeight = QFontMetricsF(Font).height();
    // The first line always shows.
    const qsizetype Shown = std::max<qsizetype>(1, qsizetype(Box.height() / std::max<qreal>(1, LineHeight)));
    if (Lines.size() <= Shown)
        return Text;
    QStringList Kept = Lines.mid(0, Shown - 1);
    Kept << TrimText(Lines.mid(Shown - 1).join(u' '), Font, Box.width(), Trimming);
    return Kept.join(u'\n');
}

Qt::TextElideMode ToQtElideMode(TKestTextElideMode Mode)
{
    switch (Mode) {
    case TKestTextElideMode::ElideLeft: return Qt::ElideLeft;
    case TKestTextElideMode::ElideMiddle: return Qt::ElideMiddle;
    case TKestTextElideMode::ElideRight: return Qt::ElideRight;
    case TKestTextElideMode::ElideNone: break;
    }
    return Qt::ElideNone;
}

} // namespace

// ---------------------------------------------------------------------------------
// Construction and state

struct TKestPainter::TNullCanvas
{
    // Image stands before Painter because members are built in this order and destroyed in
    // reverse: the painter needs the image for its whole life.
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    QPainter Painter{&Image};
};

TKestPainter::TKestPainter(QPainter &Canvas, double AbsoluteOpacity)
    : FAbsoluteOpacity(float(AbsoluteOpacity)), FCanvas(&Canvas), FPlatformCanvas(&Canvas)
{
    // An inactive painter has no device to ask for its pixel ratio, so drawing then goes to a
    // one-pixel image instead.
    if (!Canvas.isActive()) {
        FNullCanvas = std::make_unique<TNullCanvas>();
        FNullCanvas->Painter.setFont(QGuiApplication::font());
        FPlatformCanvas = &FNullCanvas->Painter;
    }
    FScale = float(FPlatformCanvas->device()->devicePixelRatioF());
    FState.PenBrush = TBrush(TBrushKind::Solid, 0xFF000000);
    FState.Fill = TBrush(TBrushKind::Solid, 0xFF000000);
    FState.Font = FPlatformCanvas->font();
    FStates.reserve(5);
    // This save pairs with the last restore in the destructor and must come before the scale, so
    // the caller gets the canvas back with its own transform.
    FPlatformCanvas->save();
    FPlatformCanvas->scale(1.0 / FScale, 1.0 / FScale);
}

// A destructor must not throw: unbalanced saves are reported and undone.
TKestPainter::~TKestPainter()
{
    if (!FStates.empty())
        qCritical("Assertion failure (%s, line %d): painter destroyed with %d saved states", __FILE__, __LINE__,
                  int(FStates.size()));
    // Only states with CanvasSaved have a canvas save to undo; one restore too many or too few
    // would leave the caller's QPainter stack out of step.
    while (!FStates.empty()) {
        if (FStates.back().CanvasSaved)
            FPlatformCanvas->restore();
        FStates.pop_back();
    }
    FPlatformCanvas->restore();
}

void TKestPainter::Save()
{
    FStates.push_back({FState, FPlatformCanvas->worldTransform(), false});
}

void TKestPainter::Restore()
{
    KEST_ASSERT(!FStates.empty());
    TSavedState &Saved = FStates.back();
    FState = Saved.State;
    if (Saved.CanvasSaved)
        FPlatformCanvas->restore();
    else
        FPlatformCanvas->setWorldTransform(Saved.Transform);
    FStates.pop_back();
}

void TKestPainter::SaveCanvasForClip()
{
    // At most one canvas save is made for each saved state. With no state saved, nothing is pushed
    // and the clip lasts until the destructor's final restore.
    if (!FStates.empty() && !FStates.back().CanvasSaved) {
        FPlatformCanvas->save();
        FStates.back().CanvasSaved = true;
    }
}

void TKestPainter::Translate(int OffsetX, int OffsetY)
{
    if (OffsetX == 0 && OffsetY == 0)
        return;
    FPlatformCanvas->translate(OffsetX, OffsetY);
}

// Uniform scales commute, so scaling the device-pixel system equals scaling the logical one.
void TKestPainter::SetScale(float AScaleX, float AScaleY)
{
    FPlatformCanvas->scale(AScaleX / FScale, AScaleY / FScale);
}

void TKestPainter::Rotate(float Angle)
{
    FPlatformCanvas->rotate(Angle);
}

void TKestPainter::IntersectClipRect(const TRect &R)
{
    // This has to come before the clip changes; otherwise the canvas save would hold the narrowed
    // clip, and Restore could not widen it again.
    SaveCanvasForClip();
    FPlatformCanvas->setClipRect(R.ToQRect(), Qt::IntersectClip);
}

void TKestPainter::Clear(TAlphaColor Color)
{
    QPainter &C = *FPlatformCanvas;
    // Transform and clip are set aside so that the fill reaches the whole device. Source mode
    // overwrites the pixels, alpha included, so a transparent colour erases instead of doing
    // nothing.
    C.save();
    C.resetTransform();
    C.setClipping(false);
    C.setOpacity(1.0);
    C.setCompositionMode(QPainter::CompositionMode_Source);
    // At least the device in logical units (more for a scaled image; the device clips).
    const QRect Whole(0, 0, C.device()->width(), C.device()->height());
    C.fillRect(Whole, ToQColor(Color));
    C.restore();
}

void TKestPainter::ClearRect(const TRect &R, TAlphaColor Color)
{
    QPainter &C = *FPlatformCanvas;
    C.save();
    C.setOpacity(1.0);
    C.setCompositionMode(QPainter::CompositionMode_Source);
    C.fillRect(R.ToQRect(), ToQColor(Color));
    C.restore();
}

void TKestPainter::SetPenColor(TAlphaColor Color)
{
    FState.PenBrush = TBrush(TBrushKind::Solid, Color);
}

void TKestPainter::SetTextColor(TAlphaColor Color)
{
    // Text and fills share FState.Fill, so a later FillRect or FillRoundedRect also changes the
    // text colour; set this after such fills and before drawing text.
    FState.Fill = TBrush(TBrushKind::Solid, Color);
}

// ---------------------------------------------------------------------------------
// Drawing helpers

void TKestPainter::PrepareDraw(bool Antialiased)
{
    // QPainter keeps both settings from one call to the next; without this, a rectangle drawn
    // after text would be antialiased.
    FPlatformCanvas->setOpacity(GetOpacity());
    FPlatformCanvas->setRenderHint(QPainter::Antialiasing, Antialiased);
}

void TKestPainter::FillArea(const QRectF &Area, const TBrush &Brush)
{
    if (Area.isEmpty() || Brush.Kind == TBrushKind::None)
        return;
    QPainter &C = *FPlatformCanvas;
    // Tiled bitmaps go on to the textured brush below. TileStretch fits the bitmap to Area; any
    // other mode draws it at its own size from the top left corner, and the clip cuts off what
    // sticks out.
    if (Brush.Kind == TBrushKind::Bitmap && !Brush.Bitmap.isNull() && Brush.WrapMode != TWrapMode::Tile) {
        C.save();
        C.setClipRect(Area, Qt::IntersectClip);
        C.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (Brush.WrapMode == TWrapMode::TileStretch)
            C.drawImage(Area, Brush.Bitmap);
        else
            C.drawImage(Area.topLeft(), Brush.Bitmap);
        C.restore();
        return;
    }
    if (Brush.Kind == TBrushKind::Solid)
        C.fillRect(Area, ToQColor(Brush.Color)); // the engine's fast path for colours
    else
        C.fillRect(Area, ToQBrush(Brush));
}

// An axis-aligned stroke band: solid, or cut into dashes along its long side. Every
// piece covers whole device pixels.
void TKestPainter::FillStrokeBand(const QRectF &Band, bool Horizontal)
{
    const QList<qreal> Pattern = DashPattern(FState.PenDash);
    if (Pattern.isEmpty()) {
        FillArea(PixelCover(Band), FState.PenBrush);
        return;
    }
    // The minimum of 1 keeps Pos moving; with a thickness of 0 the loop below would never end.
    const qreal Unit = std::max<qreal>(FState.PenThickness, 1);
    const qreal Start = Horizontal ? Band.left() : Band.top();
    const qreal End = Horizontal ? Band.right() : Band.bottom();
    qreal Pos = Start;
    // With thickness 2 and the pattern 3, 1, a band from 0 to 20 gets pieces at 0-6, 8-14 and
    // 16-20, the last cut short by End. The pattern starts anew with each band, so with each side
    // of a rectangle.
    for (qsizetype I = 0; Pos < End; I = (I + 1) % Pattern.size()) {
        const qreal Next = std::min(End, Pos + Pattern[I] * Unit);
        if (I % 2 == 0) {
            const QRectF Piece = Horizontal ? QRectF(QPointF(Pos, Band.top()), QPointF(Next, Band.bottom()))
                                            : QRectF(QPointF(Band.left(), Pos), QPointF(Band.right(), Next));
            FillArea(PixelCover(Piece), FState.PenBrush);
        }
        Pos = Next;
    }
}

QPen TKestPainter::MakePen() const
{
    // Qt counts dash lengths in pen widths, as DashPattern does, so the pattern is not multiplied
    // by the thickness here.
    QPen Pen(ToQBrush(FState.PenBrush), FState.PenThickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (FState.PenBrush.Kind == TBrushKind::None)
        Pen.setStyle(Qt::NoPen);
    else if (const QList<qreal> Pattern = DashPattern(FState.PenDash); !Pattern.isEmpty())
        Pen.setDashPattern(Pattern);
    return Pen;
}

void TKestPainter::StrokePath(const QPainterPath &Path, bool Antialiased)
{
    PrepareDraw(Antialiased);
    FPlatformCanvas->strokePath(Path, MakePen());
}

// ---------------------------------------------------------------------------------
// Shapes

void TKestPainter::DrawRect(const TRect &R)
{
    if (R.IsEmpty())
        return;
    PrepareDraw(false);
    const qreal T = FState.PenThickness;
    const qreal L = R.Left, Tp = R.Top, Rt = R.Right, B = R.Bottom;
    // With R at least two thicknesses wide and high, the border lies inside it and the bands do
    // not overlap, so a translucent pen blends evenly at the corners. For R from 0,0 to 10,10 and
    // thickness 1, the side bands run from 1 to 9.
    FillStrokeBand(QRectF(QPointF(L, Tp), QPointF(Rt, Tp + T)), true);
    FillStrokeBand(QRectF(QPointF(L, B - T), QPointF(Rt, B)), true);
    FillStrokeBand(QRectF(QPointF(L, Tp + T), QPointF(L + T, B - T)), false);
    FillStrokeBand(QRectF(QPointF(Rt - T, Tp + T), QPointF(Rt, B - T)), false);
}

void TKestPainter::DrawRect(const TRect &R, TAlphaColor Color)
{
    SetPenColor(Color);
    DrawRect(R);
}

void TKestPainter::DrawRoundedRect(const TRect &R, TAlphaColor Color, float RadiusX, float RadiusY)
{
    SetPenColor(Color);
    const qreal H = FState.PenThickness / 2.0;
    QPainterPath Path;
    // The stroke is centred on the path, so the path moves in by half the thickness: with
    // thickness 2, an edge at 0 moves to 1 and is painted from 0 to 2. The radii are logical and
    // need FScale; R is in device pixels already.
    Path.addRoundedRect(QRectF(R.ToQRect()).adjusted(H, H, -H, -H), RadiusX * FScale, RadiusY * FScale);
    StrokePath(Path, true);
}

void TKestPainter::FillRect(const TRect &R, TAlphaColor Color)
{
    FState.Fill.Kind = TBrushKind::Solid;
    FState.Fill.Color = Color;
    PrepareDraw(false);
    FillArea(R.ToQRect(), FState.Fill);
}

void TKestPainter::FillRect(const TRect &R, const TBrush &Brush)
{
    FState.Fill = Brush;
    PrepareDraw(false);
    FillArea(R.ToQRect(), FState.Fill);
}

void TKestPainter::FillRoundedRect(const TRect &R, TAlphaColor Color, float RadiusX, float RadiusY)
{
    FState.Fill.Kind = TBrushKind::Solid;
    FState.Fill.Color = Color;
    QPainterPath Path;
    Path.addRoundedRect(QRectF(R.ToQRect()), RadiusX * FScale, RadiusY * FScale);
    PrepareDraw(true);
    FPlatformCanvas->fillPath(Path, ToQBrush(FState.Fill));
}

// Both points move by half the thickness right and down, so the stroke of a horizontal
// line at row y covers rows y .. y + t - 1.
void TKestPainter::DrawLine(TPoint P1, TPoint P2)
{
    const qreal H = FState.PenThickness / 2.0;
    const QPointF A(P1.X + H, P1.Y + H), B(P2.X + H, P2.Y + H);
    PrepareDraw(false);
    if (P1.Y == P2.Y) {
        // The band is shifted along its length too, and its end point is left out: with thickness
        // 1, x from 2 to 6 spans 2.5 to 6.5 and paints columns 2 to 5. Two equal points give an
        // empty band and paint nothing.
        FillStrokeBand(QRectF(QPointF(std::min(A.x(), B.x()), A.y() - H), QPointF(std::max(A.x(), B.x()), A.y() + H)),
                       true);
    } else if (P1.X == P2.X) {
        FillStrokeBand(QRectF(QPointF(A.x() - H, std::min(A.y(), B.y())), QPointF(A.x() + H, std::max(A.y(), B.y()))),
                       false);
    } else {
        FPlatformCanvas->setPen(MakePen());
        FPlatformCanvas->drawLine(A, B);
    }
}

void TKestPainter::DrawPolygon(const QPolygonF &Points)
{
    QPainterPath Path;
    // addPolygon does not close the outline; the last side is drawn only if Points ends with its
    // first point again.
    Path.addPolygon(Points);
    StrokePath(Path, true);
}

void TKestPainter::FillPolygon(const QPolygonF &Points)
{
    QPainterPath Path;
    Path.addPolygon(Points);
    PrepareDraw(true);
    FPlatformCanvas->fillPath(Path, ToQBrush(FState.Fill));
}

void TKestPainter::DrawPath(const TKestPainterPath &Path)
{
    StrokePath(Path.Data(), true);
}

void TKestPainter::FillPath(const TKestPainterPath &Path, const TBrush *ABrush)
{
    PrepareDraw(true);
    // A brush passed in serves this call only; unlike in FillRect, FState.Fill keeps its value.
    FPlatformCanvas->fillPath(Path.Data(), ToQBrush(ABrush ? *ABrush : FState.Fill));
}

// ---------------------------------------------------------------------------------
// Bitmaps

void TKestPainter::DrawBitmap(TPoint Pos, const QImage &Bitmap, const TRect &SrcRect, bool HighSpeed)
{
    DrawBitmap(RectFromPointSize(Pos, SrcRect.Size()), Bitmap, SrcRect, HighSpeed);
}

void TKestPainter::DrawBitmap(const TRect &R, const QImage &Bitmap, const TRect &SrcRect, bool HighSpeed)
{
    if (R.IsEmpty() || SrcRect.IsEmpty() || Bitmap.isNull())
        return;
    PrepareDraw(false);
    FPlatformCanvas->setRenderHint(QPainter::SmoothPixmapTransform, !HighSpeed);
    FPlatformCanvas->drawImage(QRectF(R.ToQRect()), Bitmap, QRectF(SrcRect.ToQRect()));
}

void TKestPainter::DrawBitmap(TPoint Pos, const QImage &Bitmap, bool HighSpeed)
{
    DrawBitmap(RectFromPointSize(Pos, TSize(Bitmap.width(), Bitmap.height())), Bitmap, HighSpeed);
}

void TKestPainter::DrawBitmap(const TRect &R, const QImage &Bitmap, bool HighSpeed)
{
    DrawBitmap(R, Bitmap, RectFromBounds(0, 0, Bitmap.width(), Bitmap.height()), HighSpeed);
}

void TKestPainter::DrawBitmap(const TRect &R, const QImage &Bitmap, bool HighSpeed, float Opacity)
{
    const float Own = FOpacity;
    // The overload called below takes no opacity, so the painter's own value is changed for the
    // call: 0.5 with Opacity 0.5 sets 0.25, and the old value comes back afterwards.
    FOpacity = Own * Opacity;
    DrawBitmap(R, Bitmap, HighSpeed);
    FOpacity = Own;
}

// ---------------------------------------------------------------------------------
// Text

void TKestPainter::DrawText(const TRect &R, const QString &Text, bool WordWrap, TFillTextFlags Flags,
                            TAlignment Alignment, TVerticalAlignment VerticalAlignment, TTextTrimming Trimming)
{
    QString Shown = Text;
    // Trimming measures against the logical box, the units in which DrawLaidOutText lays the text
    // out; in device pixels the width would be off by the factor FScale.
    const TRectF Box = FromPixelRect(R);
    if (Trimming != TTextTrimming::None)
        Shown = WordWrap ? TrimWrappedText(Text, FState.Font, QSizeF(Box.Width(), Box.Height()), Trimming)
                         : TrimText(Text, FState.Font, Box.Width(), Trimming);
    DrawLaidOutText(R, Shown, ToQtAlignment(Alignment, VerticalAlignment), WordWrap,
                    Flags.Contains(TFillTextFlag::RightToLeft));
}

namespace {

// The elided forms of the texts painted lately: a repaint draws the same captions at the
// same widths again, and eliding lays each text out once more than drawing does.
class TElidedTexts
{
public:
    QString Elided(const QFont &Font, const QString &Text, Qt::TextElideMode Mode, qreal Width)
    {
        const TKey Key{Font, Text, Mode, Width};
        const auto Found = FTexts.constFind(Key);
        if (Found != FTexts.constEnd())
            return *Found;
        // A full table is emptied at once, with no order of age kept; texts still in use are added
        // again when next drawn.
        if (FTexts.size() >= MaxTexts)
            FTexts.clear();
        const QString Shown = QFontMetricsF(Font).elidedText(Text, Mode, Width);
        FTexts.insert(Key, Shown);
        return Shown;
    }

private:
    static constexpr qsizetype MaxTexts = 2048;
    struct TKey
    {
        QFont Font;
        QString Text;
        Qt::TextElideMode Mode;
        qreal Width;
        bool operator==(const TKey &Other) const
        {
            return Mode == Other.Mode && Width == Other.Width && Text == Other.Text && Font == Other.Font;
        }
    };
    // Equal keys must hash alike, so this uses just the fields that operator== compares.
    friend size_t qHash(const TKey &Key, size_t Seed) { return qHashMulti(Seed, Key.Text, Key.Font, int(Key.Mode), Key.Width); }
    QHash<TKey, QString> FTexts;
};

} // namespace

void TKestPainter::DrawElidedText(const TRect &R, const QString &Text, TAlignment Alignment,
                                  TVerticalAlignment VerticalAlignment, TKestTextElideMode ElideMode)
{
    // One table per thread, shared by the painters there and kept after they are gone, so no lock
    // is needed.
    thread_local TElidedTexts Texts;
    const QString Shown = Texts.Elided(FState.Font, Text, ToQtElideMode(ElideMode), FromPixelRect(R).Width());
    DrawLaidOutText(R, Shown, ToQtAlignment(Alignment, VerticalAlignment), false, false);
}

// Text is laid out in logical units: the device-pixel scale is undone for the call.
void TKestPainter::DrawLaidOutText(const TRect &R, const QString &Text, Qt::Alignment Alignment, bool WordWrap,
                                   bool RightToLeft)
{
    if (R.IsEmpty() || Text.isEmpty())
        return;
    QPainter &C = *FPlatformCanvas;
    const QTransform Saved = C.worldTransform();
    // This cancels the 1 / FScale of the constructor: at a pixel ratio of 2, a rectangle 200 wide
    // is laid out as 100 logical units, and the font keeps its logical size.
    C.scale(FScale, FScale);
    PrepareDraw(true);
    const QRectF Box = FromPixelRect(R).ToQRectF();
    C.setFont(FState.Font);
    // Text takes only the colour of the fill, even when the brush holds a bitmap.
    C.setPen(ToQColor(FState.Fill.Color));
    const Qt::LayoutDirection Direction = C.layoutDirection();
    if (RightToLeft)
        C.setLayoutDirection(Qt::RightToLeft);
    // QPainter lays wrapped lines out only until Box is full and aligns those, so a centred
    // or bottom-aligned text taller than Box would lose part of its first line: such a text
    // starts at the top. Without Qt::TextDontClip, QPainter clips to Box itself, and only
    // when the laid-out text exceeds it.
    // A wrapped text is broken into lines here (at words, a word wider than the box within
    // it), as measuring breaks it; Qt then breaks at those line breaks only.
    const QString Shown = WordWrap ? WrapTextAtWords(Text, FState.Font, Box.width()) : Text;
    int Flags = int(Alignment);
    if (WordWrap && !(Alignment & Qt::AlignTop) && C.boundingRect(Box, Flags, Shown).height() > Box.height())
        Flags = (Flags & ~int(Qt::AlignVertical_Mask)) | Qt::AlignTop;
    C.drawText(Box, Flags, Shown);
    // Direction and transform are put back by hand; the font and pen stay changed on the canvas,
    // and the next text call sets them again.
    C.setLayoutDirection(Direction);
    C.setWorldTransform(Saved);
}

TSize TKestPainter::BoundedText(const QString &Text, bool WordWrap, const QFont *Font) const
{
    const TKestCanvasInfo Info = GetCanvasInfo();
    return MeasureBoundedText(&Info, Text, WordWrap, Font);
}

TSize TKestPainter::BoundedText(const TRect &R, const QString &Text, bool WordWrap, const QFont *Font) const
{
    const TKestCanvasInfo Info = GetCanvasInfo();
    return LayoutTextRect(&Info, R, Text, WordWrap, Font);
}

int TKestPainter::FontHeight(const QFont *Font) const
{
    const TKestCanvasInfo Info = GetCanvasInfo();
    return FontLineHeight(&Info, Font);
}

// ---------------------------------------------------------------------------------
// Conversions

TRectF TKestPainter::FromPixelRect(const TRect &R) const
{
    // These four conversions apply FScale alone; what Translate, Rotate or SetScale did to the
    // canvas has no part in them.
    return UnscaleRect(R, FScale);
}

TPointF TKestPainter::FromPixelPoint(TPoint P) const
{
    return UnscalePoint(P, FScale);
}

TRect TKestPainter::ToPixelRect(const TRectF &R) const
{
    return ScaleRect(R, FScale);
}

TPoint TKestPainter::ToPixelPoint(TPointF P) const
{
    return ScalePoint(P, FScale);
}

// ---------------------------------------------------------------------------------
// TKestPainterPath

QPointF TKestPainterPath::StrokePoint(int X, int Y) const
{
    // The thickness is read when a point is added, so set it before building the path; a later
    // change leaves earlier points where they are. With thickness 1, (3,4) becomes (3.5,4.5), the
    // centre of that pixel.
    const qreal H = FPainter->GetPenThickness() / 2.0;
    return {X + H, Y + H};
}

void TKestPainterPath::MoveTo(int X, int Y)
{
    FData.moveTo(StrokePoint(X, Y));
}

void TKestPainterPath::LineTo(int X, int Y)
{
    FData.lineTo(StrokePoint(X, Y));
}

// Qt measures angles counter-clockwise; ours run clockwise on screen.
void TKestPainterPath::ArcTo(int X, int Y, int W, int H, float StartAngle, float ArcLength)
{
    // W and H are radii around the centre (X,Y). With centre (10,10), radii 5, start 0 and length
    // 90, the arc runs from (15,10) down to (10,15). arcTo first joins the current point to the
    // start of the arc by a line.
    FData.arcTo(QRectF(X - W, Y - H, 2.0 * W, 2.0 * H), -StartAngle, -ArcLength);
}

void TKestPainterPath::AddRect(const TRect &Rect)
{
    // Unlike in DrawRect, the stroke is centred on the shifted outline: with thickness 1 and Right
    // 10, the right side paints column 10, not 9.
    MoveTo(Rect.Left, Rect.Top);
    LineTo(Rect.Right, Rect.Top);
    LineTo(Rect.Right, Rect.Bottom);
    LineTo(Rect.Left, Rect.Bottom);
    LineTo(Rect.Left, Rect.Top);
    // Closing gives the first corner a join in place of two flat ends.
    CloseSubpath();
}

void TKestPainterPath::AddRoundedRect(const TRect &Rect, float RadiusX, float RadiusY)
{
    KEST_ASSERT(RadiusX <= 0 && RadiusY <= 0);
    AddRect(Rect);
}
