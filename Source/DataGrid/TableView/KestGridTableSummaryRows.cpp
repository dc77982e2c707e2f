/*
 * Shows column summaries in group rows, group footers and the footer panel. A row graphic keeps
 * its cells by column and places them from the column headers, while a cell loads its text and
 * palette only when it is dirty and its text is asked for. The row's virtual row selects the
 * source: null means the footer values, otherwise the values of that row's model group. A new
 * summary type is stored, recalculated and spread as dirty flags before the view is told, since
 * that last call can free the cell.
 */
#include "KestGridTableSummaryRows.h"

#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridContracts.h"
#include "KestGridEventArgs.h"
#include "KestGridHitInfo.h"
#include "KestGridModelDataBinding.h"
#include "KestGridSummary.h"
#include "KestGridTableCellColumns.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestPainter.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

// ---------------------------------------------------------------------------------
// Summary cell

TKestGridTableSummaryCellGraphic::TKestGridTableSummaryCellGraphic(TKestGridTableSummaryRowGraphic *Row,
                                                                   TKestGridColumnBase *Column)
    : TKestGraphicPrimitive(Row->GraphicControl(), Row), FRow(Row), FColumn(Column)
{
    KEST_ASSERT(Column != nullptr);
    SetID(Row->GetVirtualRow() ? TKestGridHitInfo::hitGroupSummaryCell : TKestGridHitInfo::hitFooterSummaryCell);
    SetFixedGPY(this, true);
}

bool TKestGridTableSummaryCellGraphic::IsFooter() const
{
    return FRow->GetVirtualRow() == nullptr;
}

// Null for a footer cell, and possibly for a virtual row that has no grid row, so callers test the
// result.
PKestGridRow TKestGridTableSummaryCellGraphic::GetGroupRow() const
{
    return FRow->GetVirtualRow() ? FRow->GetVirtualRow()->GetGridRow() : nullptr;
}

// Looks the value up afresh on each call instead of caching it. The result is null without a
// binding or a model controller, and also for a group cell whose row has no model group.
PKestGridSummaryValue TKestGridTableSummaryCellGraphic::SummaryValue() const
{
    TKestGridTableView *View = FRow->GetView();
    const TKestGridModelDataBinding *Binding = View->GetDataBinding(FColumn);
    if (!Binding || !View->GetModelController())
        return nullptr;
    TKestGridSummary *Summary = View->GetModelController()->GetSummary();
    if (IsFooter())
        return Summary->GetFooterSummaryValue(Binding);
    const PKestGridRow Row = GetGroupRow();
    const PKestGridModelGroup Group = Row ? Row->GetModelGroup() : nullptr;
    return Group ? Summary->GetGroupSummaryValue(Group->Index, Binding) : nullptr;
}

TKestGridSummaryType TKestGridTableSummaryCellGraphic::GetSummaryType() const
{
    const PKestGridSummaryValue Value = SummaryValue();
    // No value reads as SummaryNone, which is why the menu then shows None as checked.
    return Value ? Value->SummaryType : SummaryNone;
}

void TKestGridTableSummaryCellGraphic::LoadData()
{
    // Cleared before the binding is checked, so a column without one is not retried on each paint,
    // only after the cell is marked dirty again.
    FDirtyData = false;
    TKestGridTableView *View = FRow->GetView();
    TKestGridModelDataBinding *Binding = View->GetDataBinding(FColumn);
    if (!Binding)
        return; // keeps the previous value and text
    const PKestGridSummaryValue Value = SummaryValue();
    // The view's text is the default and is set even without a value; the handlers below may
    // replace it.
    FDisplayText = IsFooter() ? View->GetFooterSummaryText(FColumn) : View->GetGroupSummaryText(FColumn, GetGroupRow());
    FPalette = View->GetOptions()->GetCellPalette();
    // Without a value the text handlers are not called, and the view's text and the options'
    // palette stand.
    if (!Value)
        return;
    Variant Shown = Value->Value;
    // An average is worked out from the summary value here; with a Count of 0 the stored Value is
    // passed on as it is.
    if (Value->SummaryType == SummaryAvg && Value->Count > 0)
        Shown = SummaryAverage(*Value);
    // Generic because the footer and group events have different argument types that share these
    // three getters. It copies the results back even if the handler changed nothing.
    const auto Apply = [this](auto &Args) {
        FDisplayText = Args.GetText();
        FTextAlignment = Args.GetAlignment();
        FPalette = Args.GetPalette();
    };
    if (IsFooter() && View->OnSummaryFooterText) {
        TKestGridSummaryTextEventArgs Args(Binding, Value->SummaryType, Shown, FDisplayText, FPalette);
        View->OnSummaryFooterText(View, Args);
        Apply(Args);
    } else if (!IsFooter() && View->OnSummaryGroupText) {
        // A group without a model group or binding reports -1 as its grouping column.
        const PKestGridModelGroup Group = GetGroupRow() ? GetGroupRow()->GetModelGroup() : nullptr;
        TKestGridSummaryGroupTextEventArgs Args(Binding, Value->SummaryType, Shown,
                                                Group && Group->DataBinding ? Group->DataBinding->GetColumn() : -1,
                                                FDisplayText, FPalette);
        View->OnSummaryGroupText(View, Args);
        Apply(Args);
    }
}

QString TKestGridTableSummaryCellGraphic::GetDisplayText()
{
    if (FDirtyData)
        LoadData();
    return FDisplayText;
}

void TKestGridTableSummaryCellGraphic::PaintEvent(TKestPainter &Painter)
{
    const QString Text = GetDisplayText();
    // An empty text draws nothing at all, not even the box.
    if (Text.isEmpty())
        return;
    const TRect Bounds = BoundedRect();
    const int Inset = FRow->GetView()->GetOptions()->GetScaledLength(TextInset);
    // The box is inset on all four sides by the scaled length, and the text by 2 more on the left
    // and right. With a scaled inset of 3, a cell of 100 by 24 gives a box of 94 by 18 and a text
    // width of 90.
    const TRect R(Bounds.Left + Inset, Bounds.Top + Inset, Bounds.Right - Inset, Bounds.Bottom - Inset);
    Painter.FillRect(R, FPalette.GetBase());
    Painter.DrawRect(R, FPalette.GetDark());
    QFont Font = FRow->GetView()->GetOptions()->GetCellFont();
    ScaleFontSize(Font, FRow->GetView()->GetOptions()->GetZoomFactor());
    Painter.SetFont(Font);
    // A program's text colour gives way where it does not read on the box.
    Painter.SetTextColor(ReadableTextOn(FPalette.GetBase(), FPalette.GetText()));
    const TRect TextRect(R.Left + 2, R.Top, R.Right - 2, R.Bottom);
    // A text wider than its box is cut as the column's cells cut theirs (at the end by
    // default), whatever its alignment: a right-aligned "AVG=..." keeps its start.
    DrawIconAndText(Painter, TextRect, nullptr, Text, FTextAlignment, taVerticalCenter, TextElideMode(),
                    TKestIconApperance::IconInvisible, TOrientation::Horizontal, 0);
}

// Follows the column's editor repository; a column of another class, or one without a repository,
// falls back to ElideRight.
TKestTextElideMode TKestGridTableSummaryCellGraphic::TextElideMode() const
{
    const auto *Column = dynamic_cast<const TKestGridTableColumn *>(FColumn);
    const TKestGridEditorRepositoryAbstract *Repository = Column ? Column->GetEditorRepository() : nullptr;
    return Repository ? Repository->GetTextElideMode() : TKestTextElideMode::ElideRight;
}

void TKestGridTableSummaryCellGraphic::StyleChangedEvent()
{
    // The palette is cached by LoadData, so without this the cell would go on painting with the
    // colours of the old style.
    SetDirtyData();
    TKestGraphicPrimitive::StyleChangedEvent();
}

void TKestGridTableSummaryCellGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    // Passed on to the row, so that a click on a group's summary cell can focus that group's row.
    FRow->MouseDownEvent(Pos, Button, Shift);
}

// Only the screen position is handed on; the view finds the cell again with its own hit test.
void TKestGridTableSummaryCellGraphic::ContextMenuEvent(const TPoint &, const TPoint &ScreenPos)
{
    TKestGridTableView *View = FRow->GetView();
    if (View->TableOptions()->IsSummaryMenuEnabled())
        View->ShowSummaryContextMenu(ScreenPos);
}

// Does nothing without a binding, or for a group cell whose row has no model group. The steps
// depend on their order: store the setting, recalculate, then mark cells dirty so that their next
// load reads the new values. Callers must not use the cell afterwards.
void TKestGridTableSummaryCellGraphic::SetSummaryType(TKestGridSummaryType Type)
{
    TKestGridTableView *View = FRow->GetView();
    TKestGridModelDataBinding *Binding = View->GetDataBinding(FColumn);
    if (!Binding)
        return;
    TKestGridSummary *Summary = View->GetModelController()->GetSummary();
    // Read before the setting changes, so that GroupSummariesChanged at the end receives the
    // earlier state.
    const bool HadGroupSummaries = Summary->HasGroupSummaries();
    // A group setting is addressed by the grouping column's binding and the summarised column's
    // binding. No group index is passed, so the choice is not tied to the one group that was
    // clicked.
    if (IsFooter())
        Summary->SetFooterSetting(Binding, Binding->GetSummaryRole(), Type);
    else if (const PKestGridRow Row = GetGroupRow(); Row && Row->GetModelGroup())
        Summary->SetGroupSetting(Row->GetModelGroup()->DataBinding, Binding, Binding->GetSummaryRole(), Type);
    else
        return;
    Summary->MarkChanged(-1);
    Summary->Calculate();
    SetDirtyData();
    // Other summary cells may show values touched by the same change, so the layout refreshes them
    // as well as this one.
    if (TKestGridVirtualRowsLayout *Layout = View->GetRowsLayout())
        Layout->UpdateSummaryCellsData();
    if (TKestGridTableViewGraphic *Graphic = View->TableLayout())
        Graphic->Update();
    // Last: the pass it may run can free this cell.
    View->GroupSummariesChanged(HadGroupSummaries);
}

// ---------------------------------------------------------------------------------
// Summary rows

TKestGridTableSummaryRowGraphic::TKestGridTableSummaryRowGraphic(TKestGraphicPrimitive *Parent, TKestGridTableView *View,
                                                                 TKestGridTableVirtualRow *Row)
    : TKestGraphicPrimitive(Parent->GraphicControl(), Parent), FView(View), FVirtualRow(Row)
{
    SetFixedGPX(this, true);
    SetFixedGPY(this, true);
}

TKestGridTableSummaryRowGraphic::~TKestGridTableSummaryRowGraphic() = default;

// Only the horizontal offset is filled in; the rest keeps the defaults of TKestScrollState.
TKestScrollState TKestGridTableSummaryRowGraphic::ScrollState() const
{
    TKestScrollState State;
    State.ScrollX = FScrollX;
    return State;
}

void TKestGridTableSummaryRowGraphic::RegisterColumnGraphic(TKestGridColumnBase *Column)
{
    // A column may be registered once only; a second cell would overwrite the map entry of the
    // first.
    KEST_ASSERT(FCells.find(Column) == FCells.end());
    // Stored in the map before the next call, because UpdateGraphicFixedState finds the cell
    // through CellOf.
    FCells[Column] = new TKestGridTableSummaryCellGraphic(this, Column);
    UpdateGraphicFixedState(Column);
}

void TKestGridTableSummaryRowGraphic::UnregisterColumnGraphic(TKestGridColumnBase *Column)
{
    const auto It = FCells.find(Column);
    if (It == FCells.end())
        return;
    TKestGridTableSummaryCellGraphic *Cell = It->second;
    // Erased before the delete, so the map holds no dangling pointer while the cell is being
    // destroyed.
    FCells.erase(It);
    delete Cell; // detaches itself from this row
}

// Keeps two things in step: the cell's horizontal fixed flag and its place in the mask object,
// which takes the cells that are not fixed. Both directions are handled, so a column can change
// its fixed kind later. Columns without a cell are ignored.
void TKestGridTableSummaryRowGraphic::UpdateGraphicFixedState(TKestGridColumnBase *Column)
{
    TKestGridTableSummaryCellGraphic *Cell = CellOf(Column);
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumnBase *>(Column);
    if (!Cell || !TableColumn)
        return;
    const bool Fixed = TableColumn->GetFixedKind() != FixedNone;
    SetFixedGPX(Cell, Fixed);
    if (Fixed)
        GetMaskObject()->RemoveGP(Cell);
    else
        GetMaskObject()->AddGP(Cell);
}

TKestGridTableSummaryCellGraphic *TKestGridTableSummaryRowGraphic::CellOf(const TKestGridColumnBase *Column) const
{
    const auto It = FCells.find(Column);
    return It == FCells.end() ? nullptr : It->second;
}

// Reads no values itself: each cell reloads when its text is next asked for.
void TKestGridTableSummaryRowGraphic::SetDirtyData()
{
    for (const auto &Entry : FCells)
        Entry.second->SetDirtyData();
    Update();
}

// Tells the three uses of a row apart. A null virtual row is the grid footer, type Group is a
// summary inside the group row, and another type is a group's own footer.
bool TKestGridTableSummaryRowGraphic::IsInGroupRow() const
{
    return FVirtualRow && FVirtualRow->GetType() == Group;
}

int TKestGridTableSummaryRowGraphic::GetSummaryIndent() const
{
    if (!FVirtualRow || !FVirtualRow->GetGridRow())
        return 0;
    const PKestGridRow Row = FVirtualRow->GetGridRow();
    // A footer lines up with the data of its group; inside a group row the branch button
    // and the row's own indent already take that room.
    const int Depth = std::max(0, Row->GetDepth());
    // With a step of 20, a group footer at depth 0 is indented by 20 and one at depth 1 by 40. A
    // negative depth counts as 0.
    return IsInGroupRow() ? 0 : FView->GetGroupIndentStep() * (Depth + 1);
}

// A group summary asks its virtual row for the layout, the grid footer asks the view. Without a
// layout the cells stay as they are.
void TKestGridTableSummaryRowGraphic::SyncCells()
{
    const TKestGridVirtualRowsLayout *Layout = FVirtualRow ? FVirtualRow->GetLayout() : FView->GetRowsLayout();
    if (!Layout)
        return;
    Layout->CellColumns().SyncCells(FCells, nullptr, [this](TKestGridColumnBase *Column) { RegisterColumnGraphic(Column); });
}

void TKestGridTableSummaryRowGraphic::UpdateCellsLayout()
{
    // A hidden row is neither synced nor placed, so it must be made visible before this call for
    // its cells to be brought up to date.
    if (!GetVisibility())
        return;
    // Comes before the loop, so that cells registered by the sync are placed in the same pass.
    SyncCells();
    const int Indent = GetSummaryIndent();
    const int CH = FView->GetCellHeight(nullptr);
    const bool InRow = IsInGroupRow() && FView->TableOptions()->GetGroupSummaryPlace() == GroupSummaryRow;
    const int QuickIndent = FView->GetQuickButtonIndent();
    const int HeaderTop = FView->GetHeaderCellsTop();
    for (const auto &[Column, Cell] : FCells) {
        const auto *TableColumn = static_cast<const TKestGridTableColumnBase *>(Column);
        const TKestGridTableColumnGraphic *Header = TableColumn->HeaderCell();
        // A cell follows its header: with no header, or a hidden one, it is hidden and keeps its
        // old rectangle.
        const bool Visible = Header && Header->GetVisibility() && FView->IsColumnVisible(Column);
        Cell->SetVisibility(Visible);
        if (!Visible)
            continue;
        TRect R = Header->GetRect();
        // Moves from header coordinates to those of the row, whose left edge in the footer panel
        // already lies at the quick button indent. With an indent of 30, a header starting at 130
        // gives a cell starting at 100.
        R.Offset(-QuickIndent, -HeaderTop);
        // Reset on each pass, because the flag is set again below only for a cell in a group row
        // whose column carries the group indent.
        Cell->SetHasGroupText(false);
        // Only the left edge moves, so the cell gets narrower while its right edge stays in line
        // with the header. Inside a group row Indent is 0 and this changes nothing.
        if (FView->HasGroupIndent(Column))
            R.Left += Indent;
        if (InRow) {
            // The group row's own indent and branch button sit left of these cells.
            R.Offset(-FView->GetGroupIndentStep(), 0);
            if (FView->HasGroupIndent(Column))
                Cell->SetHasGroupText(true);
        }
        const int Line = dynamic_cast<const TKestGridTableColumn *>(Column)
                             ? static_cast<const TKestGridTableColumn *>(Column)->GetLayouterRow()
                             : 0;
        const int Span = FView->GetColumnCellSpan(Column);
        const int LineHeight = InRow ? CH : CH + 4;
        R.Top = LineHeight * Line;
        R.Bottom = R.Top + LineHeight * Span;
        Cell->SetRect(R);
    }
}

TKestGridTableGroupSummaryGraphic::TKestGridTableGroupSummaryGraphic(TKestGraphicPrimitive *Parent,
                                                                     TKestGridTableVirtualRow *Row)
    : TKestGridTableSummaryRowGraphic(Parent, Row->GetView(), Row)
{
    SetZIndex(DefaultZIndex);
    // Starts hidden, and UpdateCellsLayout does nothing until the row is shown.
    SetVisibility(false);
}

// Relies on the virtual row being set; the constructor already dereferences it to get the view.
PKestGridRow TKestGridTableGroupSummaryGraphic::GetGridRow() const
{
    return GetVirtualRow()->GetGridRow();
}

// Receives clicks on the row itself and those its cells forward. The focus moves only if the group
// still has a grid row and IsClickTarget accepts the event.
void TKestGridTableGroupSummaryGraphic::MouseDownEvent(const TPoint &Pos, TMouseButton Button, TShiftState Shift)
{
    const PKestGridRow Row = GetGridRow();
    if (Row && IsClickTarget(this, Pos, Button, Shift))
        GetView()->SetFocusedRowIndex(Row->GetRowIndex(), Shift, {eaOtherMouseEvents});
}

// The null virtual row is what makes this the grid footer: its cells read footer values, get no
// group indent and take the layout from the view.
TKestGridTableFooterSummaryGraphic::TKestGridTableFooterSummaryGraphic(TKestGraphicPrimitive *Parent,
                                                                       TKestGridTableView *View)
    : TKestGridTableSummaryRowGraphic(Parent, View, nullptr)
{
}

// ---------------------------------------------------------------------------------
// Footer panel

TKestGridTableFooterGraphic::TKestGridTableFooterGraphic(TKestGridTableView *View)
    : TKestGridFooterPanelGraphic(View), FSummaryGraphic(new TKestGridTableFooterSummaryGraphic(this, View))
{
}

void TKestGridTableFooterGraphic::UpdateLayout()
{
    // The base layout runs first, since the panel's bounds are read below.
    TKestGridFooterPanelGraphic::UpdateLayout();
    auto *View = static_cast<TKestGridTableView *>(FView);
    const int X = View->GetQuickButtonIndent();
    // Shifted right by the quick button indent but kept at the panel's full width: indent 30 and
    // width 500 give 30 to 530. UpdateCellsLayout subtracts the same indent from the header
    // positions, so the cells end up under their columns.
    FSummaryGraphic->SetRect(TRect(X, 0, X + BoundedRect().Width(), BoundedRect().Height()));
    FSummaryGraphic->UpdateCellsLayout();
}
