// The table view's part of the grid layout file:
//
//   <Vorlan:Columns>
//     <Vorlan:Column ID IconApperance TextAlignment TextElideMode Visible>
//       <Vorlan:TabularData VisualIndex Width SortOrder GroupIndex [SortIndex]/>
//   <Vorlan:Misc><Vorlan:Options GroupsHeader FooterSummary GroupSummary/>
//
// Saving writes every column (hidden ones included) in ascending model column; widths
// are shown widths in the shortest '.'-separated form that reads back to the same float.
// "SortIndex", the column's priority among the sorted columns, is this writer's own
// addition; readers of the format ignore attributes they do not know, and a file without
// it restores several sorted columns in ID order.
//
// Loading reads and checks the whole file into a plan first (any bad value refuses the
// file with the view untouched, GetLayoutRefusal naming the element, the column and the
// attribute), then applies the plan in one update of the view, so the controller regroups
// and re-sorts once. Visual and group positions are applied in ascending target position,
// which restores any saved order whatever the current one; a visual position is taken
// within the column's own fixed block. With automatic widths, each width is checked
// against the column's own limits and the shown ones are stretched at the end, each layout
// pass of the load from the file's widths again, so a layout saved at the same size comes
// back with the same widths.

#include "KestGridTableView.h"

#include "KestAssert.h"
#include "KestGridLayoutAttributeReader.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableColumn.h"
#include "KestTextRoutines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace {

const QString &ColumnsName = LayoutColumnsElementName;
const QString &ColumnName = LayoutColumnElementName;
const QString TabularName = QStringLiteral("Vorlan:TabularData");
const QString MiscName = QStringLiteral("Vorlan:Misc");
const QString OptionsName = QStringLiteral("Vorlan:Options");

QString BoolText(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

QString WidthText(float Width)
{
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Width, std::chars_format::fixed);
    return QString::fromLatin1(Buffer, int(Result.ptr - Buffer));
}

QString ColumnElementName(int ID)
{
    return QStringLiteral("\"%1\" of column %2").arg(ColumnName).arg(ID);
}

QString TabularElementName(int ID)
{
    return QStringLiteral("\"%1\" of column %2").arg(TabularName).arg(ID);
}

// The attributes of a column or band element.
struct TColumnBasePlan
{
    std::optional<TKestIconApperance> Icon;
    std::optional<int> TextAlignment;
    std::optional<int> ElideMode;
    std::optional<bool> Visible;
};

// A column's tabular data.
struct TTabularPlan
{
    std::optional<int> VisualIndex;
    std::optional<float> Width;
    std::optional<int> SortOrder;
    std::optional<int> GroupIndex;
    std::optional<int> SortIndex;
};

struct TColumnPlan
{
    TKestGridTableColumn *Column = nullptr;
    TColumnBasePlan Base;
    TTabularPlan Data;
};

struct TOptionsPlan
{
    std::optional<bool> GroupsHeader;
    std::optional<bool> FooterSummary;
    std::optional<int> GroupSummary;
};

TColumnBasePlan ReadColumnBase(const TKestGridLayoutAttributeReader &Reader)
{
    TColumnBasePlan Plan;
    Plan.Icon = Reader.Icon(QStringLiteral("IconApperance"));
    Plan.TextAlignment = Reader.Integer(QStringLiteral("TextAlignment"), 0, 2);
    Plan.ElideMode = Reader.Integer(QStringLiteral("TextElideMode"), 0, 3);
    Plan.Visible = Reader.Boolean(QStringLiteral("Visible"));
    return Plan;
}

// Column may be nullptr (a column the view does not have): its position is then only
// checked to be a number.
TTabularPlan ReadTabularData(const TKestGridLayoutAttributeReader &Reader, const TKestGridTableView &View, const TKestGridColumnBase *Column)
{
    TTabularPlan Plan;
    int MinVisual = 0;
    int MaxVisual = std::numeric_limits<int>::max();
    if (Column)
        View.GetLayoutVisualIndexLimits(Column, MinVisual, MaxVisual);
    Plan.VisualIndex = Reader.Integer(QStringLiteral("VisualIndex"), MinVisual, MaxVisual);
    Plan.Width = Reader.Number(QStringLiteral("Width"));
    Plan.SortOrder = Reader.Integer(QStringLiteral("SortOrder"), 0, 2);
    Plan.GroupIndex = Reader.Integer(QStringLiteral("GroupIndex"), -1, View.GetColumnCount() - 1);
    Plan.SortIndex = Reader.Integer(QStringLiteral("SortIndex"), 0, std::numeric_limits<int>::max());
    return Plan;
}

void ApplyColumnBase(TKestGridColumnBase *Column, const TColumnBasePlan &Plan)
{
    if (Plan.Icon)
        Column->SetIconApperance(*Plan.Icon);
    if (Plan.TextAlignment)
        Column->SetTextAlignment(TAlignment(*Plan.TextAlignment));
    if (Plan.ElideMode)
        Column->SetTextElideMode(TKestTextElideMode(*Plan.ElideMode));
    if (Plan.Visible && *Plan.Visible != Column->IsVisible())
        Column->SetVisible(*Plan.Visible);
}

// The plans in ascending order of Key; plans without it are left out.
template <typename TKey>
std::vector<const TColumnPlan *> PlansBy(const std::vector<TColumnPlan> &Plans, TKey Key)
{
    std::vector<const TColumnPlan *> Order;
    for (const TColumnPlan &Plan : Plans)
        if (Key(Plan))
            Order.push_back(&Plan);
    std::stable_sort(Order.begin(), Order.end(), [&Key](const TColumnPlan *A, const TColumnPlan *B) {
        return *Key(*A) < *Key(*B);
    });
    return Order;
}

// Ascending target positions, so every column placed earlier keeps its place. Each column
// takes its position within the range the view keeps it in (in the table view its own
// fixed block, as a drag would give it: a layout saved with other fixed columns never
// splits a block). A load changes no fixed kind, so no range changes while it applies.
void ApplyVisualIndexes(TKestGridTableView &View, const std::vector<TColumnPlan> &Plans)
{
    View.GatherFixedBlocks();
    TKestGridTableView::TColumnPlaces Places;
    for (const TColumnPlan *Plan : PlansBy(Plans, [](const TColumnPlan &P) { return P.Data.VisualIndex; }))
        Places.emplace_back(Plan->Column, *Plan->Data.VisualIndex);
    View.PlaceColumnsInTurn(Places);
}

// A width outside the column's limits is ignored.
void ApplyWidths(TKestGridTableView &View, const std::vector<TColumnPlan> &Plans)
{
    for (const TColumnPlan &Plan : Plans)
        if (Plan.Data.Width)
            View.SetLoadedColumnWidth(Plan.Column, *Plan.Data.Width);
}

// Ungroup first, then group in ascending target position.
void ApplyGrouping(const std::vector<TColumnPlan> &Plans)
{
    for (const TColumnPlan &Plan : Plans)
        if (Plan.Data.GroupIndex && *Plan.Data.GroupIndex == -1 && Plan.Column->GetGroupIndex() != -1)
            Plan.Column->SetGroupIndex(-1);
    const auto Target = [](const TColumnPlan &P) {
        return P.Data.GroupIndex && *P.Data.GroupIndex >= 0 ? P.Data.GroupIndex : std::nullopt;
    };
    for (const TColumnPlan *Plan : PlansBy(Plans, Target))
        if (*Plan->Data.GroupIndex != Plan->Column->GetGroupIndex())
            Plan->Column->SetGroupIndex(*Plan->Data.GroupIndex);
}

// The sorted columns of the file are sorted again in their saved priority; a file without
// priorities sorts them in ID order.
void ApplySorting(const std::vector<TColumnPlan> &Plans)
{
    std::vector<const TColumnPlan *> Order;
    for (const TColumnPlan &Plan : Plans) {
        if (!Plan.Data.SortOrder)
            continue;
        if (Plan.Column->GetGroupIndex() == -1 && Plan.Column->GetSortOrder() != SortNone)
            Plan.Column->SetSortOrder(SortNone);
        if (*Plan.Data.SortOrder != SortNone)
            Order.push_back(&Plan);
    }
    const auto Priority = [](const TColumnPlan *P) { return P->Data.SortIndex.value_or(std::numeric_limits<int>::max()); };
    std::stable_sort(Order.begin(), Order.end(),
                     [&Priority](const TColumnPlan *A, const TColumnPlan *B) { return Priority(A) < Priority(B); });
    for (const TColumnPlan *Plan : Order)
        if (TKestGridSortOrder(*Plan->Data.SortOrder) != Plan->Column->GetSortOrder())
            Plan->Column->SetSortOrder(TKestGridSortOrder(*Plan->Data.SortOrder));
}

// The column's place among the sort rules of the columns that are not grouped (a grouped
// column sorts by its group rule); -1 for a grouped or unsorted column.
int SortPriority(const TKestGridTableView &View, const TKestGridColumnBase *Column)
{
    if (View.GetColumnGroupIndex(Column) != -1)
        return -1;
    const TKestGridSortColumnRules &Rules = View.GetModelController()->GetSortRules();
    int Priority = 0;
    for (int Index = 0; Index < Rules.GetSortRulesCount(); ++Index) {
        const TKestGridValueBinding *Binding = Rules.GetSortRule(Index)->DataBinding;
        if (Binding == View.GetDataBinding(Column))
            return Priority;
        const TKestGridColumnBase *Other = View.GetColumnByDataBinding(static_cast<const TKestGridModelDataBinding *>(Binding));
        if (!Other || View.GetColumnGroupIndex(Other) == -1)
            ++Priority;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------
// Saving

bool TKestGridTableView::SaveColumnBaseLayout(TKestGridColumnBase *Column, TXmlNode &Node)
{
    for (const auto &[Name, Value] : LayoutIconNames())
        if (Value == Column->GetIconApperance())
            Node.SetAttribute(QStringLiteral("IconApperance"), Name);
    Node.SetAttribute(QStringLiteral("TextAlignment"), QString::number(int(Column->GetTextAlignment())));
    Node.SetAttribute(QStringLiteral("TextElideMode"), QString::number(int(Column->GetTextElideMode())));
    Node.SetAttribute(QStringLiteral("Visible"), BoolText(Column->IsVisible()));
    return true;
}

bool TKestGridTableView::SaveColumnLayout(TKestGridColumnBase *Column, TXmlNode &Node)
{
    TXmlNode Data = Node.AddChild(TabularName);
    Data.SetAttribute(QStringLiteral("VisualIndex"), QString::number(GetColumnVisualIndex(Column)));
    auto *TableColumn = dynamic_cast<TKestGridTableColumnBase *>(Column);
    Data.SetAttribute(QStringLiteral("Width"), WidthText(TableColumn ? TableColumn->GetWidth() : 0));
    Data.SetAttribute(QStringLiteral("SortOrder"), QString::number(int(GetColumnSortOrder(Column))));
    Data.SetAttribute(QStringLiteral("GroupIndex"), QString::number(GetColumnGroupIndex(Column)));
    const int Priority = SortPriority(*this, Column);
    if (Priority >= 0)
        Data.SetAttribute(QStringLiteral("SortIndex"), QString::number(Priority));
    return true;
}

bool TKestGridTableView::SaveLayout(TXmlNode &Node)
{
    std::vector<TKestGridColumnBase *> Columns;
    for (int Index = 0; Index < GetColumnCount(); ++Index)
        Columns.push_back(GetColumn(Index));
    std::stable_sort(Columns.begin(), Columns.end(), TGridColumnBaseComparer(false));

    TXmlNode ColumnsNode = Node.AddChild(ColumnsName);
    for (TKestGridColumnBase *Column : Columns) {
        TXmlNode ColumnNode = ColumnsNode.AddChild(ColumnName);
        const TKestGridModelDataBinding *Binding = GetDataBinding(Column);
        ColumnNode.SetAttribute(QStringLiteral("ID"), QString::number(Binding ? Binding->GetColumn() : -1));
        SaveColumnBaseLayout(Column, ColumnNode);
        SaveColumnLayout(Column, ColumnNode);
    }
    TXmlNode Options = Node.AddChild(MiscName).AddChild(OptionsName);
    Options.SetAttribute(QStringLiteral("GroupsHeader"), BoolText(GetOptions()->GetGroupsHeader()));
    Options.SetAttribute(QStringLiteral("FooterSummary"), BoolText(TableOptions()->GetFooterSummaryVisible()));
    Options.SetAttribute(QStringLiteral("GroupSummary"), QString::number(int(TableOptions()->GetGroupSummaryPlace())));
    return true;
}

// ---------------------------------------------------------------------------------
// Loading

bool TKestGridTableView::CheckColumnBaseLayout(const TXmlNode &Node, const QString &Where, QString &Error) const
{
    const TKestGridLayoutAttributeReader Reader(Node, Where, Error);
    ReadColumnBase(Reader);
    return !Reader.Failed();
}

void TKestGridTableView::GetLayoutVisualIndexLimits(const TKestGridColumnBase *Column, int &Min, int &Max) const
{
    Min = 0;
    Max = GetMaxVisualIndex(Column);
}

void TKestGridTableView::GetLayoutVisualIndexRange(const TKestGridColumnBase *Column, int &First, int &Last) const
{
    GetFixedBlockRange(Column, First, Last);
}

void TKestGridTableView::PlaceColumnsInTurn(const TColumnPlaces &Places)
{
    if (Places.empty())
        return;
    // The same moves as SetColumnVisualIndex's, numbered once: the block ranges count
    // fixed kinds, not places, so they hold throughout.
    InViewUpdate(*this, [&] {
        std::vector<TKestGridColumnBase *> &Order = FColumnVisualIndexies;
        for (const auto &[Column, Place] : Places) {
            int First = 0;
            int Last = 0;
            GetLayoutVisualIndexRange(Column, First, Last);
            const auto To = Order.begin() + std::clamp(Place, First, Last);
            const auto From = std::find(Order.begin(), Order.end(), Column);
            KEST_ASSERT(From != Order.end());
            if (To < From)
                std::rotate(To, From, From + 1);
            else if (From < To)
                std::rotate(From, From + 1, To + 1);
        }
        NumberVisualOrder(0, int(Order.size()) - 1);
        InvalidateColumnWalk();
        MarkColumnsChanged();
    });
}

QString LayoutWidthText(float Width)
{
    return WidthText(Width);
}

bool TKestGridTableView::LoadColumnBaseLayout(TKestGridColumnBase *Column, const TXmlNode &Node)
{
    QString Error;
    const TKestGridModelDataBinding *Binding = GetDataBinding(Column);
    const TKestGridLayoutAttributeReader Reader(Node, QStringLiteral("\"%1\" of column %2").arg(Node.NodeName()).arg(Binding ? Binding->GetColumn() : -1),
                                  Error);
    const TColumnBasePlan Plan = ReadColumnBase(Reader);
    if (Reader.Failed())
        return RefuseLayout(Error);
    ApplyColumnBase(Column, Plan);
    return true;
}

// One column's tabular data on its own (the banded view calls it after its band data).
bool TKestGridTableView::LoadColumnLayout(TKestGridColumnBase *Column, const TXmlNode &Node)
{
    QString Error;
    const TKestGridModelDataBinding *Binding = GetDataBinding(Column);
    const TKestGridLayoutAttributeReader Reader(Node.FirstChild(TabularName), TabularElementName(Binding ? Binding->GetColumn() : -1),
                                  Error);
    const TTabularPlan Plan = ReadTabularData(Reader, *this, Column);
    if (Reader.Failed())
        return RefuseLayout(Error);
    auto *TableColumn = dynamic_cast<TKestGridTableColumnBase *>(Column);
    InViewUpdate(*this, [&] {
        if (Plan.VisualIndex && *Plan.VisualIndex != GetColumnVisualIndex(Column))
            SetColumnVisualIndex(Column, *Plan.VisualIndex);
        if (Plan.Width && TableColumn && *Plan.Width != TableColumn->GetWidth())
            TableColumn->SetWidth(*Plan.Width);
        if (Plan.SortOrder && TKestGridSortOrder(*Plan.SortOrder) != GetColumnSortOrder(Column))
            Column->SetSortOrder(TKestGridSortOrder(*Plan.SortOrder));
        if (Plan.GroupIndex && *Plan.GroupIndex != GetColumnGroupIndex(Column))
            Column->SetGroupIndex(*Plan.GroupIndex);
    });
    return true;
}

bool TKestGridTableView::LoadLayout(const TXmlNode &Node)
{
    return LoadTableLayout(Node, true);
}

bool TKestGridTableView::LoadTableLayout(const TXmlNode &Node, bool Apply)
{
    QString Error;
    std::vector<TColumnPlan> Plans;
    std::set<int> SeenIDs;
    int Position = 0;
    const TXmlNode ColumnsNode = Node.FirstChild(ColumnsName);
    const std::unordered_map<int, TKestGridColumnBase *> ByModelColumn = ColumnsByModelColumn();
    for (TXmlNode Item = ColumnsNode.FirstChild(ColumnName); !Item.IsNull(); Item = Item.NextSibling(ColumnName)) {
        ++Position;
        // The names are made only for a message.
        const auto Unnamed = [Position] { return QStringLiteral("\"%1\" number %2").arg(ColumnName).arg(Position); };
        if (!Item.HasAttribute(QStringLiteral("ID")))
            return RefuseLayout(QStringLiteral("The layout element %1 has no \"ID\".").arg(Unnamed()));
        const auto ID = TKestGridLayoutAttributeReader(Item, Unnamed, Error).Integer(QStringLiteral("ID"), 0, std::numeric_limits<int>::max());
        if (!ID)
            return RefuseLayout(Error);
        if (!SeenIDs.insert(*ID).second)
            return RefuseLayout(QStringLiteral("The layout element %1 repeats the \"ID\" %2 of an earlier column.")
                                    .arg(Unnamed())
                                    .arg(*ID));
        TColumnPlan Plan;
        const auto Found = ByModelColumn.find(*ID);
        Plan.Column = Found == ByModelColumn.end() ? nullptr : dynamic_cast<TKestGridTableColumn *>(Found->second);
        Plan.Base = ReadColumnBase(TKestGridLayoutAttributeReader(Item, [ID = *ID] { return ColumnElementName(ID); }, Error));
        Plan.Data = ReadTabularData(TKestGridLayoutAttributeReader(Item.FirstChild(TabularName), [ID = *ID] { return TabularElementName(ID); }, Error),
                                    *this, Plan.Column);
        if (!Error.isEmpty())
            return RefuseLayout(Error);
        // A column the view does not have is skipped.
        if (Plan.Column)
            Plans.push_back(Plan);
    }
    TOptionsPlan Options;
    const TKestGridLayoutAttributeReader OptionsReader(Node.FirstChild(MiscName).FirstChild(OptionsName),
                                         QStringLiteral("\"%1\"").arg(OptionsName), Error);
    Options.GroupsHeader = OptionsReader.Boolean(QStringLiteral("GroupsHeader"));
    Options.FooterSummary = OptionsReader.Boolean(QStringLiteral("FooterSummary"));
    Options.GroupSummary = OptionsReader.Integer(QStringLiteral("GroupSummary"), 0, 2);
    if (OptionsReader.Failed())
        return RefuseLayout(Error);
    if (!Apply)
        return true;
    // The load may move, hide or regroup the edited column: its edit ends first.
    LeaveEditor();

    // The widths kept for the layout passes at the end of the update are let go after it.
    struct TLoadedWidthsScope
    {
        TKestGridTableView &View;
        ~TLoadedWidthsScope() { View.ForgetLoadedWidths(); }
    } Scope{*this};
    InViewUpdate(*this, [&] {
        for (const TColumnPlan &Plan : Plans)
            ApplyColumnBase(Plan.Column, Plan.Base);
        ApplyVisualIndexes(*this, Plans);
        ApplyWidths(*this, Plans);
        ApplyGrouping(Plans);
        ApplySorting(Plans);
        if (Options.GroupsHeader)
            GetOptions()->SetGroupsHeader(*Options.GroupsHeader);
        if (Options.FooterSummary)
            TableOptions()->SetFooterSummaryVisible(*Options.FooterSummary);
        if (Options.GroupSummary)
            TableOptions()->SetGroupSummaryPlace(TKestGridGroupSummaryPlace(*Options.GroupSummary));
        // Automatic widths stretch over the file's widths, none of them kept, in every pass
        // of the load: a layout saved at the same size gets its widths back exactly.
        if (TableOptions()->GetColumnAutoWidth()) {
            SetChangedColumnVisualIndex(-1);
            KeepLoadedWidths();
        }
    });
    return true;
}
