/*
 * Implements a minimal grid view for tests: it does the column, grouping, layout and focus work
 * plainly and counts or records many of the calls it receives. TGridTestGrid installs a factory,
 * and choosing the table view then makes a TGridTestView, whose Create methods supply the test
 * columns, options, layout and rows layout engine. Group membership lives in the view's FGroups,
 * which the columns ask and the group panel mirrors. FEngine is a plain pointer set when the
 * engine is created, so Engine() must not be called before that.
 */
#include "GridTestView.h"

#include "KestDragDrop.h"
#include "KestGraphicControl.h"
#include "KestGridGroupPanel.h"


#include <algorithm>

// --- column ------------------------------------------------------------------------

TGridTestColumn::TGridTestColumn(TGridTestView *View, int ModelColumn, const QString &Caption)
    : TKestGridColumnBase(View, Caption),
      FBinding(std::make_unique<TKestGridModelDataBinding>(View->GetModelController(), ModelColumn))
{
}

void TGridTestColumn::InitStyleOption(TKestStyleOptionHeader &Option)
{
    Option.Text = GetCaption();
}

void TGridTestColumn::DoClick(const TPointF &, TMouseButton, TShiftState)
{
    ++Clicks;
}

bool TGridTestColumn::IsShowingFirst() const
{
    return GetView()->GetFirstColumn() == this;
}

bool TGridTestColumn::IsShowingLast() const
{
    return GetView()->GetLastColumn() == this;
}

void TGridTestColumn::SetSortOrder(TKestGridSortOrder Order)
{
    GetView()->SetColumnSortOrder(this, Order, false, false);
}

// The column stores no group index of its own: the view changes its group list, and GetGroupIndex
// reads the position back from there.
void TGridTestColumn::SetGroupIndex(int GroupIndex)
{
    GetView()->SetColumnGroupIndex(this, GroupIndex);
}

int TGridTestColumn::GetGroupIndex() const
{
    return GetView()->GetColumnGroupIndex(this);
}

const std::vector<TKestGridColumnBase *> &TGridTestColumnProvider::GetFields()
{
    // Rebuilt on each call in the same vector, so a reference kept from an earlier call shows the
    // new contents. With columns 0, 1 and 2 and just 1 hidden, the result is column 1 alone.
    FFields.clear();
    for (int Index = 0; Index < FView->GetColumnCount(); ++Index)
        if (!FView->GetColumn(Index)->IsVisible())
            FFields.push_back(FView->GetColumn(Index));
    return FFields;
}

// --- rows layout engine and panels -------------------------------------------------

TKestGraphicPrimitive *TGridTestRowsLayoutEngine::GetEditCellPrimitive(int ColumnIndex)
{
    // Unlike operator[], find adds no empty entry to the test's map for an unknown column.
    const auto It = EditCells.find(ColumnIndex);
    return It == EditCells.end() ? nullptr : It->second;
}

TKestGraphicPrimitive *TGridTestRowsLayoutEngine::GetCellGraphic(PKestGridRow GridRow, int CellIndex)
{
    // Calling an empty std::function throws, so an unset CellGraphic is answered with nullptr.
    return CellGraphic ? CellGraphic(GridRow, CellIndex) : nullptr;
}

// Keeps the addresses of the two selections, not copies, so a test can tell which objects were
// passed but not what they held.
void TGridTestRowsLayoutEngine::RepaintSelection(const TKestGridSelection &Selection,
                                                 const TKestGridSelection &OldSelection)
{
    ++RepaintSelectionCalls;
    LastSelection = &Selection;
    LastOldSelection = &OldSelection;
}

void TGridTestRowsPanel::Update()
{
    ++RepaintCalls;
    TKestGridRowsGraphic::Update();
}

TKestGridRowsGraphic *TGridTestViewGraphic::CreateRowsPanel()
{
    auto *Panel = new TGridTestRowsPanel(View()); // owned by this primitive's tree
    SetFixedGPX(Panel, true);
    SetFixedGPY(Panel, true);
    return Panel;
}

void TGridTestViewGraphic::UpdateLayout()
{
    ++UpdateLayoutCalls;
    TKestGridViewGraphic::UpdateLayout();
}

// --- view --------------------------------------------------------------------------

void TGridTestView::CreateViewGraphics()
{
    AddFieldProvider(std::make_unique<TGridTestColumnProvider>(this));
    TKestGridViewBase::CreateViewGraphics();
}

void TGridTestView::EditorRepositoryChanged(TKestGridEditorRepositoryAbstract *)
{
    ++EditorRepositoryChangedCalls;
}

std::unique_ptr<TKestGridColumnBase> TGridTestView::CreateColumn(int ModelColumn, const QString &Caption)
{
    return std::make_unique<TGridTestColumn>(this, ModelColumn, Caption);
}

// Counts and records but refreshes nothing, so a test that needs new rows has to refresh the model
// controller itself. The states are stored because they may have changed by the time the test
// looks. One plain and one forced call give UpdateRowsCalls 2 and ForcedUpdateRowsCalls 1.
void TGridTestView::UpdateRows(bool ForceUpdateLayout)
{
    ++UpdateRowsCalls;
    LastContextStates = GetViewContextStates();
    if (ForceUpdateLayout)
        ++ForcedUpdateRowsCalls;
}

void TGridTestView::TextAlignmentChanged(TKestGridColumnBase *)
{
    ++TextAlignmentChangedCalls;
}

std::unique_ptr<TKestNativeDragObject> TGridTestView::CreateNativeDragDropObject(const TPoint &)
{
    return std::make_unique<TKestNativeDragObject>(GetGrid(), GetLayout());
}

void TGridTestView::FocusedRowChanged(int OldRow, int NewRow)
{
    FocusedRowChanges.emplace_back(OldRow, NewRow);
}

void TGridTestView::FocusedColumnChanged(int OldColumn, int NewColumn)
{
    FocusedColumnChanges.emplace_back(OldColumn, NewColumn);
}

int TGridTestView::GetColumnGroupIndex(const TKestGridColumnBase *Column) const
{
    // The position in FGroups is the group index, so erasing a column moves the later ones down by
    // one.
    const auto It = std::find(FGroups.begin(), FGroups.end(), Column);
    return It == FGroups.end() ? -1 : int(It - FGroups.begin());
}

// Grouped columns in group order, each with its tab in the group panel; GroupIndex -1
// ungroups, an index past the end appends.
void TGridTestView::SetColumnGroupIndex(TKestGridColumnBase *Column, int GroupIndex)
{
    TKestGridGroupPanelPrimitive *Panel = GetLayout()->GroupPanel();
    BeginUpdate();
    const int Old = GetColumnGroupIndex(Column);
    // The column leaves the list before it is put in again, so GroupIndex counts among the other
    // columns. Moving A to 2 in {A, B, C} first leaves {B, C}, then gives {B, C, A}. The panel
    // gets the same removal and insertion, which keeps its tabs in step with FGroups.
    if (Old >= 0) {
        FGroups.erase(FGroups.begin() + Old);
        Panel->RemoveColumnAt(Old);
    }
    if (GroupIndex >= 0) {
        // Index 9 with two groups becomes 2; without the limit, begin() + 9 would lie outside the
        // vector.
        const int Index = std::min(GroupIndex, int(FGroups.size()));
        FGroups.insert(FGroups.begin() + Index, Column);
        Panel->InsertColumn(Index, Column);
    }
    // The position is looked up again because it may differ from GroupIndex, as when 9 became 2;
    // an ungrouped column gives -1.
    SetColumnGroupOrder(Column, GetColumnGroupIndex(Column), false, false);
    EndUpdate();
}

std::unique_ptr<TKestGridViewOptions> TGridTestView::CreateOptions()
{
    return std::make_unique<TGridTestOptions>(this);
}

std::unique_ptr<TKestGridViewGraphic> TGridTestView::CreateLayout()
{
    return std::make_unique<TGridTestViewGraphic>(GetGrid());
}

bool TGridTestView::UpdateFilterFromColumns()
{
    ++UpdateFilterFromColumnsCalls;
    return false;
}

bool TGridTestView::SaveLayout(TXmlNode &Node)
{
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        Node.SetAttribute(QStringLiteral("Column%1").arg(Index), GetColumn(Index)->GetCaption());
    return true;
}

bool TGridTestView::LoadLayout(const TXmlNode &Node)
{
    // Looks for each attribute before touching a caption, so a missing Column2 leaves columns 0
    // and 1 as they were. Attributes beyond the view's column count are ignored.
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        if (!Node.HasAttribute(QStringLiteral("Column%1").arg(Index)))
            return false;
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        GetColumn(Index)->SetCaption(Node.Attribute(QStringLiteral("Column%1").arg(Index)));
    return true;
}

// The host focus goes to the focused cell's primitive, else to the layout.
void TGridTestView::UpdateFocusGraphic()
{
    ++UpdateFocusGraphicCalls;
    // Focus moves only while this view's layout is the grid's root. The call is counted before
    // this test, so calls that change nothing count too.
    if (!GetGrid() || !GetLayout() || GetGrid()->RootGP() != GetLayout())
        return;
    TKestGraphicPrimitive *Cell = FEngine ? FEngine->GetEditCellPrimitive(GetFocusedColumnIndex()) : nullptr;
    GetGrid()->SetFocusGP(Cell ? Cell : GetLayout());
}

std::unique_ptr<TKestGridRowsLayoutEngine> TGridTestView::CreateRowsLayoutEngine()
{
    auto Engine = std::make_unique<TGridTestRowsLayoutEngine>();
    // Taken before the return hands the engine over; FEngine does not keep it alive.
    FEngine = Engine.get();
    return Engine;
}

void TGridTestView::DoSetModel(TKestModelAbstract *Model, const TModelIndex &Parent)
{
    // BeforeSwitch leaves the base with its old model, while AfterSwitch throws when the base call
    // is already done. The setting stays until a test changes it; ResetCounters leaves it alone.
    if (SetModelFailure == TSetModelFailure::BeforeSwitch)
        throw std::runtime_error("model refused");
    TKestGridViewBase::DoSetModel(Model, Parent);
    if (SetModelFailure == TSetModelFailure::AfterSwitch)
        throw std::runtime_error("model refused");
}

// The casts here and in the next three accessors are unchecked. They hold because CreateColumn,
// CreateOptions, CreateLayout and CreateRowsPanel make these types, so a derived view that
// overrides one of them must keep to its type.
TGridTestColumn *TGridTestView::TestColumn(int Index) const
{
    return static_cast<TGridTestColumn *>(GetColumn(Index));
}

TGridTestOptions &TGridTestView::TestOptions() const
{
    return static_cast<TGridTestOptions &>(*GetOptions());
}

TGridTestViewGraphic &TGridTestView::TestLayout() const
{
    return static_cast<TGridTestViewGraphic &>(*GetLayout());
}

TGridTestRowsPanel &TGridTestView::TestRowsPanel() const
{
    return static_cast<TGridTestRowsPanel &>(*GetLayout()->RowsPanel());
}

TGridTestRowsLayoutEngine &TGridTestView::Engine() const
{
    return *FEngine;
}

void TGridTestView::ResetCounters()
{
    UpdateRowsCalls = ForcedUpdateRowsCalls = ColumnsChangedCalls = TextAlignmentChangedCalls = 0;
    FilterChangedCalls = EditorRepositoryChangedCalls = UpdateFocusGraphicCalls = 0;
    ResetAutoHeightInfoCalls = ClearColumnFiltersCalls = UpdateFilterFromColumnsCalls = 0;
    LastContextStates = {};
    FocusedRowChanges.clear();
    FocusedColumnChanges.clear();
    // Engine and layout are reset only when they exist, so this can be called before the graphics
    // are built. Clicks are kept by the columns and stay as they are.
    if (FEngine) {
        FEngine->ResetVirtualRowsCalls = FEngine->RepaintSelectionCalls = 0;
        FEngine->LastSelection = FEngine->LastOldSelection = nullptr;
    }
    if (GetLayout()) {
        TestLayout().UpdateLayoutCalls = TestLayout().UpdateZoomingCalls = 0;
        TestRowsPanel().RepaintCalls = 0;
    }
}

// --- grid ----------------------------------------------------------------------------

std::unique_ptr<TKestGridViewBase> MakeGridTestView(TKestCustomDataGrid &Grid,
                                                    TKestCustomDataGrid::TKestGridViewType ViewType)
{
    if (ViewType != TKestCustomDataGrid::TableView)
        return nullptr;
    return std::make_unique<TGridTestView>(&Grid);
}

// The initializer installs the factory before the body runs, as SetViewType needs it to get a
// TGridTestView. Without a Model the view is left with none set.
TGridTestGrid::TGridTestGrid(TKestModelAbstract *Model)
    : FPreviousFactory(TKestCustomDataGrid::SetViewFactory(MakeGridTestView))
{
    FGrid = std::make_unique<TKestCustomDataGrid>();
    FGrid->resize(400, 300);
    FGrid->SetViewType(TKestCustomDataGrid::TableView);
    if (Model)
        View().SetModel(Model);
}

TGridTestGrid::~TGridTestGrid()
{
    // The grid goes while its factory is still in place, then the earlier factory returns. Two
    // such grids alive at once must be destroyed in reverse order, or the second one puts the
    // first one's factory back for good.
    FGrid.reset();
    TKestCustomDataGrid::SetViewFactory(FPreviousFactory);
}

TGridTestView &TGridTestGrid::View() const
{
    return static_cast<TGridTestView &>(*FGrid->GetRootView());
}
