/*
 * Shows a view's filter in a strip along the bottom edge and lists earlier filters in a callout
 * above it. State is pulled, not pushed: each layout of the visible strip rereads the text, check
 * state and counts from the view's filter and model controller, then sizes the buttons from them,
 * and clicks go back into the filter or the view options. The callout hangs under the strip's own
 * parent, so its coordinates are the parent's, and the strip places and frees it. It rebuilds its
 * buttons whenever the history reports a change, and button order equals history order. It has to
 * be made visible before a layout, since a hidden callout is not placed.
 */
#include "KestGridFilterPanel.h"

#include <QCheckBox>

#include <algorithm>
#include <exception>

#include "KestGraphicControl.h"
#include "KestGridFilter.h"
#include "KestGridModelController.h"
#include "KestGridPanels.h"
#include "KestGridViewBase.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"
#include "KestMessageHook.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"
#include "KestThemeManager.h"

namespace {

const char *const StatusBarStyle = "statusbarstyle";
const char *const HistoryTitle = "Filter History";
// Both offsets are added to the header's z index, which keeps the order header, panel (+100),
// popup (+200).
constexpr int PanelZOffset = 100;
constexpr int PopupZOffset = 200;
constexpr double StatusFontFactor = 0.9;


// Places Size at the left or right end of Line, vertically centred.
TRect AtLineEnd(const TRect &Line, TSize Size, bool Right)
{
    // Nothing is clamped: a size taller than the line sticks out above and below it. A 15 pixel
    // high item in a 20 pixel line starts 2 pixels down, the odd pixel going below.
    const int Top = Line.Top + (Line.Height() - Size.cy) / 2;
    const int Left = Right ? Line.Right - Size.cx : Line.Left;
    return TRect(Left, Top, Left + Size.cx, Top + Size.cy);
}

} // namespace

// ---------------------------------------------------------------------------------
// Filter panel

TKestGridFilterPanelPrimitive::TKestGridFilterPanelPrimitive(TKestGraphicPrimitive *ParentPrimitive,
                                                             TKestGridViewBase *View)
    : TKestStyledGraphicPrimitive(ParentPrimitive->GraphicControl(), ParentPrimitive), FView(View)
{
    SetStyleName(QString::fromLatin1(StatusBarStyle));
    const auto *Base = dynamic_cast<TKestGridViewPrimitiveBase *>(ParentPrimitive);
    // A parent of another type, or one without a header, counts as z index 0.
    const int HeaderZ = Base && Base->Header() ? Base->Header()->ZIndex() : 0;
    SetZIndex(HeaderZ + PanelZOffset);
    // Auto-hiding, the panel slides out over the rows: their live widgets (check boxes,
    // an open editor) must neither show through it nor take the clicks meant for it.
    SetCoversWidgets(true);
    CreateButtons();

    // The popup keeps the history pointer and writes to it again in its destructor, so the view's
    // filter must outlive this panel.
    TKestGridFilter *Filter = FView ? FView->GetFilter() : nullptr;
    FHistoryPopup = new TKestGridFilterHistoryPopupPrimitive(ParentPrimitive, Filter ? &Filter->GetHistory() : nullptr);
    FHistoryPopup->SetZIndex(HeaderZ + PopupZOffset);
    SetFixedGPX(FHistoryPopup, true);
    SetFixedGPY(FHistoryPopup, true);
    FHistoryPopup->SetWinVisible(false);
    // Capturing the panel is valid because the panel's destructor deletes the popup, and this
    // callback with it.
    FHistoryPopup->OnItemApplied = [this](TKestGridFilterHistoryPopupPrimitive *) {
        if (FView)
            FView->ShowFilterPanel();
    };
}

TKestGridFilterPanelPrimitive::~TKestGridFilterPanelPrimitive()
{
    // Not being a child of the panel, the popup would outlast it otherwise, its callback still
    // holding a pointer to the panel.
    delete FHistoryPopup;
    FHistoryPopup = nullptr;
}

void TKestGridFilterPanelPrimitive::CreateButtons()
{
    FActiveCheckBox = new TKestGridCheckBoxPrimitive(this);
    QCheckBox *Box = FActiveCheckBox->CheckBox();
    // Box is sender and context at once, so Qt drops the connection when it is destroyed. The
    // signal also fires when code changes the check state, not only on a click; CheckFilterActive
    // sorts those calls out.
    QObject::connect(Box, &QCheckBox::toggled, Box, [this, Box] {
        // A Qt slot: nothing may leave it as an exception.
        try {
            CheckFilterActive(Box);
        } catch (const std::exception &E) {
            ShowErrorMessage(QString::fromUtf8(E.what()), QString());
        }
    });

    FTextButton = new TKestGridShadeButtonPrimitive(this);
    FTextButton->SetSubButton(true);
    FTextButton->SetAutoRaise(true);
    FTextButton->FOnClick = [this](TKestGridShadeButtonPrimitive *Sender) { FilterTextClicked(Sender); };

    FAutoHideButton = new TKestGridPinButtonPrimitive(FView, this);
    FAutoHideButton->SetSubButton(true);
    FAutoHideButton->FOnClick = [this](TKestGridShadeButtonPrimitive *Sender) { AutoHideClicked(Sender); };

    // Shown where the options allow a filter editor; it has no caption, icon or action.
    FFilterEditorButton = new TKestGridPushButtonPrimitive(this);
    FFilterEditorButton->SetSubButton(true);

    FCloseButton = new TKestGridCloseButtonPrimitive(this);
    FCloseButton->SetSubButton(true);
    FCloseButton->FOnClick = [this](TKestGridShadeButtonPrimitive *Sender) { CloseFilterClicked(Sender); };
}

TKestGraphicPrimitive *TKestGridFilterPanelPrimitive::ViewGraphic() const
{
    // The primitive passed to the constructor. Callers that need the sliding methods cast it to
    // TKestGridViewGraphic and leave them out when the cast fails.
    return ParentGP();
}

QFont TKestGridFilterPanelPrimitive::StatusFont() const
{
    QFont Font = FView && FView->GetOptions() ? FView->GetOptions()->GetGroupsHeaderTextFont() : GraphicControl()->Font();
    // Scales a local copy, so the option's font keeps its size. SizeHint measures with this font
    // and PaintEvent draws with it; both have to use the same one for the status line to fit.
    ScaleFontSize(Font, StatusFontFactor);
    return Font;
}

TSize TKestGridFilterPanelPrimitive::SizeHint()
{
    const TKestGridViewOptions *Options = FView ? FView->GetOptions() : nullptr;
    // A positive height option replaces the measured height; zero or less means measure.
    if (Options && Options->GetFilterPanelHeight() > 0)
        return TSize(0, Options->GetFilterPanelHeight());
    // The 9 is the 6 pixels that end the button row plus PanelSpacing (3) below the status line,
    // as PaintEvent lays them out. A text button 20 high and a font 14 high give 43. Width 0
    // leaves the width to whoever places the panel.
    return TSize(0, FTextButton->SizeHint().cy + GridFontHeight(this, StatusFont()) + 9);
}

void TKestGridFilterPanelPrimitive::UpdateLayout()
{
    // Has to come first: it sets the filter text, on which the text button's size hint below
    // depends.
    UpdateFilterState();

    const TRect Bounds = BoundedRect();
    const int TextHeight = FTextButton->SizeHint().cy;
    // The button row, eaten up from both ends as buttons are placed; the filter text gets the
    // rest. In a panel 400 wide, Line starts as 3 to 397. A pin 20 wide and a check box 16 wide
    // move its left to 26, then 45; a close button 16 wide moves its right to 375.
    TRect Line(Bounds.Left + PanelSpacing, Bounds.Top, Bounds.Right - PanelSpacing, Bounds.Top + TextHeight + 6);

    for (TKestGraphicPrimitive *Left : {static_cast<TKestGraphicPrimitive *>(FAutoHideButton),
                                        static_cast<TKestGraphicPrimitive *>(FActiveCheckBox)}) {
        const TSize Size = Left->SizeHint();
        Left->SetRect(AtLineEnd(Line, Size, false));
        Line.Left += Size.cx + PanelSpacing;
    }

    const TSize CloseSize = FCloseButton->SizeHint();
    FCloseButton->SetRect(AtLineEnd(Line, CloseSize, true));
    Line.Right -= CloseSize.cx + 6;

    const bool EditorAllowed = FView && FView->GetOptions() && FView->GetOptions()->AllowFilterEditor();
    // When not allowed, the button is hidden and takes no room, so the text can use its place.
    FFilterEditorButton->SetVisibility(EditorAllowed);
    if (EditorAllowed) {
        const TSize EditorSize = FFilterEditorButton->SizeHint();
        FFilterEditorButton->SetRect(AtLineEnd(Line, EditorSize, true));
        Line.Right -= EditorSize.cx + PanelSpacing;
    }

    TSize TextSize = FTextButton->SizeHint();
    // Cuts a long text to the remaining room; the outer max keeps the width from going negative
    // when the buttons have used up a narrow line.
    TextSize.cx = std::max(0, std::min(TextSize.cx, Line.Width()));
    FTextButton->SetRect(AlignSizeInRect(taCenter, taVerticalCenter, TextSize, Line));
    // Only now, because the popup's arrow is aimed at the text button's new rectangle.
    UpdateHistoryPopupLayout();

    TKestStyledGraphicPrimitive::UpdateLayout();
}

void TKestGridFilterPanelPrimitive::PaintEvent(TKestPainter &Painter)
{
    TKestStyledGraphicPrimitive::PaintEvent(Painter);
    const TRect Bounds = BoundedRect();
    const TKestGridViewOptions *Options = FView ? FView->GetOptions() : nullptr;
    TKestThemeManager &Theme = GridThemeManagerOf(this);
    if (Options && Options->GetFilterPanelAutoHide()) {
        // Slid out, the panel lies over the rows. The header brush is translucent: under
        // it goes what a resting panel has under it, the grid's background, on an opaque
        // window colour, so that nothing of the rows shows through.
        const TAlphaColor Window = GraphicControl()->GetPalette().GetColor(TKestPalette::Window);
        // The OR sets the alpha bits to full and leaves the colour as it is.
        Painter.FillRect(Bounds, TBrush(TBrushKind::Solid, Window | 0xFF000000u));
        Painter.FillRect(Bounds, Theme.GetGridBackgroundBrush());
    }
    // The header brush covers the whole status bar element, its size grip included.
    Painter.FillRect(Bounds, Theme.GetGridHeaderBrush());

    // Starts where the button row of UpdateLayout ends. The text height + 6 must stay the same
    // here, there and in SizeHint.
    const TRect Status(Bounds.Left + PanelSpacing, Bounds.Top + FTextButton->SizeHint().cy + 6,
                       Bounds.Right - PanelSpacing, Bounds.Bottom - PanelSpacing);
    Painter.SetFont(StatusFont());
    Painter.SetTextColor(Options ? Options->GetGroupsHeaderTextColor() : GraphicControl()->GetPalette().GetText());
    Painter.DrawText(Status, FStatusText, false, {}, taRightJustify, taVerticalCenter, TTextTrimming::None);
}

void TKestGridFilterPanelPrimitive::RectChangedEvent(const TRect &Rect)
{
    TKestStyledGraphicPrimitive::RectChangedEvent(Rect);
}

void TKestGridFilterPanelPrimitive::MouseEnterEvent(const TPoint &Pos)
{
    // Neither this handler nor MouseLeaveEvent looks at the auto-hide option, so the view graphic
    // gets both calls with the option off as well.
    if (auto *Graphic = dynamic_cast<TKestGridViewGraphic *>(ViewGraphic()))
        Graphic->ActivateFilterPanel();
    TKestStyledGraphicPrimitive::MouseEnterEvent(Pos);
}

void TKestGridFilterPanelPrimitive::MouseLeaveEvent()
{
    if (auto *Graphic = dynamic_cast<TKestGridViewGraphic *>(ViewGraphic()))
        Graphic->HideFilterPanel();
    TKestStyledGraphicPrimitive::MouseLeaveEvent();
}

void TKestGridFilterPanelPrimitive::SetFilterText(const QString &Text)
{
    FTextButton->SetText(Text);
}

void TKestGridFilterPanelPrimitive::SetFilterChecked(bool Checked)
{
    FActiveCheckBox->SetChecked(Checked);
}

void TKestGridFilterPanelPrimitive::SetFilterStatus(unsigned RowCount, unsigned FilteredRowCount,
                                                    unsigned ConditionCount)
{
    // Only stores the line for the next PaintEvent and asks for no repaint. Counts 120, 35 and 2
    // read "Quantity 120  Filtered 35   Conditions 2   ".
    FStatusText = QStringLiteral("Quantity %1  Filtered %2   Conditions %3   ")
                      .arg(RowCount)
                      .arg(FilteredRowCount)
                      .arg(ConditionCount);
}

void TKestGridFilterPanelPrimitive::SetHistoryWindowVisible(bool Visible)
{
    // Visibility is set before the layout because UpdateHistoryPopupLayout skips a hidden popup.
    // Hiding needs no new layout, just the repaint.
    FHistoryPopup->SetWinVisible(Visible);
    TKestGraphicPrimitive *Graphic = ViewGraphic();
    if (!Graphic)
        return;
    if (Visible)
        Graphic->UpdateLayout();
    Graphic->Update();
}

bool TKestGridFilterPanelPrimitive::IsHistoryWindowVisible() const
{
    return FHistoryPopup->GetVisibility();
}

// The balloon's arrow (the middle of its bottom edge) points at the filter text it opens
// from, as far as the balloon stays 7 pixels in from the panel's sides.
void TKestGridFilterPanelPrimitive::UpdateHistoryPopupLayout()
{
    // Leaving here also spares a popup that is never opened the measuring in its SizeHint.
    if (!FHistoryPopup->GetVisibility())
        return;
    const TKestGraphicPrimitive *Graphic = ViewGraphic();
    // The top of the panel at rest, reckoned from the parent's height and not from the panel's
    // current top, which may differ while it is slid out of view. A parent 600 high and a panel 43
    // high give 557.
    const int Bottom = (Graphic ? Graphic->BoundedRect().Height() : 0) - GetHeight();
    const TSize Hint = FHistoryPopup->SizeHint();
    // The popup's wish, limited by the panel's width less both side gaps and by PopupMaxWidth. A
    // hint of 500 in a panel 400 wide becomes 386.
    const int Width = std::max(0, std::min({Hint.cx, GetWidth() - 2 * PopupSideGap, PopupMaxWidth}));
    const TRect Text = FTextButton->GetRect();
    const int Arrow = GetLeft() + (Text.Left + Text.Right) / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With the panel at 0 and 400 wide, a popup 200 wide may start from 7 to 193. A
    // text centred at 50 would ask for -50 and gets 7, so the arrow then stands at 107, beside the
    // text's middle.
    const int Left = std::clamp(Arrow - Width / 2, GetLeft() + PopupSideGap,
                                std::max(GetLeft() + PopupSideGap, GetLeft() + GetWidth() - PopupSideGap - Width));
    const int Top = Bottom - (Hint.cy + PopupGapAbove);
    FHistoryPopup->SetRect(TRect(Left, Top, Left + Width, Top + Hint.cy));
    // The item buttons take their width from the popup's, so they are laid out after its rectangle
    // is set.
    FHistoryPopup->UpdateLayout();
}

// The filter text, the check box and the status as the view's filter has them now.
void TKestGridFilterPanelPrimitive::UpdateFilterState()
{
    // A hidden panel keeps its old contents; they are refreshed by the first layout after it is
    // shown.
    if (!GetVisibility() || !FView)
        return;
    TKestGridFilter *Filter = FView->GetFilter();
    TKestGridModelController *Controller = FView->GetModelController();
    if (!Filter || !Controller)
        return;
    SetFilterText(Filter->GetPresentation(Filter->GetCondition()));
    SetFilterChecked(Filter->IsActive());
    // Negative counts are raised to 0 before the cast, as -1 would turn into a huge unsigned
    // number.
    SetFilterStatus(unsigned(std::max(0, Controller->GetPureRowCount())),
                    unsigned(std::max(0, Controller->GetRecordCount())),
                    unsigned(std::max(0, Filter->GetConditionCount())));
}

void TKestGridFilterPanelPrimitive::CheckFilterActive(QObject *)
{
    TKestGridFilter *Filter = FView ? FView->GetFilter() : nullptr;
    // Equal states mean the box was set from the filter by UpdateFilterState, not by the user.
    // Without this test such a refresh would start another view update from within a layout.
    if (!Filter || FActiveCheckBox->IsChecked() == Filter->IsActive())
        return;
    InViewUpdate(*FView, [&] { Filter->SetActive(FActiveCheckBox->IsChecked()); });
}

void TKestGridFilterPanelPrimitive::FilterTextClicked(TKestGridShadeButtonPrimitive *)
{
    SetHistoryWindowVisible(!IsHistoryWindowVisible());
}

void TKestGridFilterPanelPrimitive::CloseFilterClicked(TKestGridShadeButtonPrimitive *)
{
    if (!FView)
        return;
    auto *Graphic = dynamic_cast<TKestGridViewGraphic *>(ViewGraphic());
    // Goes further than unticking the check box, which just deactivates the filter: the column
    // filters and the condition are cleared too. A view without a filter still gets its panel
    // hidden and its column filters cleared.
    InViewUpdate(*FView, [&] {
        FView->HideFilterPanel();
        FView->ClearColumnFilters();
        FView->FreeFilterDialog();
        if (TKestGridFilter *Filter = FView->GetFilter()) {
            Filter->Clear();
            Filter->SetActive(false);
        }
        if (Graphic)
            Graphic->HideFilterPanel();
    });
}

void TKestGridFilterPanelPrimitive::AutoHideClicked(TKestGridShadeButtonPrimitive *)
{
    if (TKestGridViewOptions *Options = FView ? FView->GetOptions() : nullptr)
        Options->SetFilterPanelAutoHide(!Options->GetFilterPanelAutoHide());
}

// ---------------------------------------------------------------------------------
// History popup

TKestGridFilterHistoryPopupPrimitive::TKestGridFilterHistoryPopupPrimitive(TKestGraphicPrimitive *Parent,
                                                                           TKestGridFilterHistory *History)
    : TKestGridWinShadowedPrimitive(Parent), FHistory(History)
{
    FCloseButton = new TKestGridCloseButtonPrimitive(this);
    FCloseButton->FOnClick = [this](TKestGridShadeButtonPrimitive *Sender) { CloseClicked(Sender); };
    if (FHistory)
        FHistory->OnChange = [this](TKestGridFilterHistory *) { RebuildItems(); };
    // The handler reports later changes only, so the entries already there are read here.
    RebuildItems();
}

TKestGridFilterHistoryPopupPrimitive::~TKestGridFilterHistoryPopupPrimitive()
{
    FItems.clear(); // the buttons themselves go with the popup's children
    if (FHistory)
        FHistory->OnChange = nullptr;
    FHistory = nullptr;
}

void TKestGridFilterHistoryPopupPrimitive::RebuildItems()
{
    // The buttons are children of the popup; clearing the list alone would leave them there on
    // screen.
    for (TKestGridPushButtonPrimitive *Item : FItems)
        delete Item;
    FItems.clear();
    // The cached size was measured from the old buttons.
    FSizeHint.reset();

    TKestGridFilter *Filter = FHistory ? FHistory->GetFilter() : nullptr;
    // One button per entry in history order, which ItemClicked relies on to turn a button back
    // into an index. A history with entries must have a filter, as that words the captions. The
    // new buttons get their rectangles in the next UpdateLayout.
    for (int I = 0; FHistory && I < FHistory->GetCount(); ++I) {
        auto *Item = new TKestGridPushButtonPrimitive(this);
        Item->SetText(Filter->GetPresentation(FHistory->GetCondition(I)));
        Item->FOnClick = [this](TKestGridShadeButtonPrimitive *Sender) { ItemClicked(Sender); };
        FItems.push_back(Item);
    }
}

void TKestGridFilterHistoryPopupPrimitive::ItemClicked(TKestGridShadeButtonPrimitive *Sender)
{
    if (FHistory) {
        // The button's position is the history index: the third button selects entry 2. A sender
        // not in the list selects nothing, yet the popup still hides and OnItemApplied is still
        // raised.
        const auto It = std::find(FItems.begin(), FItems.end(), Sender);
        if (It != FItems.end())
            FHistory->SetCurrentIndex(int(It - FItems.begin()));
    }
    SetWinVisible(false);
    if (OnItemApplied)
        OnItemApplied(this);
}

void TKestGridFilterHistoryPopupPrimitive::CloseClicked(TKestGridShadeButtonPrimitive *)
{
    // OnItemApplied is not raised, so the filter stays as it was.
    SetWinVisible(false);
}

TSize TKestGridFilterHistoryPopupPrimitive::SizeHint()
{
    // Measured when first asked for: most grids never show the popup.
    if (!FSizeHint) {
        const QFont TitleFont = GraphicControl()->Font();
        // The least width: title and close button side by side with 20 pixels to spare. Wider
        // items stretch it.
        int Width = FCloseButton->SizeHint().cx + GridTextExtent(this, TitleFont, QString::fromLatin1(HistoryTitle)).cx + 20;
        int Height = TitleHeight;
        for (TKestGridPushButtonPrimitive *Item : FItems) {
            const TSize Hint = Item->SizeHint();
            Width = std::max(Width, Hint.cx);
            Height += Hint.cy;
        }
        // Two items of 150 by 24 under a narrower title give 170 by 108: 150 + 2 * 10 across, 30 +
        // 48 + 30 down. The bottom margin includes the 10 pixels of the arrow.
        FSizeHint = TSize(Width + 2 * SideMargin, Height + BottomMargin);
    }
    return *FSizeHint;
}

void TKestGridFilterHistoryPopupPrimitive::UpdateLayout()
{
    const TSize CloseSize = FCloseButton->SizeHint();
    FCloseButton->SetRect(TRect(GetWidth() - SideMargin - CloseSize.cx, SideMargin, GetWidth() - SideMargin,
                                SideMargin + CloseSize.cy));
    // Items are stacked below the title at full width less the side margins, whatever width they
    // ask for. Two items 24 high take 30 to 54 and 57 to 81.
    int Top = TitleHeight;
    for (TKestGridPushButtonPrimitive *Item : FItems) {
        const int Height = Item->SizeHint().cy;
        Item->SetRect(TRect(SideMargin, Top, GetWidth() - SideMargin, Top + Height));
        Top += Height + ItemGap;
    }
    TKestGridWinShadowedPrimitive::UpdateLayout();
}

void TKestGridFilterHistoryPopupPrimitive::PaintBackground(TKestPainter &Painter)
{
    const TRect B = BoundedRect();
    const int L = B.Left, T = B.Top, W = B.Width(), H = B.Height();
    const int R = CornerRadius, A = ArrowHeight;
    // The horizontal middle of the popup, which UpdateHistoryPopupLayout puts under the filter
    // text's centre where the side gaps allow it.
    const double Middle = L + R + (W - 2 * R) / 2.0;

    TKestPainterPath Path(Painter);
    // Runs clockwise from the top right corner. Each arc is given by centre, radii, start angle
    // and sweep, with -90 at the top and 0 at the right; the body ends ArrowHeight above the
    // bottom edge.
    Path.MoveTo(L + W - R, T);
    Path.ArcTo(L + W - R, T + R, R, R, -90, 90);
    Path.LineTo(L + W, T + H - A - R);
    Path.ArcTo(L + W - R, T + H - A - R, R, R, 0, 90);
    // The arrow is 0.75 * ArrowHeight wide to either side, its tip on the bottom edge. For a popup
    // 200 wide at 0 the base runs from 92.5 to 107.5, rounded half to even to 92 and 108, so it
    // stays symmetrical about 100.
    Path.LineTo(RoundHalfEven(Middle + 0.75 * A), T + H - A);
    Path.LineTo(RoundHalfEven(Middle), T + H);
    Path.LineTo(RoundHalfEven(Middle - 0.75 * A), T + H - A);
    Path.LineTo(L + R, T + H - A);
    Path.ArcTo(L + R, T + H - A - R, R, R, 90, 90);
    Path.LineTo(L, T + R);
    Path.ArcTo(L + R, T + R, R, R, 180, 90);
    Path.LineTo(L + W - R, T);
    Path.CloseSubpath();

    TKestThemeManager &Theme = GridThemeManagerOf(this);
    const TKestPalette &Shade = *Theme.ShadePalette();
    const TBrush &Face = Theme.GetWindowBackgroundBrush();
    PaintPopupFrame(Painter, Path, Face, Shade.GetWindowText());

    QFont TitleFont = GraphicControl()->Font();
    TitleFont.setBold(true);
    // Keeps the bold font and the title colour from reaching what is painted afterwards.
    Painter.Save();
    Painter.SetFont(TitleFont);
    // The shade's light colour where it reads on the face, else a darker or lighter one.
    Painter.SetTextColor(ReadableTextOn(Face, Shade.GetLight()));
    // The title ends at the close button, so UpdateLayout must have placed that button before
    // painting.
    Painter.DrawElidedText(TRect(SideMargin, 0, FCloseButton->GetLeft(), TitleHeight), QString::fromLatin1(HistoryTitle),
                           taLeftJustify, taVerticalCenter, TKestTextElideMode::ElideRight);
    Painter.Restore();
}

