#pragma once

// The banded view's header and root primitive.
//
//   TKestGridBandedTableHeaderGraphic   the table header panel with band cells (ID hitBand)
//                                       and a quick band button; its layout places the band
//                                       rows first and the columns of every bottom band in
//                                       the band's header rows below them
//   TKestGridBandedQuickButtonGraphic   the quick button of the band rows: a quick column
//                                       button on the band provider, read with the band
//                                       options
//   TKestGridBandedHeaderFillGraphic    an empty piece of a band's header area, painted as
//                                       a header cell without caption
//   TKestGridBandedTableViewGraphic     the table view graphic with the banded header
//
// Header layout (LayoutColumns), per pass:
//   1. quick button sizes (both take the larger width and height)
//   2. band rows (LayoutBands): the shown root bands left to right from the quick button's
//      width, the first right-fixed one jumping so the right block ends at the data area's
//      right edge (never over the left block); each band's subtree below it (LayoutBand):
//      nested bands share their parent's width, a bottom band reaches down to the last
//      band row and fits its header rows to its width
//   3. column rows: under every shown bottom band its rows top to bottom, each as tall as
//      its tallest cell (span x row height); a row adds its largest span (or, with
//      IgnoreRowSpanForCells, one) cell lines to a data row
//   4. the parts of every shown bottom band's column area that no cell covers (below a
//      cell shorter than its row, below the band's last row when other bands have more
//      rows, all of it when no column shows) take fill pieces
//   5. the quick buttons at the left of the band rows and of the column rows
// With BandsHeader off every band cell is 0 high, so the column rows start at the top.

#include "KestGridTableHeader.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableViewGraphic.h"

#include <vector>

class TKestGridBandedTableColumn;
class TKestGridBandedTableView;
class TKestGridBandedTableViewEx;
class TKestGridTableBand;

class TKestGridBandedQuickButtonGraphic : public TKestGridTableColumnQuickButtonGraphic
{
public:
    using TKestGridTableColumnQuickButtonGraphic::TKestGridTableColumnQuickButtonGraphic;

protected:
    bool IsQuickCustomizationEnabled() const override;
    bool IsQuickMenuVisible() const override;
};

// Scrolls, masks and stays fixed as the cells of its band do; takes no mouse input.
class TKestGridBandedHeaderFillGraphic : public TKestStyledGraphicPrimitive
{
public:
    explicit TKestGridBandedHeaderFillGraphic(TKestGridTableHeaderGraphic *Header);

    void StyleLoaded(TStyledControl *Sender) override;
    // Covers Rect in Band's part of the header; Bottom: it ends at the header's bottom edge
    // (and draws it).
    void Place(const TRect &Rect, const TKestGridTableBand &Band, bool Bottom);

private:
    void ApplyShape();

    const TStyleElement *FBackground = nullptr; // the style's "background" rectangle; owned by the book
    bool FBottom = false;
};

class TKestGridBandedTableHeaderGraphic : public TKestGridTableHeaderGraphic
{
public:
    TKestGridBandedTableHeaderGraphic(TKestGraphicPrimitive *Parent, TKestGridBandedTableViewEx *View);
    ~TKestGridBandedTableHeaderGraphic() override;

    void ColumnCreated(TKestGridColumnBase *Item) override;
    void ColumnDestroying(TKestGridColumnBase *Item) override;
    int CalculateMinHeaderWidth() const override;
    void UpdateQuickButtonSize() override;
    void UpdateColumnGPsVisibility() override;
    TSize LayoutColumns(int Top) override;

    // Places the band rows below Top; answers (total width, band rows height).
    TSize LayoutBands(int Top);
    // Places Band's subtree below Origin, Levels band rows deep.
    void LayoutBand(TKestGridTableBand *Band, const TPoint &Origin, int Levels);

    TKestGridTableColumnQuickButtonGraphic *GetQuickBandButton() const { return FQuickBandButton; }
    const std::vector<TKestGridTableColumnGraphic *> &BandGPs() const { return FBandGPs; }
    TKestGridBandedTableViewEx *GetBandedView() const { return FBandedView; }
    // Where the record of the last pass holds the shown root bands side by side, left to
    // right, for the bands' tree as it stands: those roots, and the range [first, end) of
    // them whose cells and column rows may reach into [Low, High); nullptr otherwise.
    const std::vector<TKestGridTableBand *> *RootsMeeting(int Low, int High, std::pair<size_t, size_t> &Range) const;

private:
    TKestGridTableColumnGraphic *CreateBandGP(TKestGridTableBand *Band);
    void FreeBandGP(TKestGridTableColumnGraphic *Cell);
    // The height of one band row: 0 with BandsHeader off.
    int BandRowHeight(const TKestGridTableBand *Band);
    // A part of a band's column area that no cell covers.
    struct THole
    {
        TRect Rect;
        const TKestGridTableBand *Band;
    };
    // What a band's column rows take: their height, their lines, the columns of the last.
    struct TBandRows
    {
        int Height = 0;
        int Lines = 0;
        std::vector<TKestGridBandedTableColumn *> LastRow;
    };
    // Places the column rows of Band from the top ColumnsTop, adds the room below cells
    // shorter than their row to Holes and lets their data cells reach over it.
    TBandRows LayoutBandColumns(TKestGridTableBand *Band, int ColumnsTop, int CellHeight, int &MaxWidth,
                                std::vector<THole> &Holes);
    // One fill piece for each hole (Bottom: the header's bottom edge), the others hidden.
    void PlaceFills(const std::vector<THole> &Holes, int Bottom);

    // What the last full pass laid out, as far as a placement pass of one root band reads
    // it: the pass's frame, and each shown root band's place and the right end of its
    // column rows. Valid only where every band showed, none was fixed, nothing was
    // indented for groups, no hole was left and every band had the same rows.
    struct TPlacedBands
    {
        bool Valid = false;
        int Top = 0;
        int CellHeight = 0;
        int BandHeight = 0;
        int QuickIndent = 0;
        TRect Bounds;
        int DataAreaWidth = 0;
        int MaxLevel = 0;
        int RowsHeight = 0;
        int Lines = 0;
        int Total = 0;
        TSize Size;
        std::vector<TKestGridTableBand *> Roots; // not owned
        std::vector<int> RowEnds;                // of each root band's column rows
        unsigned TreeGeneration = 0;             // of the bands' tree the record holds
    };
    // The pass's own records of the full layout just made.
    void RecordPlacedBands(int Top, int CellHeight, const std::vector<TKestGridTableBand *> &Roots,
                           const std::vector<int> &RowEnds, int RowsHeight, int Lines, bool Holes, TSize Size);
    // A placement pass: lays out the root band whose content alone changed and moves the
    // shown root bands after it by what it gained, as a full pass would place them. False
    // (the full pass follows) where the record does not cover the change.
    bool PlaceRoot(int Top, TSize &Size);
    // Band's header cell and the cells of its shown subtree moved by Dx.
    void ShiftSubtree(TKestGridTableBand *Band, int Dx);
    // Lays Band's subtree cells out again where their size changed.
    void LayOutSubtreeCells(TKestGridTableBand *Band);

    TKestGridTableColumnQuickButtonGraphic *FQuickBandButton; // owned through the children list
    TKestGridBandedTableViewEx *FBandedView;                    // not owned
    std::vector<TKestGridTableColumnGraphic *> FBandGPs;        // not owned: held by their bands
    std::vector<TKestGridBandedHeaderFillGraphic *> FFillGPs;   // owned through the children list
    int FBandRowHeight = -1;                                    // of the pass; -1 not measured yet
    TPlacedBands FPlaced;
};

class TKestGridBandedTableViewGraphic : public TKestGridTableViewGraphic
{
public:
    using TKestGridTableViewGraphic::TKestGridTableViewGraphic;

    // The banded header, fixed when the view scrolls.
    TKestGridHeaderPanelGraphic *CreateHeaderPanel() override;
    // Without ColumnAutoWidth the shown root bands take their widths again, then the
    // columns.
    void UpdateZooming() override;

    TKestGridBandedTableView *BandedView() const;
};
