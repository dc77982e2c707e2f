/*
 * Shows a filter history as a column of clickable texts and makes the clicked entry the current
 * one. ShowAt stores the history, lets BuildItems replace and measure the item widgets, then sizes
 * and opens the popup from those measurements. An item's position in FItems equals its entry's
 * index in the history, and ItemClick relies on this to turn a widget into an index. The history
 * pointer is kept until Closed clears it.
 */
#include "KestGridFilterHistoryPopup.h"

#include "KestGridFilter.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestTextRoutines.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These margins belong to the glass bitmap that DrawBitmapNineGrid cuts up, so a different bitmap
// needs them checked again.
constexpr int GlassMarginLeft = 6;
constexpr int GlassMarginTop = 6;
constexpr int GlassMarginRight = 5;
constexpr int GlassMarginBottom = 5;
// Applied at the left and right of the widget, and once more on all four sides inside the glass:
// the text starts at 6 with the glass and at 3 without it.
constexpr int FaceInset = 3;
constexpr int TitlePadding = 3;
constexpr TAlphaColor TextShadowColor = 0xA0000000;

} // namespace

// ---------------------------------------------------------------------------------
// TKestGridFilterTextWidget

TKestGridFilterTextWidget::TKestGridFilterTextWidget(QWidget *Owner)
    : QAbstractButton(Owner), FBGGlass(LoadDataGridBitmap(QStringLiteral("glass_background_rounded_png")))
{
    // paintEvent takes the text color from this entry. SetPalette replaces the whole palette, so a
    // new one has to bring its own WindowText.
    FPalette.SetColor(TKestPalette::WindowText, TextColor);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TKestGridFilterTextWidget::SetText(const QString &Text)
{
    setText(Text);
    updateGeometry();
}

QSize TKestGridFilterTextWidget::SizeHint() const
{
    const QSize Text = fontMetrics().size(Qt::TextSingleLine, text());
    return QSize(Text.width() + TextPadding, Text.height() + TextPadding);
}

void TKestGridFilterTextWidget::SetGlassHighlight(bool Glass)
{
    FGlassHighlight = Glass;
    update();
}

void TKestGridFilterTextWidget::SetPalette(const TKestPalette &Palette)
{
    FPalette = Palette;
    update();
}

// Paints from back to front: glass, translucent tint, text shadow, text. Without the glass
// highlight there is no tint either, so hovering and pressing change nothing visible.
void TKestGridFilterTextWidget::paintEvent(QPaintEvent *)
{
    QPainter Canvas(this);
    TKestPainter Painter(Canvas, 1.0);
    TRect R(FaceInset, 0, width() - FaceInset, height());
    if (FGlassHighlight) {
        DrawBitmapNineGrid(Painter, R, FBGGlass, GlassMarginLeft, GlassMarginTop, GlassMarginRight, GlassMarginBottom);
        // Keeps tint and text inside the glass rim: in a widget of 90 x 26 the glass spans 3 to 87
        // across, the tint 6 to 84 across and 3 to 23 down.
        R = TRect(R.Left + FaceInset, R.Top + FaceInset, R.Right - FaceInset, R.Bottom - FaceInset);
        float Opacity = 0.1f;
        TAlphaColor Color = 0xFFFFFFFF;
        // The pressed case is tested first because FMouseOver holds in both branches; the other
        // way round the dark tint would not be reached.
        if (isDown() && FMouseOver) {
            Opacity = 0.2f;
            Color = 0xFF000000;
        } else if (FMouseOver) {
            Opacity = 0.3f;
        }
        Painter.SetOpacity(Opacity);
        Painter.FillRect(R, Color);
        // Back to full opacity, or the shadow and the text would be drawn as faintly as the tint.
        Painter.SetOpacity(1.0f);
    }
    Painter.SetFont(font());
    // A soft shadow keeps the light text readable on the light glass.
    Painter.SetTextColor(TextShadowColor);
    Painter.DrawText(TRect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1), text(), false, {}, taLeftJustify,
                     taVerticalCenter, TTextTrimming::None);
    Painter.SetTextColor(FPalette.GetWindowText());
    Painter.DrawText(R, text(), false, {}, taLeftJustify, taVerticalCenter, TTextTrimming::None);
}

void TKestGridFilterTextWidget::enterEvent(QEnterEvent *Event)
{
    QAbstractButton::enterEvent(Event);
    FMouseOver = true;
    update();
}

void TKestGridFilterTextWidget::leaveEvent(QEvent *Event)
{
    QAbstractButton::leaveEvent(Event);
    FMouseOver = false;
    update();
}

void TKestGridFilterTextWidget::mousePressEvent(QMouseEvent *Event)
{
    // The base handler goes first, as it sets the down state that paintEvent reads.
    QAbstractButton::mousePressEvent(Event);
    update();
}

void TKestGridFilterTextWidget::mouseReleaseEvent(QMouseEvent *Event)
{
    // The base handler emits clicked, which runs ItemClick before it returns. This item is used
    // again afterwards, so nothing reached from that click may delete it, as BuildItems would.
    QAbstractButton::mouseReleaseEvent(Event);
    update();
}

// ---------------------------------------------------------------------------------
// TKestGridFilterHistoryPopup

TKestGridFilterHistoryPopup::TKestGridFilterHistoryPopup(QWidget *Owner) : TKestPopupBase(Owner, false, false, false)
{
    SetButtonAreaVisible(false);
    auto *Central = new QWidget;
    auto *Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->setAlignment(Qt::AlignTop);
    FTopLabel = new QLabel(QStringLiteral("Filter History"), Central);
    FTopLabel->setContentsMargins(TitlePadding, TitlePadding, 0, 0);
    Layout->addWidget(FTopLabel);
    // The items P from the popup's sides (the popup's frame takes 1).
    FItemsArea = new QWidget(Central);
    auto *ItemsLayout = new QVBoxLayout(FItemsArea);
    ItemsLayout->setContentsMargins(ItemSpacing - 1, 0, ItemSpacing - 1, 0);
    ItemsLayout->setSpacing(0);
    Layout->addWidget(FItemsArea);
    SetCentralWidget(Central);
    TKestPalette Colors = GetPalette();
    Colors.SetColor(0, TKestPalette::Dark, Colors.GetColor(0, TKestPalette::Base));
    SetPalette(Colors);
}

TKestGridFilterHistoryPopup::~TKestGridFilterHistoryPopup()
{
    FreeItems();
}

void TKestGridFilterHistoryPopup::FreeItems()
{
    // A deleted child widget leaves its parent and layout by itself, so FItemsArea does not free
    // it a second time.
    for (TKestGridFilterTextWidget *Item : FItems)
        delete Item;
    FItems.clear();
}

// With X = 100, Y = 500, Width = 300 and two items 120 and 180 wide and 26 high, the limit passed
// on is 290. BuildItems returns 220 and 72, the popup becomes 220 x 93, and its top-left corner is
// (121, 407).
void TKestGridFilterHistoryPopup::ShowAt(int X, int Y, int Width, TKestGridFilterHistory *History)
{
    FHistory = History;
    int W = Width - WidthReserve, H = 0;
    BuildItems(W, H, History);
    resize(W, H + TitleHeight);
    // height() is the new height only after the resize above, and the top edge is derived from it.
    Popup(QPoint(X + LeftOffset, Y - height()));
}

// A null or empty history gives no items: Width becomes 40 and Height grows by 20.
void TKestGridFilterHistoryPopup::BuildItems(int &Width, int &Height, TKestGridFilterHistory *History)
{
    FreeItems();
    QLayout *Layout = FItemsArea->layout();
    int Widest = 0;
    const int Count = History ? History->GetCount() : 0;
    for (int Index = 0; Index < Count; ++Index) {
        auto *Item = new TKestGridFilterTextWidget(FItemsArea);
        connect(Item, &QAbstractButton::clicked, this, [this, Item] { ItemClick(Item); });
        TKestGridFilter *Filter = History->GetFilter();
        Item->SetText(Filter->GetPresentation(History->GetCondition(Index)));
        QSize Size = Item->SizeHint();
        Size.setWidth(std::min(Size.width(), Width - 2 * ItemSpacing));
        Widest = std::max(Widest, Size.width());
        Item->setFixedSize(Size);
        Layout->addWidget(Item);
        Layout->setAlignment(Item, Qt::AlignLeft);
        // A child added to a parent that is already visible stays hidden until it is shown.
        Item->show();
        FItems.push_back(Item);
        Height += Size.height();
    }
    Height += ItemSpacing;
    Width = 2 * ItemSpacing + Widest;
}

void TKestGridFilterHistoryPopup::ItemClick(TKestGridFilterTextWidget *Sender)
{
    // Closed leaves the item widgets in place, so a click can arrive without a history and is then
    // ignored.
    if (!FHistory)
        return;
    const auto Found = std::find(FItems.begin(), FItems.end(), Sender);
    if (Found == FItems.end())
        return;
    // Done before ClosePopup, since Closed drops the history pointer.
    FHistory->SetCurrentIndex(int(Found - FItems.begin()));
    ClosePopup();
}

void TKestGridFilterHistoryPopup::Closed()
{
    FHistory = nullptr;
}
