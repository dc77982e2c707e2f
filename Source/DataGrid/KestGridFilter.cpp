/*
 * Decides which model rows a grid shows and describes that decision as text. A filter owns a tree
 * of conditions: groups combine their items from left to right, and value conditions test one
 * column of a row against a set of values. FilterModelRows runs three such filters over the
 * model's rows and collects the records and frozen rows before any sorting. The history keeps
 * clones of whole trees, so that going back to an entry never shares a condition with the tree in
 * use. Presentations walk the same tree, while the filter keeps the list of conditions to be shown
 * without brackets.
 */
#include "KestGridFilter.h"

#include "KestAssert.h"

#include <algorithm>
#include <string>

namespace {

// Past this length a presentation stops adding values and items.
constexpr qsizetype MaxPresentationLength = 1023;

bool IsBlank(const Variant &Value)
{
    return Value.IsEmptyOrNull();
}

// The text of a value for LIKE and for presentations; bytes have none.
QString ValueText(const Variant &Value)
{
    // Bytes are tested before the conversion, and a value that cannot be converted also gives an
    // empty text, so a row with an odd value does not stop the filtering.
    if (Value.IsBytes())
        return QString();
    try {
        return Value.ToString();
    } catch (const EVariantError &) {
        return QString();
    }
}

// A blank value changes the wording of equality and inequality alone. The caller appends no value
// text after a blank, so these two wordings have to be complete in themselves.
QString OperatorText(TKestGridFilterValueOperator Op, bool Blank)
{
    switch (Op) {
    case FilterEqual: return Blank ? " is Blank" : " = ";
    case FilterNotEqual: return Blank ? " is not Blank" : " != ";
    case FilterLess: return " < ";
    case FilterLessEqual: return " =< ";
    case FilterGreater: return " > ";
    case FilterGreaterEqual: return " => ";
    case FilterLike: return " LIKE ";
    case FilterNotLike: return " !LIKE ";
    case FilterUndefined: break;
    }
    KEST_ASSERT(false);
    return QString();
}

// The surrounding spaces are part of the text, because the group joins its items with nothing else
// between them.
QString GroupOperatorText(TKestGridFilterGroupOperator Op)
{
    switch (Op) {
    case FilterOr: return " OR ";
    case FilterAnd: return " AND ";
    case FilterNot: return " NOT ";
    case FilterGroupUndefined: break;
    }
    KEST_ASSERT(false);
    return QString();
}

// Presents a condition without its brackets for the lifetime of the guard.
class TWithoutBrackets
{
public:
    TWithoutBrackets(TKestGridFilter *Filter, const TKestGridFilterCondition *Condition)
        : FFilter(Filter), FCondition(Condition)
    {
        // A null condition makes the guard do nothing, which lets a caller decide in the
        // constructor's argument whether brackets are dropped.
        if (FCondition)
            FFilter->BeginWithoutBrackets(FCondition);
    }
    ~TWithoutBrackets()
    {
        if (FCondition)
            FFilter->EndWithoutBrackets(FCondition);
    }
    // A copy would end the same entry twice, so the guard cannot be copied.
    TWithoutBrackets(const TWithoutBrackets &) = delete;
    TWithoutBrackets &operator=(const TWithoutBrackets &) = delete;

private:
    TKestGridFilter *FFilter;
    const TKestGridFilterCondition *FCondition;
};

} // namespace

// --- Value condition -------------------------------------------------------------------

void TKestGridFilterValueCondition::SetModelColumn(int Column)
{
    FModelColumn = Column;
    // A binding left here would still win in ReadValue, and the new column would be ignored.
    FDataBinding = nullptr;
}

// The column is taken from the binding, because presentations look up the header by column even
// when values are read through the binding. A null binding leaves column -1.
void TKestGridFilterValueCondition::SetDataBinding(TKestGridValueBinding *DataBinding)
{
    FDataBinding = DataBinding;
    FModelColumn = DataBinding ? DataBinding->GetColumn() : -1;
}

// Builds one expression per value, in the order of FValues, into the caller's vector. An invalid
// pattern throws before the condition's own patterns are touched. Operators other than the two
// LIKE forms end with an empty vector.
void TKestGridFilterValueCondition::CompilePatterns(TKestGridFilterValueOperator Op,
                                                    std::vector<QRegularExpression> &Patterns) const
{
    Patterns.clear();
    if (Op != FilterLike && Op != FilterNotLike)
        return;
    for (const Variant &Value : FValues) {
        const QString Pattern = ValueText(Value);
        QRegularExpression Expression(Pattern);
        if (!Expression.isValid())
            throw EFilterError(QStringLiteral("Invalid LIKE pattern '%1': %2 at position %3")
                                   .arg(Pattern, Expression.errorString())
                                   .arg(Expression.patternErrorOffset())
                                   .toStdString());
        Patterns.push_back(std::move(Expression));
    }
}

void TKestGridFilterValueCondition::SetValueOperator(TKestGridFilterValueOperator Op)
{
    // Everything that can throw happens before the operator is stored, so after a bad pattern the
    // condition still has its old operator with the patterns that belong to it.
    std::vector<QRegularExpression> Patterns;
    CompilePatterns(Op, Patterns);
    FOp = Op;
    FPatterns = std::move(Patterns);
}

// Keeps FValues, FValueSet, FPatterns and FHasBlank in step: the list gives the order for
// presentations and comparisons, the set gives the quick lookup for equality. A value already in
// the set throws std::invalid_argument and changes nothing.
void TKestGridFilterValueCondition::AddValue(const Variant &Value)
{
    if (FValueSet.count(Value))
        throw std::invalid_argument("Duplicates not allowed: the value is already in the filter");
    // CompilePatterns reads FValues, so the value has to be in the list first; if its pattern is
    // invalid it is taken out again and the exception goes on to the caller.
    FValues.push_back(Value);
    try {
        std::vector<QRegularExpression> Patterns;
        CompilePatterns(FOp, Patterns);
        FPatterns = std::move(Patterns);
    } catch (...) {
        FValues.pop_back();
        throw;
    }
    FValueSet.insert(Value);
    FHasBlank = FHasBlank || IsBlank(Value);
}

void TKestGridFilterValueCondition::ClearValues()
{
    FValues.clear();
    FValueSet.clear();
    FPatterns.clear();
    FHasBlank = false;
}

// A data binding takes precedence; without one the value comes from the controller by model
// column.
bool TKestGridFilterValueCondition::ReadValue(int ModelRow, Variant &Value)
{
    if (FDataBinding)
        return FDataBinding->GetValue(ModelRow, FRole, Value);
    return FFilter->GetController()->GetModelValue(FModelColumn, ModelRow, FRole, Value);
}

bool TKestGridFilterValueCondition::Contains(const Variant &Value) const
{
    // A database NULL is as blank as a value that was never assigned.
    if (IsBlank(Value))
        return FHasBlank;
    return FValueSet.count(Value) != 0;
}

// Holds when the value passes the test against every value of the condition, so a condition
// without values is true. With FilterGreater and the values 5 and 10, a 7 passes the first test
// and fails the second, and the result is false.
bool TKestGridFilterValueCondition::MatchesAll(const Variant &Value) const
{
    if (IsLike()) {
        const QString Text = ValueText(Value);
        for (const QRegularExpression &Pattern : FPatterns) {
            // An empty match does not count: look for a non-empty one anywhere.
            bool Found = false;
            // With the pattern "a*", the text "baa" first gives an empty match and then "aa",
            // which counts; the text "bbb" gives empty matches only and is not found.
            for (auto It = Pattern.globalMatch(Text); It.hasNext() && !Found;)
                Found = It.next().capturedLength() > 0;
            // LIKE needs every pattern found and !LIKE needs every pattern absent, so one pattern
            // with the wrong outcome settles the result.
            if (Found != (FOp == FilterLike))
                return false;
        }
        return true;
    }
    for (const Variant &Key : FValues) {
        // The two false arguments make the comparison ignore case and locale rules.
        const int Result = CompareValues(Value, Key, false, false);
        bool Holds = false;
        switch (FOp) {
        case FilterLess: Holds = Result < 0; break;
        case FilterLessEqual: Holds = Result <= 0; break;
        case FilterGreater: Holds = Result > 0; break;
        case FilterGreaterEqual: Holds = Result >= 0; break;
        default: KEST_ASSERT(false);
        }
        if (!Holds)
            return false;
    }
    return true;
}

// Equality and inequality ask the value set, and the remaining operators go through each value in
// turn. Without values, FilterEqual accepts no row and FilterNotEqual accepts every row. An
// undefined operator also accepts every row, but must not have values.
bool TKestGridFilterValueCondition::IsTrue(int ModelRow)
{
    Variant Value;
    ReadValue(ModelRow, Value);
    switch (FOp) {
    case FilterEqual: return Contains(Value);
    case FilterNotEqual: return !Contains(Value);
    case FilterUndefined:
        KEST_ASSERT(FValues.empty());
        return true;
    default: return MatchesAll(Value);
    }
}

std::unique_ptr<TKestGridFilterCondition> TKestGridFilterValueCondition::Clone() const
{
    return std::make_unique<TKestGridFilterValueCondition>(*this);
}

// Repeats the column name for each value, as in ('Age' = '1' OR 'Age' = '2'). Without a model
// there are no headers to name the column, and the text is empty.
QString TKestGridFilterValueCondition::CreatePresentation()
{
    TKestGridFilterHost *Host = FFilter->GetController();
    if (!Host->HasModel())
        return QString();
    // The title is preferred, and the display text of the header stands in when the title is empty
    // or has no text form.
    QString Name = ValueText(Host->GetHeaderData(FModelColumn, TitleRole));
    if (Name.isEmpty())
        Name = ValueText(Host->GetHeaderData(FModelColumn, DisplayRole));
    // A single value needs no brackets, since nothing inside it could be read together with a
    // neighbouring condition.
    const bool Brackets = FValues.size() > 1 && !FFilter->IsWithoutBrackets(this);
    QString Text = Brackets ? QStringLiteral("(") : QString();
    for (size_t I = 0; I < FValues.size(); ++I) {
        const Variant &Key = FValues[I];
        if (I > 0)
            Text += " OR ";
        Text += "'" + Name + "'" + OperatorText(FOp, IsBlank(Key));
        if (!IsBlank(Key))
            Text += "'" + ValueText(Key) + "'";
        // The length is tested after a value is added, so the text may run past the limit by that
        // value; a text cut off here has no closing bracket.
        if (Text.size() > MaxPresentationLength)
            return Text;
    }
    if (Brackets)
        Text += ")";
    return Text;
}

// --- Frozen rows -----------------------------------------------------------------------

std::unique_ptr<TKestGridFilterCondition> TKestGridFilterFrozenValueCondition::Clone() const
{
    // The clone has to keep this class, because FilterModelRows finds it by dynamic_cast; with
    // another class there, all frozen rows would count as top ones.
    return std::make_unique<TKestGridFilterFrozenValueCondition>(*this);
}

bool TKestGridFilterFrozenValueCondition::GetFrozenPosition(int ModelRow) const
{
    // True means frozen at the top. A row that is not in the map gives false, just like a row
    // frozen at the bottom, so the answer has meaning only for rows known to be frozen.
    const auto Found = FModelRows.find(ModelRow);
    return Found != FModelRows.end() && Found->second;
}

// --- Group -----------------------------------------------------------------------------

bool TKestGridFilterGroupCondition::IsTrue(int ModelRow)
{
    // An empty group accepts every row. The operators have no precedence: A OR B AND C is worked
    // out as (A OR B) AND C, so with A true and C false the result is false.
    bool Result = true;
    for (size_t I = 0; I < FItems.size(); ++I) {
        const TKestGridFilterGroupConditionItem &Item = FItems[I];
        // The first item has nothing on its left, so its operator is not read.
        if (I == 0) {
            Result = Item.c->IsTrue(ModelRow);
            continue;
        }
        switch (Item.op) {
        case FilterOr:
            // An item is evaluated only when it can still change the result, which saves reading
            // its value from the model.
            if (!Result)
                Result = Item.c->IsTrue(ModelRow);
            break;
        case FilterAnd:
            if (Result)
                Result = Item.c->IsTrue(ModelRow);
            break;
        case FilterNot:
            // NOT joins two items as "and not": the result so far must be true and this item
            // false.
            if (Result)
                Result = !Item.c->IsTrue(ModelRow);
            break;
        case FilterGroupUndefined: KEST_ASSERT(false);
        }
    }
    return Result;
}

std::unique_ptr<TKestGridFilterGroupCondition> TKestGridFilterGroupCondition::CloneGroup() const
{
    // Clones every item deeply and keeps its operator; the copy belongs to the same filter.
    auto Copy = std::make_unique<TKestGridFilterGroupCondition>(FFilter);
    for (const TKestGridFilterGroupConditionItem &Item : FItems)
        Copy->AddCondition(Item.c->Clone(), Item.op);
    return Copy;
}

QString TKestGridFilterGroupCondition::CreatePresentation()
{
    const bool Brackets = !FFilter->IsWithoutBrackets(this);
    QString Text = Brackets ? QStringLiteral("(") : QString();
    for (size_t I = 0; I < FItems.size(); ++I) {
        const TKestGridFilterGroupConditionItem &Item = FItems[I];
        if (I > 0)
            Text += GroupOperatorText(Item.op);
        // When this group is shown without brackets and has just one item, that item loses its
        // brackets too, since they would enclose the whole text. The guard must outlive the call
        // below it and ends with each pass of the loop.
        const TWithoutBrackets Guard(FFilter, !Brackets && FItems.size() == 1 ? Item.c.get() : nullptr);
        Text += Item.c->CreatePresentation();
        if (Text.size() > MaxPresentationLength)
            return Text;
    }
    if (Brackets)
        Text += ")";
    return Text;
}

int TKestGridFilterGroupCondition::GetConditionCount() const
{
    // A nested group counts as one item here and then adds its own contents.
    int Count = int(FItems.size());
    for (const TKestGridFilterGroupConditionItem &Item : FItems)
        Count += Item.c->GetConditionCount();
    return Count;
}

// The returned pointer is borrowed: the group owns the new condition, and the pointer is good
// until that condition is removed or the group goes.
TKestGridFilterGroupCondition *TKestGridFilterGroupCondition::AddGroup(TKestGridFilterGroupOperator GroupOperator)
{
    auto Group = std::make_unique<TKestGridFilterGroupCondition>(FFilter);
    TKestGridFilterGroupCondition *Result = Group.get();
    AddCondition(std::move(Group), GroupOperator);
    return Result;
}

TKestGridFilterValueCondition *TKestGridFilterGroupCondition::AddValue(int ModelColumn, TModelItemDataRole Role,
                                                                       const Variant &Value,
                                                                       TKestGridFilterValueOperator ValueOperator,
                                                                       TKestGridFilterGroupOperator GroupOperator)
{
    // The condition is completed before it joins the group, so an invalid LIKE pattern throws
    // while the group is still unchanged.
    auto Condition = std::make_unique<TKestGridFilterValueCondition>(FFilter);
    Condition->SetModelColumn(ModelColumn);
    Condition->SetModelRole(Role);
    Condition->SetValueOperator(ValueOperator);
    Condition->AddValue(Value);
    TKestGridFilterValueCondition *Result = Condition.get();
    AddCondition(std::move(Condition), GroupOperator);
    return Result;
}

void TKestGridFilterGroupCondition::AddValue(std::unique_ptr<TKestGridFilterValueCondition> ValueCondition,
                                             TKestGridFilterGroupOperator GroupOperator)
{
    AddCondition(std::move(ValueCondition), GroupOperator);
}

void TKestGridFilterGroupCondition::AddCondition(std::unique_ptr<TKestGridFilterCondition> Condition,
                                                 TKestGridFilterGroupOperator GroupOperator)
{
    KEST_ASSERT(Condition);
    FItems.push_back({std::move(Condition), GroupOperator});
}

void TKestGridFilterGroupCondition::RemoveCondition(int Index)
{
    // An index out of range is ignored. Removing the first item moves the second into its place,
    // where its operator no longer has any effect.
    if (Index >= 0 && Index < GetCount())
        FItems.erase(FItems.begin() + Index);
}

TKestGridFilterCondition *TKestGridFilterGroupCondition::GetCondition(int Index, TKestGridFilterGroupOperator &Op) const
{
    // For an index out of range, Op keeps the value the caller gave it.
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    Op = FItems[size_t(Index)].op;
    return FItems[size_t(Index)].c.get();
}

// --- History ---------------------------------------------------------------------------

TKestGridFilterGroupCondition *TKestGridFilterHistory::GetCondition(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return FConditions[size_t(Index)].get();
}

void TKestGridFilterHistory::AddEntry(std::unique_ptr<TKestGridFilterGroupCondition> Condition)
{
    // A new entry drops those after the current one. With entries A, B, C and the current index 1,
    // adding D leaves A, B, D and the index 2.
    FConditions.resize(size_t(FCurrentIndex + 1));
    FConditions.push_back(std::move(Condition));
    // Past MaxCount the oldest entry goes, which is why the index is worked out from the count
    // afterwards.
    if (int(FConditions.size()) > MaxCount)
        FConditions.erase(FConditions.begin());
    FCurrentIndex = GetCount() - 1;
    if (OnChange)
        OnChange(this);
}

void TKestGridFilterHistory::SetCondition(std::unique_ptr<TKestGridFilterGroupCondition> Condition, bool Update)
{
    // An update replaces the current entry and leaves the entries after it; without a current
    // entry it is added like a new one.
    if (Update && FCurrentIndex >= 0 && FCurrentIndex < GetCount())
        FConditions[size_t(FCurrentIndex)] = std::move(Condition);
    else
        AddEntry(std::move(Condition));
}

void TKestGridFilterHistory::SetCurrentIndex(int Index)
{
    if (Index < 0 || Index >= GetCount())
        return;
    FCurrentIndex = Index;
    FFilter->SetActive(true);
    // The filter gets a clone, so later edits of its tree do not reach the history. Passing false
    // keeps this step from being recorded, which would drop the entries after Index.
    FFilter->SetCondition(FConditions[size_t(Index)]->CloneGroup(), false);
    // The refresh comes last, when the filter is active and already has the new condition.
    FFilter->GetController()->Refresh();
}

// --- Filter ----------------------------------------------------------------------------

TKestGridFilter::TKestGridFilter(TKestGridFilterHost *Controller) : FController(Controller), FHistory(this)
{
    KEST_ASSERT(Controller);
}

void TKestGridFilter::SetCondition(std::unique_ptr<TKestGridFilterGroupCondition> Condition, bool AddToHistory)
{
    // Assigning the pointer to itself under a second owner would delete the tree in use, so the
    // argument gives up its ownership instead. Nothing is added to the history in this case.
    if (Condition && Condition.get() == FCondition.get()) {
        (void)Condition.release(); // the same root: already owned
        return;
    }
    FCondition = std::move(Condition);
    if (FCondition && AddToHistory)
        FHistory.SetCondition(FCondition->CloneGroup(), false);
}

QString TKestGridFilter::GetName()
{
    if (FName.isEmpty())
        FName = GetPresentation(FCondition.get());
    return FName;
}

void TKestGridFilter::SetActive(bool Active)
{
    // The controller is told of real changes only, and after FActive is set, so that it finds the
    // new state if it asks.
    if (Active == FActive)
        return;
    FActive = Active;
    if (Active)
        FController->FilterActivated();
    else
        FController->FilterDeactivated();
}

QString TKestGridFilter::GetPresentation(TKestGridFilterCondition *Condition)
{
    if (!Condition)
        return QStringLiteral("<Filter is Empty>");
    // The outermost brackets would enclose the whole text, so they are dropped for the root.
    const TWithoutBrackets Guard(this, Condition);
    return Condition->CreatePresentation();
}

int TKestGridFilter::GetConditionCount() const
{
    if (!FCondition)
        return 0;
    const int Count = FCondition->GetConditionCount();
    // The count is lowered by one, but an empty root stays at 0 rather than going to -1.
    return Count > 0 ? Count - 1 : Count;
}

bool TKestGridFilter::IsWithoutBrackets(const TKestGridFilterCondition *Condition) const
{
    return std::find(FBrackets.begin(), FBrackets.end(), Condition) != FBrackets.end();
}

void TKestGridFilter::EndWithoutBrackets(const TKestGridFilterCondition *Condition)
{
    // Guards may nest for the same condition, so the search runs from the end and removes one
    // entry, the latest. std::next(Found).base() is the forward iterator to the very element that
    // the reverse iterator Found refers to.
    const auto Found = std::find(FBrackets.rbegin(), FBrackets.rend(), Condition);
    if (Found != FBrackets.rend())
        FBrackets.erase(std::next(Found).base());
}

// --- Records before sorting ------------------------------------------------------------

TKestGridFilteredRows FilterModelRows(int RowCount, int AddingModelRowIndex, TKestGridFilter &ModelFilter,
                                      TKestGridFilter &UserFilter, TKestGridFilter &FrozenRowsFilter)
{
    TKestGridFilteredRows Result;
    // A negative count turned into size_t would ask for an enormous reserve.
    Result.RecordsMap.reserve(size_t(std::max(RowCount, 0)));
    Result.PureRowCount = RowCount;
    const TKestGridFilterFrozenValueCondition *FrozenCondition = nullptr;
    // Only the first condition of the frozen filter is looked at for positions. If it is not a
    // frozen value condition, every frozen row goes to the top.
    if (FrozenRowsFilter.IsActive() && FrozenRowsFilter.GetCondition()) {
        TKestGridFilterGroupOperator Op = FilterGroupUndefined;
        FrozenCondition = dynamic_cast<const TKestGridFilterFrozenValueCondition *>(
            FrozenRowsFilter.GetCondition()->GetCondition(0, Op));
    }
    const bool ModelFilterActive = ModelFilter.IsActive();
    const bool UserFilterActive = UserFilter.IsActive();
    for (int Row = 0; Row < RowCount; ++Row) {
        // The row being added stays visible whatever the filters say, and it is never counted as
        // frozen.
        if (Row == AddingModelRowIndex) {
            Result.RecordsMap.push_back(Row);
            continue;
        }
        if (ModelFilterActive && !ModelFilter.validateRow(Row)) {
            // PureRowCount leaves out the rows rejected by the model filter, but not those
            // rejected by the user filter. Of 10 rows with 3 rejected by the first and 2 more by
            // the second, it is 7 while RecordsMap holds 5.
            --Result.PureRowCount;
            continue;
        }
        if (UserFilterActive && !UserFilter.validateRow(Row))
            continue;
        // A row is frozen only after it has passed both other filters, so a filtered-out row adds
        // nothing to the frozen counts.
        if (FrozenRowsFilter.IsActive() && FrozenRowsFilter.validateRow(Row)) {
            const bool Top = !FrozenCondition || FrozenCondition->GetFrozenPosition(Row);
            Result.FrozenRows[Row] = Top;
            ++(Top ? Result.FrozenRowsTopCount : Result.FrozenRowsBottomCount);
        }
        Result.RecordsMap.push_back(Row);
    }
    return Result;
}
