// Group panel, its tabs and the tabs' close buttons.
//
// Panel layout (UpdateLayout), H = the options' GroupsHeaderHeight:
//   the tabs' heights stack as the first tab's height + 7 for every further tab;
//   (H - stack) / 2 >= 7  ->  first top = that half (halves to even), panel height H
//   otherwise             ->  first top = 7, panel height = stack + 14
//   lefts: 5, then previous left + previous width + 5; tops: first top + 7 per tab.

#include "KestGridGroupPanel.h"

#include <algorithm>

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestDeleteManager.h"
#include "KestDragDrop.h"
#include "KestGraphicControl.h"
#include "KestGridButtons.h"
#include "KestGridColumnBase.h"
#include "KestGridFieldChooser.h"
#include "KestGridHitInfo.h"
#include "KestGridMetrics.h"
#include "KestGridViewBase.h"
#include "KestGridViewOptions.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"
#include "KestThemeManager.h"

namespace {

constexpr int FirstTabLeft = 5;
constexpr int TabSpacing = 5;
// Doubles as the smallest gap above the first tab and below the stack, so changing the step also
// changes when UpdateLayout lets the panel grow.
constexpr int TabStep = 7;
constexpr int MinTabWidth = 40;
constexpr int MaxTabWidth = 250;
constexpr int ButtonRightSpacing = 10;
constexpr int ButtonTop = 7;
constexpr int PopupOffset = 5;
constexpr int CloseButtonSide = 12;
constexpr int CloseButtonRightSpacing = 5;

// Falls back to 5 when the view has no metrics, so tab sizing, tab painting and the hint text
// share one margin even then.
int HeaderMargin(const TKestGridViewBase *View)
{
    const TKEstGridMetrics *Metrics = GridMetricsOf(View);
    return Metrics ? Metrics->GetPixelMetric(TKEstGridMetrics::pmHeaderMargin) : 5;
}


} // namespace

// --- unit routines ----------------------------------------------------------------

TKestGridColumnPrimitive *ColumnPrimitiveOf(TKestGraphicPrimitive *Primitive)
{
    if (!Primitive || Primitive->GetID() != TKestGridHitInfo::hitColumn)
        return nullptr;
    // The ID is tested first as a cheap filter. The cast still decides, so a primitive that
    // carries the ID but is of another class yields nullptr, not a bad pointer.
    return dynamic_cast<TKestGridColumnPrimitive *>(Primitive);
}

TKestGridTabColumnPrimitiveBase *TabColumnPrimitiveOf(TKestGraphicPrimitive *Primitive)
{
    if (!Primitive || Primitive->GetID() != TKestGridHitInfo::hitTabColumn)
        return nullptr;
    return dynamic_cast<TKestGridTabColumnPrimitiveBase *>(Primitive);
}

// Tries the header cell first and then the tab. A null source passes through both lookups and
// comes out as nullptr, so callers need no check of their own.
TKestGridColumnBase *DraggedColumnOf(TKestGraphicPrimitive *Source)
{
    if (TKestGridColumnPrimitive *Header = ColumnPrimitiveOf(Source))
        return Header->GetColumn();
    if (TKestGridTabColumnPrimitiveBase *Tab = TabColumnPrimitiveOf(Source))
        return Tab->GetColumn();
    return nullptr;
}

void FreeColumnTab(TKestGraphicPrimitive *Tab)
{
    if (!Tab)
        return;
    // A tab whose own mouse handler is running (its close button ungroups the column)
    // or that a drag started from must outlive that handler.
    const TKestGraphicControl *Control = Tab->GraphicControl();
    // The pressed primitive or drag source may be a child of the tab, such as its close button, so
    // the test covers the tab's whole subtree. A tab without a host control counts as idle and is
    // deleted at once.
    const bool Busy = Control
        && (Tab->IsAncestorOrSelf(Control->PressedGP())
            || (Control->GetDragDropObject() && Tab->IsAncestorOrSelf(Control->GetDragDropObject()->GetSource())));
    if (Busy)
        DeleteLater(Tab);
    else
        delete Tab;
}

// --- tab base -----------------------------------------------------------------------

TKestGridTabColumnPrimitiveBase::TKestGridTabColumnPrimitiveBase(TKestGraphicPrimitive *Parent,
                                                                 TKestGridColumnBase *Column)
    : TKestGraphicPrimitive(Parent), FColumn(Column)
{
    KEST_ASSERT(Column);
    // TabColumnPrimitiveOf tests this ID before it casts. A tab without it would not be recognised
    // as a drag source by DraggedColumnOf.
    SetID(TKestGridHitInfo::hitTabColumn);
}

// --- close button -------------------------------------------------------------------

TKestGridHeaderColumnTabCloseButtonGraphic::TKestGridHeaderColumnTabCloseButtonGraphic(
    TKestGridTabColumnPrimitive *ParentPrimitive)
    : TKestGraphicPrimitive(ParentPrimitive->GraphicControl(), ParentPrimitive), FTab(ParentPrimitive),
      FTexturePress(LoadDataGridBitmap(QStringLiteral("grid_header_tab_close_press_png"))),
      FTextureOver(LoadDataGridBitmap(QStringLiteral("grid_header_tab_close_over_png"))),
      FTexture(LoadDataGridBitmap(QStringLiteral("grid_header_tab_close_png")))
{
}

TSize TKestGridHeaderColumnTabCloseButtonGraphic::SizeHint()
{
    return {CloseButtonSide, CloseButtonSide};
}

// The pressed image needs both the press and the pointer. Dragging off the button while still
// holding it shows the normal image again, and coming back restores the pressed one.
const QImage &TKestGridHeaderColumnTabCloseButtonGraphic::CurrentTexture() const
{
    if (IsLeftButtonPressed() && IsMouseOver())
        return FTexturePress;
    if (IsMouseOver())
        return FTextureOver;
    return FTexture;
}

// An image that failed to load leaves the button undrawn, but the button keeps its size and still
// reacts to clicks.
void TKestGridHeaderColumnTabCloseButtonGraphic::PaintEvent(TKestPainter &Painter)
{
    const QImage &Image = CurrentTexture();
    if (!Image.isNull())
        Painter.DrawBitmap(TPoint(0, 0), Image, false);
}

// Repaints the whole tab rather than just the button, because the tab's face also depends on
// whether the pointer is over the button (see IsHot).
void TKestGridHeaderColumnTabCloseButtonGraphic::RepaintTab()
{
    FTab->Update();
}

void TKestGridHeaderColumnTabCloseButtonGraphic::MouseMoveEvent(const TPoint &Pos, TShiftState Shift)
{
    // The base handler runs first here and in the other mouse handlers, so the repaint is asked
    // for after the base has dealt with the event.
    TKestGraphicPrimitive::MouseMoveEvent(Pos, Shift);
    RepaintTab();
}

void TKestGridHeaderColumnTabCloseButtonGraphic::MouseEnterEvent(const TPoint &Pos)
{
    TKestGraphicPrimitive::MouseEnterEvent(Pos);
    RepaintTab();
}

void TKestGridHeaderColumnTabCloseButtonGraphic::MouseLeaveEvent()
{
    TKestGraphicPrimitive::MouseLeaveEvent();
    RepaintTab();
}

void TKestGridHeaderColumnTabCloseButtonGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button,
                                                                TShiftState Shift)
{
    TKestGraphicPrimitive::MouseDownEvent(Pos, Button, Shift);
    RepaintTab();
}

void TKestGridHeaderColumnTabCloseButtonGraphic::MouseUpEvent(const TPoint &Pos, TMouseButton Button,
                                                              TShiftState Shift)
{
    TKestGraphicPrimitive::MouseUpEvent(Pos, Button, Shift);
    if (!IsClickTarget(this, Pos, Button, Shift))
        return;
    // The column is fetched into a local before the update starts. The lambda captures only that
    // pointer, not this or FTab, which is what lets it run on when the tab goes away.
    TKestGridColumnBase *Column = FTab->GetColumn();
    KEST_ASSERT(Column && Column->GetView());
    // Ungrouping may free the tab; it goes through the deferred delete manager then, so
    // this handler may finish, but nothing here touches the tab afterwards.
    InViewUpdate(*Column->GetView(), [Column] {
        // Both changes run inside one view update. The index -1 takes the column out of the
        // groups, and SetVisible then makes sure it appears among the ordinary columns, even if it
        // was hidden while grouped.
        Column->SetGroupIndex(-1);
        Column->SetVisible(true);
    });
}

// --- tab ----------------------------------------------------------------------------

TKestGridTabColumnPrimitive::TKestGridTabColumnPrimitive(TKestGraphicPrimitive *Parent, TKestGridColumnBase *Column)
    : TKestGridTabColumnPrimitiveBase(Parent, Column),
      FCloseButtonGP(new TKestGridHeaderColumnTabCloseButtonGraphic(this)),
      FBGGlass(LoadDataGridBitmap(QStringLiteral("glass_background_png")))
{
    // Gives the button a real size before any layout. UpdateLayout and GetRightContentIndent read
    // its current width and height, not its size hint, and UpdateLayout only moves it.
    FCloseButtonGP->SetRect(TRect(0, 0, CloseButtonSide, CloseButtonSide));
}

TKestPalette TKestGridTabColumnPrimitive::GetPalette() const
{
    return GraphicControl() ? GraphicControl()->GetPalette() : TKestPalette();
}

// Used when measuring, so it asks the button for its size hint. GetRightContentIndent is the
// painting counterpart and uses the actual width. A change to one usually needs the same change in
// the other, or captions are measured and drawn with different room.
int TKestGridTabColumnPrimitive::GetCloseButtonSpace(int Margin)
{
    return FCloseButtonGP->GetVisibility() ? Margin + FCloseButtonGP->SizeHint().cx : 0;
}

// Zero does not put the caption on the edge, since PaintColumnHeaderContent raises each indent to
// at least the margin. An override only matters when it returns more than that.
int TKestGridTabColumnPrimitive::GetLeftContentIndent(int Margin)
{
    (void)Margin;
    return 0;
}

int TKestGridTabColumnPrimitive::GetRightContentIndent(int Margin)
{
    return FCloseButtonGP->GetVisibility() ? Margin + FCloseButtonGP->GetWidth() : 0;
}

void TKestGridTabColumnPrimitive::PaintColumnDecoration(TKestPainter &Painter, const TKestStyleOptionHeader &Option)
{
    (void)Painter;
    (void)Option;
}

void TKestGridTabColumnPrimitive::PaintColumnHeaderContent(TKestPainter &Painter, const TKestStyleOptionHeader &Option,
                                                           int LeftIndent, int RightIndent)
{
    const int Margin = RoundHalfEven(HeaderMargin(FColumn->GetView()));
    TRect R = Option.Rect;
    // The indents replace the margin and are not added to it. For a tab 100 wide with margin 5 and
    // a visible close button, the right indent is 5 + 12 = 17, so the content runs from 5 to 83,
    // and 83 is where UpdateLayout puts the button's left edge.
    R.Left += std::max(LeftIndent, Margin);
    R.Right -= std::max(RightIndent, Margin);
    if (R.IsEmpty())
        return;
    // The palette's button text colour is only a starting point. It is checked against the glass
    // image, because the caption is drawn on that image and not on a palette background.
    Painter.SetTextColor(ReadableTextOn(FBGGlass, Option.Palette.GetButtonText()));
    DrawIconAndText(Painter, R, Option.Icon, Option.Text, Option.TextAlignment, Option.TextVerticalAlignment,
                    FColumn->GetTextElideMode(), FColumn->GetIconApperance(), TOrientation::Horizontal, 5);
}

// With no drag object here, a drag from a plain tab has nothing to carry, although
// IsDragDropSource says yes. A derived tab overrides this method to make dragging work.
std::unique_ptr<TKestDragDropObject> TKestGridTabColumnPrimitive::CreateColumnDragObject(const TPoint &Pos)
{
    (void)Pos;
    return nullptr;
}

// The button is asked separately so that the face stays highlighted while the pointer is on the
// button inside the tab.
bool TKestGridTabColumnPrimitive::IsHot() const
{
    return IsMouseOver() || FCloseButtonGP->IsMouseOver();
}

TKestStyleOptionHeader TKestGridTabColumnPrimitive::MakeStyleOption()
{
    TKestStyleOptionHeader Option;
    Option.Init(this);
    // The column fills in its own settings first. The assignments below come after it on purpose
    // and override what it chose for alignment, position, state, rectangle and palette.
    FColumn->InitStyleOption(Option);
    Option.TextVerticalAlignment = taVerticalCenter;
    Option.SelectedPosition = TKestStyleSelectedPosition::NotAdjacent;
    // The state is cleared and rebuilt from the tab's own press and hover, so flags set by the
    // calls above do not carry over.
    Option.State = TKestStyleState();
    Option.State.Include(IsLeftButtonPressed() ? TKestStyleStateFlag::State_Sunken : TKestStyleStateFlag::State_Raised);
    if (IsMouseOver())
        Option.State.Include(TKestStyleStateFlag::State_MouseOver);
    Option.TextAlignment = taRightJustify;
    Option.Rect = TRect(0, 0, GetWidth(), GetHeight());
    Option.Palette = GetPalette();
    return Option;
}

void TKestGridTabColumnPrimitive::UpdateLayout()
{
    TKestGridTabColumnPrimitiveBase::UpdateLayout();
    const int W = FCloseButtonGP->GetWidth();
    const int H = FCloseButtonGP->GetHeight();
    const int Left = GetWidth() - CloseButtonRightSpacing - W;
    // Centres the button vertically and drops the fraction. With a height of 25 and a button of
    // 12, 12.5 - 6 = 6.5 becomes 6, so the odd pixel ends up below the button.
    const int Top = Trunc(GetHeight() / 2.0 - H / 2.0);
    FCloseButtonGP->SetRect(TRect(Left, Top, Left + W, Top + H));
}

TSize TKestGridTabColumnPrimitive::SizeHint()
{
    TKestGridViewBase *View = FColumn->GetView();
    const TKEstGridMetrics *Metrics = GridMetricsOf(View);
    TSize Size;
    if (Metrics)
        Size = Metrics->column_sizeHint(FColumn, View->GetColumnFont(FColumn), 1.0, FColumn->GetCaption());
    // The close button's room is added before clamping, so the limits apply to the whole tab. With
    // margin 5, a text width of 10 gives 27 and becomes 40, while 300 gives 317 and is cut to 250.
    // The height is not limited.
    Size.cx = std::clamp(Size.cx + GetCloseButtonSpace(HeaderMargin(View)), MinTabWidth, MaxTabWidth);
    return Size;
}

void TKestGridTabColumnPrimitive::PaintFace(TKestPainter &Painter, const TRect &R)
{
    // The nine-grid borders of 2 pixels keep the image's edges unstretched at any tab width. If
    // the image is missing, only the tint below is drawn.
    if (!FBGGlass.isNull())
        DrawBitmapNineGrid(Painter, R, FBGGlass, 2, 2, 2, 2);
    const TRect Inner(R.Left + 2, R.Top + 3, R.Right - 2, R.Bottom - 3);
    // Pressed and hot gives a 20% black tint, hot alone 30% white, and otherwise 10% white. A
    // press whose pointer has left the tab therefore looks like the idle state.
    if (IsLeftButtonPressed() && IsHot()) {
        Painter.SetOpacity(0.2f);
        Painter.FillRect(Inner, TAlphaColor(0xFF000000));
    } else {
        Painter.SetOpacity(IsHot() ? 0.3f : 0.1f);
        Painter.FillRect(Inner, TAlphaColor(0xFFFFFFFF));
    }
    // The caption and icon are drawn later with the same painter, so leaving the opacity lowered
    // would make them almost invisible.
    Painter.SetOpacity(1.0f);
}

void TKestGridTabColumnPrimitive::PaintEvent(TKestPainter &Painter)
{
    // The option is built once and shared by the steps below, so face, decoration and content
    // agree on one state. They are painted in that order, each on top of the one before.
    const TKestStyleOptionHeader Option = MakeStyleOption();
    PaintFace(Painter, Option.Rect);
    const int Margin = RoundHalfEven(HeaderMargin(FColumn->GetView()));
    const int LeftIndent = GetLeftContentIndent(Margin);
    const int RightIndent = GetRightContentIndent(Margin);
    Painter.SetFont(Option.Font);
    PaintColumnDecoration(Painter, Option);
    PaintColumnHeaderContent(Painter, Option, LeftIndent, RightIndent);
}

void TKestGridTabColumnPrimitive::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridTabColumnPrimitiveBase::MouseDownEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTabColumnPrimitive::MouseUpEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridTabColumnPrimitiveBase::MouseUpEvent(Pos, Button, Shift);
    const TKestGraphicControl *Control = GraphicControl();
    // A press that became a drag is no click, also when the drag ended before the release.
    const bool Dragged = Control && (Control->DragDropState() == TKestDragDropState::dragActive || Control->IsPressDragged());
    // The release of a double click is left out, so that a double click does not trigger the
    // column's click action a second time.
    if (!Dragged && Button == TMouseButton::mbLeft && IsLeftButtonPressed() && !IsLeftButtonDblClicked()) {
        // Sorting may report a failed submit in a message, whose loop may free this tab.
        const TKestGraphicControl::TPrimitiveRef Self(*GraphicControl(), this);
        FColumn->DoClick(TPointF(float(Pos.X), float(Pos.Y)), Button, Shift);
        // Self turns false once the tab has been freed during DoClick. Returning here skips
        // Update, which would otherwise touch a dead object.
        if (!Self)
            return;
    }
    Update();
}

void TKestGridTabColumnPrimitive::MouseDblClickEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    TKestGridTabColumnPrimitiveBase::MouseDblClickEvent(Pos, Button, Shift);
    Update();
}

void TKestGridTabColumnPrimitive::MouseEnterEvent(const TPoint &Pos)
{
    TKestGridTabColumnPrimitiveBase::MouseEnterEvent(Pos);
    Update();
}

void TKestGridTabColumnPrimitive::MouseLeaveEvent()
{
    TKestGridTabColumnPrimitiveBase::MouseLeaveEvent();
    Update();
}

bool TKestGridTabColumnPrimitive::IsDragDropSource(const TPoint &Pos)
{
    (void)Pos;
    return true;
}

bool TKestGridTabColumnPrimitive::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    KEST_ASSERT(FColumn);
    TKestGridColumnPrimitive *Header = FColumn->GetGPrimitive();
    // The tab leaves the decision to the column's header cell, so a drop on either follows the
    // same rules. A column that has no header cell at the moment refuses the drop.
    return Header && Header->AcceptsDrop(Pos, DragObject);
}

std::unique_ptr<TKestDragDropObject> TKestGridTabColumnPrimitive::CreateDragDropObject(const TPoint &Pos)
{
    KEST_ASSERT(FColumn);
    return CreateColumnDragObject(Pos);
}

// --- group panel --------------------------------------------------------------------

TKestGridGroupPanelPrimitive::TKestGridGroupPanelPrimitive(TKestGridViewBase *View, TKestGraphicPrimitive *Parent)
    : TKestStyledGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View), FFieldChooserButton(nullptr)
{
    SetStyleName(QStringLiteral("menubarstyle"));
    SetID(TKestGridHitInfo::hitGroupPanel);
    // Created under this panel as parent, so the children list frees it. Parent must not be null,
    // since the base initialiser already reads its host control.
    FFieldChooserButton = new TKestGridFieldChooserButtonPrimitive(View, this);
}

// Nothing is freed here: the tabs and the button belong to the children list, and FColumnsGPs only
// holds plain pointers to them.
TKestGridGroupPanelPrimitive::~TKestGridGroupPanelPrimitive() = default;

TKestGridTabColumnPrimitive *TKestGridGroupPanelPrimitive::CreateColumnTab(TKestGridColumnBase *Column,
                                                                           TKestGraphicPrimitive *Parent)
{
    return new TKestGridTabColumnPrimitive(Parent, Column);
}

void TKestGridGroupPanelPrimitive::InsertColumn(int GroupIndex, TKestGridColumnBase *ColumnBase)
{
    KEST_ASSERT(!GetGraphicPrimitiveForColumn(ColumnBase));
    TKestGridTabColumnPrimitive *Tab = CreateColumnTab(ColumnBase);
    // An index out of range is moved to the nearest end: with two tabs, -1 inserts in front and 9
    // appends. The new tab gets its place only at the next UpdateLayout.
    const int Index = std::clamp(GroupIndex, 0, GetColumnTabCount());
    FColumnsGPs.insert(FColumnsGPs.begin() + Index, Tab);
}

void TKestGridGroupPanelPrimitive::RemoveColumnAt(int GroupIndex)
{
    if (GroupIndex < 0 || GroupIndex >= GetColumnTabCount())
        return;
    TKestGridTabColumnPrimitive *Tab = FColumnsGPs[size_t(GroupIndex)];
    // The entry leaves the list before the tab is freed, so the panel never holds a pointer to a
    // deleted tab, even when the deletion is put off.
    FColumnsGPs.erase(FColumnsGPs.begin() + GroupIndex);
    FreeColumnTab(Tab);
}

void TKestGridGroupPanelPrimitive::MoveColumn(int OldGroupIndex, int GroupIndex)
{
    const int Count = GetColumnTabCount();
    if (OldGroupIndex < 0 || OldGroupIndex >= Count || OldGroupIndex == GroupIndex)
        return;
    TKestGridTabColumnPrimitive *Tab = FColumnsGPs[size_t(OldGroupIndex)];
    FColumnsGPs.erase(FColumnsGPs.begin() + OldGroupIndex);
    // GroupIndex is the position the tab has after the move, counted once it has been taken out.
    // With A, B, C, moving 0 to 2 gives B, C, A. The upper limit is Count - 1 because the list is
    // one shorter at this point, which makes that value mean the end.
    const int Index = std::clamp(GroupIndex, 0, Count - 1);
    FColumnsGPs.insert(FColumnsGPs.begin() + Index, Tab);
}

// A linear search that returns nullptr for a column without a tab. InsertColumn relies on that to
// assert against duplicates, and UpdateLayout to assert that each group has a tab.
TKestGridTabColumnPrimitive *
TKestGridGroupPanelPrimitive::GetGraphicPrimitiveForColumn(const TKestGridColumnBase *ColumnBase) const
{
    for (TKestGridTabColumnPrimitive *Tab : FColumnsGPs)
        if (Tab->GetColumn() == ColumnBase)
            return Tab;
    return nullptr;
}

TKestGridTabColumnPrimitive *TKestGridGroupPanelPrimitive::GetColumnTab(int GroupIndex) const
{
    if (GroupIndex < 0 || GroupIndex >= GetColumnTabCount())
        return nullptr;
    return FColumnsGPs[size_t(GroupIndex)];
}

void TKestGridGroupPanelPrimitive::UpdateLayout()
{
    if (!GetVisibility()) {
        // A hidden panel asks for no space. The tabs keep their old rectangles until the panel is
        // laid out again while visible.
        FSizeHint = TSize();
        return;
    }
    const int H = FView->GetOptions()->GetGroupsHeaderHeight();
    std::vector<TKestGridTabColumnPrimitive *> Tabs;
    int Stack = 0;
    // The order comes from the view's groups, not from FColumnsGPs. Each grouped column must
    // already have its tab, so InsertColumn has to run before the layout.
    for (TKestGridColumnBase *Column : FView->GetGroups()) {
        TKestGridTabColumnPrimitive *Tab = GetGraphicPrimitiveForColumn(Column);
        KEST_ASSERT(Tab);
        // Must come before SizeHint, which reserves room for the close button only while it is
        // visible. In the other order, the tab would be sized for its previous state.
        Tab->CloseButtonGP()->SetVisibility(Tab->IsColumnGroupingEnabled());
        const TSize Size = Tab->SizeHint();
        // Only the size counts here. The final position needs the full stack height, so the second
        // loop sets it and reads the width and height back from this rectangle.
        Tab->SetRect(TRect(0, 0, Size.cx, Size.cy));
        Stack += Tabs.empty() ? Size.cy : TabStep;
        Tabs.push_back(Tab);
    }
    // Three tabs 20 high give a stack of 20 + 7 + 7 = 34. With H = 50 half the rest is 8, so the
    // tops are 8, 15 and 22 and the height stays 50. With H = 40 it is 3, below 7, so the first
    // top is 7 and the panel grows to 48.
    const double Half = (H - Stack) / 2.0;
    int Top = TabStep;
    int PanelHeight = Stack + 2 * TabStep;
    if (Half >= TabStep) {
        Top = RoundHalfEven(Half);
        PanelHeight = H;
    }
    int Left = FirstTabLeft;
    for (TKestGridTabColumnPrimitive *Tab : Tabs) {
        const int W = Tab->GetWidth();
        Tab->SetRect(TRect(Left, Top, Left + W, Top + Tab->GetHeight()));
        // Called after the final SetRect, because the tab places its close button from its own
        // width and height.
        Tab->UpdateLayout();
        Left += W + TabSpacing;
        Top += TabStep;
    }
    // The width is 0 because the panel states a wish for its height only.
    FSizeHint = TSize(0, PanelHeight);
}

TRect TKestGridGroupPanelPrimitive::HintTextRect() const
{
    TRect R = BoundedRect();
    // A visible button limits the text to the space on its left, so UpdateFieldChooserLayout
    // should have placed the button before this is used.
    if (FFieldChooserButton->GetVisibility())
        R.Right = FFieldChooserButton->GetLeft();
    const int Margin = HeaderMargin(FView);
    return TRect(R.Left + Margin, R.Top + Margin, R.Right - Margin, R.Bottom - Margin);
}

void TKestGridGroupPanelPrimitive::PaintEvent(TKestPainter &Painter)
{
    TKestStyledGraphicPrimitive::PaintEvent(Painter);
    Painter.FillRect(BoundedRect(), GridThemeManagerOf(this).GetGridHeaderBrush());
    if (!FColumnsGPs.empty()) {
        Painter.SetPenColor(0xFF000000);
        Painter.SetPenThickness(1);
        // Draws a connector from each tab to the next, so the last tab gets none. For a tab ending
        // at right 105 and bottom 28, it goes from (100, 28) down to (100, 31) and across to (110,
        // 31), the left edge of the next tab given TabSpacing.
        for (size_t I = 0; I + 1 < FColumnsGPs.size(); ++I) {
            const TRect &R = FColumnsGPs[I]->GetRect();
            const TPoint Corner(R.Right - 5, R.Bottom + 3);
            Painter.DrawLine(TPoint(R.Right - 5, R.Bottom), Corner);
            Painter.DrawLine(Corner, TPoint(R.Right + 5, R.Bottom + 3));
        }
        // The hint text is only for an empty panel, so painting stops here once there are tabs.
        return;
    }
    const TKestGridViewOptions *Options = FView->GetOptions();
    const TRect R = HintTextRect();
    if (R.IsEmpty())
        return;
    Painter.SetFont(Options->GetGroupsHeaderTextFont());
    Painter.SetTextColor(Options->GetGroupsHeaderTextColor());
    Painter.DrawText(R, Options->GetGroupsHeaderText(), false, {}, taLeftJustify, taVerticalCenter,
                     TTextTrimming::Character);
}

void TKestGridGroupPanelPrimitive::RectChangedEvent(const TRect &Rect)
{
    TKestStyledGraphicPrimitive::RectChangedEvent(Rect);
}

bool TKestGridGroupPanelPrimitive::AcceptsDrop(const TPoint &Pos, TKestDragDropObject *DragObject)
{
    auto *Drag = dynamic_cast<TKestGridColumnDragAccess *>(DragObject);
    // This check comes first because a null drag object also fails the cast, and the next line
    // reads the source through that object.
    if (!Drag)
        return false;
    TKestGridColumnBase *Column = DraggedColumnOf(DragObject->GetSource());
    // The cheap questions come first: the source must stand for a column and the view must allow
    // grouping it. Only then does the drag object check the drop position.
    return Column && FView->CanGroupColumn(Column) && Drag->CheckDropHeaderTarget(Pos, this, Column);
}

void TKestGridGroupPanelPrimitive::UpdateFieldChooserLayout()
{
    TKestGridFieldChooserButtonPrimitive *Button = FFieldChooserButton;
    const TSize Size = Button->SizeHint();
    const int Left = GetWidth() - Size.cx - ButtonRightSpacing;
    // Set before the popup part, which anchors itself to this rectangle. In a panel 400 wide with
    // a button 20 wide, the button spans 370 to 390.
    Button->SetRect(TRect(Left, ButtonTop, Left + Size.cx, ButtonTop + Size.cy));
    Button->SetVisibility(FView->GetOptions()->GetFieldChooserEnabled());

    TKestGridFieldChooserPrimitive *Popup = Button->GetFieldChooser();
    if (!Popup || !Popup->IsFieldChooserVisible())
        return;
    TKestGraphicPrimitive *Graphic = Popup->ParentGP();
    TPoint Anchor;
    // A visible panel can map the button's corner through the site. Otherwise the button's
    // rectangle within the panel is used, moved down by the full height of the panel's parent.
    if (GetVisibility()) {
        // The button's top-left in the client coordinates of the popup's parent.
        const TPoint Site = Button->MapToSite(TPoint(0, 0));
        Anchor = Graphic ? Graphic->MapFromSite(Site) - TPoint(Graphic->BorderLeft(), Graphic->BorderTop()) : Site;
    } else {
        Anchor = Button->GetRect().TopLeft();
        if (ParentGP())
            Anchor.Y += ParentGP()->GetHeight();
    }
    // The hint covers the panels from the popup's client origin (the placement offsets
    // included); the body keeps a further margin of 5 right and below.
    const TSize Hint = Popup->SizeHint();
    const int ContentWidth = Hint.cx + PopupOffset;
    const int ContentHeight = Hint.cy + PopupOffset;
    // Aligns the popup by its right side. With the button at 370 to 390, a hint width of 150 and
    // borders of 2, the content is 155 wide and the popup starts at 370 + 20 + 5 - 155 - 2 = 238.
    // The hinted area then spans 240 to 390 and ends level with the button.
    const int PopupLeft = Anchor.X + Size.cx + PopupOffset - ContentWidth - Popup->BorderLeft();
    // Taking off the top border as well puts the popup's client area, not its frame, 5 pixels
    // above the button's top.
    const int PopupTop = Anchor.Y - PopupOffset - Popup->BorderTop();
    const int Width = ContentWidth + Popup->BorderLeft() + Popup->BorderRight();
    const int Height = ContentHeight + Popup->BorderTop() + Popup->BorderBottom();
    Popup->SetRect(TRect(PopupLeft, PopupTop, PopupLeft + Width, PopupTop + Height));
    // Runs after SetRect so that the popup arranges its contents for the new size.
    Popup->UpdateLayout();
}
