#include "TableTestGrid.h"

#include "KestGridSortRules.h"

#include <QApplication>

namespace {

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
        for (int Column = 0; Column < Columns; ++Column)
            Values.push_back(Variant(QStringLiteral("r%1c%2").arg(Row).arg(Column)));
        Result.push_back(Values);
    }
    return Result;
}

TTableTestGrid::TTableTestGrid(int Columns, int Rows, int Width, int Height)
    : TTableTestGrid(Columns, Numbers(Rows, Columns), Width, Height)
{
}

TTableTestGrid::TTableTestGrid(int Columns, std::vector<TMemoryTestModel::TRow> Rows, int Width, int Height)
    : FModel(std::make_unique<TMemoryTestModel>(Columns, std::move(Rows)))
{
    KestGridTableViewInitialization();
    FGrid = std::make_unique<TKestCustomDataGrid>();
    FGrid->resize(Width, Height);
    FGrid->SetViewType(TKestCustomDataGrid::TableView);
    View().SetModel(FModel.get());
    for (int Index = 0; Index < View().GetColumnCount(); ++Index)
        View().GetColumn(Index)->SetCaption(QStringLiteral("C%1").arg(Index));
    Layout();
}

TTableTestGrid::~TTableTestGrid()
{
    FGrid.reset();
}

TKestGridTableView &TTableTestGrid::View() const
{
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
    return Cell(Index).MapToSite(TPoint(X, Y));
}
