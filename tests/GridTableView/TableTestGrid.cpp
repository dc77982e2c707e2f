/*
 * Builds the grid that the table view tests share and offers helpers that feed it rows, mouse
 * events and saved layouts. Construction makes the model and the grid, picks the view type,
 * attaches the model and lays the primitives out, so a test starts from finished geometry. Order
 * queries turn column objects into model column numbers through their data bindings. Point helpers
 * map a primitive's local point to site coordinates, which Click and DragAndDrop then send to the
 * control. They read the geometry as it stands, so call Layout() after a change that moves
 * primitives; Render and OpenFieldChooser do that themselves.
 */
#include "TableTestGrid.h"

#include "KestGridFieldChooser.h"
#include "KestGridGroupPanel.h"
#include "KestGridSortRules.h"

#include <QApplication>
#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Row 2, column 3 holds 23. Values stay distinct up to ten columns; with eleven, row 0 column 10
// and row 1 column 0 would both hold 10.
std::vector<TMemoryTestModel::TRow> Numbers(int Rows, int Columns)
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

} // namespace

std::vector<TMemoryTestModel::TRow> TextRows(int Rows, int Columns)
{
    std::vector<TMemoryTestModel::TRow> Result;
    for (int Row = 0; Row < Rows; ++Row) {
        TMemoryTestModel::TRow Values;
        // Each arg() fills the lowest numbered marker still left, so row 1, column 2 becomes
        // "r1c2".
        for (int Column = 0; Column < Columns; ++Column)
            Values.push_back(Variant(QStringLiteral("r%1c%2").arg(Row).arg(Column)));
        Result.push_back(Values);
    }
    return Result;
}

QByteArray SaveLayoutBytes(TKestCustomDataGrid &Grid)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the bytes.
    EXPECT_TRUE(Grid.SaveLayoutToStream(Buffer));
    return Buffer.data();
}

bool LoadLayoutBytes(TKestCustomDataGrid &Grid, const QByteArray &Bytes)
{
    QBuffer Buffer;
    // The bytes go in before open(), since QBuffer ignores setData() while it is open.
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    return Grid.LoadLayoutFromStream(Buffer);
}

void DragAndDrop(TKestCustomDataGrid &Control, TPoint From, TPoint To)
{
    Control.MouseMove(TShiftState(), float(From.X), float(From.Y));
    Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(From.X), float(From.Y));
    // The halfway point lies one pixel lower: a drag from (10, 10) to (110, 10) passes through
    // (60, 11). The target then gets a move of its own before the release.
    const TPoint Middle((From.X + To.X) / 2, (From.Y + To.Y) / 2 + 1);
    Control.MouseMove(TShiftState(), float(Middle.X), float(Middle.Y));
    Control.MouseMove(TShiftState(), float(To.X), float(To.Y));
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(To.X), float(To.Y));
}

void Click(TKestCustomDataGrid &Control, TPoint At)
{
    Control.MouseMove(TShiftState(), float(At.X), float(At.Y));
    Control.MouseDown(TMouseButton::mbLeft, TShiftState(), float(At.X), float(At.Y));
    Control.MouseUp(TMouseButton::mbLeft, TShiftState(), float(At.X), float(At.Y));
}

// Delegates to the constructor below, so generated and given rows share one setup.
TTableTestGrid::TTableTestGrid(int Columns, int Rows, int Width, int Height, TKestCustomDataGrid::TKestGridViewType Type)
    : TTableTestGrid(Columns, Numbers(Rows, Columns), Width, Height, Type)
{
}

TTableTestGrid::TTableTestGrid(int Columns, std::vector<TMemoryTestModel::TRow> Rows, int Width, int Height,
                               TKestCustomDataGrid::TKestGridViewType Type)
    : FModel(std::make_unique<TMemoryTestModel>(Columns, std::move(Rows)))
{
    KestGridTableViewInitialization();
    FGrid = std::make_unique<TKestCustomDataGrid>();
    FGrid->resize(Width, Height);
    FGrid->SetViewType(Type);
    // View() casts the root view to the table view, so it comes after SetViewType. The caption
    // loop needs the columns that setting the model creates.
    View().SetModel(FModel.get());
    for (int Index = 0; Index < View().GetColumnCount(); ++Index)
        View().GetColumn(Index)->SetCaption(QStringLiteral("C%1").arg(Index));
    Layout();
}

TTableTestGrid::~TTableTestGrid()
{
    // The view was given a plain pointer to the model, so the grid has to go before FModel. The
    // explicit reset keeps that order even if the members are rearranged.
    FGrid.reset();
}

TKestGridTableView &TTableTestGrid::View() const
{
    // The cast is unchecked, so it holds only for a Type whose root view derives from
    // TKestGridTableView.
    return static_cast<TKestGridTableView &>(*FGrid->GetRootView());
}

void TTableTestGrid::Layout() const
{
    FGrid->FitRootPrimitive();
    FGrid->UpdateLayout();
}

std::vector<int> TTableTestGrid::VisualOrder() const
{
    std::vector<int> Result;
    for (TKestGridColumnBase *Column : View().GetColumnVisualIndexies())
        Result.push_back(View().GetDataBinding(Column)->GetColumn());
    return Result;
}

std::vector<int> TTableTestGrid::ShownOrder() const
{
    std::vector<int> Result;
    for (TKestGridColumnBase *Column : View().ShownColumns())
        Result.push_back(View().GetDataBinding(Column)->GetColumn());
    return Result;
}

std::vector<int> TTableTestGrid::GroupOrder() const
{
    std::vector<int> Result;
    for (int Index = 0; Index < View().GetGroupColumnCount(); ++Index)
        Result.push_back(View().GetDataBinding(View().GetGroupColumnByIndex(Index))->GetColumn());
    return Result;
}

QImage TTableTestGrid::Render() const
{
    Layout();
    return FGrid->RenderToImage(1.0f);
}

TPoint TTableTestGrid::CellPoint(int Index, int X, int Y) const
{
    // Index is the column's index, not its visual position, so the point follows a column that has
    // been moved.
    return Cell(Index).MapToSite(TPoint(X, Y));
}

TPoint TTableTestGrid::GroupPanelPoint(int X) const
{
    const TKestGridGroupPanelPrimitive *Panel = View().GetLayout()->GroupPanel();
    return Panel->MapToSite(TPoint(X, Panel->GetHeight() / 2));
}

TPoint TTableTestGrid::TabPoint(int GroupIndex, int X) const
{
    const TKestGridTabColumnPrimitive *Tab = View().GetLayout()->GroupPanel()->GetColumnTab(GroupIndex);
    return Tab->MapToSite(TPoint(X, Tab->GetHeight() / 2));
}

TKestGridFieldChooserPrimitive &TTableTestGrid::OpenFieldChooser() const
{
    View().ShowFieldChooser();
    TKestGridFieldChooserPrimitive *Chooser = View().GetLayout()->GetFieldChooser();
    // Set before ColumnsUpdated(), so that the refreshed list already counts shown columns in.
    Chooser->SetVisualOrderControlEnabled(true);
    Chooser->ColumnsUpdated();
    Layout();
    return *Chooser;
}
