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
// file with the view untouched), then applies the plan in one update of the view, so the
// controller regroups and re-sorts once. Visual and group positions are applied in
// ascending target position, which restores any saved order whatever the current one.

#include "KestGridTableView.h"

#include "KestGridModelDataBinding.h"
#include "KestGridTableColumn.h"
#include "KestTextRoutines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace {

const QString ColumnsName = QStringLiteral("Vorlan:Columns");
const QString ColumnName = QStringLiteral("Vorlan:Column");
const QString TabularName = QStringLiteral("Vorlan:TabularData");
const QString MiscName = QStringLiteral("Vorlan:Misc");
const QString OptionsName = QStringLiteral("Vorlan:Options");

const std::vector<std::pair<QString, TKestIconApperance>> &IconNames()
{
    static const std::vector<std::pair<QString, TKestIconApperance>> Names = {
        {QStringLiteral("IconInvisible"), TKestIconApperance::IconInvisible},
        {QStringLiteral("IconOnly"), TKestIconApperance::IconOnly},
        {QStringLiteral("IconAlignLeft"), TKestIconApperance::IconAlignLeft},
        {QStringLiteral("IconAlignRight"), TKestIconApperance::IconAlignRight}};
    return Names;
}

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

// Reads attributes of one element; the first bad value marks the reader failed.
class TAttributeReader
{
public:
    TAttributeReader(const TXmlNode &Element, bool &Failed) : FElement(Element), FFailed(Failed) {}

    std::optional<int> Integer(const QString &Name, int Min, int Max) const
    {
        if (!FElement.HasAttribute(Name))
            return std::nullopt;
        bool Ok = false;
        const int Value = FElement.Attribute(Name).trimmed().toInt(&Ok);
        if (!Ok || Value < Min || Value > Max)
            return Fail<int>();
        return Value;
    }
    std::optional<bool> Boolean(const QString &Name) const
    {
        if (!FElement.HasAttribute(Name))
            return std::nullopt;
        const QString Text = FElement.Attribute(Name).trimmed();
        if (Text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (Text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        return Fail<bool>();
    }
    // Finite numbers only: "nan" and "inf" are no widths.
    std::optional<float> Number(const QString &Name) const
    {
        if (!FElement.HasAttribute(Name))
            return std::nullopt;
        const QByteArray Text = FElement.Attribute(Name).trimmed().toLatin1();
        float Value = 0;
        const auto Result = std::from_chars(Text.constData(), Text.constData() + Text.size(), Value);
        if (Text.isEmpty() || Result.ec != std::errc() || Result.ptr != Text.constData() + Text.size() ||
            !std::isfinite(Value))
            return Fail<float>();
        return Value;
    }
    std::optional<TKestIconApperance> Icon(const QString &Name) const
    {
        if (!FElement.HasAttribute(Name))
            return std::nullopt;
        const QString Text = FElement.Attribute(Name);
        for (const auto &[Key, Value] : IconNames())
            if (Key == Text)
                return Value;
        return Fail<TKestIconApperance>();
    }

private:
    template <typename T>
    std::optional<T> Fail() const
    {
        FFailed = true;
        return std::nullopt;
    }

    TXmlNode FElement;
    bool &FFailed;
};

struct TColumnPlan
{
    TKestGridTableColumn *Column = nullptr;
    int ID = -1;
    std::optional<TKestIconApperance> Icon;
    std::optional<int> TextAlignment;
    std::optional<int> ElideMode;
    std::optional<bool> Visible;
    std::optional<int> VisualIndex;
    std::optional<float> Width;
    std::optional<int> SortOrder;
    std::optional<int> GroupIndex;
    std::optional<int> SortIndex;
};

struct TOptionsPlan
{
    std::optional<bool> GroupsHeader;
    std::optional<bool> FooterSummary;
    std::optional<int> GroupSummary;
};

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
    for (const auto &[Name, Value] : IconNames())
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

bool TKestGridTableView::LoadColumnBaseLayout(TKestGridColumnBase *Column, const TXmlNode &Node)
{
    bool Failed = false;
    const TAttributeReader Reader(Node, Failed);
    const auto Icon = Reader.Icon(QStringLiteral("IconApperance"));
    const auto Alignment = Reader.Integer(QStringLiteral("TextAlignment"), 0, 2);
    const auto Elide = Reader.Integer(QStringLiteral("TextElideMode"), 0, 3);
    const auto Visible = Reader.Boolean(QStringLiteral("Visible"));
    if (Failed)
        return false;
    if (Icon)
        Column->SetIconApperance(*Icon);
    if (Alignment)
        Column->SetTextAlignment(TAlignment(*Alignment));
    if (Elide)
        Column->SetTextElideMode(TKestTextElideMode(*Elide));
    if (Visible && *Visible != Column->IsVisible())
        Column->SetVisible(*Visible);
    return true;
}

bool TKestGridTableView::CheckColumnBaseLayout(const TXmlNode &Node) const
{
    bool Failed = false;
    const TAttributeReader Reader(Node, Failed);
    Reader.Icon(QStringLiteral("IconApperance"));
    Reader.Integer(QStringLiteral("TextAlignment"), 0, 2);
    Reader.Integer(QStringLiteral("TextElideMode"), 0, 3);
    Reader.Boolean(QStringLiteral("Visible"));
    return !Failed;
}

void TKestGridTableView::GetLayoutVisualIndexLimits(const TKestGridColumnBase *Column, int &Min, int &Max) const
{
    Min = 0;
    Max = GetMaxVisualIndex(Column);
}

void TKestGridTableView::GetLayoutVisualIndexRange(const TKestGridColumnBase *Column, int &First, int &Last) const
{
    First = 0;
    Last = GetMaxVisualIndex(Column);
}

QString LayoutWidthText(float Width)
{
    return WidthText(Width);
}

// One column's tabular data on its own (the banded view calls it after its band data).
bool TKestGridTableView::LoadColumnLayout(TKestGridColumnBase *Column, const TXmlNode &Node)
{
    bool Failed = false;
    const TAttributeReader Reader(Node.FirstChild(TabularName), Failed);
    const auto Visual = Reader.Integer(QStringLiteral("VisualIndex"), 0, GetMaxVisualIndex(Column));
    const auto Width = Reader.Number(QStringLiteral("Width"));
    const auto Sort = Reader.Integer(QStringLiteral("SortOrder"), 0, 2);
    const auto Group = Reader.Integer(QStringLiteral("GroupIndex"), -1, GetColumnCount() - 1);
    if (Failed)
        return false;
    auto *TableColumn = dynamic_cast<TKestGridTableColumnBase *>(Column);
    InViewUpdate(*this, [&] {
        if (Visual && *Visual != GetColumnVisualIndex(Column))
            SetColumnVisualIndex(Column, *Visual);
        if (Width && TableColumn && *Width != TableColumn->GetWidth())
            TableColumn->SetWidth(*Width);
        if (Sort && TKestGridSortOrder(*Sort) != GetColumnSortOrder(Column))
            Column->SetSortOrder(TKestGridSortOrder(*Sort));
        if (Group && *Group != GetColumnGroupIndex(Column))
            Column->SetGroupIndex(*Group);
    });
    return true;
}

bool TKestGridTableView::LoadLayout(const TXmlNode &Node)
{
    return LoadTableLayout(Node, true);
}

bool TKestGridTableView::LoadTableLayout(const TXmlNode &Node, bool Apply)
{
    bool Failed = false;
    std::vector<TColumnPlan> Plans;
    std::map<int, bool> SeenIDs;
    const TXmlNode ColumnsNode = Node.FirstChild(ColumnsName);
    for (TXmlNode Item = ColumnsNode.FirstChild(ColumnName); !Item.IsNull(); Item = Item.NextSibling(ColumnName)) {
        const TAttributeReader Base(Item, Failed);
        const auto ID = Base.Integer(QStringLiteral("ID"), 0, std::numeric_limits<int>::max());
        if (!ID || SeenIDs.count(*ID))
            return false;
        SeenIDs[*ID] = true;
        TColumnPlan Plan;
        Plan.ID = *ID;
        Plan.Column = dynamic_cast<TKestGridTableColumn *>(GetColumnByModelColumn(*ID));
        Plan.Icon = Base.Icon(QStringLiteral("IconApperance"));
        Plan.TextAlignment = Base.Integer(QStringLiteral("TextAlignment"), 0, 2);
        Plan.ElideMode = Base.Integer(QStringLiteral("TextElideMode"), 0, 3);
        Plan.Visible = Base.Boolean(QStringLiteral("Visible"));
        const TAttributeReader Data(Item.FirstChild(TabularName), Failed);
        // An unknown column is skipped: its position is only checked to be a number.
        int MinVisual = 0;
        int MaxVisual = std::numeric_limits<int>::max();
        if (Plan.Column)
            GetLayoutVisualIndexLimits(Plan.Column, MinVisual, MaxVisual);
        Plan.VisualIndex = Data.Integer(QStringLiteral("VisualIndex"), MinVisual, MaxVisual);
        Plan.Width = Data.Number(QStringLiteral("Width"));
        Plan.SortOrder = Data.Integer(QStringLiteral("SortOrder"), 0, 2);
        Plan.GroupIndex = Data.Integer(QStringLiteral("GroupIndex"), -1, GetColumnCount() - 1);
        Plan.SortIndex = Data.Integer(QStringLiteral("SortIndex"), 0, std::numeric_limits<int>::max());
        if (Failed)
            return false;
        // A column the view does not have is skipped.
        if (Plan.Column)
            Plans.push_back(Plan);
    }
    TOptionsPlan Options;
    const TAttributeReader OptionsReader(Node.FirstChild(MiscName).FirstChild(OptionsName), Failed);
    Options.GroupsHeader = OptionsReader.Boolean(QStringLiteral("GroupsHeader"));
    Options.FooterSummary = OptionsReader.Boolean(QStringLiteral("FooterSummary"));
    Options.GroupSummary = OptionsReader.Integer(QStringLiteral("GroupSummary"), 0, 2);
    if (Failed || !Apply)
        return !Failed;

    InViewUpdate(*this, [&] {
        for (const TColumnPlan &Plan : Plans) {
            if (Plan.Icon)
                Plan.Column->SetIconApperance(*Plan.Icon);
            if (Plan.TextAlignment)
                Plan.Column->SetTextAlignment(TAlignment(*Plan.TextAlignment));
            if (Plan.ElideMode)
                Plan.Column->SetTextElideMode(TKestTextElideMode(*Plan.ElideMode));
            if (Plan.Visible && *Plan.Visible != Plan.Column->IsVisible())
                Plan.Column->SetVisible(*Plan.Visible);
        }
        // Ascending target positions: every column placed earlier keeps its place.
        std::vector<const TColumnPlan *> Order;
        for (const TColumnPlan &Plan : Plans)
            if (Plan.VisualIndex)
                Order.push_back(&Plan);
        std::stable_sort(Order.begin(), Order.end(),
                         [](const TColumnPlan *A, const TColumnPlan *B) { return *A->VisualIndex < *B->VisualIndex; });
        for (const TColumnPlan *Plan : Order) {
            int First = 0;
            int Last = 0;
            GetLayoutVisualIndexRange(Plan->Column, First, Last);
            const int Target = std::clamp(*Plan->VisualIndex, First, Last);
            if (Target != GetColumnVisualIndex(Plan->Column))
                SetColumnVisualIndex(Plan->Column, Target);
        }
        for (const TColumnPlan &Plan : Plans)
            if (Plan.Width && *Plan.Width != Plan.Column->GetWidth())
                Plan.Column->SetWidth(*Plan.Width);
        // Grouping: ungroup first, then group in ascending target position.
        for (const TColumnPlan &Plan : Plans)
            if (Plan.GroupIndex && *Plan.GroupIndex == -1 && Plan.Column->GetGroupIndex() != -1)
                Plan.Column->SetGroupIndex(-1);
        Order.clear();
        for (const TColumnPlan &Plan : Plans)
            if (Plan.GroupIndex && *Plan.GroupIndex >= 0)
                Order.push_back(&Plan);
        std::stable_sort(Order.begin(), Order.end(),
                         [](const TColumnPlan *A, const TColumnPlan *B) { return *A->GroupIndex < *B->GroupIndex; });
        for (const TColumnPlan *Plan : Order)
            if (*Plan->GroupIndex != Plan->Column->GetGroupIndex())
                Plan->Column->SetGroupIndex(*Plan->GroupIndex);
        // Sorting: the sorted columns of the file are sorted again in their saved priority.
        Order.clear();
        for (const TColumnPlan &Plan : Plans) {
            if (!Plan.SortOrder)
                continue;
            if (Plan.Column->GetGroupIndex() == -1 && Plan.Column->GetSortOrder() != SortNone)
                Plan.Column->SetSortOrder(SortNone);
            if (*Plan.SortOrder != SortNone)
                Order.push_back(&Plan);
        }
        std::stable_sort(Order.begin(), Order.end(), [](const TColumnPlan *A, const TColumnPlan *B) {
            return A->SortIndex.value_or(std::numeric_limits<int>::max()) <
                   B->SortIndex.value_or(std::numeric_limits<int>::max());
        });
        for (const TColumnPlan *Plan : Order)
            if (TKestGridSortOrder(*Plan->SortOrder) != Plan->Column->GetSortOrder())
                Plan->Column->SetSortOrder(TKestGridSortOrder(*Plan->SortOrder));
        if (Options.GroupsHeader)
            GetOptions()->SetGroupsHeader(*Options.GroupsHeader);
        if (Options.FooterSummary)
            TableOptions()->SetFooterSummaryVisible(*Options.FooterSummary);
        if (Options.GroupSummary)
            TableOptions()->SetGroupSummaryPlace(TKestGridGroupSummaryPlace(*Options.GroupSummary));
    });
    return true;
}
