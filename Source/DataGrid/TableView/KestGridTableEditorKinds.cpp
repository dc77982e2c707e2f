/*
 * Decides which editor a table column gets and which summary types its binding supports. The
 * column's editor type picks the kind; the automatic type passes the decision on to the field type
 * of the bound model column. CreateEditorRepositoryByKind then turns that choice into a
 * repository, trying a custom column's own class first, then the factory registered for the kind,
 * then the standard class. The factory table is one per process, so a registration affects every
 * view, but just the repositories created after it.
 */
#include "KestGridTableEditorKinds.h"

#include "KestAssert.h"
#include "KestField.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"

#include <array>

namespace {

// Custom has to stay the last enumerator: the count comes from it, and a kind placed after it
// would index past the end of the table.
constexpr size_t KindCount = size_t(TKestGridEditorKind::Custom) + 1;

std::array<TKestGridEditorKindFactory, KindCount> &Factories()
{
    // Built on first use, so registering from another file's static initialiser finds a live
    // table. The entries start empty, and an empty entry means the standard class is used.
    static std::array<TKestGridEditorKindFactory, KindCount> Table;
    return Table;
}

const TKestGridSummaryTypes CountOnly{SummaryCount};
const TKestGridSummaryTypes MinMaxCount{SummaryMin, SummaryMax, SummaryCount};
const TKestGridSummaryTypes AllSummaries{SummarySum, SummaryMin, SummaryMax, SummaryCount, SummaryAvg};

TKestGridEditorChoice Choice(TKestGridEditorKind Kind, const TKestGridSummaryTypes &Summaries, int Decimals = -1)
{
    TKestGridEditorChoice Result;
    Result.Kind = Kind;
    Result.Summaries = Summaries;
    Result.Decimals = Decimals;
    return Result;
}

// An ftCurrency field gives a numeric editor with all five summaries and 2 decimals, an ftFMTBcd
// field the same with 5. Integer fields keep Decimals at -1.
TKestGridEditorChoice ByFieldType(int FieldType)
{
    using K = TKestGridEditorKind;
    switch (FieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLongWord:
    case ftByte:
    case ftShortint:
    // SQLite INTEGER keys: numbers, not "no editor".
    case ftLargeint:
    case ftAutoInc:
        return Choice(K::Numeric, AllSummaries);
    case ftBoolean: {
        // The empty set is a placeholder and is not applied: KeepSummaries makes
        // CreateEditorRepositoryByKind skip the binding, whose summary types would otherwise be
        // wiped.
        TKestGridEditorChoice Result = Choice(K::CheckBox, {});
        Result.KeepSummaries = true;
        return Result;
    }
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
        return Choice(K::Numeric, AllSummaries, 2);
    case ftBCD:
    case ftFMTBcd:
        return Choice(K::Numeric, AllSummaries, 5);
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        return Choice(K::Date, MinMaxCount);
    case ftTime:
        return Choice(K::Time, MinMaxCount);
    case ftBytes:
    case ftBlob:
        return Choice(K::PictureComboBox, CountOnly);
    default:
        // Strings, memos and any type without an editor of its own show as text.
        return Choice(K::String, CountOnly);
    }
}

} // namespace

// Kind is used as an index without a range check. The answer is empty when nothing was registered
// before; handing that answer back later restores the earlier state, standard class included.
TKestGridEditorKindFactory RegisterEditorKind(TKestGridEditorKind Kind, TKestGridEditorKindFactory Factory)
{
    return std::exchange(Factories()[size_t(Kind)], std::move(Factory));
}

// FieldType matters for the automatic type alone. An ftFloat column gets 2 decimals when
// automatic, but -1 when its editor type is explicitly numeric.
TKestGridEditorChoice ChooseEditorKind(int EditorType, int FieldType)
{
    using K = TKestGridEditorKind;
    switch (EditorType) {
    case AutoEditorType:
        return ByFieldType(FieldType);
    case MemoEditorType:
        return Choice(K::Memo, CountOnly);
    case ComboBoxMemoEditorType:
        return Choice(K::ComboBoxMemo, CountOnly);
    case NumericEditorType:
        return Choice(K::Numeric, AllSummaries);
    case CheckBoxEditorType: {
        TKestGridEditorChoice Result = Choice(K::CheckBox, {});
        Result.KeepSummaries = true;
        return Result;
    }
    case LookupComboBoxEditorType:
        return Choice(K::LookupComboBox, CountOnly);
    case DateTimeEditorType:
    case DateEditorType:
        return Choice(K::Date, MinMaxCount);
    case TimeEditorType:
        return Choice(K::Time, AllSummaries);
    case PictureEditorType:
        return Choice(K::Picture, CountOnly);
    case ComboBoxPictureEditorType:
        return Choice(K::PictureComboBox, CountOnly);
    case CustomEditType:
        return Choice(K::Custom, CountOnly);
    default:
        return Choice(K::String, CountOnly);
    }
}

std::unique_ptr<TKestGridEditorRepositoryAbstract> CreateEditorRepositoryByKind(TKestGridTableView &View,
                                                                                TKestGridTableColumn &Column)
{
    TKestGridModelDataBinding *Binding = Column.GetDataBinding();
    TKestGridEditorKindRequest Request;
    Request.View = &View;
    Request.Column = &Column;
    // A column without a binding counts as ftUnknown, so with the automatic type it ends up with
    // the string editor.
    Request.Choice = ChooseEditorKind(Column.GetEditorType(), Binding ? Binding->GetValueType() : ftUnknown);
    TKestGridModelController *Controller = View.GetModelController();
    const int ModelColumn = Binding ? Binding->GetColumn() : -1;
    // The controller pointer and the column number are captured by value: a factory that keeps
    // this function must not call it after the controller is gone, and it goes on asking for the
    // column number bound now. Without a controller or a column it answers an empty Variant.
    Request.HeaderData = [Controller, ModelColumn](TModelItemDataRole Role) {
        return Controller && ModelColumn >= 0 ? Controller->GetHeaderData(ModelColumn, Role) : Variant();
    };
    std::unique_ptr<TKestGridEditorRepositoryAbstract> Repository;
    const TKestGridEditorKindFactory &Factory = Factories()[size_t(Request.Choice.Kind)];
    // The column's own class is consulted for the custom kind alone; a class set on a column of
    // another kind has no effect here.
    if (Request.Choice.Kind == TKestGridEditorKind::Custom && Column.GetCustomEditorRepositoryClass())
        Repository = Column.GetCustomEditorRepositoryClass()();
    else if (Factory)
        Repository = Factory(Request);
    else if (const TKestGridEditorRepositoryClass Standard =
                 StandardRepositoryClass(Request.Choice.Kind, Request.Choice.Decimals))
        Repository = Standard();
    // A custom column must name its class, here or for all custom columns.
    KEST_ASSERT(Repository || Request.Choice.Kind != TKestGridEditorKind::Custom);
    // Leaving here keeps the binding's summary types as they were, since they are set further
    // down.
    if (!Repository)
        return nullptr;
    if (Binding && !Request.Choice.KeepSummaries)
        Binding->SetSupportedSummaryTypes(Request.Choice.Summaries);
    Repository->Initialize(&View, Binding);
    // The column takes the header alignment once it holds the repository (see
    // TKestGridTableColumn::GetEditorRepository): setting it asks for the repository.
    if (Binding)
        ApplyHeaderData(*Repository, *Binding);
    return Repository;
}
