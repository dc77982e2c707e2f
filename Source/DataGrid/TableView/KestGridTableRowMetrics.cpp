// The table view's row metrics and row texts: default heights, group indents, row
// positions for pixel scrolling, automatic row heights, grid line borders, the group row
// caption and the summary texts.

#include "KestGridTableView.h"

#include "KestAssert.h"
#include "KestCurrencyText.h"
#include "KestDataGrid.h"
#include "KestGridModelDataBinding.h"
#include "KestGridPanels.h"
#include "KestGridSummary.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableGroupRows.h"
#include "KestGridTableHeader.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridTableViewGraphic.h"
#include "KestGridThemeManager.h"

#include <QLocale>

#include <algorithm>

namespace {

// Added to the group row's height in the Outlook style, before the view's length scale is applied.
constexpr int OutlookGroupRowExtra = 13;

bool Is2DLines(TKestGridLinesStyle Lines)
{
    return Lines == LinesBoth2D || Lines == LinesHorizontal2D;
}

} // namespace

// GetRowsLayout casts the engine statically to this type, so whatever is returned here must be a
// TKestGridVirtualRowsLayout or derive from it.
std::unique_ptr<TKestGridRowsLayoutEngine> TKestGridTableView::CreateRowsLayoutEngine()
{
    return std::make_unique<TKestGridVirtualRowsLayout>(this);
}

// Null until the view has its layout, so callers test the result first.
TKestGridVirtualRowsLayout *TKestGridTableView::GetRowsLayout() const
{
    const TKestGridViewGraphic *Layout = GetLayout();
    return Layout ? static_cast<TKestGridVirtualRowsLayout *>(Layout->RowsLayoutEngine()) : nullptr;
}

bool TKestGridTableView::DrawsHorizontalLines() const
{
    const TKestGridLinesStyle Lines = GetOptions()->GetGridLines();
    return Lines == LinesBoth || Lines == LinesHorizontal || Is2DLines(Lines);
}

int TKestGridTableView::GetDataRowHeight() const
{
    // A view without layouter rows still counts one, or its rows would have no height.
    const int Rows = std::max(1, GetTopLayouterRowCount());
    int Height = TableOptions()->GetDefaultCellHeight() * Rows;
    if (DrawsHorizontalLines()) {
        Height += Rows * GetOptions()->GetGridLineWidth();
        if (Is2DLines(GetOptions()->GetGridLines()))
            Height += GetOptions()->GetGridLineWidth() + 1;
    }
    return Height;
}

// No grid line is added here: the scaled 4 is the only extra, given once per layouter row. Cells
// of 20 at scale 1 in 2 layouter rows give 48.
int TKestGridTableView::GetSummaryRowHeight() const
{
    return (GetCellHeight(nullptr) + GetOptions()->GetScaledLength(4)) * std::max(1, GetTopLayouterRowCount());
}

int TKestGridTableView::GetGroupRowFullHeight() const
{
    const TKestGridTableViewOptions *Options = TableOptions();
    int Height = Options->GetDefaultGroupRowHeight();
    // Summaries shown inside the group row follow the columns' layouter rows, so the group row
    // must be tall enough for all of them.
    if (Options->GetGroupSummaryPlace() == GroupSummaryRow)
        Height *= std::max(1, GetTopLayouterRowCount());
    const bool Outlook = Options->GetGroupRowStyle() == GroupMicrosoftOutlook;
    if (Outlook)
        Height += GetOptions()->GetScaledLength(OutlookGroupRowExtra);
    if (DrawsHorizontalLines())
        Height += GetOptions()->GetGridLineWidth() + (Outlook ? 1 : 0);
    return Height;
}

// With a step of 20, a group row at depth 1 is indented by 20. A data row at depth 1 gets 40, one
// step further in than its group, but 20 in the Outlook style. A null row or a negative depth,
// which an ungrouped row has, gives 0.
int TKestGridTableView::GetGroupIndentWidth(PKestGridRow GridRow) const
{
    if (!GridRow || GridRow->GetDepth() < 0)
        return 0;
    const int Depth = GridRow->GetDepth();
    if (GridRow->GetType() == GroupRow)
        return GetGroupIndentStep() * Depth;
    if (TableOptions()->GetGroupRowStyle() == GroupMicrosoftOutlook)
        return GetGroupIndentStep() * Depth;
    return GetGroupIndentStep() * (Depth + 1);
}

// Header cells are placed in header coordinates; the rows subtract this top to get cell positions
// relative to the row.
int TKestGridTableView::GetHeaderCellsTop() const
{
    const TKestGridTableHeaderGraphic *Header = TableHeader();
    return Header && Header->QuickColumnButton() ? Header->QuickColumnButton()->GetTop() : 0;
}

// The wider of the content and the view, so rows reach the right edge even when the columns do not
// fill it.
int TKestGridTableView::GetViewContentWidth() const
{
    const TKestGridTableViewGraphic *Layout = TableLayout();
    return Layout ? std::max(Layout->ViewSize().cx, Layout->BoundedRect().Width()) : 0;
}

// Gives each scrolled row its top, counted from the first scrolled row; frozen rows are left out.
// Heights of 20, 30 and 20 give tops 0, 20 and 50 and a total of 70. The tops never decrease, and
// the search in FirstScrolledRow depends on that.
void TKestGridTableView::CalculateRowPositions()
{
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    TKestGridModelController *Controller = GetModelController();
    if (!Layout || !Controller) {
        // Zero counts as a computed height, so GetScrollViewHeight does not come back here until
        // the field is set to -1 again.
        FScrollViewHeight = 0;
        return;
    }
    // A negative default height means that the layout has not been measured; the row heights
    // summed below are built from these defaults.
    if (Layout->DefaultDataRowHeight() < 0)
        Layout->UpdateCellsLayout();
    const int First = Controller->GetFrozenTopGridRowCount();
    const int Last = Controller->GetGridRowCount() - Controller->GetFrozenBottomGridRowCount();
    int Y = 0;
    for (int Index = First; Index < Last; ++Index) {
        PKestGridRow Row = Controller->GetGridRow(Index);
        Row->SetYpos(Y);
        // The footers that follow a row belong to its height here, so the next row's top lies
        // below them.
        Y += Layout->RowHeightWithFooters(Row);
    }
    FScrollViewHeight = Y;
}

// A stored -1 marks the positions as stale. The walk over the scrolled rows happens at the first
// request after that, and later calls return the stored sum.
int TKestGridTableView::GetScrollViewHeight()
{
    if (FScrollViewHeight == -1)
        CalculateRowPositions();
    return FScrollViewHeight;
}

// Tells whether rows measure their own heights, and in how many lines. Count is written only when
// the result is true.
bool TKestGridTableView::GetAutoHeightRowCount(int &Count) const
{
    if (!TableOptions()->GetRowAutoHeight())
        return false;
    int Largest = 0;
    for (TKestGridColumnBase *Column : ShownColumns()) {
        // A cell spanning several lines cannot have its height charged to one of them, so a single
        // such column turns automatic heights off for the view.
        if (GetColumnCellSpan(Column) > 1)
            return false;
        if (const auto *TableColumn = dynamic_cast<const TKestGridTableColumn *>(Column))
            Largest = std::max(Largest, TableColumn->GetLayouterRow());
    }
    // Layouter rows count from 0: columns in rows 0 and 2 make three lines, and a view without
    // shown columns makes one.
    Count = Largest + 1;
    return true;
}

// Drops the measured heights; rows are measured again when their height is next asked for. A line
// count of 0 switches the layout back to the default data row height.
void TKestGridTableView::ResetRowHeights()
{
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    if (!Layout)
        return;
    int Count = 0;
    if (GetModel() && GetAutoHeightRowCount(Count))
        Layout->ResetAutoHeightInfo(Count, GetRowCount());
    else
        Layout->ResetAutoHeightInfo(0, 0);
}

// Heights has one entry per layouter row and arrives filled with the minimum height from
// AutoHeights. Each column can only raise the entry of its own line, so the tallest cell decides.
// A column without a binding, an editor repository or a readable value leaves its line as it is.
void TKestGridTableView::MeasureRowAutoHeight(PKestGridRow GridRow, int *Heights)
{
    for (TKestGridColumnBase *Column : ShownColumns()) {
        auto *TableColumn = dynamic_cast<TKestGridTableColumn *>(Column);
        TKestGridModelDataBinding *Binding = TableColumn ? TableColumn->GetDataBinding() : nullptr;
        TKestGridEditorRepositoryAbstract *Repository = TableColumn ? TableColumn->GetEditorRepository() : nullptr;
        Variant Value;
        if (!Binding || !Repository || !Binding->GetValue(GridRow->GetModelRowIndex(), Binding->GetDisplayRole(), Value))
            continue;
        // The hint depends on the width the text may wrap in, so a change of column width makes
        // the stored heights outdated.
        const int Hint = std::max(Repository->HeightHint(CellContentWidth(*TableColumn, GridRow), Value),
                                  GetCellHeight(Column));
        int &Entry = Heights[TableColumn->GetLayouterRow()];
        Entry = std::max(Entry, Hint);
    }
}

// The width of the rectangle the cell's editor paints in: the header cell's, less the
// cell's vertical grid line.
int TKestGridTableView::CellContentWidth(const TKestGridTableColumn &Column, PKestGridRow GridRow) const
{
    // The header's laid out width counts when there is a header cell; the column's own pixel width
    // stands in until then.
    const TKestGridTableColumnGraphic *Header = Column.HeaderCell();
    int Width = (Header ? Header->GetWidth() : int(Column.GetPixelWidth())) - VerticalLineWidth();
    // Only the column that carries the group indent loses it.
    if (HasGroupIndent(&Column))
        Width -= GetGroupIndentWidth(GridRow);
    // Buttons shown only on hover or focus leave the measure alone, so the row keeps its height.
    for (int Index = 0; Index < Column.GetButtonCount(); ++Index) {
        const TKestGridCellButtonInfo &Button = Column.GetButton(Index);
        if (Button.Policy == FixedPolicy || Button.Policy == FluentFixedPolicy)
            Width -= Button.GetButtonWidth();
    }
    // Indent and buttons can use up a narrow column; the height hint still gets a positive width.
    return std::max(1, Width);
}

// The horizontal 2D style has no vertical lines, so its cells lose no width.
int TKestGridTableView::VerticalLineWidth() const
{
    const TKestGridLinesStyle Lines = GetOptions()->GetGridLines();
    return Lines == LinesBoth || Lines == LinesVertical || Lines == LinesBoth2D ? GetOptions()->GetGridLineWidth() : 0;
}

// Right and Bottom are line widths, 0 where the style has no such line. The theme's brush takes
// precedence over the one in the options.
void TKestGridTableView::GetCellBorders(int &Right, int &Bottom, TBrush &Brush, TStrokeDash &Dash) const
{
    Right = VerticalLineWidth();
    Bottom = DrawsHorizontalLines() ? GetOptions()->GetGridLineWidth() : 0;
    Brush = GetGrid() && GetGrid()->GetThemeManager() ? GetGrid()->GetThemeManager()->GetGridLineBrush()
                                                      : GetOptions()->GetGridLineBrush();
    Dash = GetOptions()->GetGridLineStrokeDash();
}

// The row index is checked against the current row count because a caller may still hold an index
// from before rows went away; such an index is simply not focused.
bool TKestGridTableView::IsCellFocused(int Row, int Column) const
{
    TKestGridModelController *Controller = GetModelController();
    if (!Controller || Row < 0 || Row >= Controller->GetGridRowCount())
        return false;
    return Controller->IsCellFocused(Controller->GetGridRow(Row), Column);
}

// The footer's summaries get the same mask as the rows so that both are cut at the same edges.
// RowsLaidOutNext spares a second pass when the caller is about to lay out the rows anyway.
void TKestGridTableView::UpdateRowsMask(const TRect &Mask, int RightIndent, bool RowsLaidOutNext)
{
    if (TKestGridVirtualRowsLayout *Layout = GetRowsLayout())
        Layout->UpdateRowMask(Mask);
    if (TKestGridTableViewGraphic *Graphic = TableLayout())
        if (TKestGridTableFooterGraphic *Footer = Graphic->TableFooter())
            Footer->SummaryGraphic()->GetMaskObject()->setRect(Mask);
    // The right block's cells stand against the mask's right edge.
    if (RightIndent > 0 && !RowsLaidOutNext)
        UpdateRows(false);
}

// The footer is not one of the layout's virtual rows and has to be told separately.
void TKestGridTableView::UpdateRowsFixedState(TKestGridColumnBase *Column)
{
    if (TKestGridVirtualRowsLayout *Layout = GetRowsLayout())
        Layout->UpdateGraphicFixedState(Column);
    if (TKestGridTableViewGraphic *Graphic = TableLayout())
        if (TKestGridTableFooterGraphic *Footer = Graphic->TableFooter())
            Footer->SummaryGraphic()->UpdateGraphicFixedState(Column);
}

// Returns the most precise graphic there is: the group row, the focused column's cell, or the
// view's layout when the row is not shown or has no cell for that column.
TKestGraphicPrimitive *TKestGridTableView::FocusedRowGraphic() const
{
    TKestGridVirtualRowsLayout *Layout = GetRowsLayout();
    const TKestGridTableVirtualRow *Row = Layout ? Layout->GetFocusedRow() : nullptr;
    if (!Row || Row->GetType() == Undefined || Row->GetType() == Summary)
        return GetLayout();
    if (Row->GetType() == Group)
        return Row->GetGroupRowGP();
    TKestGraphicPrimitive *Cell = Row->GetCellGraphic(GetFocusedColumnIndex());
    return Cell ? Cell : GetLayout();
}

// ---------------------------------------------------------------------------------
// Texts

QString TKestGridTableView::GetGroupRowText(const TKestGridTableVirtualRow &Row) const
{
    // A virtual row without a grid row still gets a text, as the paint needs something to draw.
    const PKestGridRow GridRow = Row.GetGridRow();
    if (!GridRow)
        return QStringLiteral("Empty");
    Variant Value;
    GridRow->GetGroupValue(Value);
    // A program may group through the controller by a model column the view does not
    // show; this runs inside a paint, so the model's caption and text stand in.
    const int ModelColumn = GridRow->GetGroupColumn();
    const auto *Column = dynamic_cast<const TKestGridTableColumn *>(GetColumnByModelColumn(ModelColumn));
    const QString Caption = Column ? Column->GetCaption() : ModelColumnCaption(ModelColumn);
    const TKestGridEditorRepositoryAbstract *Repository = Column ? Column->GetEditorRepository() : nullptr;
    // A column titled City with the value Berlin reads "City: Berlin". The column's editor formats
    // the value when there is one, so the group row shows it as the cells do.
    return Caption + QStringLiteral(": ") + (Repository ? Repository->ValueToText(Value) : ModelValueToText(Value));
}

QString TKestGridTableView::FormatSummaryText(const TKestGridEditorRepositoryAbstract *Repository,
                                              const TKestGridSummaryValue &Value) const
{
    const auto ByRepository = [&](const Variant &V) { return Repository ? Repository->ValueToText(V) : ModelValueToText(V); };
    // Minimum and maximum are values of the column and go through its editor. A sum is formatted
    // by the model's text, without the editor.
    switch (Value.SummaryType) {
    case SummarySum:
        return QStringLiteral("SUM=") + ModelValueToText(Value.Value);
    case SummaryMin:
        return QStringLiteral("MIN=") + ByRepository(Value.Value);
    case SummaryMax:
        return QStringLiteral("MAX=") + ByRepository(Value.Value);
    case SummaryCount:
        // The count is shown without a prefix, and a missing value counts as 0.
        return QString::number(Value.Value.IsEmptyOrNull() ? 0 : qint64(Value.Value.ToDouble()));
    case SummaryAvg: {
        // No value taken (every value null): there is no average to show.
        const Variant Average = SummaryAverage(Value);
        if (Average.IsEmpty())
            return QString();
        // An average of amounts is an amount, shown with every digit it has.
        if (Average.IsCurrency())
            return QStringLiteral("AVG=") + CurrencyNumberText(Average.ToCurrency(), QLocale(), -1);
        // Up to 15 significant digits in the user's locale: 10 / 3 gives 3.33333333333333 with a
        // point or a comma.
        return QStringLiteral("AVG=") + QLocale().toString(Average.ToDouble(), 'g', 15);
    }
    default:
        return QString();
    }
}

// An empty text means nothing to show: the column is no table column, has no binding, or has no
// summary set.
QString TKestGridTableView::GetFooterSummaryText(const TKestGridColumnBase *Column) const
{
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumn *>(Column);
    const TKestGridModelDataBinding *Binding = GetDataBinding(Column);
    if (!TableColumn || !Binding || !GetModelController())
        return QString();
    const PKestGridSummaryValue Value = GetModelController()->GetSummary()->GetFooterSummaryValue(Binding);
    if (!Value || Value->SummaryType == SummaryNone)
        return QString();
    return FormatSummaryText(TableColumn->GetEditorRepository(), *Value);
}

// Group values are found by the index of the model group together with the column's binding, so a
// row outside any group gives an empty text.
QString TKestGridTableView::GetGroupSummaryText(const TKestGridColumnBase *Column, PKestGridRow GridRow) const
{
    const auto *TableColumn = dynamic_cast<const TKestGridTableColumn *>(Column);
    const TKestGridModelDataBinding *Binding = GetDataBinding(Column);
    const PKestGridModelGroup Group = GridRow ? GridRow->GetModelGroup() : nullptr;
    if (!TableColumn || !Binding || !Group || !GetModelController())
        return QString();
    const PKestGridSummaryValue Value = GetModelController()->GetSummary()->GetGroupSummaryValue(Group->Index, Binding);
    if (!Value || Value->SummaryType == SummaryNone)
        return QString();
    return FormatSummaryText(TableColumn->GetEditorRepository(), *Value);
}
