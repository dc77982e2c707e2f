#pragma once

// The table view: columns in a visual order with fixed left and right blocks, a drawn
// header with sorting, sizing, dragging and quick customization, a group panel, and the
// grid layout file. Rows, cells, summaries and keyboard navigation build on the seams
// below (UpdateRows, the rows layout engine, the editor repository factory).
//
// Sources:
//   KestGridTableView.cpp        life cycle, permissions, grouping, visual order, fixed
//                                blocks, widths, column walks, selection, registration
//   KestGridTableLayoutFile.cpp  SaveLayout / LoadLayout (the grid layout file)
//
// Visual order: FColumnVisualIndexies holds every column (hidden ones included); it
// decides the order of header cells and navigation, while the column list (creation
// order) decides column indexes. Walks of the shown columns in visual order are cached
// (ShownColumns) and rebuilt only after the order or a visibility changed, so a header
// layout stays linear in the number of columns. Each column keeps its places in these
// lists (TKestGridColumnBase::ViewSlots), so finding a column's place or its neighbours
// costs no walk, and a move renumbers only the places between its old and new one.

#include "KestDataGrid.h"
#include "KestGridTableViewOptions.h"
#include "KestGridViewBase.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class TKestGridTableColumn;
class TKestGridTableColumnBase;
class TKestGridTableHeaderGraphic;
class TKestGridTableViewGraphic;
class TKestGridVirtualRowsLayout;
class TKestGridTableSummaryCellGraphic;
class TKestGridTableVirtualRow;
class QAction;

enum TKestGridColumnFixedKind : uint8_t { FixedNone = 0, FixedLeft = 1, FixedRight = 2 };
// The place of a kind's block in the visual order: left-fixed, scrolling, right-fixed.
constexpr int FixedBlockOrder(TKestGridColumnFixedKind Kind)
{
    return Kind == FixedLeft ? 0 : Kind == FixedNone ? 1 : 2;
}

// Walks a list from its last element to its first.
template <typename T>
class TReverseEnumerator
{
public:
    explicit TReverseEnumerator(const std::vector<T> &List) : FList(List), FIndex(int(List.size())) {}
    bool MoveNext()
    {
        if (FIndex < 0)
            return false;
        --FIndex;
        return FIndex >= 0;
    }
    const T &GetCurrent() const { return FList.at(size_t(FIndex)); }

private:
    const std::vector<T> &FList;
    int FIndex;
};

// A field chooser source of a view's items: a title, a description, and a list that
// CollectFields fills again on every call (valid until the next one).
class TKestGridFieldChooserListProvider : public TKestGridFieldChooserProviderAbstract
{
public:
    TKestGridFieldChooserListProvider(TKestGridViewBase *View, QString Title, QString Description)
        : FView(View), FTitle(std::move(Title)), FDescription(std::move(Description))
    {
    }
    QString GetTitle() const override { return FTitle; }
    QString GetDescription() const override { return FDescription; }
    const std::vector<TKestGridColumnBase *> &GetFields() override;
    TKestGridViewBase *GetView() const override { return FView; }

protected:
    virtual void CollectFields(std::vector<TKestGridColumnBase *> &Fields) const = 0;

private:
    TKestGridViewBase *FView; // not owned
    QString FTitle;
    QString FDescription;
    std::vector<TKestGridColumnBase *> FFields;
};

// The field chooser's source of the table view's columns: the column list itself.
class TKestGridFieldChooserColumnProvider : public TKestGridFieldChooserListProvider
{
public:
    explicit TKestGridFieldChooserColumnProvider(TKestGridTableView *View);

protected:
    void CollectFields(std::vector<TKestGridColumnBase *> &Fields) const override;
};

// Makes the editor repository of a column (the editor-kind factory of the editors);
// nullptr when it has none for the column.
using TKestGridColumnRepositoryFactory =
    std::function<std::unique_ptr<TKestGridEditorRepositoryAbstract>(TKestGridTableView &View, TKestGridTableColumn &Column)>;

class TKestGridTableView : public TKestGridViewBase
{
public:
    static constexpr int GroupIndentPerLevel = 20; // logical pixels

    explicit TKestGridTableView(TKestCustomDataGrid *Grid);
    ~TKestGridTableView() override;

    // The grid's factory for view type TableView.
    static std::unique_ptr<TKestGridViewBase> CreateInstance(TKestCustomDataGrid &Grid);
    // Replaces the process-wide editor repository factory; answers the previous one.
    static TKestGridColumnRepositoryFactory SetColumnRepositoryFactory(TKestGridColumnRepositoryFactory Factory);

    // --- overrides of the view base --------------------------------------------------
    void EditorRepositoryChanged(TKestGridEditorRepositoryAbstract *Repository) override;
    QString GetViewTypeName() const override { return QStringLiteral("TableView"); }
    std::unique_ptr<TKestGridColumnBase> CreateColumn(int ModelColumn, const QString &Caption) override;
    void CreateViewGraphics() override;
    void DestroyViewGraphics() override;
    void UpdateRows(bool ForceUpdateLayout) override;
    bool CanHideColumn(const TKestGridColumnBase *Column) const override;
    bool CanMoveColumn(const TKestGridColumnBase *Column) const override;
    bool CanSizeColumn(const TKestGridColumnBase *Column) const override;
    bool CanGroupColumn(const TKestGridColumnBase *Column) const override;
    void ColumnsChanged() override {}
    void TextAlignmentChanged(TKestGridColumnBase *ColumnBase) override;
    void FilterChanged() override;
    std::unique_ptr<TKestNativeDragObject> CreateNativeDragDropObject(const TPoint &Pos) override;
    void FocusedRowChanged(int OldRow, int NewRow) override;
    void FocusedColumnChanged(int OldColumn, int NewColumn) override;
    int GetColumnGroupIndex(const TKestGridColumnBase *Column) const override;
    void SetColumnGroupIndex(TKestGridColumnBase *Column, int GroupIndex) override;
    void SetColumnVisible(TKestGridColumnBase *Column, bool Visible) override;
    std::unique_ptr<TKestGridViewOptions> CreateOptions() override;
    std::unique_ptr<TKestGridViewGraphic> CreateLayout() override;
    void ColumnLayoutChanged(TKestGridColumnBase *Column) override;
    bool UpdateFilterFromColumns() override;
    void ClearColumnFilters() override;
    bool SaveLayout(TXmlNode &Node) override;
    bool LoadLayout(const TXmlNode &Node) override;
    void UpdateFocusGraphic() override;
    // In visual order.
    TKestGridColumnBase *GetFirstColumn() const override;
    TKestGridColumnBase *GetLastColumn() const override;
    void ResetAutoHeightInfo() override;
    // The first group summary set, or the last one cleared, gives collapsed group rows
    // their footers or takes them away: the rows are laid out again then.
    void GroupSummariesChanged(bool HadGroupSummaries);
    // After the header laid its rows out: measured row heights of another number of lines
    // (a column was hidden, shown or moved to another row) are measured again.
    void HeaderLinesLaidOut();
    // The footer row and the group summaries load their values again.
    void SummaryCalculated() override;
    // Orders the two columns by their header cells and selects the shown columns between
    // them in visual order.
    void SelectRange(int TopRow, int BottomRow, int FirstColumn, int LastColumn,
                     TKestGridSelectionOperation Operation) override;

    // --- virtual operations of the table view (the banded view refines them) --------
    virtual TKestGridColumnBase *GetNextColumn(const TKestGridColumnBase *Column) const;
    virtual TKestGridColumnBase *GetPrevColumn(const TKestGridColumnBase *Column) const;
    virtual int GetColumnVisualIndex(const TKestGridColumnBase *Column) const;
    // Asserts that the column is in the visual order; an index outside it throws
    // std::out_of_range. An index in another fixed block becomes the nearest place in the
    // column's own block (GetFixedBlockRange), so left-fixed columns stay first and
    // right-fixed ones last.
    virtual void SetColumnVisualIndex(TKestGridColumnBase *Column, int Index);
    virtual int GetColumnRowSpan(const TKestGridColumnBase *) const { return 1; }
    virtual void SetColumnRowSpan(TKestGridColumnBase *, int) {}
    virtual int GetColumnRowIndex(const TKestGridColumnBase *) const { return 0; }
    virtual TKestGridTableColumnBase *GetSizingNeighbour(const TKestGridTableColumnBase *Column) const;
    virtual TKestGridTableColumnBase *GetMasterColumn(TKestGridTableColumnBase *Column) const { return Column; }
    virtual bool CanSizeColumnVertically(const TKestGridColumnBase *) const { return false; }
    virtual bool CanUserSizeColumn(const TKestGridColumnBase *Column) const;
    virtual TKestGridColumnFixedKind GetColumnFixedKind(const TKestGridTableColumnBase *Column) const;
    // Stores the kind, then moves the column to the edge of its new block that faces the
    // old one: behind the left-fixed columns, before the right-fixed ones, or, leaving a
    // block, to the end of the scrolling columns next to it.
    virtual void SetColumnFixedKind(TKestGridTableColumnBase *Column, TKestGridColumnFixedKind Kind);
    // Appends the shown columns in visual order.
    virtual void GetLayoutSiblings(const TKestGridColumnBase *Column, std::vector<TKestGridColumnBase *> &List) const;
    // The same list without a copy, and Column's place in it (-1 when absent); the table
    // view answers from its cached walk, so neighbour queries cost no list building.
    virtual const std::vector<TKestGridColumnBase *> &LayoutSiblings(const TKestGridColumnBase *Column) const;
    virtual int LayoutSiblingIndex(const TKestGridColumnBase *Column) const;
    // The largest visual index Column can take (the table view's is the same for every
    // column; the banded view counts the column's own siblings).
    virtual int GetMaxVisualIndex(const TKestGridColumnBase *Column = nullptr) const;
    virtual int GetColumnsAreaWidth(const TKestGridColumnBase *Column) const;
    virtual float GetColumnMinWidth(const TKestGridTableColumnBase *Column) const;
    virtual float GetColumnMaxWidth(const TKestGridTableColumnBase *Column) const;
    // The masks follow the fixed blocks; the rows are laid out again for a right block
    // unless the caller lays them out next.
    virtual void UpdateFixedIndents(bool RowsLaidOutNext = false);
    virtual int GetQuickButtonIndent() const;
    virtual void GetFixedBoundaryColumns(TKestGridTableColumnBase *&LastLeft, TKestGridTableColumnBase *&FirstRight) const;
    virtual int GetCellHeight(const TKestGridColumnBase *Column) const;
    // The controller is grouping and the column shows first.
    virtual bool HasGroupIndent(const TKestGridColumnBase *Column) const;
    virtual int GetTopLayouterRowCount() const { return 1; }
    // How many cell lines the column's data cells take: its row span (the banded view may
    // give every cell one line).
    virtual int GetColumnCellSpan(const TKestGridColumnBase *Column) const { return GetColumnRowSpan(Column); }
    virtual bool SaveColumnLayout(TKestGridColumnBase *Column, TXmlNode &Node);
    virtual bool LoadColumnLayout(TKestGridColumnBase *Column, const TXmlNode &Node);

    // --- column helpers ----------------------------------------------------------------
    TKestGridTableColumn *AddColumn(int ModelColumn, const QString &Caption);
    TKestGridTableColumn *AddColumn(const QString &ModelColumnName, const QString &Caption);
    TKestGridTableColumn *GetTableColumn(int Index) const;
    const std::vector<TKestGridColumnBase *> &GetColumnVisualIndexies() const { return FColumnVisualIndexies; }
    // The shown columns in visual order (cached).
    const std::vector<TKestGridColumnBase *> &ShownColumns() const;
    int GetVisibleColumnCount() const
    {
        if (FVisibleColumnCountStale) {
            FVisibleColumnCount = int(ShownColumns().size());
            FVisibleColumnCountStale = false;
        }
        return FVisibleColumnCount;
    }
    void SetVisibleColumnCount(int Count)
    {
        FVisibleColumnCount = Count;
        FVisibleColumnCountStale = false;
    }
    // The visual places that moves of single columns (a visual index or a fixed kind set),
    // new widths and a column shown or hidden spanned since the header last placed its
    // cells; not Known once the order changed any other way. The columns within keep their
    // places as a set (but for the one shown or hidden), so the header places the cells
    // from First on and stops where they stand as before.
    struct TMovedPlaces
    {
        int First = std::numeric_limits<int>::max();
        int Last = -1;
        bool Known = true;
        // What the widths set within the places add to CalculateMinHeaderWidth.
        int MinHeaderWidthDelta = 0;
        // The place of the one column shown (Shown) or hidden since; -1 for none.
        int ShownPlace = -1;
        bool Shown = false;
        // The one column moved, from and to its visual place, where nothing else changed
        // places (a new kind or width of its own aside); nullptr for none.
        const TKestGridColumnBase *OneMoved = nullptr; // not owned
        int OneMovedFrom = -1;
        int OneMovedTo = -1;
    };
    const TMovedPlaces &MovedPlaces() const { return FMovedPlaces; }
    void ForgetMovedPlaces() { FMovedPlaces = {}; }
    int GetChangedColumnVisualIndex() const { return FChangedColumnVisualIndex; }
    void SetChangedColumnVisualIndex(int Index) { FChangedColumnVisualIndex = Index; }
    // The shown column before / after Column in GetLayoutSiblings; nullptr for the
    // first / last and for a column not in the list.
    virtual TKestGridColumnBase *GetPrevVisibleColumn(const TKestGridColumnBase *Column) const;
    virtual TKestGridColumnBase *GetNextVisibleColumn(const TKestGridColumnBase *Column) const;
    // Keeps the left-fixed columns first and the right-fixed ones last in the visual order
    // (hidden ones included), each block and the columns between in their present order.
    virtual void GatherFixedBlocks();
    // The visual indexes that the block of Column's fixed kind spans once the blocks are
    // gathered; a column takes a place in its own block only, as a drag gives it.
    // In the banded view: the root band blocks, for a root band.
    virtual void GetFixedBlockRange(const TKestGridColumnBase *Column, int &First, int &Last) const;
    // The same over List, the items Column stands among (Column included).
    void FixedBlockRangeIn(const std::vector<TKestGridColumnBase *> &List, const TKestGridColumnBase *Column, int &First,
                           int &Last) const;
    // Ignores a width equal to the current one or outside the column's limits. The width is
    // in the view's pixels (see TKestGridTableColumnBase::GetPixelWidth).
    void SetColumnWidth(TKestGridTableColumnBase *Column, float Width);
    // Whether a new width of Column may be laid out as a placement pass: the cells from its
    // place on move by the width it gained, and no other width follows from it.
    virtual bool PlacesResizedColumn(const TKestGridTableColumnBase *Column) const;
    // The new width of such a column applied, and what the pass is to place noted.
    virtual void PlaceResizedColumn(TKestGridTableColumnBase *Column, float Width);
    // What a placement pass adds to the header's needed width (CalculateMinHeaderWidth).
    void AddMinHeaderWidthDelta(int Delta) { FMovedPlaces.MinHeaderWidthDelta += Delta; }
    // Whether showing or hiding Column (Visible: its new state) on its own may be laid out
    // as a placement pass: a column of the scrolling area between the first and the last
    // shown ones, whose cell enters or leaves the header's record of places.
    virtual bool PlacesShownChange(const TKestGridTableColumnBase *Column, bool Visible) const;
    // A width from a layout file (logical pixels), ignored when equal or outside the limits. Under automatic
    // widths only the column's own limits count: the room is shared out once every width
    // of the file is in, and a hidden column takes none.
    virtual void SetLoadedColumnWidth(TKestGridTableColumnBase *Column, float Width);
    // While a layout file loads under ColumnAutoWidth: every column (and band) takes the
    // width the file gave it again. The load may lay the header out more than once (the
    // data area narrows or widens as the vertical scroll bar comes or goes with the rows
    // the load regroups); each pass stretches from the file's widths, not from the whole
    // pixels an earlier pass gave them in another area. Nothing outside a load.
    void RestoreLoadedWidths();
    // Stretches Columns (in list order) to Width; columns up to KeepUpToVisualIndex keep
    // their widths. True when a width changed. The shares are whole pixels within each
    // column's own limits, so applying them clamps none of them again.
    bool StretchColumnsWidth(const std::vector<TKestGridColumnBase *> &Columns, int KeepUpToVisualIndex, int Width);
    // Which of Columns lie at or before KeepUpToVisualIndex in visual order (the table view
    // finds them in one pass over its visual order).
    virtual std::vector<bool> ColumnsUpToVisualIndex(const std::vector<TKestGridColumnBase *> &Columns,
                                                     int KeepUpToVisualIndex) const;
    std::unique_ptr<TKestGridEditorRepositoryAbstract> CreateColumnEditorRepository(TKestGridTableColumn &Column);
    // The cells of Column in every pooled row and the focused row item: with Recreate they
    // drop their editors (an editor open in the column is cancelled first), otherwise their
    // editors take the repository's settings again. Nothing without a rows layout.
    void ResetColumnEditors(TKestGridTableColumn *Column, bool Recreate);
    // Width of the layout's visible client rectangle less the quick button indent.
    int GetDataAreaWidth() const;
    // GetGroupIndentStep per group level of the controller.
    int GetGroupIndent() const;
    // One group level's indent in the view's pixels.
    int GetGroupIndentStep() const;
    // Whether the column's header cell lies horizontally inside the data area.
    bool IsShowingOnView(const TKestGridTableColumnBase *Column) const;
    // The rows between the two fixed blocks are clipped to that room.
    void UpdateViewMask(int LeftIndent, int RightIndent, bool RowsLaidOutNext = false);

    // Text size in Font at Zoom plus the cell margins and the room for the column's icon
    // and sort glyph (Column may be nullptr), in logical pixels.
    static TSize MeasureCellText(const TKEstGridMetrics &Metrics, const TKestGridColumnBase *Column,
                                 const QFont &Font, const QString &Text, double Zoom);

    // The four column base attributes of the layout file, on a column or band element.
    bool SaveColumnBaseLayout(TKestGridColumnBase *Column, TXmlNode &Node);
    bool LoadColumnBaseLayout(TKestGridColumnBase *Column, const TXmlNode &Node);
    // Whether Node's column base attributes would load (nothing is applied); when not,
    // Error names Where, the attribute and what its value must be.
    bool CheckColumnBaseLayout(const TXmlNode &Node, const QString &Where, QString &Error) const;
    // The "VisualIndex" values a layout file may give Column (the table view: the places
    // of its visual order).
    virtual void GetLayoutVisualIndexLimits(const TKestGridColumnBase *Column, int &Min, int &Max) const;
    // The places a loaded "VisualIndex" of Column is kept within (the table view: its
    // fixed block once the blocks are gathered).
    virtual void GetLayoutVisualIndexRange(const TKestGridColumnBase *Column, int &First, int &Last) const;
    // Moves each column in turn to its place, kept within GetLayoutVisualIndexRange, as
    // SetColumnVisualIndex would one by one (the table view numbers its order once at the
    // end, so a load of thousands of columns does not renumber it per column).
    using TColumnPlaces = std::vector<std::pair<TKestGridColumnBase *, int>>;
    virtual void PlaceColumnsInTurn(const TColumnPlaces &Places);

    void SelectAll();
    void DeselectAll();
    void SelectRow(int Row, TKestGridSelectionOperation Operation);
    void SelectRowRange(int FromRow, int ToRow, TKestGridSelectionOperation Operation);

    // --- rows: metrics, pass, scrolling, keyboard (the rows sources) ----------------
    std::unique_ptr<TKestGridRowsLayoutEngine> CreateRowsLayoutEngine() override;
    // The rows panel's layout engine; nullptr without a view graphic.
    TKestGridVirtualRowsLayout *GetRowsLayout() const;
    int GetDataRowHeight() const;
    int GetSummaryRowHeight() const;
    int GetGroupRowFullHeight() const;
    int GetGroupIndentWidth(PKestGridRow GridRow) const;
    int GetHeaderCellsTop() const;
    int GetViewContentWidth() const;
    int GetScrollViewHeight();
    void CalculateRowPositions();
    bool GetAutoHeightRowCount(int &Count) const;
    void MeasureRowAutoHeight(PKestGridRow GridRow, int *Heights);
    // The width a cell of Column in GridRow gives its editor to paint in: the cell less the
    // group indent and the buttons that always show.
    int CellContentWidth(const TKestGridTableColumn &Column, PKestGridRow GridRow) const;
    void GetCellBorders(int &Right, int &Bottom, TBrush &Brush, TStrokeDash &Dash) const;
    // The width of a cell's vertical grid line (0 without vertical lines).
    int VerticalLineWidth() const;
    bool DrawsHorizontalLines() const;
    // Walks from StartIndex a rows panel height up or down; -1 for an index outside the rows.
    int FindPageRow(int StartIndex, bool Up, int &Remaining);
    void ScrollToRow(int Row, bool AtTop);
    int LastWholeRowFrom(int StartIndex);
    int FirstWholeRowTo(int EndIndex);
    void NavigatePage(TShiftState Shift, bool Up);
    int WholePageEnd(int StartIndex, bool Up);
    void WholeShownRows(int &First, int &Last);
    void ScrollToIndex(int ModelRow, bool AtTop);
    bool IsRowShowing(int Row);
    bool IsCellFocused(int Row, int Column) const;
    // Group row caption: "Caption: value", "Empty" without a grid row.
    QString GetGroupRowText(const TKestGridTableVirtualRow &Row) const;
    QString FormatSummaryText(const TKestGridEditorRepositoryAbstract *Repository, const TKestGridSummaryValue &Value) const;
    QString GetFooterSummaryText(const TKestGridColumnBase *Column) const;
    QString GetGroupSummaryText(const TKestGridColumnBase *Column, PKestGridRow GridRow) const;
    // The summary menu of a footer or group summary cell at a screen point.
    void ShowSummaryContextMenu(const TPoint &ScreenPos);
    // Summary type -> action of the summary menu for Cell (owned by the caller's map).
    void CreateSummaryActions(std::map<int, std::unique_ptr<QAction>> &Actions, TKestGridTableSummaryCellGraphic *Cell);

    // The rows' share of the view's hooks.
    void ScrollToFocusedRow(int OldRow, int NewRow);
    // Scrolls horizontally so that the column's cells show between the fixed blocks, their
    // left edge first where the room is narrower than the column.
    void ScrollToColumn(const TKestGridColumnBase *Column);
    // The width of the column's cells that shows between the fixed blocks (all of it for a
    // fixed column).
    int GetColumnSeenWidth(const TKestGridColumnBase *Column) const;
    void GetScrolledRoom(int &Left, int &Right) const;
    void ResetRowHeights();
    void UpdateRowsMask(const TRect &Mask, int RightIndent, bool RowsLaidOutNext = false);
    // The column's cells in every pooled row and its footer cell follow its fixed kind.
    void UpdateRowsFixedState(TKestGridColumnBase *Column);
    // The primitive that takes the host focus: the focused row's cell or group row.
    TKestGraphicPrimitive *FocusedRowGraphic() const;
    void SetScrollViewHeight(int Height) { FScrollViewHeight = Height; }

    virtual void NavigatePageUp(TShiftState Shift);
    virtual void NavigatePageDown(TShiftState Shift);
    virtual void NavigateUp(TShiftState Shift);
    virtual void NavigateDown(TShiftState Shift);
    virtual void NavigateLeft(TShiftState Shift);
    virtual void NavigateRight(TShiftState Shift);
    virtual void NavigateTab(TShiftState Shift);
    virtual void NavigateBacktab(TShiftState Shift);
    // The view graphic's key handling; Key and KeyChar become 0 when consumed.
    void ViewKeyDown(uint16_t &Key, char16_t &KeyChar, TShiftState Shift);
    bool IsViewKey(uint16_t Key, TShiftState Shift) const override;

    // --- parts -------------------------------------------------------------------------
    TKestGridTableViewOptions *TableOptions() const;
    TKestGridTableViewGraphic *TableLayout() const;
    TKestGridTableHeaderGraphic *TableHeader() const;

    // The column list order changed (a column added or removed, a visual index, a
    // visibility); the cached walks are rebuilt on the next use, and the moves made since
    // the header last placed its cells are no longer known.
    // The slots of the shown walk [first, end) that hold every column whose header cell may
    // reach into [Low, High) of the header's coordinates, fixed ones included: all of them
    // unless the view knows its header's places.
    virtual std::pair<size_t, size_t> ShownSlotsMeeting(int Low, int High) const;
    void InvalidateColumnWalk()
    {
        FShownColumnsValid = false;
        FMovedPlaces.Known = false;
    }
    std::pair<int, int> MoveInShownColumns(TKestGridColumnBase *Column, int Index);
    void NumberMove(int First, int Last, std::pair<int, int> Shown);
    // A fixed kind changed: the fixed blocks are counted again on the next use.
    void FixedKindsChanged() { FFixedCountsValid = false; }
    // Called by a table column entering and leaving the view.
    void AddToVisualOrder(TKestGridColumnBase *Column);
    void RemoveFromVisualOrder(TKestGridColumnBase *Column);

    // A header drag of the item ends before the item goes.
    void ColumnDestroying(TKestGridColumnBase *Item) override;

protected:
    // Ends the grid's drag or resize of a header item of this view, if one runs (or is prepared);
    // with Item, only a drag of Item.
    void CancelHeaderDrag(const TKestGridColumnBase *Item = nullptr);
    // Appends the shown columns in the order of the left-to-right walk (the cache of
    // ShownColumns is built from it).
    virtual void CollectShownColumns(std::vector<TKestGridColumnBase *> &List) const;
    // The slot of the cached walk where Column, shown on its own, enters (the columns from
    // it shift back by one); -1 when not known, and the walk is made anew.
    virtual int ShownEntrySlot(const TKestGridColumnBase *Column) const;
    // Column's slot in the cached walk, -1 when it is not in it.
    int ShownIndex(const TKestGridColumnBase *Column) const;
    // Column shown or hidden on its own (its own flag set already): the cached walk follows
    // it in place instead of being made anew.
    void SetColumnVisibleInWalk(TKestGridColumnBase *Column, bool Visible);
    // Column, moved on its own to a new place in the walk's order, leaves its slot of the
    // cached walk and enters it where ShownEntrySlot answers, the slots between numbered
    // again; the walk is made anew where that is not known.
    void MoveInShownWalk(TKestGridColumnBase *Column);
    // The table view's part of a layout file (columns and options): read and checked
    // whole, then applied in one update when Apply; without, only the answer whether it
    // would load, with nothing changed.
    bool LoadTableLayout(const TXmlNode &Node, bool Apply);
    // Under ColumnAutoWidth, once a load has applied its widths: keeps them for
    // RestoreLoadedWidths until ForgetLoadedWidths (the banded view keeps its bands' too).
    virtual void KeepLoadedWidths();
    void ForgetLoadedWidths() { FLoadedWidths.clear(); }
    void KeepLoadedWidth(TKestGridTableColumnBase *Item);

private:
    void FreeColumnFilterPopups();

    int FScrollViewHeight = -1;
    std::vector<TKestGridColumnBase *> FColumnVisualIndexies; // not owned: entries of the column list
    // Column, shown (Visible) or hidden on its own, enters or leaves the cached walk at its
    // place, the slots after it numbered again, instead of the walk being made anew.
    void ShiftShownColumns(TKestGridColumnBase *Column, bool Visible);
    // Gives the columns at visual places First to Last their slots.
    void NumberVisualOrder(int First, int Last) const;
    // Column's place in FColumnVisualIndexies, -1 when it has none.
    int VisualOrderPlace(const TKestGridColumnBase *Column) const;
    void NoteMovedPlaces(int First, int Last);
    // The shown-or-hidden step of SetColumnVisible laid out as a placement pass.
    void PlaceShownChange(TKestGridTableColumnBase *Column, bool Visible);
    // FLeftFixedCount and FRightFixedCount, counted again when stale.
    void CountFixedKinds() const;

    mutable int FVisibleColumnCount = 0;
    mutable bool FVisibleColumnCountStale = false;
    int FChangedColumnVisualIndex = -1;
    TMovedPlaces FMovedPlaces;
    mutable std::vector<TKestGridColumnBase *> FShownColumns; // each column's slot gives its place
    mutable bool FShownColumnsValid = false;
    // The columns of each fixed kind in the visual order, counted on demand.
    mutable int FLeftFixedCount = 0;
    mutable int FRightFixedCount = 0;
    mutable bool FFixedCountsValid = false;
    // The widths a load gave, zoomed (see RestoreLoadedWidths); empty otherwise.
    std::vector<std::pair<TKestGridTableColumnBase *, float>> FLoadedWidths;
};

// A width as the layout file writes it: the shortest '.'-separated form that reads back
// to the same float.
QString LayoutWidthText(float Width);

using TKestGridViewInstanceFactory = std::unique_ptr<TKestGridViewBase> (*)(TKestCustomDataGrid &Grid);

// Makes the grid's view factory answer view type Type with Create, keeping the previous
// factory for the other types.
void InstallViewFactory(TKestCustomDataGrid::TKestGridViewType Type, TKestGridViewInstanceFactory Create);

// Registers the table view and its options with the class registry and installs the
// grid's factory for view type TableView (keeping the previous factory for other
// types). Runs once; later calls do nothing.
void KestGridTableViewInitialization();
