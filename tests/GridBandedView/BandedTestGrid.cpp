/*
 * Renders the band tree and the laid-out header of a banded view as strings, so that one
 * comparison checks a whole structure and a failure prints what differs. The checks walk the
 * view's bands by index and stop at the first violation, giving an empty string when none is
 * found. Those on structure read only bands and columns, while the width check reads header cells
 * and so depends on a finished layout. A namespace constant runs the view's initialization during
 * static initialization.
 */
#include "BandedTestGrid.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Recurses through nested bands until it reaches columns. Band 1 with C0 in row 0 and C1 in row 1
// gives "Band 1(C0 C1/1)"; an empty band gives "B()".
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
    // Reads the item's own flag, so a visible column inside a hidden band gets no brackets of its
    // own.
    return Item->IsVisible() ? Text : QStringLiteral("[") + Text + QStringLiteral("]");
}

// The grid makes banded views from here on.
const bool BandedViewRegistered = (KestGridBandedTableViewInitialization(), true);

} // namespace

// Bands are searched before columns and the first exact match wins, so a column sharing a band's
// caption cannot be found this way.
TKestGridTableColumnBase *Item(TBandedTestGrid &Grid, const QString &Caption)
{
    for (int Index = 0; Index < Grid.View().GetBandCount(); ++Index)
        if (Grid.Band(Index).GetCaption() == Caption)
            return &Grid.Band(Index);
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
        if (Grid.Column(Index).GetCaption() == Caption)
            return &Grid.Column(Index);
    return nullptr;
}

// A 100 x 20 cell gives (50, 0) for up, (50, 20) for down, (2, 10) for left and (98, 10) for every
// other zone.
TPoint ZonePoint(const TKestGraphicPrimitive &Cell, TKestGridLayoutZone Zone)
{
    const int W = Cell.GetWidth();
    const int H = Cell.GetHeight();
    switch (Zone) {
    case ZoneUp:
        return TPoint(W / 2, 0);
    case ZoneDown:
        return TPoint(W / 2, H);
    case ZoneLeft:
        return TPoint(2, H / 2);
    default:
        return TPoint(W - 2, H / 2);
    }
}

QStringList Captions(const std::vector<TKestGridColumnBase *> &Items)
{
    QStringList Result;
    for (const TKestGridColumnBase *Item : Items)
        Result << Item->GetCaption();
    return Result;
}

// Starts from the root list, so a band missing from all lists does not appear here; TreeFault
// reports it.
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
    // A multiset keeps duplicates, so a band that is both a root and nested, or listed twice,
    // counts 2.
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
    // Runs after the loop above because Placed is complete only once every band's nested list is
    // in. A count of 0 means the band is in no list.
    for (int Index = 0; Index < V.GetBandCount(); ++Index)
        if (Placed.count(V.GetBand(Index)) != 1)
            return V.GetBand(Index)->GetCaption() + QStringLiteral(" lies in %1 lists").arg(Placed.count(V.GetBand(Index)));
    // Each band of the view is now known to be placed exactly once, so a different size can only
    // come from a foreign band.
    if (int(Placed.size()) != V.GetBandCount())
        return QStringLiteral("a list holds a band the view does not have");
    return QString();
}

QString TBandedTestGrid::RowGap() const
{
    for (int Index = 0; Index < View().GetBandCount(); ++Index) {
        std::set<int> Rows;
        for (const TKestGridBandedTableColumn *Column : View().GetBand(Index)->GetNestedColumns())
            Rows.insert(Column->GetRowIndex());
        // Distinct rows are contiguous when the lowest is 0 and the highest is their number minus
        // one. Rows {0, 2} fail because 2 is not 1.
        if (!Rows.empty() && (*Rows.begin() != 0 || *Rows.rbegin() != int(Rows.size()) - 1))
            return View().GetBand(Index)->GetCaption() + QStringLiteral(" has a gap in its rows");
    }
    return QString();
}

QString TBandedTestGrid::FillFault() const
{
    const TKestGridBandedTableView &V = View();
    const auto Shown = [&V](const TKestGridTableColumnBase *Item) {
        return V.IsColumnVisible(Item) && Item->HeaderCell() && Item->HeaderCell()->GetVisibility();
    };
    for (int Index = 0; Index < V.GetBandCount(); ++Index) {
        const TKestGridTableBand *Band = V.GetBand(Index);
        if (!Shown(Band))
            continue;
        const int Width = Band->HeaderCell()->GetWidth();
        // Only rows with a shown column get an entry, so a fully hidden row, or a band with
        // nothing shown in it, is not compared.
        std::map<int, int> Rows; // row -> summed cell widths; -1 for the nested bands
        for (const TKestGridTableBand *Nested : Band->GetNestedBands())
            if (Shown(Nested))
                Rows[-1] += Nested->HeaderCell()->GetWidth();
        for (const TKestGridBandedTableColumn *Column : Band->GetNestedColumns())
            if (Shown(Column))
                Rows[Column->GetRowIndex()] += Column->HeaderCell()->GetWidth();
        // In a band 200 wide, cells of 80 and 120 fill row 0; a lone 150 in row 1 returns "Band 1
        // is 200 wide, its row 1 150".
        for (const auto &[Row, Sum] : Rows)
            if (Sum != Width)
                return QStringLiteral("%1 is %2 wide, its %3 %4").arg(Band->GetCaption()).arg(Width).arg(
                    Row < 0 ? QStringLiteral("nested bands") : QStringLiteral("row %1").arg(Row)).arg(Sum);
    }
    return QString();
}
