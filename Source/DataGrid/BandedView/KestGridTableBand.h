#pragma once

// A band of the banded view: a header item of its own, drawn above the columns. Bands nest
// to any depth; only bands without nested bands (bottom bands) hold columns, which lie in
// the band's header rows (KestGridBandedTableColumn.h).
//
//   TKestGridTableBand                   the band: a column base (caption, icon, width with
//                                        limits, fixed kind, permissions, header cell) with
//                                        its nested columns, nested bands and parent band
//   TKestGridFieldChooserBandProvider    the field chooser's and quick band button's source
//                                        of bands: every band of the view
//
// The view owns the bands (KestGridBandedTableView.h); a band refers to its parent, nested
// bands and columns without owning them. Invariants after every public operation: each
// band lies in exactly one of the view's root list or its parent's nested list, parent
// chains end at a root band, and a band with nested bands holds no columns.

#include "KestGridBandedTableColumn.h"
#include "KestGridContracts.h"
#include "KestGridTableColumn.h"

#include <memory>
#include <vector>

class TKestGridBandedTableColumn;
class TKestGridBandedTableView;

class TKestGridTableBand : public TKestGridTableColumnBase
{
    friend class TKestGridBandedTableView;

public:
    TKestGridTableBand(TKestGridBandedTableView *View, const QString &Caption);
    ~TKestGridTableBand() override;

    TKestGridBandedTableView *GetBandedView() const;

    // --- overrides -----------------------------------------------------------------
    // The column base's option without the vertical alignment and the sort glyph, with the
    // caption always and the grid's palette as it is.
    void InitStyleOption(TKestStyleOptionHeader &Option) override;
    // A click on a band's header neither sorts nor groups.
    void DoClick(const TPointF &, TMouseButton, TShiftState) override {}
    // Re-clamps the band's own width, then its parent's, up to the root.
    void EnsureWidth() override;
    bool NeedHeaderHints() const override;
    // The view's minimum of the band, unzoomed: at least what its content needs.
    float GetLayoutMinWidth() const override;
    std::unique_ptr<TKestDragDropObject> CreateDragObject(const TPoint &Point, TKestGraphicPrimitive *Graphic) override;

    // The shown column after / before Column in the band's column list; with Column none
    // the first / last shown one; none after the last, for a hidden column or one of
    // another band.
    virtual TKestGridBandedTableColumn *GetNextColumn(const TKestGridBandedTableColumn *Column) const;
    virtual TKestGridBandedTableColumn *GetPrevColumn(const TKestGridBandedTableColumn *Column) const;

    // --- tree ------------------------------------------------------------------------
    TKestGridTableBand *GetParentBand() const { return FParentBand; }
    bool IsRootBand() const { return !FParentBand; }
    // No nested bands (a band without nested bands and columns is a bottom band too).
    bool IsBottomBand() const { return FNestedBands.empty(); }
    const std::vector<TKestGridTableBand *> &GetNestedBands() const { return FNestedBands; }
    const std::vector<TKestGridBandedTableColumn *> &GetNestedColumns() const { return FNestedCols; }
    // Band is this band or one of its ancestors (asserts on a parent chain that returns).
    bool IsDescendant(const TKestGridTableBand *Band) const;
    // The parent chain meets a band twice.
    bool HasParentCycle() const;
    // 0 without shown nested bands, else 1 + the deepest shown nested band's count.
    int GetLevelCount() const;
    // The parent's list index; -1 for a root band.
    int GetBandIndex() const;
    // -1 makes the band a root band, the list index of a band nests it there (a move that
    // would make it its own ancestor lifts the bands on the way into its old place); any
    // other index changes nothing.
    void SetBandIndex(int Index);

    // --- band operations (KestGridBandTree.cpp, KestGridBandedColumns.cpp) -------------
    void AddNestedBand(TKestGridTableBand *Band);
    // Answers the band's former position.
    int RemoveNestedBand(TKestGridTableBand *Band);
    // Hands the columns of a band that has bands below it down to its first bottom band.
    void MoveColumnsToBottomBand();
    // Takes Column into the band (out of its old one) and hands its width to the band
    // and its ancestors, unless a layout file is loading.
    void AddNestedColumn(TKestGridBandedTableColumn *Column);
    void RemoveNestedColumn(TKestGridBandedTableColumn *Column);

    // --- widths (KestGridBandWidths.cpp) ---------------------------------------------
    // Fits every header row to the band's cell width, keeping the widths of KeepColumn and
    // the columns before it in that row.
    void LayoutColumnRows(const TKestGridBandedTableColumn *KeepColumn);
    // Fits the shown nested bands to the band's cell width, keeping those up to KeepIndex.
    void StretchNestedBands(int KeepIndex);
    // The band and everything below it follow the fixed kind of its root band.
    void UpdateSubtreeFixedState();

    // Visit(Row, Column) for the band's columns row by row, rows ascending, each row in list
    // order (a few columns a band: no sorting, nothing allocated).
    template <typename TVisit>
    void ForEachRowColumn(TVisit Visit) const;

private:
    std::vector<TKestGridBandedTableColumn *> FNestedCols; // not owned; all header rows mixed
    std::vector<TKestGridTableBand *> FNestedBands;        // not owned: bands of the view
    TKestGridTableBand *FParentBand = nullptr;             // not owned
    mutable unsigned FShownGeneration = 0;                 // the view's tree generation of FShown
    mutable bool FShown = false;                           // this band and those above it visible
    mutable unsigned FContentMinHold = 0;                  // the view's hold of FContentMin
    mutable float FContentMin = 0;                         // what the content needs, while held
    // While the view removes every column (its drain FDrainHold): at [k] the widest row's
    // minimum of the first k nested columns, so that each column leaving from the last
    // finds the minimum of those left without a walk.
    mutable unsigned FDrainHold = 0;
    mutable std::vector<float> FDrainRowMins;
    TKestGridFitWidths FFitWidths;
    // What the content needed when last measured in an update, at most what it needs now
    // while the view's FBoundHold is FContentBoundHold, and at least FContentLow (see
    // HandOverBandWidth).
    mutable float FContentBound = 0;
    mutable double FContentLow = 0;
    mutable unsigned FContentBoundHold = 0;
};

// Every band in band-list order, hidden ones included.
class TKestGridFieldChooserBandProvider : public TKestGridFieldChooserListProvider
{
public:
    explicit TKestGridFieldChooserBandProvider(TKestGridBandedTableView *View);

protected:
    void CollectFields(std::vector<TKestGridColumnBase *> &Fields) const override;

private:
    TKestGridBandedTableView *FBandedView; // not owned
};

template <typename TVisit>
void TKestGridTableBand::ForEachRowColumn(TVisit Visit) const
{
    for (int Row = -1;;) {
        int Next = -1;
        for (const TKestGridBandedTableColumn *Column : FNestedCols)
            if (Column->FRowIndex > Row && (Next == -1 || Column->FRowIndex < Next))
                Next = Column->FRowIndex;
        if (Next == -1)
            return;
        Row = Next;
        for (TKestGridBandedTableColumn *Column : FNestedCols)
            if (Column->FRowIndex == Row)
                Visit(Row, Column);
    }
}
