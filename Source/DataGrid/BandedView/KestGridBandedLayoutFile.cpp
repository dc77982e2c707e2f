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
// Loading finds bands by "ID" and never makes any. The whole file is read and checked
// against the tree it would give before anything changes: a value that is no number of its
// kind, a "BID" naming the band itself, parents that would run round a cycle, a
// "VisualIndex" that is no place among the band's siblings or the column's band, a row
// outside the view's columns or a span outside 1 .. MaxRowSpan refuses the file with the
// view as it was. A file without "Vorlan:Bands" (a table view's) changes no band, and a
// column without "Vorlan:BandedData" keeps its band, row and span; its "VisualIndex", a
// place among all columns there, is kept within its band.
//
// Applying, in one update: the bands that change parent become root bands and are nested
// again parents first (so no move ever meets a cycle), then widths, places among siblings
// and the column base attributes of the bands; then each column's band, row and span; then
// the table view's part, whose visual indexes, applied in ascending order, give each
// band's columns their saved order. Nothing hands widths on while a layout loads, so every
// width applies as saved.

#include "KestGridBandedTableView.h"

#include "KestGridBandedTableColumn.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableBand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

const QString BandsName = QStringLiteral("Vorlan:Bands");
const QString BandName = QStringLiteral("Vorlan:Band");
const QString BandedDataName = QStringLiteral("Vorlan:BandedData");
const QString ColumnsElementName = QStringLiteral("Vorlan:Columns");
const QString ColumnElementName = QStringLiteral("Vorlan:Column");

// The value of an attribute, or none when it is absent; Failed when it is present but no
// whole number within Min .. Max (or no finite number from 0 on, for widths).
std::optional<int> WholeNumber(const TXmlNode &Element, const QString &Name, long long Min, long long Max, bool &Failed)
{
    if (!Element.HasAttribute(Name))
        return std::nullopt;
    bool Ok = false;
    const long long Value = Element.Attribute(Name).trimmed().toLongLong(&Ok);
    if (!Ok || Value < Min || Value > Max) {
        Failed = true;
        return std::nullopt;
    }
    return int(Value);
}

std::optional<float> Width(const TXmlNode &Element, const QString &Name, bool &Failed)
{
    if (!Element.HasAttribute(Name))
        return std::nullopt;
    const QByteArray Text = Element.Attribute(Name).trimmed().toLatin1();
    float Value = 0;
    const auto Result = std::from_chars(Text.constData(), Text.constData() + Text.size(), Value);
    if (Text.isEmpty() || Result.ec != std::errc() || Result.ptr != Text.constData() + Text.size() ||
        !std::isfinite(Value) || Value < 0) {
        Failed = true;
        return std::nullopt;
    }
    return Value;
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

bool TKestGridBandedTableView::ReadBandPlans(const TXmlNode &Node, TLayoutPlan &Plan) const
{
    const TXmlNode BandsNode = Node.FirstChild(BandsName);
    Plan.HasBands = !BandsNode.IsNull();
    for (const auto &Band : FBandList)
        Plan.Parents[Band.get()] = Band->GetParentBand();
    bool Failed = false;
    std::set<int> Seen;
    for (TXmlNode Item = BandsNode.FirstChild(BandName); !Item.IsNull(); Item = Item.NextSibling(BandName)) {
        if (!Item.HasAttribute(QStringLiteral("ID")))
            continue;
        const std::optional<int> ID = WholeNumber(Item, QStringLiteral("ID"), 0, INT32_MAX, Failed);
        if (Failed || !Seen.insert(*ID).second)
            return false;
        TLayoutPlan::TBandPlan Band;
        Band.Band = GetBand(*ID);
        Band.Element = Item;
        Band.ParentIndex = WholeNumber(Item, QStringLiteral("BID"), -1, INT32_MAX, Failed);
        Band.Width = Width(Item, QStringLiteral("Width"), Failed);
        Band.VisualIndex = WholeNumber(Item, QStringLiteral("VisualIndex"), 0, INT32_MAX, Failed);
        if (Failed || !CheckColumnBaseLayout(Item) || (Band.ParentIndex && *Band.ParentIndex == *ID))
            return false;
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
bool TKestGridBandedTableView::CheckBandTree(const TLayoutPlan &Plan) const
{
    for (const auto &Band : FBandList) {
        int Steps = GetBandCount();
        for (const TKestGridTableBand *Above = Plan.Parents.at(Band.get()); Above; Above = Plan.Parents.at(Above))
            if (Above == Band.get() || --Steps < 0)
                return false;
    }
    std::map<const TKestGridTableBand *, int> Siblings; // parent (none: roots) -> bands under it
    for (const auto &[Band, Parent] : Plan.Parents)
        ++Siblings[Parent];
    return std::all_of(Plan.Bands.begin(), Plan.Bands.end(), [&](const TLayoutPlan::TBandPlan &Band) {
        return !Band.VisualIndex || *Band.VisualIndex < Siblings[Plan.Parents.at(Band.Band)];
    });
}

bool TKestGridBandedTableView::ReadColumnPlans(const TXmlNode &Node, TLayoutPlan &Plan) const
{
    std::vector<TKestGridTableBand *> Order; // the bands in band-list order
    for (const auto &Band : FBandList)
        Order.push_back(Band.get());
    std::map<const TKestGridColumnBase *, TKestGridTableBand *> Bands; // every column's band to be
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        if (TKestGridBandedTableColumn *Column = AsBandedColumn(GetColumn(Index)))
            Bands[Column] = Column->GetParentBand() ? BottomBandOf(Plan.Parents, Order, Column->GetParentBand()) : nullptr;
    bool Failed = false;
    const TXmlNode ColumnsNode = Node.FirstChild(ColumnsElementName);
    for (TXmlNode Item = ColumnsNode.FirstChild(ColumnElementName); !Item.IsNull();
         Item = Item.NextSibling(ColumnElementName)) {
        // The table view's part checks the IDs themselves.
        bool BadID = false;
        const std::optional<int> ID = WholeNumber(Item, QStringLiteral("ID"), 0, INT32_MAX, BadID);
        const TXmlNode Data = Item.FirstChild(BandedDataName);
        if (!ID || Data.IsNull())
            continue;
        TLayoutPlan::TBandedColumnPlan Column;
        Column.Column = AsBandedColumn(GetColumnByModelColumn(*ID));
        Column.BandIndex = WholeNumber(Data, QStringLiteral("BID"), -1, INT32_MAX, Failed);
        Column.RowIndex = WholeNumber(Data, QStringLiteral("RowIndex"), 0, std::max(0, GetColumnCount() - 1), Failed);
        Column.RowSpan = WholeNumber(Data, QStringLiteral("RowSpan"), 1, MaxRowSpan, Failed);
        if (Failed)
            return false;
        if (!Column.Column)
            continue;
        if (Column.BandIndex) {
            TKestGridTableBand *Band = GetBand(*Column.BandIndex);
            Bands[Column.Column] = Band ? BottomBandOf(Plan.Parents, Order, Band) : nullptr;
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
    if (!ReadBandPlans(Node, Plan) || !CheckBandTree(Plan) || !ReadColumnPlans(Node, Plan))
        return false;
    // The table view's part is checked against the bands as they will be, and read again
    // the same way when it applies.
    struct TPlanScope
    {
        const TLayoutPlan *&Slot;
        ~TPlanScope() { Slot = nullptr; }
    } Scope{FLoadPlan = &Plan};
    if (!LoadTableLayout(Node, false))
        return false;
    InViewUpdate(*this, [&] {
        ApplyBandTree(Plan);
        ApplyColumnPlans(Plan);
        ApplyBandPlans(Plan);
        LoadTableLayout(Node, true);
    });
    return true;
}

// Every band that moves is a root band first, then each is nested, parents first.
void TKestGridBandedTableView::ApplyBandTree(const TLayoutPlan &Plan)
{
    std::vector<TKestGridTableBand *> Moving;
    for (const TLayoutPlan::TBandPlan &Band : Plan.Bands)
        if (Plan.Parents.at(Band.Band) != Band.Band->GetParentBand()) {
            Band.Band->SetBandIndex(-1);
            Moving.push_back(Band.Band);
        }
    while (!Moving.empty()) {
        const auto Ready = std::find_if(Moving.begin(), Moving.end(), [&](const TKestGridTableBand *Band) {
            return std::find(Moving.begin(), Moving.end(), Plan.Parents.at(Band)) == Moving.end();
        });
        (*Ready)->SetBandIndex(IndexOfBand(Plan.Parents.at(*Ready)));
        Moving.erase(Ready);
    }
}

// Widths once the columns are in their bands (a band's limits follow its columns), then
// places in ascending order, so that every band placed earlier keeps its place.
void TKestGridBandedTableView::ApplyBandPlans(const TLayoutPlan &Plan)
{
    for (const TLayoutPlan::TBandPlan &Band : Plan.Bands)
        if (Band.Width && *Band.Width != Band.Band->GetWidth())
            Band.Band->SetWidth(*Band.Width);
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

// Bands first for all columns: a column leaving a band closes its row there, which must
// not shift the rows the file gives the others.
void TKestGridBandedTableView::ApplyColumnPlans(const TLayoutPlan &Plan)
{
    for (const TLayoutPlan::TBandedColumnPlan &Column : Plan.Columns)
        if (Column.BandIndex && *Column.BandIndex != Column.Column->GetBandIndex())
            Column.Column->SetBandIndex(*Column.BandIndex);
    for (const TLayoutPlan::TBandedColumnPlan &Column : Plan.Columns) {
        // The saved row as it was, gaps and rows of hidden columns included.
        if (Column.RowIndex)
            Column.Column->FRowIndex = *Column.RowIndex;
        if (Column.RowSpan && *Column.RowSpan != Column.Column->GetRowSpan())
            Column.Column->SetRowSpan(*Column.RowSpan);
    }
    TreeChanged();
    MarkColumnsChanged();
}

void TKestGridBandedTableView::GetLayoutVisualIndexLimits(const TKestGridColumnBase *Column, int &Min, int &Max) const
{
    // A column without band has no place (-1); a table view's file places a column among
    // all columns, which the load keeps within its band.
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
    Max = Size - 1;
}

void TKestGridBandedTableView::GetLayoutVisualIndexRange(const TKestGridColumnBase *Column, int &First, int &Last) const
{
    const TKestGridBandedTableColumn *Banded = AsBandedColumn(Column);
    Last = Banded && Banded->GetParentBand() ? GetMaxVisualIndex(Column) : -1;
    First = Last < 0 ? -1 : 0;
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
    bool Failed = false;
    const auto Band = WholeNumber(Data, QStringLiteral("BID"), -1, INT32_MAX, Failed);
    const auto Row = WholeNumber(Data, QStringLiteral("RowIndex"), 0, std::max(0, GetColumnCount() - 1), Failed);
    const auto Span = WholeNumber(Data, QStringLiteral("RowSpan"), 1, MaxRowSpan, Failed);
    if (Failed)
        return false;
    InViewUpdate(*this, [&] {
        if (Band && *Band != Banded->GetBandIndex())
            Banded->SetBandIndex(*Band);
        if (Row && *Row != Banded->GetRowIndex())
            Banded->SetRowIndex(*Row);
        if (Span && *Span != Banded->GetRowSpan())
            Banded->SetRowSpan(*Span);
    });
    return true;
}
