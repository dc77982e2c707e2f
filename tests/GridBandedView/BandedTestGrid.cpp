#include "BandedTestGrid.h"

#include <algorithm>
#include <set>

namespace {

std::vector<TMemoryTestModel::TRow> NumberRows(int Rows, int Columns)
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

QString ItemText(const TKestGridBandedTableView &View, const TKestGridColumnBase *Item)
{
    QString Text = Item->GetCaption();
    if (const auto *Band = dynamic_cast<const TKestGridTableBand *>(Item)) {
        QStringList Children;
        for (const TKestGridTableBand *Nested : Band->GetNestedBands())
            Children << ItemText(View, Nested);
        for (const TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
            Children << ItemText(View, Column);
        Text += QStringLiteral("(") + Children.join(QLatin1Char(' ')) + QStringLiteral(")");
    } else if (const int Row = View.GetColumnRowIndex(Item); Row != 0) {
        Text += QStringLiteral("/%1").arg(Row);
    }
    return Item->IsVisible() ? Text : QStringLiteral("[") + Text + QStringLiteral("]");
}

} // namespace

QStringList Captions(const std::vector<TKestGridColumnBase *> &Items)
{
    QStringList Result;
    for (const TKestGridColumnBase *Item : Items)
        Result << Item->GetCaption();
    return Result;
}

TBandedTestGrid::TBandedTestGrid(int Columns, int Rows, int Width, int Height)
    : TBandedTestGrid(Columns, NumberRows(Rows, Columns), Width, Height)
{
}

TBandedTestGrid::TBandedTestGrid(int Columns, std::vector<TMemoryTestModel::TRow> Rows, int Width, int Height)
    : FModel(std::make_unique<TMemoryTestModel>(Columns, std::move(Rows)))
{
    KestGridBandedTableViewInitialization();
    FGrid = std::make_unique<TKestCustomDataGrid>();
    FGrid->resize(Width, Height);
    FGrid->SetViewType(TKestCustomDataGrid::BandedTableView);
    View().SetModel(FModel.get());
    for (int Index = 0; Index < View().GetColumnCount(); ++Index)
        View().GetColumn(Index)->SetCaption(QStringLiteral("C%1").arg(Index));
    Layout();
}

TBandedTestGrid::~TBandedTestGrid()
{
    FGrid.reset();
}

TKestGridBandedTableView &TBandedTestGrid::View() const
{
    return static_cast<TKestGridBandedTableView &>(*FGrid->GetRootView());
}

TKestGridBandedTableColumn &TBandedTestGrid::Column(int Index) const
{
    return *static_cast<TKestGridBandedTableColumn *>(View().GetColumn(Index));
}

void TBandedTestGrid::Layout() const
{
    FGrid->FitRootPrimitive();
    FGrid->UpdateLayout();
}

QImage TBandedTestGrid::Render() const
{
    Layout();
    return FGrid->RenderToImage(1.0f);
}

TPoint TBandedTestGrid::CellPoint(const TKestGridTableColumnBase &Item, int X, int Y) const
{
    return Item.HeaderCell()->MapToSite(TPoint(X, Y));
}

QString TBandedTestGrid::Tree() const
{
    QStringList Roots;
    for (const TKestGridTableBand *Root : View().GetRootBands())
        Roots << ItemText(View(), Root);
    return Roots.join(QLatin1Char(' '));
}

QString TBandedTestGrid::TreeFault() const
{
    const TKestGridBandedTableView &V = View();
    std::multiset<const TKestGridTableBand *> Placed(V.GetRootBands().begin(), V.GetRootBands().end());
    for (int Index = 0; Index < V.GetBandCount(); ++Index) {
        const TKestGridTableBand *Band = V.GetBand(Index);
        for (const TKestGridTableBand *Nested : Band->GetNestedBands()) {
            Placed.insert(Nested);
            if (Nested->GetParentBand() != Band)
                return Nested->GetCaption() + QStringLiteral(" lies in a band that is not its parent");
        }
        if (!Band->GetNestedBands().empty() && !Band->GetNestedColumns().empty())
            return Band->GetCaption() + QStringLiteral(" holds bands and columns");
        if (Band->HasParentCycle())
            return Band->GetCaption() + QStringLiteral(" lies on a cycle");
        for (const TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
            if (Column->GetParentBand() != Band)
                return Column->GetCaption() + QStringLiteral(" lies in a band that is not its band");
    }
    for (int Index = 0; Index < V.GetBandCount(); ++Index)
        if (Placed.count(V.GetBand(Index)) != 1)
            return V.GetBand(Index)->GetCaption() + QStringLiteral(" lies in %1 lists").arg(Placed.count(V.GetBand(Index)));
    if (int(Placed.size()) != V.GetBandCount())
        return QStringLiteral("a list holds a band the view does not have");
    return QString();
}
