// Field chooser button, popup and provider panels.
//
// Panel layout (UpdateColumnViewLayout), strip = the title's height + 5 (the title is
// painted turned on its side along the left edge):
//   a tab is listed when visual order control is on, else exactly when its column is
//   hidden in the view; listed tabs are item width x item height, stacked from the top
//   at x = strip, in the provider's field order;
//   the description wraps in at most three lines, at least as wide as the widest tab;
//   width  = max(description width, item width) + strip
//   height = max(title width, items' height, description height), at most the view
//            graphic's height - button height - 25 (then a vertical bar's width is added
//            when the items do not fit).
//
// Popup (UpdateSizeHint), b = the button's size: panels at y = 15 + b.cy; one panel at
// x = 5; with two, the second provider's panel at x = 5 and the first right of it, both
// of the larger height. The hint is their extent from the popup's client origin.

#include "KestGridFieldChooser.h"

#include <algorithm>
#include <unordered_set>

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestDragDrop.h"
#include "KestGraphicControl.h"
#include "KestGridContracts.h"
#include "KestGridGroupPanel.h"
#include "KestGridHitInfo.h"
#include "KestGridMetrics.h"
#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestThemeManager.h"

namespace {

constexpr int Spacing = 5;
constexpr int Radius = 5;
constexpr int HeightCapMargin = 25;
constexpr int DescriptionGrowth = 10;
constexpr int ButtonZOffset = 100;
constexpr int MeasuringHeight = 10000;


TKestGraphicPrimitive *TopmostAncestor(TKestGraphicPrimitive *Primitive)
{
    while (Primitive->ParentGP())
        Primitive = Primitive->ParentGP();
    return Primitive;
}

int ScrollBarWidth(TKestScrollableGraphicPrimitive *Panel)
{
    if (TKestScrollBarPrimitive *Bar = Panel->ScrollVerGP())
        return Bar->Thickness();
    return TKestGraphicScrollBar().sizeHint().width();
}

} // namespace

// --- panel --------------------------------------------------------------------------

TKestGridFieldChooserPanel::TKestGridFieldChooserPanel(TKestGridFieldChooserPrimitive *Parent,
                                                       TKestGridFieldChooserProviderAbstract *Provider)
    : TKestScrollableGraphicPrimitive(Parent->GraphicControl(), Parent), FProvider(Provider)
{
    SetUpdateOnScrolling(true);
    SetOverflowY(gsoAuto);
}

TKestGridFieldChooserPanel::~TKestGridFieldChooserPanel() = default;

TKestGridFieldChooserPrimitive *TKestGridFieldChooserPanel::GetFieldChooser() const
{
    return static_cast<TKestGridFieldChooserPrimitive *>(ParentGP());
}

TKestGridTabColumnPrimitiveBase *TKestGridFieldChooserPanel::GetColumnTab(const TKestGridColumnBase *Column)
{
    SyncTabs(true);
    const auto It = FColGroups.find(Column);
    return It == FColGroups.end() ? nullptr : It->second;
}

int TKestGridFieldChooserPanel::GetColumnTabCount()
{
    SyncTabs(true);
    return int(FColGroups.size());
}

// A hidden chooser frees the tabs of fields gone at once (their columns may be gone too)
// but makes new ones only when its tabs are next asked for or shown: a view of thousands
// of columns opens without a tab for each.
void TKestGridFieldChooserPanel::ColumnsUpdated()
{
    SyncTabs(GetFieldChooser()->IsFieldChooserVisible());
}

void TKestGridFieldChooserPanel::SyncTabs(bool MakeNew)
{
    KEST_ASSERT(FProvider);
    // This runs on every column change and every ask: the same fields keep their tabs at
    // once, and others are found by set, not by a search per column.
    std::vector<TKestGridColumnBase *> NewFields = FProvider->GetFields();
    if (NewFields == FFields && (!MakeNew || !FTabsMissing))
        return;
    const std::unordered_set<const TKestGridColumnBase *> Wanted(NewFields.begin(), NewFields.end());
    decltype(FColGroups) Kept;
    std::unordered_set<const TKestGridTabColumnPrimitiveBase *> Freed;
    for (const auto &[Column, Tab] : FColGroups) {
        if (!Wanted.count(Column)) {
            Freed.insert(Tab);
            continue;
        }
        Kept.emplace(Column, Tab);
    }
    if (!Freed.empty()) {
        std::erase_if(FVisibleTabs, [&Freed](const TKestGridTabColumnPrimitiveBase *Tab) { return Freed.count(Tab) != 0; });
        for (const auto &[Column, Tab] : FColGroups)
            if (Freed.count(Tab))
                FreeColumnTab(Tab);
    }
    TKestGridGroupPanelPrimitive *GroupPanel = GetFieldChooser()->GetGroupPanel();
    FTabsMissing = false;
    for (TKestGridColumnBase *Column : NewFields) {
        if (!Column || Kept.count(Column))
            continue;
        if (!MakeNew) {
            FTabsMissing = true;
            continue;
        }
        TKestGridTabColumnPrimitive *Tab = GroupPanel ? GroupPanel->CreateColumnTab(Column, this)
                                                      : new TKestGridTabColumnPrimitive(this, Column);
        Kept.emplace(Column, Tab);
    }
    FColGroups = std::move(Kept);
    FFields = std::move(NewFields);
}

QFont TKestGridFieldChooserPanel::CreateTitleFont() const
{
    QFont Font = GraphicControl() ? GraphicControl()->Font() : QFont();
    Font.setBold(true);
    return Font;
}

QFont TKestGridFieldChooserPanel::CreateDescriptionFont() const
{
    return GraphicControl() ? GraphicControl()->Font() : QFont();
}

int TKestGridFieldChooserPanel::TitleStripWidth(const QFont &TitleFont) const
{
    const TKEstGridMetrics *Metrics = GridMetricsOf(FProvider->GetView());
    return (Metrics ? Metrics->BoundedText(TitleFont, FProvider->GetTitle(), false).cy : 0) + Spacing;
}

bool TKestGridFieldChooserPanel::IsTabListed(const TKestGridTabColumnPrimitiveBase *Tab) const
{
    if (GetFieldChooser()->IsVisualOrderControlEnabled())
        return true;
    const TKestGridViewBase *View = FProvider->GetView();
    return View && !View->IsColumnVisible(Tab->GetColumn());
}

TSize TKestGridFieldChooserPanel::UpdateColumnViewLayout(TSize FieldChooserButtonSize)
{
    KEST_ASSERT(FProvider);
    SyncTabs(true);
    const TKEstGridMetrics *Metrics = GridMetricsOf(FProvider->GetView());
    const QFont TitleFont = CreateTitleFont();
    const QFont DescriptionFont = CreateDescriptionFont();
    TSize TitleSize;
    TSize DescriptionSize;
    if (Metrics) {
        TitleSize = Metrics->BoundedText(TitleFont, FProvider->GetTitle(), false);
        const QString Description = FProvider->GetDescription();
        DescriptionSize = Metrics->BoundedText(DescriptionFont, Description, true);
        // The near-square box of a wrapped measure reads one word a line for a hint of a
        // few words. The hint takes at most three lines, and at least the width of the
        // widest item the list may show, so that the chooser keeps its width as items
        // come and go.
        const TSize OneLine = Metrics->BoundedText(DescriptionFont, Description, false);
        int Wrap = (OneLine.cx + 2) / 3;
        for (const auto &[Column, Tab] : FColGroups)
            Wrap = std::max(Wrap, Tab->SizeHint().cx);
        if (Wrap > DescriptionSize.cx) {
            auto Measure = [&] {
                return Metrics->BoundedText(TRect(0, 0, Wrap, MeasuringHeight), DescriptionFont, Description, true);
            };
            // Words do not break at a third exactly: widen in small steps until it fits.
            DescriptionSize = Measure();
            while (DescriptionSize.cy > 3 * OneLine.cy && Wrap < OneLine.cx) {
                Wrap += OneLine.cx / 12 + 1;
                DescriptionSize = Measure();
            }
        }
    }
    DescriptionSize.cx += DescriptionGrowth;
    DescriptionSize.cy += DescriptionGrowth;
    const int Strip = TitleSize.cy + Spacing;

    // The listed tabs in the provider's field order.
    FShowEmptyMessage = true;
    FVisibleTabs.clear();
    int ItemWidth = 0;
    int ItemHeight = 0;
    for (TKestGridColumnBase *Column : FProvider->GetFields()) {
        TKestGridTabColumnPrimitiveBase *Tab = GetColumnTab(Column);
        if (!Tab)
            continue;
        const bool Listed = IsTabListed(Tab);
        Tab->SetVisibility(Listed);
        if (!Listed)
            continue;
        FShowEmptyMessage = false;
        const TSize Hint = Tab->SizeHint();
        ItemWidth = std::max({ItemWidth, Hint.cx, DescriptionSize.cx});
        ItemHeight = std::max(ItemHeight, Hint.cy);
        FVisibleTabs.push_back(Tab);
    }
    int Top = 0;
    for (TKestGridTabColumnPrimitiveBase *Tab : FVisibleTabs) {
        Tab->SetRect(TRect(Strip, Top, Strip + ItemWidth, Top + ItemHeight));
        Tab->UpdateLayout();
        Top += ItemHeight;
    }
    const int ItemsHeight = Top;
    SetViewSize(TSize(ItemWidth, ItemsHeight));

    int Height = std::max({TitleSize.cx, ItemsHeight, DescriptionSize.cy});
    int Width = std::max(DescriptionSize.cx, ItemWidth) + Strip;
    const TKestGraphicPrimitive *Graphic = GetFieldChooser()->ParentGP();
    const int Cap = (Graphic ? Graphic->GetHeight() : 0) - FieldChooserButtonSize.cy - HeightCapMargin;
    if (Height > Cap) {
        Height = std::max(Cap, 0);
        if (ItemsHeight > Cap)
            Width += ScrollBarWidth(this);
    }
    return {Width, Height};
}

void TKestGridFieldChooserPanel::UpdateLayout()
{
    TKestScrollableGraphicPrimitive::UpdateLayout();
}

void TKestGridFieldChooserPanel::PaintEvent(TKestPainter &Painter)
{
    KEST_ASSERT(FProvider);
    const TKEstGridMetrics *Metrics = GridMetricsOf(FProvider->GetView());
    const QFont TitleFont = CreateTitleFont();
    const int LineHeight = (Metrics ? Metrics->FontHeight(TitleFont) : 0) + Spacing;
    TKestThemeManager &Theme = GridThemeManagerOf(this);
    const TKestPalette &Shade = *Theme.ShadePalette();
    // The texts lie on the popup's face: a shade colour that does not read there gives way.
    const TBrush &Face = Theme.GetWindowBackgroundBrush();
    const auto Readable = [&Face](TAlphaColor Color) { return ReadableTextOn(Face, Color); };
    if (FShowEmptyMessage) {
        const TRect Client = BoundedRect();
        const TRect R(Client.Left + LineHeight, Client.Top + Spacing, Client.Right - Spacing,
                      Client.Bottom - Spacing);
        if (!R.IsEmpty()) {
            Painter.SetFont(CreateDescriptionFont());
            Painter.SetTextColor(Readable(Shade.GetWindowText()));
            Painter.DrawText(R, FProvider->GetDescription(), true, {}, taLeftJustify, taAlignTop,
                             TTextTrimming::None);
        }
    }
    // The title reads upwards along the left edge.
    Painter.Save();
    Painter.Rotate(-90);
    Painter.SetFont(TitleFont);
    Painter.SetTextColor(Readable(Shade.GetLight()));
    Painter.DrawText(TRect(-GetHeight(), 0, 0, LineHeight), FProvider->GetTitle(), false, {}, taCenter,
                     taVerticalCenter, TTextTrimming::None);
    Painter.Restore();
}

bool TKestGridFieldChooserPanel::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    if (!GetFieldChooser()->IsVisualOrderControlEnabled())
        return false;
    auto *Drag = dynamic_cast<TKestGridColumnDragAccess *>(DragObject);
    if (!Drag)
        return false;
    TKestGridTabColumnPrimitiveBase *Tab = TabColumnPrimitiveOf(DragObject->GetSource());
    TKestGridColumnBase *Column = Tab ? Tab->GetColumn() : nullptr;
    return Column && Drag->CheckDropFieldChooserTarget(Pos, this, Column);
}

// --- popup --------------------------------------------------------------------------

TKestGridFieldChooserPrimitive::TKestGridFieldChooserPrimitive(TKestGridViewBase *View, TKestGraphicPrimitive *Parent,
                                                               TKestGridFieldChooserButtonPrimitive *Button)
    : TKestGridWinShadowedPrimitive(Parent), FView(View), FButton(Button), FPanel0(nullptr)
{
    KEST_ASSERT(View);
    SetID(TKestGridHitInfo::hitFieldChooser);
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
    const auto &Providers = View->GetFieldProviders();
    KEST_ASSERT(!Providers.empty());
    FPanel0 = new TKestGridFieldChooserPanel(this, Providers[0].get());
    if (Providers.size() >= 2)
        FPanel1 = new TKestGridFieldChooserPanel(this, Providers[1].get());
}

TKestGridFieldChooserPrimitive::~TKestGridFieldChooserPrimitive()
{
    if (FButton && FButton->FFieldChooser == this)
        FButton->FFieldChooser = nullptr;
}

TKestGridGroupPanelPrimitive *TKestGridFieldChooserPrimitive::GetGroupPanel() const
{
    return FButton ? dynamic_cast<TKestGridGroupPanelPrimitive *>(FButton->ParentGP()) : nullptr;
}

TSize TKestGridFieldChooserPrimitive::ButtonSize() const
{
    return FButton ? FButton->SizeHint() : TSize();
}

void TKestGridFieldChooserPrimitive::ColumnsUpdated()
{
    FPanel0->ColumnsUpdated();
    if (FPanel1)
        FPanel1->ColumnsUpdated();
}

void TKestGridFieldChooserPrimitive::UpdateSizeHint()
{
    const TSize B = ButtonSize();
    const int Top = 3 * Spacing + B.cy;
    const TSize Size0 = FPanel0->UpdateColumnViewLayout(B);
    if (!FPanel1) {
        FPanel0->SetRect(TRect(Spacing, Top, Spacing + Size0.cx, Top + Size0.cy));
        FSizeHint = TSize(Spacing + Size0.cx, Top + Size0.cy);
        return;
    }
    const TSize Size1 = FPanel1->UpdateColumnViewLayout(B);
    const int Height = std::max(Size0.cy, Size1.cy);
    FPanel1->SetRect(TRect(Spacing, Top, Spacing + Size1.cx, Top + Height));
    const int Left0 = Spacing + Size1.cx;
    FPanel0->SetRect(TRect(Left0, Top, Left0 + Size0.cx, Top + Height));
    FSizeHint = TSize(Left0 + Size0.cx, Top + Height);
}

TSize TKestGridFieldChooserPrimitive::SizeHint()
{
    UpdateSizeHint();
    return FSizeHint;
}

void TKestGridFieldChooserPrimitive::SetFieldChooserVisible(bool Visible)
{
    if (!FView->GetOptions()->GetFieldChooserEnabled())
        return;
    SetWinVisible(Visible);
    if (TKestGridGroupPanelPrimitive *GroupPanel = GetGroupPanel(); GroupPanel && Visible)
        GroupPanel->UpdateFieldChooserLayout();
    else
        UpdateLayout();
}

void TKestGridFieldChooserPrimitive::ShowDropTargetArea(bool Show)
{
    if (Show == FPaintSelected)
        return;
    FPaintSelected = Show;
    if (GetShadow())
        GetShadow()->Update();
}

void TKestGridFieldChooserPrimitive::PaintBackground(TKestPainter &Painter)
{
    KEST_ASSERT(GetVisibility());
    const TRect R = BoundedRect();
    const int L = R.Left, T = R.Top, W = R.Width(), H = R.Height();
    const TSize B = ButtonSize();
    const int S = Spacing, Rd = Radius;
    const int C = B.cy + 2 * S; // the height of the button's tab
    const int TabLeft = L + W - B.cx - 2 * S;

    TKestPainterPath Path(Painter);
    Path.MoveTo(L + W - Rd, T);
    Path.ArcTo(L + W - Rd, T + Rd, Rd, Rd, 270, 90);
    Path.LineTo(L + W, T + H - Rd);
    Path.ArcTo(L + W - Rd, T + H - Rd, Rd, Rd, 0, 90);
    Path.LineTo(L + Rd, T + H);
    Path.ArcTo(L + Rd, T + H - Rd, Rd, Rd, 90, 90);
    Path.LineTo(L, T + C + Rd);
    Path.ArcTo(L + Rd, T + C + Rd, Rd, Rd, 180, 90);
    Path.LineTo(TabLeft - Rd, T + C);
    Path.ArcTo(TabLeft - Rd, T + C - Rd, Rd, Rd, 90, -90);
    Path.LineTo(TabLeft, T + Rd);
    Path.ArcTo(TabLeft + Rd, T + Rd, Rd, Rd, 180, 90);
    Path.LineTo(L + W - Rd, T);
    Path.CloseSubpath();

    TKestThemeManager &Theme = GridThemeManagerOf(this);
    const TKestPalette &Shade = *Theme.ShadePalette();
    const TAlphaColor Frame = FPaintSelected ? Shade.GetWindow() : Shade.GetWindowText();
    PaintPopupFrame(Painter, Path, Theme.GetWindowBackgroundBrush(), Frame);
}

// --- button -------------------------------------------------------------------------

TKestGridFieldChooserButtonPrimitive::TKestGridFieldChooserButtonPrimitive(TKestGridViewBase *View,
                                                                           TKestGridGroupPanelPrimitive *Parent)
    : TKestGridShadeButtonPrimitive(Parent), FView(View), FFieldChooser(nullptr)
{
    TKestGraphicPrimitive *Graphic = TopmostAncestor(Parent);
    SetZIndex(Graphic->ZIndex() + ButtonZOffset);
    FFieldChooser = new TKestGridFieldChooserPrimitive(View, Graphic, this);
    FFieldChooser->SetWinVisible(false);
    FFieldChooser->SetZIndex(Graphic->ZIndex() + ButtonZOffset - 1);
    SetIcon(LoadDataGridBitmap(QStringLiteral("grid_fieldchooser_button_icon_png")));
}

TKestGridFieldChooserButtonPrimitive::~TKestGridFieldChooserButtonPrimitive()
{
    if (FFieldChooser && FFieldChooser->FButton == this)
        FFieldChooser->FButton = nullptr;
}

TSize TKestGridFieldChooserButtonPrimitive::SizeHint()
{
    const TKEstGridMetrics *Metrics = GridMetricsOf(FView);
    const int Metric = Metrics ? Metrics->GetPixelMetric(TKEstGridMetrics::pmGridGroupPanelHeight) : 0;
    const int Side = std::min(RoundHalfEven(0.7 * Metric),
                              RoundHalfEven(0.7 * FView->GetOptions()->GetGroupsHeaderHeight()));
    return {Side, Side};
}

void TKestGridFieldChooserButtonPrimitive::PaintEvent(TKestPainter &Painter)
{
    TKestGridShadeButtonPrimitive::PaintEvent(Painter);
}

void TKestGridFieldChooserButtonPrimitive::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // The styled primitive's release only (the shade button's would also raise Click).
    TKestStyledGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
    if (IsClickTarget(this, Pos, Button, Shift)) {
        if (FView->IsFieldChooserVisible())
            FView->HideFieldChooser();
        else
            FView->ShowFieldChooser();
    }
    Update();
}

TKestPalette TKestGridFieldChooserButtonPrimitive::GetPalette()
{
    TKestPalette Palette = TKestGridShadeButtonPrimitive::GetPalette();
    Palette.SetColor(TKestPalette::Text, 0xFF000000);
    return Palette;
}
