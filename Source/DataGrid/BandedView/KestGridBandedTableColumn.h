#pragma once

// The data column of the banded view: a table column that belongs to at most one bottom
// band and sits in one of the band's header rows, possibly spanning several.
//
// A band's columns lie in one list (the band's GetNestedColumns) whose order is the
// left-to-right order inside every row; a column's row is its RowIndex. Rows run from 0
// without gaps: the view's row operations close a row as soon as no column of the band
// uses it. A column without band is hidden.

#include "KestGridBandedTableView.h"
#include "KestGridTableColumn.h"

class TKestGridTableBand;

// What the fitting of a header row, of nested bands or of the root bands keeps of an item,
// unzoomed: the width the item was given (by the application, the user, a layout file, or
// a fit around an item the user sized) and the width the last fit gave it. While no width
// of a list changed since its last fit, the next fit starts from the given widths: a row
// whose column hides and shows again, or is grouped and ungrouped, or whose band narrows
// and widens again, takes the widths it had again instead of drifting from fit to fit.
//
// A fit is a function of its list, its width, the zoom, the group indent, and each item's
// width it starts from and limits: each item also keeps what its last fit started from, so
// a header pass that would fit an untouched list from the same inputs again (every pass
// does, for a row its given widths do not fill) keeps the widths that fit gave instead.
struct TKestGridFitWidths
{
    float Given = -1;
    float Fitted = -1; // -1: not fitted yet (or moved since), its list's widths decide anew

    // The last fit's inputs; Fit 0: none (the memory is reset when the item moves).
    unsigned Fit = 0;  // the view's serial of that fit, the same for every item of its list
    int Index = 0;     // the item's place in that list
    int Count = 0;     // the list's length
    int Width = 0;     // the width the list was fitted to
    int Indent = 0;    // the group indent the list's first item carried
    float Zoom = 0;
    float Start = 0;   // the unzoomed width the fit started from
    float Min = 0;     // the view's minimum (zoomed)
    float LayoutMin = 0;
    float LayoutMax = 0;
};

class TKestGridBandedTableColumn : public TKestGridTableColumn
{
    friend class TKestGridTableBand;
    friend class TKestGridBandedTableView;

public:
    TKestGridBandedTableColumn(TKestGridBandedTableView *View, int ModelColumn, const QString &Caption);
    ~TKestGridBandedTableColumn() override;

    TKestGridBandedTableView *GetBandedView() const;

    // Leaves its band (the band gives the column's width back) before the view lets it go.
    void BeforeDestroy() override;
    std::unique_ptr<TKestDragDropObject> CreateDragObject(const TPoint &Point, TKestGraphicPrimitive *Graphic) override;

    // The list index of the column's band; -1 without band.
    int GetBandIndex() const;
    // Into the band with that list index (a band with nested bands: its first bottom band);
    // -1 or an index of no band takes the column out of its band and hides it. The column
    // keeps its row; the row it left is closed when it is empty.
    void SetBandIndex(int Index);
    int GetRowIndex() const { return CheckedView().GetColumnRowIndex(this); }
    void SetRowIndex(int Row) { CheckedView().SetColumnRowIndex(this, Row); }
    int GetRowSpan() const { return CheckedView().GetColumnRowSpan(this); }
    void SetRowSpan(int Span) { CheckedView().SetColumnRowSpan(this, Span); }
    TKestGridTableBand *GetParentBand() const { return FParentBand; }
    // Band is the column's band or one of its ancestors.
    bool IsDescendant(const TKestGridTableBand *Band) const;
    bool IsVerSizingEnabled() const { return FIsVerSizingEnabled; }
    void SetVerSizingEnabled(bool Value) { FIsVerSizingEnabled = Value; }

private:
    // The view, asserted to be there.
    TKestGridBandedTableView &CheckedView() const;

    int FRowIndex = 0;
    int FRowSpan = 1;
    TKestGridTableBand *FParentBand = nullptr; // not owned
    bool FIsVerSizingEnabled = true;
    TKestGridFitWidths FFitWidths;
};
