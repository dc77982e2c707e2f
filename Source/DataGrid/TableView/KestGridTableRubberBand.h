#pragma once

// Rubber-band selection over the rows: the drag object that selects the block of rows and
// columns between the press and the pointer, live (RubberBandSelection off) or on release
// behind a translucent band (on), and steps the scroll bars every 25 ms while the pointer
// is outside the rows. A release where no row lies (every row frozen, an empty view)
// selects nothing.

#include "KestDragDrop.h"
#include "KestGraphicPrimitive.h"
#include "KestGridRows.h"

#include <memory>

class QTimer;
class TKestGridTableView;

class TKestGridTableSelectionRubberBand : public TKestGraphicPrimitive
{
public:
    static constexpr int DefaultZIndex = 1000;
    explicit TKestGridTableSelectionRubberBand(TKestGraphicPrimitive *Parent);
    void PaintEvent(TKestPainter &Painter) override;
};

class TKestGridTableSelectionObject : public TKestDragDropObject
{
public:
    static constexpr int ScrollInterval = 25;

    // StartCell: the grid row and view column where the drag starts; Point: the press
    // inside that cell.
    TKestGridTableSelectionObject(TKestGridTableView *View, const TKestGridCell &StartCell, const TPoint &Point);
    ~TKestGridTableSelectionObject() override;

    void BeginEvent() override;
    void MoveEvent(const TPoint &Pos) override; // host-control coordinates
    void EndEvent() override;

    TKestGridTableSelectionRubberBand *Band() const { return FRubberBandGP; }
    QTimer *ScrollTimer() const { return FScrollTimer.get(); }

private:
    void SelectTo(const TPoint &Pos);
    void ScrollTo(const TPoint &Pos);
    void SetRubberBandRect(const TPoint &Pos);
    TPoint Anchor() const;

    TKestGridTableView *FView;                        // not owned
    TKestGridTableSelectionRubberBand *FRubberBandGP; // owned: freed with the object
    TKestGridCell FStartCell;
    TKestGridCell FEndCell;
    TPoint FCellPos;
    TPoint FLastPos;
    std::unique_ptr<QTimer> FScrollTimer;
};
