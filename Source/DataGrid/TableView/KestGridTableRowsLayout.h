#pragma once

// The virtual rows of the table view: a recycled pool of screen rows over any number of
// grid rows.
//
// A rows pass (TKestGridVirtualRowsLayout::RunPass, driven by the view's UpdateRows):
//   BeginUpdate      free every pooled row, reset the three insertion rectangles
//   AppendRow ...    top frozen rows, bottom frozen rows, then the scrolled rows from the
//                    scroll position until the panel is full; each entry reserves the
//                    pooled row that showed the same grid row with the same type last time
//   EndUpdate        unmatched entries take free rows, rows left over are hidden
//
// A grid row that stays on screen keeps its virtual row, so its cells keep their loaded
// values and editors and only move. The pool is sized for what the panel can show at the
// smallest row height (at least one pixel), so tiny zooms and tall panels stay covered;
// it only grows. The focused row item is one extra row that always shows the focused
// grid row: the edit cell lives there and survives scrolling.
//
// Virtual rows and the layout keep the grid rows they show as row indexes, never as
// pointers: once control is back in the event loop after a pass, the controller frees
// every grid row that no virtual row shows (the rows array stays the size of the screen,
// however far a user scrolls), and a rebuild frees them all. The view resets the rows
// (ResetVirtualRows) synchronously in its change pass, before anything can paint.

#include "KestGridContracts.h"
#include "KestGridRows.h"
#include "KestGridTableCellColumns.h"
#include "KestTypes.h"

#include <QPointer>

#include <memory>
#include <vector>

class QTimer;
class TKestGraphicPrimitive;
class TKestGridColumnBase;
class TKestGridTableView;
class TKestGridTableCellGraphic;
class TKestGridTableDataRowGraphic;
class TKestGridTableGroupRowGraphic;
class TKestGridTableGroupIndentGraphic;
class TKestGridTableGroupSummaryGraphic;
class TKestGridTableQuickRowButtonGraphic;
class TKestGridVirtualRowsLayout;

enum TKestGridTableVirtualRowType : uint8_t { Undefined = 0, NewData = 1, FrozenData = 2, Data = 3, Group = 4, Summary = 5 };

class TKestGridTableVirtualRow
{
public:
    explicit TKestGridTableVirtualRow(TKestGridVirtualRowsLayout *Layout);
    ~TKestGridTableVirtualRow();
    TKestGridTableVirtualRow(const TKestGridTableVirtualRow &) = delete;
    TKestGridTableVirtualRow &operator=(const TKestGridTableVirtualRow &) = delete;

    // Builds the row's graphics; its cells follow the layout's cell columns from the next
    // UpdateCellsLayout.
    void DoCreate(TKestGridTableView *View);
    // Nothing when both equal the current ones; otherwise the row shows GridRow anew.
    void DoInitialize(PKestGridRow GridRow, TKestGridTableVirtualRowType Type);
    void SetRect(const TRect &Rect, bool Force);
    const TRect &GetRect() const { return FRect; }
    void ModelRowUpdated();
    // Makes and frees cells to match the layout's cell columns, then places them.
    void UpdateCellsLayout();
    // The cell columns changed on a scroll: the row places its cells anew where it is.
    void CellColumnsChanged();
    void Repaint();

    TKestGridTableVirtualRowType GetType() const { return FType; }
    // The grid row shown, nullptr for none; valid as any row pointer is (see TKestGridRow).
    PKestGridRow GetGridRow() const;
    int RowIndex() const { return FGridRowIndex; }
    bool IsReady() const { return FReady; }
    void SetReady(bool Ready) { FReady = Ready; }
    double GetOpacity() const { return FOpacity; }
    void SetOpacity(double Value);
    bool GetFocused() const;
    bool IsRowSelected() const;
    bool IsCellSelected(int ColumnIndex) const;
    TKestGridTableView *GetView() const { return FView; }
    TKestGridVirtualRowsLayout *GetLayout() const { return FRowsLayout; }

    TKestGridTableQuickRowButtonGraphic *GetQuickRowButtonGP() const { return FQuickRowButtonGraphic; }
    TKestGridTableGroupIndentGraphic *GetGroupIndentGP() const { return FGroupIndentGraphic; }
    TKestGridTableDataRowGraphic *GetDataRowGP() const { return FDataRowGraphic; }
    TKestGridTableGroupRowGraphic *GetGroupRowGP() const { return FGroupGraphic; }
    TKestGridTableGroupSummaryGraphic *GetGroupSummaryGP() const { return FGroupSummaryGraphic; }
    // The cell of the view column at ColumnIndex; nullptr when none (the column is hidden
    // or outside the layout's cell columns).
    TKestGridTableCellGraphic *GetCellGraphic(int ColumnIndex) const;

    void UnregisterColumn(TKestGridColumnBase *Column);
    void UpdateGraphicFixedState(TKestGridColumnBase *Column);
    void UpdateCellsData();
    // Data rows only: their cells' widgets follow the view's font and zoom.
    void UpdateCellsFont();
    void UpdateScrollX(int ScrollX);
    void UpdateRowMask(const TRect &Rect);
    void SetParentGP(TKestGraphicPrimitive *Parent);

private:
    void RectUpdated();
    void LayoutDataCells(bool Visible);
    void LayoutGroupSummary();
    void PlaceIndent();

    TKestGridTableVirtualRowType FType = Undefined;
    // The five graphics belong to the primitive tree (their parent); the row frees them.
    TKestGridTableQuickRowButtonGraphic *FQuickRowButtonGraphic = nullptr;
    TKestGridTableGroupIndentGraphic *FGroupIndentGraphic = nullptr;
    TKestGridTableDataRowGraphic *FDataRowGraphic = nullptr;
    TKestGridTableGroupRowGraphic *FGroupGraphic = nullptr;
    TKestGridTableGroupSummaryGraphic *FGroupSummaryGraphic = nullptr;
    int FGridRowIndex = -1; // the grid row shown
    TRect FRect;
    bool FDataCellsVisibility = true;
    bool FReady = true;
    double FOpacity = 1.0;
    TKestGridVirtualRowsLayout *FRowsLayout; // not owned: the owner
    TKestGridTableView *FView = nullptr;     // not owned
};

class TKestGridVirtualRowsLayout : public TKestGridRowsLayoutEngine
{
public:
    // Rows beyond this are never pooled; at one pixel per row it covers a 4K panel.
    static constexpr int MaxPoolSize = 2400;
    static constexpr int RowsReserve = 5;
    static constexpr int ScrollUnitsPerRow = 20;

    explicit TKestGridVirtualRowsLayout(TKestGridTableView *View);
    ~TKestGridVirtualRowsLayout() override;

    // Creates the focused row item; called once the rows panel exists.
    void Initialize();

    TKestGraphicPrimitive *GetEditCellPrimitive(int ColumnIndex) override;
    TKestGraphicPrimitive *GetCellGraphic(PKestGridRow GridRow, int CellIndex) override;
    void ResetVirtualRows() override;
    void RepaintSelection(const TKestGridSelection &Selection, const TKestGridSelection &OldSelection) override;
    virtual bool GetFastScrollEffect() const;
    virtual TKestGraphicPrimitive *GetRowParentGP(const TKestGridTableVirtualRow &Row) const;
    // The parent of the rows' group row and group indent graphics: the rows panel.
    virtual TKestGraphicPrimitive *GetGroupParentGP() const;

    // --- the pass ----------------------------------------------------------------------
    // The whole rows pass of the view's UpdateRows.
    void RunPass(bool Force);
    // Pool size for a panel of Height pixels.
    int PoolSizeFor(int Height) const;
    void CreateVirtualRows(int Count);
    void BeginUpdate(int ViewWidth, int ViewHeight, int OffsetY, bool Force);
    bool AppendGridRow(PKestGridRow GridRow);
    bool AppendFrozenGridRow(PKestGridRow GridRow, bool Top);
    void EndUpdate();

    // --- column fan-out --------------------------------------------------------------
    // The columns the rows hold cells for; see TKestGridCellColumns.
    const TKestGridCellColumns &CellColumns() const { return FCellColumns; }
    // The cell columns for the rows panel's range as it is now; Force after the columns or
    // their places changed. True when they changed.
    bool UpdateCellColumns(bool Force);
    // The cell columns for the rows panel's range and focus as they are now; the rows follow
    // them. True when they changed.
    bool RefreshCellColumns();
    void RemoveColumn(TKestGridColumnBase *Column);
    void UpdateGraphicFixedState(TKestGridColumnBase *Column);
    void UpdateSummaryCellsData();
    // The cells of Column make their buttons anew from its list.
    void UpdateCellButtons(const TKestGridColumnBase *Column);
    // The cells of Column drop their editors (Recreate) or give them the repository's
    // settings again; see TKestGridTableDataRowGraphic::EditorChanging.
    void EditorChanging(const TKestGridColumnBase *Column, bool Recreate);
    void UpdateCellsLayout();
    // True when the rows' cell columns changed with the scroll.
    bool UpdateScrollX(int ScrollX);
    void UpdateRowMask(const TRect &Rect);

    // --- heights -----------------------------------------------------------------------
    int GetGridRowHeight(PKestGridRow GridRow, int DataRowHeight, int GroupRowHeight, int SummaryHeight,
                         bool IsSummary);
    int GetGridRowHeightWithSummary(PKestGridRow GridRow, int DataRowHeight, int GroupRowHeight,
                                    int SummaryHeight, bool WithFooters);
    // The row's height with its footers at the cached default heights.
    int RowHeightWithFooters(PKestGridRow GridRow);
    // Whether the row closes a group: the last data row of its group or a collapsed group.
    static bool HasGroupFooter(PKestGridRow GridRow);
    // Whether footers follow the row here: it closes a group, and a collapsed group row
    // only when some grouping has a summary to show.
    bool ShowsGroupFooter(PKestGridRow GridRow) const;
    void ResetAutoHeightInfo(int ColumnRowCount, int GridRowCount);
    bool GetAutoHeight() const { return FAutoHeightColumnRowCount > 0; }
    int GetAutoHeightColumnRowCount() const { return FAutoHeightColumnRowCount; }
    // The measured heights of a row (FAutoHeightColumnRowCount entries), measuring on demand.
    const int *AutoHeights(PKestGridRow GridRow);
    int DefaultCellHeight() const { return FDefaultCellHeight; }
    int DefaultDataRowHeight() const { return FDefaultDataRowHeight; }
    int DefaultGroupRowHeight() const { return FDefaultGroupRowHeight; }
    int DefaultSummaryHeight() const { return FDefaultSummaryHeight; }

    // --- lookups -----------------------------------------------------------------------
    TKestGridTableVirtualRow *GetVirtualRow(PKestGridRow GridRow, TKestGridTableVirtualRowType Type) const;
    TKestGridTableVirtualRow *FindVirtualRow(PKestGridRow GridRow, TKestGridTableVirtualRowType Type) const;
    TKestGridTableVirtualRow *GetVirtualRowByPosY(int Y) const;
    bool IsRowVisible(PKestGridRow GridRow);
    PKestGridRow GetTopRow() const { return GridRowAt(FTopRowIndex); }
    PKestGridRow GetBottomRow() const { return GridRowAt(FBottomRowIndex); }
    TKestGridTableVirtualRow *GetFocusedRow() const { return FFocusedRowLayoutItem.get(); }
    TKestGridTableVirtualRow *GetTransparentRow() const { return FTransparentRow; }
    void SetFrozenHeights(int Top, int Bottom);
    int GetTopFrozenRowsHeight() const { return FTopFrozenRowsHeight; }
    int GetBottomFrozenRowsHeight() const { return FBottomFrozenRowsHeight; }
    int PoolSize() const { return int(FVirtualRows.size()); }
    TKestGridTableVirtualRow *PoolRow(int Index) const { return FVirtualRows.at(size_t(Index)).get(); }
    TKestGridTableView *GetView() const { return FView; }

    // One step of the new-row pulse.
    void AnimateNewRow();
    QTimer *NewRowAnimationTimer() const { return FNewRowAnimationTimer.get(); }

protected:
    TKestGridVirtualRowsLayout(TKestGridTableView *View, bool EveryColumn);
    // Frees the focused row item and the pool (a subclass whose primitive parents their
    // graphics frees them before that parent).
    void ReleaseRows();

private:
    struct TWaitingRowParam
    {
        TRect Rect;
        bool Summary = false;
        TKestGridRowFrozenPlace FrozenPlace = FrozenNone;
        PKestGridRow GridRow = nullptr;
        TKestGridTableVirtualRow *Row = nullptr;
    };

    bool AppendRow(PKestGridRow GridRow, bool IsSummary, TKestGridRowFrozenPlace FrozenPlace);
    bool UpdateCellColumnsAt(int ScrollX, bool Force);
    void NoteBottomRow(int RowIndex);
    static TKestGridTableVirtualRowType TypeOf(PKestGridRow GridRow, bool IsSummary, TKestGridRowFrozenPlace Place);
    TKestGridTableVirtualRow *TakeFreeRow(size_t &Cursor);
    // The pool rows and the focused row item.
    template <typename TBody>
    void ForEachRow(TBody &&Body) const;
    bool FirstScrolledRow(int &First, int &OffsetY);
    PKestGridRow GridRowAt(int Index) const;
    // After a pass: the grid rows no virtual row shows are freed once control is back in
    // the event loop the pass ran from.
    void ScheduleRowsRelease();
    void ReleaseUnshownRows();

    TKestGridCellColumns FCellColumns;
    std::unique_ptr<TKestGridTableVirtualRow> FFocusedRowLayoutItem;
    TKestGridTableVirtualRow *FTransparentRow = nullptr; // not owned: a pool row
    TKestGridTableView *FView;                           // not owned
    std::vector<std::unique_ptr<TKestGridTableVirtualRow>> FVirtualRows;
    TRect FCurrentRowRect;
    TRect FCurrentTopFrozenRowRect;
    TRect FCurrentBottomFrozenRowRect;
    int FViewHeight = 0;
    int FDefaultCellHeight = -1;
    int FDefaultDataRowHeight = -1;
    int FDefaultGroupRowHeight = -1;
    int FDefaultSummaryHeight = -1;
    int FOffsetY = 0;
    std::unique_ptr<QTimer> FNewRowAnimationTimer;
    int FAutoHeightColumnRowCount = 0;
    std::vector<int> FAutoHeightInfo;
    std::vector<TWaitingRowParam> FWaiting;
    int FWaitingIndex = 0;
    int FTopRowIndex = -1;
    int FBottomRowIndex = -1;
    int FLastWholeRowIndex = -1; // during a pass: the last scrolled row that fitted whole
    int FFocusedRowIndex = -1;
    // Parent of the pending release ticket (a QObject whose deferred delete runs
    // ReleaseUnshownRows); freed first, so that no ticket outlives the layout.
    std::unique_ptr<QObject> FReleaseTickets;
    QPointer<QObject> FReleaseTicket;
    double FTransparentRowOpacity = 1.0;
    bool FTransparentRowAnimationOrder = false;
    bool FForceUpdate = false;
    int FTopFrozenRowsHeight = 0;
    int FBottomFrozenRowsHeight = 0;
};

// The rows of a view laid out away from the screen: every row's graphics, group rows
// included, go under a scrollable primitive of the grid control that has no parent, every
// shown column has its cells, and nothing fades.
class TKestGridPrinterRowsLayout : public TKestGridVirtualRowsLayout
{
public:
    explicit TKestGridPrinterRowsLayout(TKestGridTableView *View);
    ~TKestGridPrinterRowsLayout() override;

    bool GetFastScrollEffect() const override { return false; }
    TKestGraphicPrimitive *GetRowParentGP(const TKestGridTableVirtualRow &Row) const override;
    // The group graphics too: under the screen's rows panel they would show there, and
    // that panel would free them a second time when it went first.
    TKestGraphicPrimitive *GetGroupParentGP() const override;
    TKestGraphicPrimitive *FakeParent() const { return FFakeparent.get(); }

private:
    std::unique_ptr<TKestGraphicPrimitive> FFakeparent;
};
