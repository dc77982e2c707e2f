#pragma once

// The test-only grid view shared by the grid control tests: every abstract operation of
// the view base done plainly, with counters and records of what the view base asked of
// it, a test column bound to its model column, a view graphic with the plain panels
// (the rows panel counts its repaints), and a rows layout engine that records the
// calls of the change processing.
//
//   TGridTestGrid Grid(Model);        // a grid showing Model through a TGridTestView
//   TGridTestView &View = Grid.View();
//   View.Engine().ResetVirtualRowsCalls ...

#include "../GridModel/MemoryTestModel.h"
#include "KestDataGrid.h"
#include "KestGridColumnBase.h"
#include "KestGridContracts.h"
#include "KestGridModelDataBinding.h"
#include "KestGridPanels.h"
#include "KestGridViewBase.h"
#include "KestGridViewGraphic.h"
#include "KestGridViewOptions.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TGridTestView;

// A column bound to one model column; the binding is the column's own.
class TGridTestColumn : public TKestGridColumnBase
{
public:
    TGridTestColumn(TGridTestView *View, int ModelColumn, const QString &Caption);

    void InitStyleOption(TKestStyleOptionHeader &Option) override;
    void DoClick(const TPointF &Pos, TMouseButton Button, TShiftState Shift) override;
    bool IsShowingFirst() const override;
    bool IsShowingLast() const override;

    TKestGridModelDataBinding *GetDataBinding() const override { return FBinding.get(); }
    bool IsSortEnabled() const override { return true; }
    void SetSortOrder(TKestGridSortOrder Order) override;
    void SetGroupIndex(int GroupIndex) override;
    int GetGroupIndex() const override;
    TKestGridEditorRepositoryAbstract *GetEditorRepository() const override { return Repository; }

    TKestGridEditorRepositoryAbstract *Repository = nullptr; // not owned; tests set it
    int Clicks = 0;

private:
    std::unique_ptr<TKestGridModelDataBinding> FBinding;
};

// The columns a field chooser offers: the hidden ones, in list order.
class TGridTestColumnProvider : public TKestGridFieldChooserProviderAbstract
{
public:
    explicit TGridTestColumnProvider(TKestGridViewBase *View) : FView(View) {}
    QString GetTitle() const override { return QStringLiteral("Columns"); }
    QString GetDescription() const override { return QStringLiteral("Hidden columns"); }
    const std::vector<TKestGridColumnBase *> &GetFields() override;
    TKestGridViewBase *GetView() const override { return FView; }

private:
    TKestGridViewBase *FView; // not owned
    std::vector<TKestGridColumnBase *> FFields;
};

// Options whose automatic row heights a test can switch on.
class TGridTestOptions : public TKestGridViewOptions
{
public:
    using TKestGridViewOptions::TKestGridViewOptions;
    bool IsRowAutoHeight() const override { return RowAutoHeight; }
    bool IsNewRowAvailable() const override { return NewRowAvailable; }
    bool RowAutoHeight = false;
    bool NewRowAvailable = false;
};

// Records the change processing's calls; tests give it edit cells and cell graphics.
class TGridTestRowsLayoutEngine : public TKestGridRowsLayoutEngine
{
public:
    TKestGraphicPrimitive *GetEditCellPrimitive(int ColumnIndex) override;
    TKestGraphicPrimitive *GetCellGraphic(PKestGridRow GridRow, int CellIndex) override;
    void ResetVirtualRows() override { ++ResetVirtualRowsCalls; }
    void RepaintSelection(const TKestGridSelection &Selection, const TKestGridSelection &OldSelection) override;

    int ResetVirtualRowsCalls = 0;
    int RepaintSelectionCalls = 0;
    // The selections of the last RepaintSelection, in the order they came.
    const TKestGridSelection *LastSelection = nullptr;    // valid only during the call
    const TKestGridSelection *LastOldSelection = nullptr; // valid only during the call
    // Cell primitives by column index (not owned); nullptr when none is set.
    std::map<int, TKestGraphicPrimitive *> EditCells;
    std::function<TKestGraphicPrimitive *(PKestGridRow GridRow, int CellIndex)> CellGraphic;
};

// The plain rows panel, counting its parameterless repaints.
class TGridTestRowsPanel : public TKestGridRowsGraphic
{
public:
    using TKestGridRowsGraphic::TKestGridRowsGraphic;
    void Update() override;
    using TKestGridRowsGraphic::Update;
    int RepaintCalls = 0;
};

class TGridTestViewGraphic : public TKestGridViewGraphic
{
public:
    using TKestGridViewGraphic::TKestGridViewGraphic;
    TKestGridRowsGraphic *CreateRowsPanel() override;
    void UpdateLayout() override;
    void UpdateZooming() override { ++UpdateZoomingCalls; }

    int UpdateLayoutCalls = 0;
    int UpdateZoomingCalls = 0;
};

class TGridTestView : public TKestGridViewBase
{
public:
    explicit TGridTestView(TKestCustomDataGrid *Grid) : TKestGridViewBase(Grid) {}

    // Adds the column provider first, as a concrete view does.
    void CreateViewGraphics() override;

    void EditorRepositoryChanged(TKestGridEditorRepositoryAbstract *Repository) override;
    QString GetViewTypeName() const override { return QStringLiteral("TestView"); }
    std::unique_ptr<TKestGridColumnBase> CreateColumn(int ModelColumn, const QString &Caption) override;
    void UpdateRows(bool ForceUpdateLayout) override;
    bool CanHideColumn(const TKestGridColumnBase *) const override { return true; }
    bool CanMoveColumn(const TKestGridColumnBase *) const override { return true; }
    bool CanSizeColumn(const TKestGridColumnBase *) const override { return true; }
    bool CanGroupColumn(const TKestGridColumnBase *) const override { return true; }
    void ColumnsChanged() override { ++ColumnsChangedCalls; }
    void TextAlignmentChanged(TKestGridColumnBase *ColumnBase) override;
    void FilterChanged() override { ++FilterChangedCalls; }
    std::unique_ptr<TKestNativeDragObject> CreateNativeDragDropObject(const TPoint &Pos) override;
    void FocusedRowChanged(int OldRow, int NewRow) override;
    void FocusedColumnChanged(int OldColumn, int NewColumn) override;
    int GetColumnGroupIndex(const TKestGridColumnBase *Column) const override;
    void SetColumnGroupIndex(TKestGridColumnBase *Column, int GroupIndex) override;
    std::unique_ptr<TKestGridViewOptions> CreateOptions() override;
    std::unique_ptr<TKestGridViewGraphic> CreateLayout() override;
    bool UpdateFilterFromColumns() override;
    void ClearColumnFilters() override { ++ClearColumnFiltersCalls; }
    // One attribute "Column<i>" per column holding its caption.
    bool SaveLayout(TXmlNode &Node) override;
    // Takes the captions back; False (and no change) when a column's attribute is missing.
    bool LoadLayout(const TXmlNode &Node) override;
    void UpdateFocusGraphic() override;
    void ResetAutoHeightInfo() override { ++ResetAutoHeightInfoCalls; }
    std::unique_ptr<TKestGridRowsLayoutEngine> CreateRowsLayoutEngine() override;

    // A throwing DoSetModel, before or after the base switched the model.
    enum class TSetModelFailure { None, BeforeSwitch, AfterSwitch };
    void DoSetModel(TKestModelAbstract *Model, const TModelIndex &Parent) override;
    TSetModelFailure SetModelFailure = TSetModelFailure::None;

    TGridTestColumn *TestColumn(int Index) const;
    TGridTestOptions &TestOptions() const;
    TGridTestViewGraphic &TestLayout() const;
    TGridTestRowsPanel &TestRowsPanel() const;
    TGridTestRowsLayoutEngine &Engine() const;
    // Every counter back to 0 and every record emptied.
    void ResetCounters();

    using TKestGridViewBase::FEditContext;
    using TKestGridViewBase::FGroups;
    using TKestGridViewBase::FNewRowModify;
    using TKestGridViewBase::FViewStates;

    // The view's own reactions, counted and recorded.
    int UpdateRowsCalls = 0;
    int ForcedUpdateRowsCalls = 0;
    int ColumnsChangedCalls = 0;
    int TextAlignmentChangedCalls = 0;
    int FilterChangedCalls = 0;
    int EditorRepositoryChangedCalls = 0;
    int UpdateFocusGraphicCalls = 0;
    int ResetAutoHeightInfoCalls = 0;
    int ClearColumnFiltersCalls = 0;
    int UpdateFilterFromColumnsCalls = 0;
    TKestGridViewStates LastContextStates; // ViewContextStates during the last UpdateRows
    std::vector<std::pair<int, int>> FocusedRowChanges;    // (old, new)
    std::vector<std::pair<int, int>> FocusedColumnChanges; // (old, new)

private:
    TGridTestRowsLayoutEngine *FEngine = nullptr; // owned by the rows panel
};

// A grid whose table view is a TGridTestView, showing Model (not owned) when one is given.
class TGridTestGrid
{
public:
    explicit TGridTestGrid(TKestModelAbstract *Model = nullptr);
    ~TGridTestGrid();
    TGridTestGrid(const TGridTestGrid &) = delete;
    TGridTestGrid &operator=(const TGridTestGrid &) = delete;

    TKestCustomDataGrid &Grid() const { return *FGrid; }
    TGridTestView &View() const;

private:
    std::unique_ptr<TKestCustomDataGrid> FGrid;
    TKestCustomDataGrid::TViewFactory FPreviousFactory;
};

// Rows of Columns numbers: row R, column C holds R * 10 + C.
inline std::vector<TMemoryTestModel::TRow> NumberRows(int Rows, int Columns)
{
    std::vector<TMemoryTestModel::TRow> Result;
    for (int Row = 0; Row < Rows; ++Row) {
        TMemoryTestModel::TRow Values;
        for (int Column = 0; Column < Columns; ++Column)
            Values.push_back(Variant(Row * 10 + Column));
        Result.push_back(Values);
    }
    return Result;
}

// The factory that makes a TGridTestView for TableView (nullptr for other types).
std::unique_ptr<TKestGridViewBase> MakeGridTestView(TKestCustomDataGrid &Grid,
                                                    TKestCustomDataGrid::TKestGridViewType ViewType);
