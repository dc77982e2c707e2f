#pragma once

// The banded table view (view type BandedTableView): a table view whose column headers sit
// in header rows under a tree of bands. It answers the table view's position, width and
// fixed-block questions for bands and banded columns, and adds the band tree.
//
// Sources:
//   KestGridBandedTableView.cpp    life cycle, permissions, fonts, the band provider's
//                                  view, registration
//   KestGridBandTree.cpp           bands: adding, removing, re-nesting with cycle resolution
//   KestGridBandedColumns.cpp      banded columns: entering and leaving bands, header rows
//   KestGridBandWidths.cpp         widths both ways between bands and columns; fixed bands
//   KestGridBandedNavigation.cpp   the left-to-right walk, visual order, layout siblings
//   KestGridBandedLayoutFile.cpp   "Vorlan:Bands" and "Vorlan:BandedData"
//
// Identity and order: a band's list index (its place in FBandList, creation order) is its
// identity ("ID" in the layout file); FRootBands holds the bands without parent in their
// visual order. The visual index of a band is its place among its siblings, that of a
// banded column its place in its band's column list. The left-to-right walk of the columns
// runs through the bottom bands depth first and through each band's column list.

#include "KestGridBandedTableViewOptions.h"
#include "KestGridTableView.h"
#include "KestGridToolForms.h"

#include <memory>
#include <optional>
#include <vector>

class TKestGridBandedTableColumn;
class TKestGridBandedTableHeaderGraphic;
struct TKestGridFitWidths;
class TKestGridTableBand;

class TKestGridBandedTableView : public TKestGridTableView
{
public:
    // The longest a column may span in a band's header rows.
    static constexpr int MaxRowSpan = 100;

    explicit TKestGridBandedTableView(TKestCustomDataGrid *Grid);
    ~TKestGridBandedTableView() override;

    // The grid's factory for view type BandedTableView.
    static std::unique_ptr<TKestGridViewBase> CreateInstance(TKestCustomDataGrid &Grid);

    // --- overrides of the view base ----------------------------------------------------
    // The inherited columns, then every column without band into the first band (made as
    // "Band 1" when there is none).
    void AddColumns() override;
    void RemoveColumns() override;
    // An update holds the bands' content bounds (see HandOverBandWidth) until it ends.
    void BeginUpdate() override;
    void EndUpdate() override;
    QString GetViewTypeName() const override { return QStringLiteral("BandedTableView"); }
    std::unique_ptr<TKestGridColumnBase> CreateColumn(int ModelColumn, const QString &Caption) override;
    // The field-chooser providers become columns first, bands second.
    void CreateViewGraphics() override;
    void DestroyViewGraphics() override;
    // False while a band above Item is hidden, and for a column without band.
    bool IsColumnShown(const TKestGridColumnBase *Item) const override;
    bool CanHideColumn(const TKestGridColumnBase *Item) const override;
    bool CanMoveColumn(const TKestGridColumnBase *Item) const override;
    bool CanSizeColumn(const TKestGridColumnBase *Item) const override;
    // Clearing the model drops every band.
    void DoSetModel(TKestModelAbstract *Model, const TModelIndex &Parent) override;
    int GetColumnListIndex(const TKestGridColumnBase *Item) const override;
    // For a band: its nested bands and columns follow without their own flags changing.
    void SetColumnVisible(TKestGridColumnBase *Item, bool Visible) override;
    std::unique_ptr<TKestGridViewOptions> CreateOptions() override;
    std::unique_ptr<TKestGridViewGraphic> CreateLayout() override;
    void ColumnLayoutChanged(TKestGridColumnBase *Item) override;
    // A shown column of a band without ColumnAutoWidth: its width hands over to its band
    // and the bands above it, and where that stays within its root band's limits with
    // nothing else pending the pass places that root band alone and moves the ones after
    // it (see PlacedRoot).
    bool PlacesResizedColumn(const TKestGridTableColumnBase *Column) const override;
    void PlaceResizedColumn(TKestGridTableColumnBase *Column, float Width) override;
    // The table view's step does not apply: a column shown or hidden refits its band's
    // row (see SetColumnVisible).
    bool PlacesShownChange(const TKestGridTableColumnBase *, bool) const override { return false; }
    // The root band whose content alone changed since the last header pass; nullptr when
    // none did or more than one.
    TKestGridTableBand *PlacedRoot() const { return FPlacedRootKnown ? FPlacedRoot : nullptr; }
    void ForgetPlacedRoot();
    QFont GetColumnFont(const TKestGridColumnBase *Item) const override;
    TBrush GetColumnBrush(const TKestGridColumnBase *Item) const override;
    bool SaveLayout(TXmlNode &Node) override;
    // The most "Vorlan:Band" elements a layout file may hold: this many, or as many as the
    // view has bands when it has more. A file with more is refused before anything else of
    // it is read, so that no band count makes a load slow.
    static constexpr int MaxLayoutBands = 1024;
    bool LoadLayout(const TXmlNode &Node) override;

    // --- overrides of the table view ---------------------------------------------------
    TKestGridColumnBase *GetNextColumn(const TKestGridColumnBase *Column) const override;
    TKestGridColumnBase *GetPrevColumn(const TKestGridColumnBase *Column) const override;
    int GetColumnVisualIndex(const TKestGridColumnBase *Item) const override;
    void SetColumnVisualIndex(TKestGridColumnBase *Item, int Index) override;
    int GetColumnRowSpan(const TKestGridColumnBase *Column) const override;
    // Spans below 1 take 1, spans above MaxRowSpan take MaxRowSpan.
    void SetColumnRowSpan(TKestGridColumnBase *Column, int Span) override;
    int GetColumnRowIndex(const TKestGridColumnBase *Column) const override;
    int GetColumnCellSpan(const TKestGridColumnBase *Column) const override;
    TKestGridTableColumnBase *GetSizingNeighbour(const TKestGridTableColumnBase *Item) const override;
    bool CanSizeColumnVertically(const TKestGridColumnBase *Item) const override;
    bool CanUserSizeColumn(const TKestGridColumnBase *Item) const override;
    TKestGridColumnFixedKind GetColumnFixedKind(const TKestGridTableColumnBase *Item) const override;
    void SetColumnFixedKind(TKestGridTableColumnBase *Item, TKestGridColumnFixedKind Kind) override;
    void GetLayoutSiblings(const TKestGridColumnBase *Item, std::vector<TKestGridColumnBase *> &List) const override;
    const std::vector<TKestGridColumnBase *> &LayoutSiblings(const TKestGridColumnBase *Item) const override;
    int LayoutSiblingIndex(const TKestGridColumnBase *Item) const override;
    // A shown column's neighbours in its row are read from the shown walk, not from a list
    // of its band's row built per call (each header cell paints asking for both).
    TKestGridColumnBase *GetPrevVisibleColumn(const TKestGridColumnBase *Item) const override;
    TKestGridColumnBase *GetNextVisibleColumn(const TKestGridColumnBase *Item) const override;
    int GetMaxVisualIndex(const TKestGridColumnBase *Item = nullptr) const override;
    int GetColumnsAreaWidth(const TKestGridColumnBase *Item) const override;
    // Widths inside bands are bounded by their band's room, also while a file loads.
    void SetLoadedColumnWidth(TKestGridTableColumnBase *Item, float Width) override;
    // A band: at least what its content needs (the widest header row's shown columns, or
    // its nested bands), and its own minimum.
    float GetColumnMinWidth(const TKestGridTableColumnBase *Item) const override;
    float GetColumnMaxWidth(const TKestGridTableColumnBase *Item) const override;
    void GetFixedBoundaryColumns(TKestGridTableColumnBase *&LastLeft, TKestGridTableColumnBase *&FirstRight) const override;
    // Nothing to gather: the fixed kinds live in the root bands, and setting one moves its
    // root band to its block at once.
    void GatherFixedBlocks() override {}
    void GetFixedBlockRange(const TKestGridColumnBase *Item, int &First, int &Last) const override;
    bool HasGroupIndent(const TKestGridColumnBase *Item) const override;
    int GetTopLayouterRowCount() const override { return FTopLayouterRowCount; }
    bool SaveColumnLayout(TKestGridColumnBase *Column, TXmlNode &Node) override;
    bool LoadColumnLayout(TKestGridColumnBase *Column, const TXmlNode &Node) override;
    std::vector<bool> ColumnsUpToVisualIndex(const std::vector<TKestGridColumnBase *> &Items,
                                             int KeepUpToVisualIndex) const override;
    void GetLayoutVisualIndexLimits(const TKestGridColumnBase *Column, int &Min, int &Max) const override;
    void GetLayoutVisualIndexRange(const TKestGridColumnBase *Column, int &First, int &Last) const override;
    void PlaceColumnsInTurn(const TColumnPlaces &Places) override;

    // --- virtual operations added --------------------------------------------------------
    // Moves Column into header row Row of its band (at most one row below the last used
    // one; a column alone in its band lands in row 0), after the last shown column of the
    // band whose row is at most Row; then closes the band's empty rows (the one it left, a
    // row opened for it that it did not take, a gap a column brought from another band).
    virtual void SetColumnRowIndex(TKestGridColumnBase *Column, int Row);
    virtual bool IsColumnVerSizingEnabled(const TKestGridColumnBase *Item) const;

    // Item as a band or as a banded column; none for anything else. The view's items are
    // its bands and its banded columns, and only the columns bind data (a check that costs
    // no run-time type walk, which header layouts would make thousands of times).
    TKestGridTableBand *AsBand(const TKestGridColumnBase *Item) const;
    TKestGridBandedTableColumn *AsBandedColumn(const TKestGridColumnBase *Item) const;

    // --- band tree (KestGridBandTree.cpp) ------------------------------------------------
    // A new band: a scrolling root band, the last one before the right-fixed root bands.
    TKestGridTableBand *AddBand(const QString &Caption);
    int GetBandCount() const { return int(FBandList.size()); }
    // None for an index of no band.
    TKestGridTableBand *GetBand(int Index) const;
    // Its nested bands become root bands at the end, its columns leave it hidden; the list
    // indexes of later bands go down by one. An index of no band does nothing.
    void RemoveBand(int Index);
    void RemoveBands();
    const std::vector<TKestGridTableBand *> &GetRootBands() const { return FRootBands; }
    // Appends the bottom bands below Band (below the root bands for none), depth first in
    // list order, hidden ones included; Band itself never.
    void GetBottomLevelBands(const TKestGridTableBand *Band, std::vector<TKestGridTableBand *> &List) const;
    // A band's root ancestor (itself for a root band), the root ancestor of a banded
    // column's band; none otherwise.
    TKestGridTableBand *GetTopLevelBand(const TKestGridColumnBase *Item) const;
    // The parent of a band, the band of a banded column; none otherwise.
    TKestGridTableBand *ParentBandOf(const TKestGridColumnBase *Item) const;
    // -1 for none and a band of another view.
    int IndexOfBand(const TKestGridTableBand *Band) const;
    // A band that becomes a root band keeps the fixed kind of the root band it was under
    // and comes last in that kind's block of the root list.
    void AddRootBand(TKestGridTableBand *Band);
    // Answers the band's former position among the root bands.
    int RemoveRootBand(TKestGridTableBand *Band);
    // Appends each nested band (with Recursive what lies below it right after it), then the
    // band's columns.
    void CollectNestedColumns(const TKestGridTableBand *Band, std::vector<TKestGridColumnBase *> &List,
                              bool Recursive) const;
    // Band B as a new band row under (ZoneDown) or above (ZoneUp) the band with list
    // index Index.
    void CreateBandRow(TKestGridTableBand *Band, int Index, TKestGridLayoutZone Zone);

    // --- header rows (KestGridBandedColumns.cpp) -----------------------------------------
    // 1 + the largest row of the band's shown columns; 0 for none or no shown column.
    int GetColumnRowCount(const TKestGridTableBand *Band) const;
    // A new row Row in Column's band for Column alone (it leaves grouping; the rows from
    // Row on move down).
    void CreateColumnRow(int Row, TKestGridBandedTableColumn *Column);
    // Closes row Row of Band when no column of it (hidden ones count) uses it.
    void RemoveEmptyRow(TKestGridTableBand *Band, int Row);
    // Closes every row of Band that no column of it uses (hidden ones count): the rows run
    // from 0 without gaps again, in their order.
    void CloseEmptyRows(TKestGridTableBand *Band);

    // --- widths and fixed bands (KestGridBandWidths.cpp) ---------------------------------
    // Fits Items (bands or columns, in order) to Width keeping those up to visual index Keep
    // (-1: none), from the widths they were given (TKestGridFitWidths); answers whether a
    // width changed.
    bool FitToWidth(const std::vector<TKestGridColumnBase *> &Items, int Keep, int Width);
    // Under ColumnAutoWidth: fits every root band to the data area keeping those up to
    // Band's place, then refits the shown root bands' content.
    void StretchRootBands(const TKestGridTableBand *Band);
    void UpdateTopBandFixedState(const TKestGridColumnBase *Item);
    // Item's header cell and its cells in the rows follow the fixed kind of its root band.
    void RefreshFixedState(TKestGridColumnBase *Item);

    // The tree, a visibility or a band's columns changed: the walks and the cached shown
    // state of the bands are made again on their next use.
    void TreeChanged();
    // The same for a column entering or leaving a band: the content bounds of the bands
    // that lost a column still hold.
    void BandColumnsChanged();
    // Column moved within its band: what TreeChanged forgets but the walk, which follows
    // it, and the bands' shown state, which stays.
    void ColumnMovedInBand(TKestGridColumnBase *Column);
    // Band takes Width as a column enters or leaves it or a band below it, within its
    // limits. What its content needs is a walk of all its columns: inside an update the
    // band keeps the last one measured as a bound, since columns that leave only lower it,
    // and the walk is made again only when Width falls below that bound.
    void HandOverBandWidth(TKestGridTableBand *Band, float Width);
    // Band and the bands above it measure their content again on their next hand-over.
    void ForgetContentBounds(const TKestGridTableBand *Band);
    // A column whose minimum is Min left Band: the lower bounds of it and the bands above
    // fall by that.
    void LowerContentBounds(const TKestGridTableBand *Band, float Min);
    // A value no later measure of the same content (or less) falls below by rounding,
    // from a measure of Measured.
    double ContentLowerBound(float Measured) const;
    // Every band does.
    void ForgetContentBounds();
    // Band and every band above it are visible (cached until the next TreeChanged).
    bool IsBandShownWithAncestors(const TKestGridTableBand *Band) const;

    // While it lives, what each band's content needs is measured once (a band's minimum
    // walks its subtree, and a header pass asks it of every band at every level): for the
    // time of a pass that changes no visibility, limit, option or zoom. Holds nest.
    class THeldContentMinimums
    {
    public:
        explicit THeldContentMinimums(TKestGridBandedTableView &View);
        ~THeldContentMinimums();
        THeldContentMinimums(const THeldContentMinimums &) = delete;
        THeldContentMinimums &operator=(const THeldContentMinimums &) = delete;

    private:
        TKestGridBandedTableView &FView;
        unsigned FOuter;
    };

    // --- parts ---------------------------------------------------------------------------
    TKestGridBandedTableViewOptions *BandedOptions() const;
    TKestGridBandedTableHeaderGraphic *BandedHeader() const;
    // Counts the changes of the bands' tree and of their columns.
    unsigned TreeGeneration() const { return FTreeGeneration; }
    // The slots of the root bands the header's record places in or near the range; all
    // of them where it does not.
    std::pair<size_t, size_t> ShownSlotsMeeting(int Low, int High) const override;
    void SetTopLayouterRowCount(int Count) { FTopLayouterRowCount = Count; }

protected:
    void CollectShownColumns(std::vector<TKestGridColumnBase *> &List) const override;
    // Beside the nearest shown column of its band; -1 when the band shows none.
    int ShownEntrySlot(const TKestGridColumnBase *Column) const override;

private:
    // The layout file (KestGridBandedLayoutFile.cpp): what a load would make of the bands
    // and the columns' bands, read and checked whole before anything changes.
    struct TLayoutPlan;
    // Each answers False with Error naming the element, the attribute and the rule.
    bool ReadBandPlans(const TXmlNode &Node, TLayoutPlan &Plan, QString &Error) const;
    bool CheckBandTree(const TLayoutPlan &Plan, QString &Error) const;
    bool ReadColumnPlans(const TXmlNode &Node, TLayoutPlan &Plan, QString &Error) const;
    void ApplyBandTree(const TLayoutPlan &Plan);
    void ApplyColumnPlans(const TLayoutPlan &Plan);
    void ApplyBandPlans(const TLayoutPlan &Plan);
    void ApplyBandWidths(const TLayoutPlan &Plan);
    // The bands' widths too (the table view's RestoreLoadedWidths gives them back in every
    // header pass of a load: the taller banded header may bring the vertical scroll bar).
    void KeepLoadedWidths() override;

    // The fitting's memory of a band or banded column.
    TKestGridFitWidths &FitWidthsOf(TKestGridTableColumnBase *Item) const;
    // Whether a fit of Items keeping none to Width with Indent would start from the inputs
    // of their last fit, which gave the widths they still have.
    bool RepeatsLastFit(const std::vector<TKestGridColumnBase *> &Items, int Width, int Indent) const;
    // What Band's content needs: its nested bands' minimums and its widest row's.
    float BandContentMinWidth(const TKestGridTableBand *Band) const;
    // The widest row's minimum of Band's columns; while the bands are drained, from the
    // band's record of it for each count of its first columns.
    float BandRowsMinWidth(const TKestGridTableBand *Band) const;
    // Root's content changed on its own: a placement pass places it (a second root makes
    // the pass place every band).
    void NotePlacedRoot(TKestGridTableBand *Root);
    // Whether showing or hiding Column on its own may be laid out as a placement pass of
    // its root band: the pass refits the column's row, and the bands keep their widths.
    bool PlacesBandedShownChange(const TKestGridColumnBase *Column, bool Visible) const;
    // Whether Column, moved within its band, may be laid out as a placement pass of its
    // root band: a shown column of a shown band, without ColumnAutoWidth.
    bool PlacesMovedColumn(const TKestGridColumnBase *Column) const;
    void PlaceBandedShownChange(TKestGridColumnBase *Column, bool Visible);
    // The pending states but the placement's are ColumnsChanged alone, and Root stands
    // within its limits, so a header pass keeps its width: the change may be placed.
    bool ChangeStaysInRoot(const TKestGridTableBand *Root) const;
    // Turns the pending ColumnsChanged into a placement of Root.
    void PlaceRoot(TKestGridTableBand *Root);
    TKestGridTableBand *FPlacedRoot = nullptr; // not owned; cleared by TreeChanged
    bool FPlacedRootKnown = true;
    int FUpdateDepth = 0;         // BeginUpdate calls not yet ended
    unsigned FBoundHold = 0;      // the content bounds valid now; 0 outside an update
    unsigned FBoundHolds = 0;     // the last serial given
    // RemoveColumns runs: each column leaves its band from the last, and only that changes.
    unsigned FDrainHold = 0;
    unsigned FDrainHolds = 0; // the last drain's serial
    // Detaches Band from its parent's list or the root list; its former position, -1
    // when it was in neither.
    int DetachBand(TKestGridTableBand *Band);
    // Every column of Band leaves it hidden and without band at once, as SetBandIndex(-1)
    // one by one would leave it (Band's width follows none of them).
    void ReleaseBandColumns(TKestGridTableBand *Band);
    bool FRemovingAllBands = false; // RemoveBands runs: no band keeps a width
    // The group indent test of the table view: grouping, and Item shows first among its
    // layout siblings.
    bool ShowsFirstWhileGrouping(const TKestGridColumnBase *Item) const;
    // The list Band lies in: its parent's nested bands or the root bands.
    const std::vector<TKestGridTableBand *> &BandSiblings(const TKestGridTableBand *Band) const;

    std::vector<std::unique_ptr<TKestGridTableBand>> FBandList;
    std::vector<TKestGridTableBand *> FRootBands; // not owned: entries of FBandList
    int FTopLayouterRowCount = 0;
    // The nearest visible column Step places before (-1) or after (1) Item in its band's
    // row, from the shown walk; none when the walk does not hold Item (a band, a column of
    // a hidden band), so the caller takes the full path.
    std::optional<TKestGridColumnBase *> RowNeighbourInShownWalk(const TKestGridColumnBase *Item, int Step) const;
    mutable std::vector<TKestGridColumnBase *> FLayoutSiblings; // answer of LayoutSiblings
    unsigned FTreeGeneration = 1; // the bands' cached shown state is valid for this one
    unsigned FFitSerial = 0;      // of the last fit that kept its inputs (TKestGridFitWidths)
    unsigned FContentMinHold = 0; // while content minimums are held; 0: measured on each ask
    unsigned FContentMinHolds = 0; // the last hold's serial
    const TLayoutPlan *FLoadPlan = nullptr; // while a load checks the table view's part
};

// The banded view as the grid's factory makes it: a subclass with nothing of its own, the
// type the banded header panel holds its view by. A view of its own derives from it.
class TKestGridBandedTableViewEx : public TKestGridBandedTableView
{
public:
    using TKestGridBandedTableView::TKestGridBandedTableView;
};

// Registers the banded view and its options with the class registry and installs the
// grid's factory for view type BandedTableView (keeping the previous factory for other
// types). Runs once; later calls do nothing.
void KestGridBandedTableViewInitialization();
