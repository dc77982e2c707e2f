#pragma once

// Row filters: a tree of conditions that decides which model rows a grid shows.
//
//   TKestGridFilter                 owns the root group, a history and the active flag
//   TKestGridFilterGroupCondition   items folded left to right, no precedence:
//                                     first item       its result (its operator is ignored)
//                                     FilterOr         True so far stays True, else the item
//                                     FilterAnd        False so far stays False, else the item
//                                     FilterNot        like FilterAnd with the item negated
//   TKestGridFilterValueCondition   one column's value against a set of values
//   TKestGridFilterFrozenValueCondition   a set of model rows (the frozen rows)
//
// Value operators: Equal is membership in the set, where a blank value (null, unassigned
// or an empty text) matches a blank entry (any blank in the set); NotEqual its negation
// (so Equal and NotEqual on a blank entry split every column in two); the order
// operators must hold against every value of the set (True for an empty set); Like
// searches the value's text for a non-empty match of the regular expression, NotLike is
// its negation. LIKE patterns are checked when they enter a condition: an invalid one
// throws EFilterError there (quoting at most 64 of its characters), so evaluating a filter
// never fails on a pattern. A pattern that is a plain text, its regular-expression
// characters escaped, is searched as that text, whatever its length (see
// TKestGridLikePattern, which also answers an anchored plain text without the expression).
//
// A pass over many rows goes through EvaluateRows, which gives the same answers as
// IsTrue row by row but lets a condition hoist its per-row set-up out of the loop.

#include "KestGridLikePattern.h"
#include "KestGridSortRules.h"
#include "KestGridTextKeySet.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TKestGridFilter;

enum TKestGridFilterValueOperator : uint8_t {
    FilterUndefined = 0,
    FilterEqual = 1,
    FilterNotEqual = 2,
    FilterLess = 3,
    FilterLessEqual = 4,
    FilterGreater = 5,
    FilterGreaterEqual = 6,
    FilterLike = 7,
    FilterNotLike = 8,
};

enum TKestGridFilterGroupOperator : uint8_t {
    FilterGroupUndefined = 0,
    FilterOr = 1,
    FilterAnd = 2,
    FilterNot = 3, // AND NOT
};

// A condition that cannot be used, with a message for the user.
class EFilterError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What filters need of the controller that owns them.
class TKestGridFilterHost
{
public:
    virtual ~TKestGridFilterHost() = default;
    virtual bool HasModel() const = 0;
    virtual bool GetModelValue(int ModelColumn, int ModelRow, TModelItemDataRole Role, Variant &Value) = 0;
    // The same read without a copy where the value is stored (see ReadIntoBuffer).
    virtual bool GetModelValueRef(int ModelColumn, int ModelRow, TModelItemDataRole Role, Variant &Buffer,
                                  const Variant *&Value)
    {
        return ReadIntoBuffer([&](Variant &V) { return GetModelValue(ModelColumn, ModelRow, Role, V); }, Buffer,
                              Value);
    }
    // A column's values as one integer per model row where the model offers them (see
    // TKestModelAbstract::GetColumnIntegers); by default False.
    virtual bool GetModelIntegers(int ModelColumn, TModelItemDataRole Role, std::span<const int64_t> &Values)
    {
        (void)ModelColumn, (void)Role, (void)Values;
        return false;
    }
    // One column's cells for many rows as numbers or as stored texts, without a variant
    // per cell (see TKestModelAbstract::ReadColumnIntegers and ReadColumnTexts); by
    // default False.
    virtual bool ReadModelIntegers(int ModelColumn, std::span<const int> ModelRows, TModelItemDataRole Role,
                                   std::span<int64_t> Values)
    {
        (void)ModelColumn, (void)ModelRows, (void)Role, (void)Values;
        return false;
    }
    virtual bool ReadModelTexts(int ModelColumn, std::span<const int> ModelRows, TModelItemDataRole Role,
                                std::span<const QString *> Texts)
    {
        (void)ModelColumn, (void)ModelRows, (void)Role, (void)Texts;
        return false;
    }
    // Where the model reads no integers in bulk: the cells of ModelRows read one by one as
    // GetModelValueRef reads them, Values[i] being Rows[i]'s number, up to the first cell that
    // is no integer or is not read. Returns the count of rows read so.
    virtual size_t ReadModelLeadingIntegers(int ModelColumn, std::span<const int> ModelRows, TModelItemDataRole Role,
                                            std::span<int64_t> Values)
    {
        Variant Buffer;
        const Variant *Value = nullptr;
        for (size_t I = 0; I < ModelRows.size(); ++I)
            if (!GetModelValueRef(ModelColumn, ModelRows[I], Role, Buffer, Value) || !Value->ReadInteger(Values[I]))
                return I;
        return ModelRows.size();
    }
    // The model's header data of a column (TitleRole: caption, DisplayRole: name).
    virtual Variant GetHeaderData(int ModelColumn, TModelItemDataRole Role) = 0;
    virtual void FilterActivated() = 0;
    virtual void FilterDeactivated() = 0;
    virtual void Refresh() = 0;
};

class TKestGridFilterCondition
{
public:
    explicit TKestGridFilterCondition(TKestGridFilter *Filter) : FFilter(Filter) {}
    virtual ~TKestGridFilterCondition() = default;

    virtual bool IsTrue(int ModelRow) = 0;
    // Results[i] = IsTrue(Rows[i]); Results is resized to Rows.
    virtual void EvaluateRows(const std::vector<int> &Rows, std::vector<uint8_t> &Results);
    // Keeps the rows for which IsTrue holds, in their order; Results is scratch space.
    virtual void KeepRows(std::vector<int> &Rows, std::vector<uint8_t> &Results);
    // Rows becomes the rows 0 .. RowCount - 1 for which IsTrue holds, in order: KeepRows of
    // every row, without a list of them all first where the condition can walk the numbers.
    virtual void CollectRows(int RowCount, std::vector<int> &Rows, std::vector<uint8_t> &Results);
    virtual std::unique_ptr<TKestGridFilterCondition> Clone() const = 0;
    virtual QString CreatePresentation() = 0;
    virtual int GetConditionCount() const = 0;

    TKestGridFilter *GetFilter() const { return FFilter; }

protected:
    TKestGridFilter *FFilter; // not owned
};

class TKestGridFilterValueCondition : public TKestGridFilterCondition
{
public:
    using TKestGridFilterCondition::TKestGridFilterCondition;

    bool IsTrue(int ModelRow) override;
    void EvaluateRows(const std::vector<int> &Rows, std::vector<uint8_t> &Results) override;
    void KeepRows(std::vector<int> &Rows, std::vector<uint8_t> &Results) override;
    void CollectRows(int RowCount, std::vector<int> &Rows, std::vector<uint8_t> &Results) override;
    std::unique_ptr<TKestGridFilterCondition> Clone() const override;
    QString CreatePresentation() override;
    int GetConditionCount() const override { return int(FValues.size()); }

    int GetModelColumn() const { return FModelColumn; }
    void SetModelColumn(int Column); // forgets the binding
    TKestGridValueBinding *GetDataBinding() const { return FDataBinding; }
    void SetDataBinding(TKestGridValueBinding *DataBinding); // and its column (-1 for none)
    TModelItemDataRole GetModelRole() const { return FRole; }
    void SetModelRole(TModelItemDataRole Role) { FRole = Role; }
    TKestGridFilterValueOperator GetValueOperator() const { return FOp; }
    // Throws EFilterError, keeping the operator, when a value is no valid LIKE pattern.
    void SetValueOperator(TKestGridFilterValueOperator Op);

    // Throws std::invalid_argument for a value already in the set and EFilterError for an
    // invalid LIKE pattern; the set is then unchanged.
    void AddValue(const Variant &Value);
    void ClearValues();
    // The set in the order the values were added.
    const std::vector<Variant> &GetValues() const { return FValues; }

private:
    bool ReadValue(int ModelRow, Variant &Value);
    bool Holds(const Variant &Value);
    // Inline for a pass over a text column: a text equals only a text, so it is looked up
    // among the set's texts alone; an empty one is a blank.
    bool Contains(const Variant &Value) const
    {
        if (const QString *Text = Value.StringIf())
            return ContainsText(*Text);
        return ContainsNonText(Value);
    }
    bool ContainsText(const QString &Text) const { return Text.isEmpty() ? FHasBlank : FTextKeys.Contains(Text); }
    bool ContainsNonText(const Variant &Value) const;
    bool MatchesAll(const Variant &Value) const;
    bool MatchesLike(const Variant &Value);
    // MatchesLike of a string value, Value being that string when the caller has it as a
    // variant (nullptr when it has the text only).
    bool MatchesLikeText(const QString &Text, const Variant *Value);
    bool MatchesPatterns(QStringView Text) const;
    void CompilePatterns(TKestGridFilterValueOperator Op, std::vector<TKestGridLikePattern> &Patterns) const;
    void KeysChanged();

    int FModelColumn = -1;
    TKestGridValueBinding *FDataBinding = nullptr; // not owned
    TModelItemDataRole FRole = DisplayRole;
    TKestGridFilterValueOperator FOp = FilterUndefined;
    std::vector<Variant> FValues;
    QSet<Variant> FValueSet;
    TKestGridTextKeySet FTextKeys; // the set's non-empty texts
    bool FHasBlank = false;
    std::vector<TKestGridLikePattern> FPatterns; // one per value while the operator is a LIKE
    // The set as integers when every entry is one, so an integer value is compared
    // without the general comparison.
    bool FIntegerKeysOnly = false;
    std::vector<int64_t> FIntegerKeys;
    // LIKE result per value text: columns repeat few texts over many rows. Depends only
    // on the operator and the patterns, so it is cleared when either changes.
    QHash<Variant, bool> FLikeResults;
    // In front of it, the last results by text storage: copies of one text share their
    // characters, and a held copy keeps them from being freed or changed, so the same
    // storage is the same text and is answered without hashing it.
    struct TLikeSlot
    {
        QString Text;
        bool Result = false;
        bool Filled = false; // an empty slot's text would match every empty text
    };
    std::vector<TLikeSlot> FLikeSlots;
    // Every pattern is a plain text: searching it is cheaper than any lookup of a
    // remembered result.
    bool FPlainPatterns = false;
    void PatternsChanged();
    // Calls Sink(i, IsTrue(Rows[i])) for each row in order, with the read and the test
    // chosen once for the pass. Rows is a list of model rows or a range of row numbers.
    template <typename TRows, typename TSink>
    void ForEachResult(const TRows &Rows, TSink &&Sink);
    // The same through a variant read of each row.
    template <typename TRows, typename TSink>
    void ForEachVariantResult(const TRows &Rows, TSink &&Sink);
    // Calls Each(Test) once, Test(QStringView) being the LIKE test of a text while every
    // pattern is a plain text, with one pattern's search chosen for the whole pass.
    template <typename TEach>
    void WithPlainTest(TEach &&Each) const;
    // Calls Each(Test) once, Test(int64_t) being the order test of an integer against the
    // integer keys, with the operator and a single key chosen for the whole pass.
    template <typename TEach>
    void WithIntegerTest(TEach &&Each) const;
    // The same through the model's integers, for an order test against integer keys; False
    // (nothing called) where the source offers none for every row of Rows.
    template <typename TRows, typename TSink>
    bool ForEachIntegerResult(const TRows &Rows, TSink &Sink);
    bool ReadIntegers(std::span<const int64_t> &Values);
    // The same chunk by chunk through the model's typed reads (integers for an order test
    // against integer keys, texts for an equality or a LIKE; integers read value by value
    // where the model has no bulk read); from the first row whose cell is not of the kind
    // read, the rest goes through Fallback(rest of the rows, sink of the rest). False
    // (nothing called) where the condition has no such test.
    template <typename TRows, typename TSink, typename TFallback>
    bool ForEachTypedResult(const TRows &Rows, TSink &Sink, TFallback &&Fallback);
    bool ReadChunkIntegers(std::span<const int> Rows, std::span<int64_t> Values);
    // Where the source reads no integers in bulk: the leading rows of Rows whose values are
    // integers, read one by one into one buffer (see ReadModelLeadingIntegers).
    size_t ReadChunkLeadingIntegers(std::span<const int> Rows, std::span<int64_t> Values);
    bool ReadChunkTexts(std::span<const int> Rows, std::span<const QString *> Texts);
};

class TKestGridFilterFrozenValueCondition : public TKestGridFilterCondition
{
public:
    using TKestGridFilterCondition::TKestGridFilterCondition;

    bool IsTrue(int ModelRow) override { return FModelRows.count(ModelRow) != 0; }
    std::unique_ptr<TKestGridFilterCondition> Clone() const override;
    QString CreatePresentation() override { return QString(); }
    int GetConditionCount() const override { return int(FModelRows.size()); }

    // True for a row frozen at the top; False also for a row not in the set.
    bool GetFrozenPosition(int ModelRow) const;
    void AddFrozenModelRow(int ModelRow, bool TopPosition) { FModelRows[ModelRow] = TopPosition; }
    void RemoveFrozenModelRow(int ModelRow) { FModelRows.erase(ModelRow); }

private:
    TKestGridFrozenRows FModelRows;
};

class TKestGridFilterGroupCondition : public TKestGridFilterCondition
{
public:
    struct TKestGridFilterGroupConditionItem
    {
        std::unique_ptr<TKestGridFilterCondition> c;
        TKestGridFilterGroupOperator op = FilterGroupUndefined;
    };

    using TKestGridFilterCondition::TKestGridFilterCondition;

    bool IsTrue(int ModelRow) override;
    void EvaluateRows(const std::vector<int> &Rows, std::vector<uint8_t> &Results) override;
    void KeepRows(std::vector<int> &Rows, std::vector<uint8_t> &Results) override;
    void CollectRows(int RowCount, std::vector<int> &Rows, std::vector<uint8_t> &Results) override;
    std::unique_ptr<TKestGridFilterCondition> Clone() const override { return CloneGroup(); }
    std::unique_ptr<TKestGridFilterGroupCondition> CloneGroup() const;
    QString CreatePresentation() override;
    int GetConditionCount() const override;

    TKestGridFilterGroupCondition *AddGroup(TKestGridFilterGroupOperator GroupOperator);
    // A new single-value condition; throws as TKestGridFilterValueCondition::AddValue,
    // and then adds nothing.
    TKestGridFilterValueCondition *AddValue(int ModelColumn, TModelItemDataRole Role, const Variant &Value,
                                            TKestGridFilterValueOperator ValueOperator,
                                            TKestGridFilterGroupOperator GroupOperator);
    void AddValue(std::unique_ptr<TKestGridFilterValueCondition> ValueCondition,
                  TKestGridFilterGroupOperator GroupOperator);
    void AddCondition(std::unique_ptr<TKestGridFilterCondition> Condition,
                      TKestGridFilterGroupOperator GroupOperator);
    void RemoveCondition(int Index); // out of range: ignored
    // Drops every value condition reading Binding, and every group it leaves empty, at
    // any depth; True when anything went.
    bool RemoveBinding(const TKestGridValueBinding *Binding);
    int GetCount() const { return int(FItems.size()); }
    // nullptr (Op untouched) out of range.
    TKestGridFilterCondition *GetCondition(int Index, TKestGridFilterGroupOperator &Op) const;
    void Clear() { FItems.clear(); }

private:
    // Every item after the first joins with FilterAnd: each narrows what the ones before kept.
    bool IsAndChain() const;
    // A condition true exactly where Condition is false: the opposite value operator where
    // one exists, else Condition wrapped in a group that negates it.
    static std::unique_ptr<TKestGridFilterCondition> Negated(std::unique_ptr<TKestGridFilterCondition> Condition);

    std::vector<TKestGridFilterGroupConditionItem> FItems;
};

class TKestGridFilterHistory
{
public:
    static constexpr int MaxCount = 5;

    explicit TKestGridFilterHistory(TKestGridFilter *Filter) : FFilter(Filter) {}

    int GetCount() const { return int(FConditions.size()); }
    // Throws std::out_of_range outside 0 .. count - 1.
    TKestGridFilterGroupCondition *GetCondition(int Index) const;
    int GetCurrentIndex() const { return FCurrentIndex; }
    TKestGridFilter *GetFilter() const { return FFilter; }

    // Update replaces the current entry; otherwise the entries after the current one are
    // dropped, Condition is appended (the oldest goes beyond MaxCount) and becomes current.
    // An update while there is no current entry adds Condition as a new entry.
    void SetCondition(std::unique_ptr<TKestGridFilterGroupCondition> Condition, bool Update);
    // Brings entry Index back as the active filter; out of range: ignored.
    void SetCurrentIndex(int Index);
    // Takes Binding's conditions out of every entry; an entry left empty goes, and the
    // current index moves to the entry before it.
    void RemoveBinding(const TKestGridValueBinding *Binding);

    std::function<void(TKestGridFilterHistory *Sender)> OnChange;

private:
    void AddEntry(std::unique_ptr<TKestGridFilterGroupCondition> Condition);

    TKestGridFilter *FFilter; // the owner
    std::vector<std::unique_ptr<TKestGridFilterGroupCondition>> FConditions; // oldest first
    int FCurrentIndex = -1;
};

class TKestGridFilter
{
public:
    explicit TKestGridFilter(TKestGridFilterHost *Controller);

    TKestGridFilterHost *GetController() const { return FController; }
    TKestGridFilterHistory &GetHistory() { return FHistory; }
    TKestGridFilterGroupCondition *GetCondition() const { return FCondition.get(); }
    // Takes the new root (nullptr allowed); with AddToHistory a clone becomes a new
    // history entry. Passing the current root again changes nothing.
    void SetCondition(std::unique_ptr<TKestGridFilterGroupCondition> Condition, bool AddToHistory);
    void Clear() { FCondition.reset(); }
    // Forgets a binding about to be freed: its conditions leave the root (which goes when
    // left empty) and the history. True when the root changed.
    bool RemoveBinding(const TKestGridValueBinding *Binding);

    bool validateRow(int ModelRow) { return !FCondition || FCondition->IsTrue(ModelRow); }
    // Keeps, in order, the rows validateRow accepts.
    void ValidateRows(std::vector<int> &Rows);
    // Rows becomes, in order, the rows of 0 .. RowCount - 1 that validateRow accepts.
    void CollectRows(int RowCount, std::vector<int> &Rows);

    // The stored name; the root's presentation when none was stored.
    QString GetName();
    void SetName(const QString &Name) { FName = Name; }

    bool IsActive() const { return FActive; }
    void SetActive(bool Active);

    QString GetPresentation(TKestGridFilterCondition *Condition);
    int GetConditionCount() const;

    // The conditions being presented without their enclosing brackets.
    bool IsWithoutBrackets(const TKestGridFilterCondition *Condition) const;
    void BeginWithoutBrackets(const TKestGridFilterCondition *Condition) { FBrackets.push_back(Condition); }
    void EndWithoutBrackets(const TKestGridFilterCondition *Condition);

private:
    TKestGridFilterHost *FController; // not owned
    TKestGridFilterHistory FHistory;
    std::unique_ptr<TKestGridFilterGroupCondition> FCondition;
    QString FName;
    bool FActive = false;
    std::vector<const TKestGridFilterCondition *> FBrackets;
    std::vector<uint8_t> FRowResults; // kept between passes to spare the allocation
};

// The records a controller shows before sorting: every model row in order, except
// those the active model filter rejects (they do not count in PureRowCount) and those
// the active user filter rejects; the row in new-row mode is always kept and never
// frozen. Rows the active frozen-rows filter accepts are frozen at the place its first
// condition gives.
struct TKestGridFilteredRows
{
    std::vector<int> RecordsMap;
    int PureRowCount = 0;
    TKestGridFrozenRows FrozenRows;
    int FrozenRowsTopCount = 0;
    int FrozenRowsBottomCount = 0;
};

TKestGridFilteredRows FilterModelRows(int RowCount, int AddingModelRowIndex, TKestGridFilter &ModelFilter,
                                      TKestGridFilter &UserFilter, TKestGridFilter &FrozenRowsFilter);
