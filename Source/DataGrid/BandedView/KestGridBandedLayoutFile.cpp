// The banded view's part of the grid layout file:
//
//   <Vorlan:Bands>
//     <Vorlan:Band ID BID Width VisualIndex IconApperance TextAlignment TextElideMode Visible/>
//   <Vorlan:Columns>
//     <Vorlan:Column ...><Vorlan:TabularData .../><Vorlan:BandedData BID RowIndex RowSpan/>
//
// Saving writes the bands in ascending visual index (bands of different parents with the
// same index in band-list order) before the table view's part, and each column's band, row
// and span after its tabular data.
//
// Loading finds bands by "ID" and never makes any. A file with more "Vorlan:Band" elements
// than MaxLayoutBands (or than the view has bands, when it has more) is refused before
// anything else of it is read. The whole file is read and checked
// against the tree it would give before anything changes: a value that is no number of its
// kind, a "BID" naming the band itself, parents that would run round a cycle, a
// "VisualIndex" that is no place among the band's siblings or the column's band, a row
// outside the view's columns or a span outside 1 .. MaxRowSpan refuses the file with the
// view as it was. A file without "Vorlan:Bands" (a table view's) changes no band, and a
// column without "Vorlan:BandedData" keeps its band, row and span; its "VisualIndex", a
// place among all columns there, is kept within its band.
//
// Applying, in one update: the bands that change parent become root bands and are nested
// again parents first (so no move ever meets a cycle); then each column's band, row and
// span; then places among siblings and the column base attributes of the bands; then the
// table view's part, whose visual indexes, applied in ascending order, give each band's
// columns their saved order; the band widths last, parents first, once every limit they
// meet is what it was when the file was saved. Nothing hands widths on while a layout
// loads, so every width applies as saved.

#include "KestGridBandedTableView.h"

#include "KestGridBandedTableColumn.h"
#include "KestGridLayoutAttributeReader.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableBand.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace {

const QString BandsName = QStringLiteral("Vorlan:Bands");
const QString BandName = QStringLiteral("Vorlan:Band");
const QString BandedDataName = QStringLiteral("Vorlan:BandedData");

QString BandElementName(int ID)
{
    return QStringLiteral("\"%1\" %2").arg(BandName).arg(ID);
}

QString BandedDataElementName(int ID)
{
    return QStringLiteral("\"%1\" of column %2").arg(BandedDataName).arg(ID);
}

} // namespace

// What a load would make of the bands and the columns' bands: every band's parent and every
// column's band as they will be, checked to form a tree.
struct TKestGridBandedTableView::TLayoutPlan
{
    struct TBandPlan
    {
        TKestGridTableBand *Band = nullptr;
        TXmlNode Element;
        std::optional<int> ParentIndex; // -1: root
        std::optional<float> Width;
        std::optional<int> VisualIndex;
    };
    struct TBandedColumnPlan
    {
        TKestGridBandedTableColumn *Column = nullptr;
        std::optional<int> BandIndex;
        std::optional<int> RowIndex;
        std::optional<int> RowSpan;

        // Reads "BID", "RowIndex" (below ColumnCount) and "RowSpan"; False on a bad value.
        bool Read(const TKestGridLayoutAttributeReader &Reader, int ColumnCount)
        {
            BandIndex = Reader.Integer(QStringLiteral("BID"), -1, std::numeric_limits<int>::max());
            RowIndex = Reader.Integer(QStringLiteral("RowIndex"), 0, std::max(0, ColumnCount - 1));
            RowSpan = Reader.Integer(QStringLiteral("RowSpan"), 1, MaxRowSpan);
            return !Reader.Failed();
        }
    };

    bool HasBands = false;
    std::vector<TBandPlan> Bands;            // in document order
    std::vector<TBandedColumnPlan> Columns;  // in document order
    std::map<const TKestGridTableBand *, TKestGridTableBand *> Parents; // every band's parent to be
    std::map<const TKestGridColumnBase *, int> BandSizes;               // columns of a column's band to be
};

namespace {

// The first bottom band below Band in the tree Plan gives (Band itself when it is one).
TKestGridTableBand *BottomBandOf(const std::map<const TKestGridTableBand *, TKestGridTableBand *> &Parents,
                                 const std::vector<TKestGridTableBand *> &Order, TKestGridTableBand *Band)
{
    for (TKestGridTableBand *Candidate : Order)
        if (Parents.at(Candidate) == Band)
            return BottomBandOf(Parents, Order, Candidate);
    return Band;
}

} // namespace

// ---------------------------------------------------------------------------------
// Saving

bool TKestGridBandedTableView::SaveLayout(TXmlNode &Node)
{
    std::vector<TKestGridTableBand *> Bands;
    for (const auto &Band : FBandList)
        Bands.push_back(Band.get());
    std::stable_sort(Bands.begin(), Bands.end(), [this](const TKestGridTableBand *Left, const TKestGridTableBand *Right) {
        return GetColumnVisualIndex(Left) < GetColumnVisualIndex(Right);
    });
    TXmlNode BandsNode = Node.AddChild(BandsName);
    for (TKestGridTableBand *Band : Bands) {
        TXmlNode BandNode = BandsNode.AddChild(BandName);
        BandNode.SetAttribute(QStringLiteral("ID"), QString::number(IndexOfBand(Band)));
        BandNode.SetAttribute(QStringLiteral("BID"), QString::number(Band->GetBandIndex()));
        BandNode.SetAttribute(QStringLiteral("Width"), LayoutWidthText(Band->GetWidth()));
        BandNode.SetAttribute(QStringLiteral("VisualIndex"), QString::number(GetColumnVisualIndex(Band)));
        if (!SaveColumnBaseLayout(Band, BandNode))
            return false;
    }
    return TKestGridTableView::SaveLayout(Node);
}

bool TKestGridBandedTableView::SaveColumnLayout(TKestGridColumnBase *Column, TXmlNode &Node)
{
    if (!TKestGridTableView::SaveColumnLayout(Column, Node))
        return false;
    TXmlNode Data = Node.AddChild(BandedDataName);
    const TKestGridBandedTableColumn *Banded = AsBandedColumn(Column);
    Data.SetAttribute(QStringLiteral("BID"), QString::number(Banded ? Banded->GetBandIndex() : -1));
    Data.SetAttribute(QStringLiteral("RowIndex"), QString::number(GetColumnRowIndex(Column)));
    Data.SetAttribute(QStringLiteral("RowSpan"), QString::number(GetColumnRowSpan(Column)));
    return true;
}

// ---------------------------------------------------------------------------------
// Loading

bool TKestGridBandedTableView::ReadBandPlans(const TXmlNode &Node, TLayoutPlan &Plan, QString &Error) const
{
    constexpr int Most = std::numeric_limits<int>::max();
    const TXmlNode BandsNode = Node.FirstChild(BandsName);
    Plan.HasBands = !BandsNode.IsNull();
    const int MostBands = std::max(MaxLayoutBands, GetBandCount());
    int Count = 0;
    for (TXmlNode Item = BandsNode.FirstChild(BandName); !Item.IsNull(); Item = Item.NextSibling(BandName))
        if (++Count > MostBands) {
            Error = QStringLiteral("The layout file holds more than %1 \"%2\" elements; this view reads at most %1.")
                        .arg(MostBands)
                        .arg(BandName);
            return false;
        }
    for (const auto &Band : FBandList)
        Plan.Parents[Band.get()] = Band->GetParentBand();
    std::set<int> Seen;
    int Position = 0;
    for (TXmlNode Item = BandsNode.FirstChild(BandName); !Item.IsNull(); Item = Item.NextSibling(BandName)) {
        ++Position;
        if (!Item.HasAttribute(QStringLiteral("ID")))
            continue;
        const QString Unnamed = QStringLiteral("\"%1\" number %2").arg(BandName).arg(Position);
        const std::optional<int> ID = TKestGridLayoutAttributeReader(Item, Unnamed, Error).Integer(QStringLiteral("ID"), 0, Most);
        if (!ID)
            return false;
        if (!Seen.insert(*ID).second) {
            Error = QStringLiteral("The layout element %1 repeats the \"ID\" %2 of an earlier band.").arg(Unnamed).arg(*ID);
            return false;
        }
        const TKestGridLayoutAttributeReader Reader(Item, BandElementName(*ID), Error);
        TLayoutPlan::TBandPlan Band;
        Band.Band = GetBand(*ID);
        Band.Element = Item;
        Band.ParentIndex = Reader.Integer(QStringLiteral("BID"), -1, Most);
        Band.Width = Reader.Number(QStringLiteral("Width"), 0);
        Band.VisualIndex = Reader.Integer(QStringLiteral("VisualIndex"), 0, Most);
        if (Reader.Failed() || !CheckColumnBaseLayout(Item, BandElementName(*ID), Error))
            return false;
        if (Band.ParentIndex && *Band.ParentIndex == *ID) {
            Error = QStringLiteral("The layout element %1 names itself as its parent band.").arg(BandElementName(*ID));
            return false;
        }
        // A band the view does not have is skipped; a parent of no band changes nothing.
        if (!Band.Band)
            continue;
        if (Band.ParentIndex && (*Band.ParentIndex == -1 || GetBand(*Band.ParentIndex)))
            Plan.Parents[Band.Band] = GetBand(*Band.ParentIndex);
        Plan.Bands.push_back(Band);
    }
    return true;
}

// The tree the plan gives must end at root bands, and every band's place must be one of its
// siblings' places there.
bool TKestGridBandedTableView::CheckBandTree(const TLayoutPlan &Plan, QString &Error) const
{
    for (const auto &Band : FBandList) {
        int Steps = GetBandCount();
        for (const TKestGridTableBand *Above = Plan.Parents.at(Band.get()); Above; Above = Plan.Parents.at(Above))
            if (Above == Band.get() || --Steps < 0) {
                Error = QStringLiteral("The layout file nests band %1 inside itself through its parent bands.")
                            .arg(IndexOfBand(Band.get()));
                return false;
            }
    }
    std::map<const TKestGridTableBand *, int> Siblings; // parent (none: roots) -> bands under it
    for (const auto &[Band, Parent] : Plan.Parents)
        ++Siblings[Parent];
    for (const TLayoutPlan::TBandPlan &Band : Plan.Bands) {
        const int Count = Siblings[Plan.Parents.at(Band.Band)];
        if (Band.VisualIndex && *Band.VisualIndex >= Count) {
            Error = QStringLiteral("The layout element %1 has VisualIndex=\"%2\": it must be a whole number from 0 to %3.")
                        .arg(BandElementName(IndexOfBand(Band.Band)))
                        .arg(*Band.VisualIndex)
                        .arg(Count - 1);
            return false;
        }
    }
    return true;
}

bool TKestGridBandedTableView::ReadColumnPlans(const TXmlNode &Node, TLayoutPlan &Plan, QString &Error) const
{
    std::vector<TKestGridTableBand *> Order; // the bands in band-list order
    for (const auto &Band : FBandList)
        Order.push_back(Band.get());
    // Each band's bottom band is looked for once, not once per column of it.
    std::unordered_map<TKestGridTableBand *, TKestGridTableBand *> Bottoms;
    const auto BottomOf = [&](TKestGridTableBand *Band) {
        const auto [It, Added] = Bottoms.try_emplace(Band, nullptr);
        if (Added)
            It->second = BottomBandOf(Plan.Parents, Order, Band);
        return It->second;
    };
    std::map<const TKestGridColumnBase *, TKestGridTableBand *> Bands; // every column's band to be
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        if (TKestGridBandedTableColumn *Column = AsBandedColumn(GetColumn(Index)))
            Bands[Column] = Column->GetParentBand() ? BottomOf(Column->GetParentBand()) : nullptr;
    const TXmlNode ColumnsNode = Node.FirstChild(LayoutColumnsElementName);
    const std::unordered_map<int, TKestGridColumnBase *> ByModelColumn = ColumnsByModelColumn();
    for (TXmlNode Item = ColumnsNode.FirstChild(LayoutColumnElementName); !Item.IsNull();
         Item = Item.NextSibling(LayoutColumnElementName)) {
        // The table view's part checks the IDs themselves.
        bool Ok = false;
        const int ID = Item.Attribute(QStringLiteral("ID")).trimmed().toInt(&Ok);
        const TXmlNode Data = Item.FirstChild(BandedDataName);
        if (!Ok || ID < 0 || Data.IsNull())
            continue;
        TLayoutPlan::TBandedColumnPlan Column;
        const auto Found = ByModelColumn.find(ID);
        Column.Column = Found == ByModelColumn.end() ? nullptr : AsBandedColumn(Found->second);
        if (!Column.Read(TKestGridLayoutAttributeReader(Data, BandedDataElementName(ID), Error), GetColumnCount()))
            return false;
        if (!Column.Column)
            continue;
        if (Column.BandIndex) {
            TKestGridTableBand *Band = GetBand(*Column.BandIndex);
            Bands[Column.Column] = Band ? BottomOf(Band) : nullptr;
        }
        Plan.Columns.push_back(Column);
    }
    std::map<const TKestGridTableBand *, int> Sizes;
    for (const auto &[Column, Band] : Bands)
        ++Sizes[Band];
    for (const auto &[Column, Band] : Bands)
        Plan.BandSizes[Column] = Band ? Sizes[Band] : 0;
    return true;
}

bool TKestGridBandedTableView::LoadLayout(const TXmlNode &Node)
{
    TLayoutPlan Plan;
    QString Error;
    if (!ReadBandPlans(Node, Plan, Error) || !CheckBandTree(Plan, Error) || !ReadColumnPlans(Node, Plan, Error))
        return RefuseLayout(Error);
    // The table view's part is checked against the bands as they will be, and read again
    // the same way when it applies.
    struct TPlanScope
    {
        TKestGridBandedTableView &View;
        ~TPlanScope()
        {
            View.FLoadPlan = nullptr;
            View.ForgetLoadedWidths();
        }
    } Scope{*this};
    FLoadPlan = &Plan;
    if (!LoadTableLayout(Node, false))
        return false;
    // The load may move or hide the edited column and its bands: its edit ends first.
    LeaveEditor();
    InViewUpdate(*this, [&] {
        ApplyBandTree(Plan);
        ApplyColumnPlans(Plan);
        ApplyBandPlans(Plan);
        LoadTableLayout(Node, true);
        ApplyBandWidths(Plan);
        if (TableOptions()->GetColumnAutoWidth())
            KeepLoadedWidths();
    });
    return true;
}

// Every band that moves is a root band first, then each is nested, the shallower in the
// planned tree first: a parent has its place before its nested bands take theirs.
void TKestGridBandedTableView::ApplyBandTree(const TLayoutPlan &Plan)
{
    std::map<const TKestGridTableBand *, int> Depths{{nullptr, -1}}; // in the planned tree; roots 0
    // Up to the first band of known depth, then down again (the plan has no cycle).
    const auto Depth = [&](const TKestGridTableBand *Band) {
        std::vector<const TKestGridTableBand *> Path;
        for (; !Depths.count(Band); Band = Plan.Parents.at(Band))
            Path.push_back(Band);
        int Result = Depths.at(Band);
        for (auto It = Path.rbegin(); It != Path.rend(); ++It)
            Depths[*It] = ++Result;
        return Result;
    };
    std::vector<std::pair<int, TKestGridTableBand *>> Moving; // (depth, band) in file order
    for (const TLayoutPlan::TBandPlan &Band : Plan.Bands)
        if (Plan.Parents.at(Band.Band) != Band.Band->GetParentBand()) {
            Band.Band->SetBandIndex(-1);
            Moving.emplace_back(Depth(Band.Band), Band.Band);
        }
    std::stable_sort(Moving.begin(), Moving.end(), [](const auto &Left, const auto &Right) { return Left.first < Right.first; });
    for (const auto &[Level, Band] : Moving)
        Band->SetBandIndex(IndexOfBand(Plan.Parents.at(Band)));
}

void TKestGridBandedTableView::KeepLoadedWidths()
{
    TKestGridTableView::KeepLoadedWidths();
    for (const std::unique_ptr<TKestGridTableBand> &Band : FBandList)
        KeepLoadedWidth(Band.get());
}

// Places in ascending order, so that every band placed earlier keeps its place, then the
// column base attributes (the bands' visibility among them).
void TKestGridBandedTableView::ApplyBandPlans(const TLayoutPlan &Plan)
{
    std::vector<const TLayoutPlan::TBandPlan *> Order;
    for (const TLayoutPlan::TBandPlan &Band : Plan.Bands)
        if (Band.VisualIndex)
            Order.push_back(&Band);
    std::stable_sort(Order.begin(), Order.end(),
                     [](const TLayoutPlan::TBandPlan *Left, const TLayoutPlan::TBandPlan *Right) { return *Left->VisualIndex < *Right->VisualIndex; });
    for (const TLayoutPlan::TBandPlan *Band : Order)
        if (*Band->VisualIndex != GetColumnVisualIndex(Band->Band))
            SetColumnVisualIndex(Band->Band, *Band->VisualIndex);
    for (const TLayoutPlan::TBandPlan &Band : Plan.Bands)
        LoadColumnBaseLayout(Band.Band, Band.Element);
}

// Widths last, when every band and column shows or hides as the file says: a band's
// minimum follows what it shows. (While a layout loads no item's maximum depends on the
// widths around it, so the order among the bands does not matter.)
void TKestGridBandedTableView::ApplyBandWidths(const TLayoutPlan &Plan)
{
    for (const TLayoutPlan::TBandPlan &Band : Plan.Bands)
        if (Band.Width && *Band.Width != Band.Band->GetWidth())
            Band.Band->SetWidth(*Band.Width);
}

// Bands first for all columns: a column leaving a band closes its row there, which must
// not shift the rows the file gives the others.
void TKestGridBandedTableView::ApplyColumnPlans(const TLayoutPlan &Plan)
{
    for (const TLayoutPlan::TBandedColumnPlan &Column : Plan.Columns)
        if (Column.BandIndex && *Column.BandIndex != Column.Column->GetBandIndex())
            Column.Column->SetBandIndex(*Column.BandIndex);
    bool RowsChanged = false;
    for (const TLayoutPlan::TBandedColumnPlan &Column : Plan.Columns) {
        // The saved row as it was, rows of hidden columns included.
        if (Column.RowIndex && *Column.RowIndex != Column.Column->FRowIndex) {
            Column.Column->FRowIndex = *Column.RowIndex;
            RowsChanged = true;
        }
        if (Column.RowSpan && *Column.RowSpan != Column.Column->GetRowSpan())
            Column.Column->SetRowSpan(*Column.RowSpan);
    }
    if (RowsChanged) {
        // A file written by hand may leave a row empty, or give a column without a band a
        // row: the rows run from 0 without gaps again.
        for (const std::unique_ptr<TKestGridTableBand> &Band : FBandList)
            CloseEmptyRows(Band.get());
        for (int Index = 0; Index < GetColumnCount(); ++Index)
            if (TKestGridBandedTableColumn *Banded = AsBandedColumn(GetColumn(Index)); Banded && !Banded->GetParentBand())
                Banded->FRowIndex = 0;
        TreeChanged();
        MarkColumnsChanged();
    }
}

void TKestGridBandedTableView::GetLayoutVisualIndexLimits(const TKestGridColumnBase *Column, int &Min, int &Max) const
{
    // A table view's file places a column among all columns, which the load keeps within
    // its band. A column that will have no band has no place (saved as -1): its position is
    // only checked to be a number, like that of a column the view does not have.
    int Size = 0;
    if (FLoadPlan && !FLoadPlan->HasBands) {
        Size = GetColumnCount();
    } else if (FLoadPlan) {
        const auto It = FLoadPlan->BandSizes.find(Column);
        Size = It == FLoadPlan->BandSizes.end() ? 0 : It->second;
    } else if (const TKestGridBandedTableColumn *Banded = AsBandedColumn(Column); Banded && Banded->GetParentBand()) {
        Size = int(Banded->GetParentBand()->GetNestedColumns().size());
    }
    Min = Size > 0 ? 0 : -1;
    Max = Size > 0 ? Size - 1 : std::numeric_limits<int>::max();
}

void TKestGridBandedTableView::GetLayoutVisualIndexRange(const TKestGridColumnBase *Column, int &First, int &Last) const
{
    const TKestGridBandedTableColumn *Banded = AsBandedColumn(Column);
    Last = Banded && Banded->GetParentBand() ? GetMaxVisualIndex(Column) : -1;
    First = Last < 0 ? -1 : 0;
}

// A column's place counts within its band: the moves are short, made one by one.
void TKestGridBandedTableView::PlaceColumnsInTurn(const TColumnPlaces &Places)
{
    for (const auto &[Column, Place] : Places) {
        int First = 0;
        int Last = 0;
        GetLayoutVisualIndexRange(Column, First, Last);
        const int Target = std::clamp(Place, First, Last);
        if (Target != GetColumnVisualIndex(Column))
            SetColumnVisualIndex(Column, Target);
    }
}

// The table view's part reads a column's tabular data; its band data is read with the bands.
bool TKestGridBandedTableView::LoadColumnLayout(TKestGridColumnBase *Column, const TXmlNode &Node)
{
    if (!TKestGridTableView::LoadColumnLayout(Column, Node))
        return false;
    TKestGridBandedTableColumn *Banded = AsBandedColumn(Column);
    const TXmlNode Data = Node.FirstChild(BandedDataName);
    if (!Banded || Data.IsNull())
        return true;
    QString Error;
    const TKestGridModelDataBinding *Binding = GetDataBinding(Column);
    TLayoutPlan::TBandedColumnPlan Plan;
    if (!Plan.Read(TKestGridLayoutAttributeReader(Data, BandedDataElementName(Binding ? Binding->GetColumn() : -1), Error),
                   GetColumnCount()))
        return RefuseLayout(Error);
    InViewUpdate(*this, [&] {
        if (Plan.BandIndex && *Plan.BandIndex != Banded->GetBandIndex())
            Banded->SetBandIndex(*Plan.BandIndex);
        if (Plan.RowIndex && *Plan.RowIndex != Banded->GetRowIndex())
            Banded->SetRowIndex(*Plan.RowIndex);
        if (Plan.RowSpan && *Plan.RowSpan != Banded->GetRowSpan())
            Banded->SetRowSpan(*Plan.RowSpan);
    });
    return true;
}
