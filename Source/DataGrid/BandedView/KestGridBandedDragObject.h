#pragma once

// The drag object of bands and banded columns: the table view's column drag (image,
// arrows, auto-scroll, hiding and grouping) with its own drop test on header cells and its
// own drop.
//
// Drops on a header cell; the zone of the point in the target cell (HitTestDropZone) is
// the top or bottom fifth where the option allows it, else the left or right half:
//
//   dragged  target   zone         result
//   band     column   up           the band takes the place of the column's band, which
//                                  becomes its first nested band
//   band     band     left/right   the band moves beside the target (nesting there); beside
//                                  one of its own nested bands, those move up into its
//                                  place first (for a deeper target, those up to the one
//                                  that holds it, and the band goes in beside the target)
//   band     band     down         the band becomes the target's only nested band, over
//                                  the target's former nested bands (and its columns)
//            band     up           the band takes the target's place, the target nested
//                                  first in it
//   column   band     down         the column enters the bottom band in a new row 0
//   column   column   left/right   the column moves beside the target (into its band and
//                                  row)
//   column   column   up/down      a new row above / below the target's row for the column
// The vertical zones need ChangeNestedBandOnMoving (bands) or ChangeColumnRowOnMoving
// (columns); dragged item and target must share their root bands' fixed kind, and a drop
// that would change nothing is refused, as is a band dropped above or below anything of
// its own subtree (it would be nested under itself).

#include "KestGridTableDragObjects.h"

class TKestGridBandedTableView;
class TKestGridTableBand;

class TKestGridBandedTableDragColumnObject : public TKestGridTableDragColumnObject
{
public:
    TKestGridBandedTableDragColumnObject(TKestGridBandedTableView *View, const TPoint &Point,
                                         TKestGridTableColumnBase *Item, TKestGraphicPrimitive *Graphic);

    void AcceptEvent() override;
    bool CheckDropColumnTarget(const TPoint &Point, TKestGridTableColumnBase *Target,
                               TKestGridTableColumnGraphic *TargetCell) override;
    void Clear() override;
    // The table drag object's range of Item's root band.
    void GetVisibleRange(const TKestGridTableColumnBase *Item, int &Left, int &Width) const override;
    // A horizontal insert line at the top (ZoneUp) or bottom edge of Target's cell.
    void ShowRowDropArrows(TKestGridTableColumnBase *Target, TKestGridLayoutZone Zone);

    int GetSourceBandIndex() const { return FSourceBandIndex; }
    void SetSourceBandIndex(int Index) { FSourceBandIndex = Index; }
    int GetSourceRowIndex() const { return FSourceRowIndex; }
    void SetSourceRowIndex(int Index) { FSourceRowIndex = Index; }
    int GetInsertedRowIndex() const { return FInsertedRowIndex; }
    void SetInsertedRowIndex(int Index) { FInsertedRowIndex = Index; }
    TKestGridLayoutZone GetBandZone() const { return FBandZone; }
    void SetBandZone(TKestGridLayoutZone Zone) { FBandZone = Zone; }

protected:
    // Only a sibling of the dragged item gives it a place among the chooser's items.
    int FieldChooserTargetIndex(const TKestGridColumnBase *Column, const TKestGridColumnBase *Item,
                                bool Upper) const override;

private:
    TKestGridBandedTableView *BandedView() const;
    bool CheckBandOnColumn(const TPoint &Point, TKestGridTableBand *Band, TKestGridTableColumnBase *Target,
                           TKestGridTableColumnGraphic *Cell);
    bool CheckBandOnBand(const TPoint &Point, TKestGridTableBand *Band, TKestGridTableBand *Target,
                         TKestGridTableColumnGraphic *Cell);
    bool CheckColumnOnBand(const TPoint &Point, TKestGridTableColumnBase *Column, TKestGridTableBand *Target,
                           TKestGridTableColumnGraphic *Cell);
    bool CheckColumnOnColumn(const TPoint &Point, TKestGridTableColumnBase *Column, TKestGridTableColumnBase *Target,
                             TKestGridTableColumnGraphic *Cell);
    void AcceptBand(TKestGridTableBand *Band);

    int FSourceBandIndex = -1;
    int FSourceRowIndex = -1;
    int FInsertedRowIndex = -1;
    TKestGridLayoutZone FBandZone = ZoneUndefined;
    // The recorded drop is a place in the header (not one among the field chooser's items).
    bool FHeaderDrop = false;
};
