/*
 * Builds the widget tree in the constructor, then answers style clicks and repaints from what was
 * built there. CreateControls runs first; InitDemoForm then loads the two header images and sets
 * the opening geometry. A click on a colour button goes to SelectStyle, which takes a style book
 * from GetStyleBook's cache and applies it to the form. A repaint goes through paintEvent to
 * PaintHeader, which works from FMainLayout's geometry and top padding, the two images and
 * FProductTitle.
 */
#include "DemoMainForm.h"

#include <algorithm>

#include "DemoColorButton.h"
#include "DemoElidedLabel.h"
#include "KestAlignLayout.h"
#include "KestAssert.h"
#include "KestResourceLoader.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

// The order ties this table to StyleBookResources: colour N belongs to book N - 1, so crimson at 2
// selects "crimson_style" at 1. Reorder both together.
const std::array<TAlphaColor, TKestDemoForm::StyleButtonCount> TKestDemoForm::StyleButtonColors = {
    0xFFF8F8FF, // ghost white: the default look
    0xFF6495ED, // cornflower blue
    0xFFDC143C, // crimson
    0xFF00CED1, // dark turquoise
    0xFF696969, // dim grey
    0xFF800080, // purple
};

const std::array<const char *, TKestDemoForm::StyleBookCount> TKestDemoForm::StyleBookResources = {
    "cornflowerblue_style", "crimson_style", "darkturquoise_style", "dimgray_style", "purple_style",
};

namespace {

// An aligned container; Size is the extent it keeps (its height when aligned top, its
// width when aligned right), set before aligning so the layout keeps it.
QWidget *CreateLayout(QWidget *Parent, const QString &Name, TAlignLayout Align, QSize Size = QSize(100, 30))
{
    auto *Layout = new QWidget(Parent);
    Layout->setObjectName(Name);
    Layout->resize(Size);
    SetAlign(Layout, Align);
    return Layout;
}

} // namespace

TKestDemoForm::TKestDemoForm(QWidget *Owner, QSize ClientSize) : QWidget(Owner), FDesignedClientSize(ClientSize)
{
    setObjectName(QStringLiteral("KestDemoForm"));
    setWindowTitle(QStringLiteral("KestDemoForm"));
    // Lasts only where InitDemoForm finds no screen; otherwise its setGeometry replaces this size.
    resize(ClientSize);
    CreateControls();
    InitDemoForm();
}

TKestDemoForm::~TKestDemoForm() = default;

void TKestDemoForm::CreateControls()
{
    FMainLayout = CreateLayout(this, QStringLiteral("MainLayout"), TAlignLayout::Client);
    // PaintHeader reads the top value back as the height of the header band, so changing 80 here
    // resizes the header too.
    SetPadding(FMainLayout, QMargins(20, 80, 20, 20));
    // The form sizes freely, as a form does; what does not fit is cut.
    TKestAlignLayout::Of(this)->setSizeConstraint(QLayout::SetNoConstraint);

    // The height 73 is a button's 53 plus the padding of 10 above and below.
    FStyleCustomization =
        CreateLayout(FMainLayout, QStringLiteral("StyleCustomization"), TAlignLayout::Top, QSize(100, 73));
    SetPadding(FStyleCustomization, QMargins(10, 10, 10, 10));
    CreateStyleButtons();

    FSettingsLayout = CreateLayout(FMainLayout, QStringLiteral("SettingsLayout"), TAlignLayout::Right, QSize(207, 30));
    FContents = CreateLayout(FMainLayout, QStringLiteral("Contents"), TAlignLayout::Client);
}

void TKestDemoForm::CreateStyleButtons()
{
    // Arranged once, when the buttons and the description are in.
    QLayout *Band = FStyleCustomization->layout();
    Band->setEnabled(false);
    for (int I = 0; I < StyleButtonCount; ++I) {
        auto *Button = new TKestColorButton(StyleButtonColors[size_t(I)], FStyleCustomization);
        Button->setObjectName(QStringLiteral("StyleButton%1").arg(I));
        Button->resize(60, 53);
        SetMargins(Button, QMargins(0, 0, 50, 0));
        SetAlign(Button, TAlignLayout::Left);
        // Button 0 is the default look (-1), button N the style book N - 1.
        connect(Button, &QAbstractButton::clicked, this, [this, I] { SelectStyle(I - 1); });
        FStyleButtons[size_t(I)] = Button;
    }
    FCustomizationDescription = new TKestElidedLabel(
        QStringLiteral("Press color button to change the style of the main form to see the application's look and "
                       "feel for different themes. You can further customize the behavior of the component from the "
                       "design-time or programmatically."),
        FStyleCustomization);
    FCustomizationDescription->setObjectName(QStringLiteral("CustomizationDescription"));
    // On a narrow form the text is elided; the tool tip shows all of it.
    FCustomizationDescription->setToolTip(FCustomizationDescription->text());
    FCustomizationDescription->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetAlign(FCustomizationDescription, TAlignLayout::Client);
    // A disabled QLayout ignores activate(), so enabling has to come first.
    Band->setEnabled(true);
    Band->activate();
}

void TKestDemoForm::InitDemoForm()
{
    // An image that cannot be read throws out of the constructor; the child widgets made so far
    // are then deleted by the QWidget base.
    FHeaderBitmap = LoadPngResource(QStringLiteral("topheader_png"));
    FLogoBitmap = LoadPngResource(QStringLiteral("vorlanlogo64x64_png"));
    const QScreen *Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (Screen)
        setGeometry(InitialGeometry(Screen->size(), Screen->availableGeometry(), FDesignedClientSize));
}

// The desktop limit is applied last, so it wins over the designed size. With a 1920 x 1080 screen,
// a 1920 x 1040 desktop and a 1143 x 618 design, the halves 960 and 540 are raised to 1143 x 618,
// placed at (388, 211). A default QSize is -1 x -1 and so sets no minimum.
QRect TKestDemoForm::InitialGeometry(const QSize &ScreenSize, const QRect &Desktop, const QSize &Designed)
{
    const int Width = std::min(std::max(RoundHalfEven(ScreenSize.width() * 0.5), Designed.width()), Desktop.width());
    const int Height =
        std::min(std::max(RoundHalfEven(ScreenSize.height() * 0.5), Designed.height()), Desktop.height());
    return QRect(Desktop.left() + (Desktop.width() - Width) / 2, Desktop.top() + (Desktop.height() - Height) / 2,
                 Width, Height);
}

QImage TKestDemoForm::LoadPngResource(const QString &Name)
{
    // Decoded once per process; a missing or broken image is read again for the error.
    const QImage Image = LoadBitmapResource(Name);
    return Image.isNull() ? LoadResourceImage(Name) : Image;
}

TKestColorButton *TKestDemoForm::GetStyleButton(int Index) const
{
    KEST_ASSERT(Index >= 0 && Index < StyleButtonCount);
    return FStyleButtons[size_t(Index)];
}

TStyleBookPtr TKestDemoForm::GetStyleBook(int Index) const
{
    KEST_ASSERT(Index >= 0 && Index < StyleBookCount);
    // Read on first use: a form that keeps the default look parses no book.
    TStyleBookPtr &Book = FStyles[size_t(Index)];
    // Book refers to the mutable cache slot, so the loaded book is kept for later calls even
    // though the method is const. If loading throws, the slot stays empty and the next call tries
    // again.
    if (!Book)
        Book = TStyleBook::LoadFromResource(QString::fromLatin1(StyleBookResources[size_t(Index)]));
    return Book;
}

void TKestDemoForm::SetProductTitle(const QString &Title)
{
    if (Title == FProductTitle)
        return;
    FProductTitle = Title;
    // The title exists only as painted text, so it needs a repaint to appear; the window title is
    // not touched.
    update();
}

void TKestDemoForm::SelectStyle(int Index)
{
    if (Index >= StyleBookCount)
        return;
    // The book is fetched before SetStyleBook runs, so a book that cannot be read throws with the
    // current look still in place.
    SetStyleBook(this, Index < 0 ? nullptr : GetStyleBook(Index));
    update();
}

void TKestDemoForm::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    PaintHeader(Painter);
}

void TKestDemoForm::PaintHeader(QPainter &Painter)
{
    constexpr int Margin = 10;
    const QRect Main = FMainLayout->geometry();
    QRect Band(Main.left(), Main.top(), Main.width(), GetPadding(FMainLayout).top());
    Painter.save();
    QBrush Tiles(FHeaderBitmap);
    // A brush pattern starts at the painter's origin by default; the shift puts a tile's corner at
    // the band's corner wherever MainLayout lies.
    Tiles.setTransform(QTransform::fromTranslate(Band.left(), Band.top()));
    Painter.fillRect(Band, Tiles);

    Band.adjust(Margin, 0, -Margin, 0);
    // The far edges are left + width and top + height because QRect's right() and bottom() lie one
    // pixel short of them. A logo 64 high in a band of 80 gets 8 pixels above and below.
    const TRect Logo = AlignSizeInRect(taLeftJustify, taVerticalCenter, TSize(FLogoBitmap.width(), FLogoBitmap.height()),
                                       TRect(Band.left(), Band.top(), Band.left() + Band.width(), Band.top() + Band.height()));
    Painter.drawImage(QPoint(Logo.Left, Logo.Top), FLogoBitmap);
    // Moves only the left edge, so the title keeps the right margin; after a logo 64 wide it
    // starts 10 + 64 + 10 = 84 pixels into the band.
    Band.setLeft(Band.left() + FLogoBitmap.width() + Margin);

    QFont TitleFont = font();
    TitleFont.setPointSize(20);
    TitleFont.setBold(true);
    Painter.setFont(TitleFont);
    Painter.setPen(QColor::fromRgba(0xFFFFFFFF));
    Painter.drawText(Band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FProductTitle);
    Painter.restore();
}
