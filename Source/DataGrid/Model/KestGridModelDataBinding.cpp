/*
 * Reads and writes the cells of one model column for the grid, either straight from the
 * controller's model or through a relation, a second model in which the column's value is looked
 * up as a key. A read goes through ReadStoredValue, which picks between the two sources, and
 * GetValue then fits the result to the type of the column's default value. The bulk readers go
 * directly to the controller when neither a relation nor defaults can alter the values, and
 * otherwise decline or fall back to the base class. TStoredValues offers the same reads without
 * the default-type step. The relation model has to be set before a foreign key or role mapping is
 * given by column name.
 */
#include "KestGridModelDataBinding.h"

#include "KestAssert.h"
#include "KestGridDataSourceModel.h"
#include "KestGridModelController.h"

// The controller is used without a null check throughout, so it must be non-null and stay alive as
// long as the binding is used. A Column of -1 means no column; the name and title are then empty.
TKestGridModelDataBinding::TKestGridModelDataBinding(TKestGridModelController *ModelController, int Column)
    : FModelController(ModelController), FColumn(Column)
{
}

TKestGridModelDataBinding::~TKestGridModelDataBinding() = default;

QString TKestGridModelDataBinding::GetColumnName() const
{
    if (FColumn == -1 || !FModelController->HasModel())
        return QString();
    return FModelController->GetHeaderData(FColumn, DisplayRole).ToString();
}

QString TKestGridModelDataBinding::GetColumnTitle() const
{
    if (FColumn == -1 || !FModelController->HasModel())
        return QString();
    return FModelController->GetHeaderData(FColumn, TitleRole).ToString();
}

int TKestGridModelDataBinding::GetValueType() const
{
    // A model that reports no numeric type for the column yields 0. ApplyDefaultType compares this
    // result with ftUnknown to decide whether a text default says anything about the column.
    const Variant Type = FModelController->GetHeaderData(FColumn, DataTypeRole);
    return Type.IsNumeric() ? Type.ToInteger() : 0;
}

// --- Relation --------------------------------------------------------------------------

TKestModelAbstract *TKestGridModelDataBinding::GetRelationModel()
{
    // The host is asked lazily and gets this binding in Args, so that it can install a model
    // during the call. If it installs none, the result is null and the next call asks again.
    // ReadStoredValue and SetValue look at the field itself and do not trigger this query.
    if (!FRelationModel) {
        TKestGridRelationEventArgs Args(FModelController, this);
        FModelController->GetViewHost()->QueryRelation(Args);
    }
    return FRelationModel.get();
}

// Takes ownership and destroys the previous model, so pointers from GetRelationModel or
// GetRelationDataSource should not be kept across this call. The foreign key and role mappings
// stay as column numbers; when the new model orders its columns differently, they have to be set
// again.
void TKestGridModelDataBinding::SetRelationModel(std::unique_ptr<TKestModelAbstract> Model,
                                                 const TModelIndex &ParentIndex)
{
    FRelationModel = std::move(Model);
    FRelationParentIndex = ParentIndex;
}

TDataSource *TKestGridModelDataBinding::GetRelationDataSource() const
{
    // The cast gives null both when there is no relation and when the relation is another kind of
    // model, so a null result does not prove that the relation is missing.
    const auto *Model = dynamic_cast<const TKestGridDataSourceModel *>(FRelationModel.get());
    return Model ? Model->GetDataSource() : nullptr;
}

void TKestGridModelDataBinding::SetRelationDataSource(TDataSource *DataSource)
{
    if (!DataSource) {
        SetRelationModel(nullptr, TModelIndex::Null());
        return;
    }
    auto Model = std::make_unique<TKestGridDataSourceModel>();
    Model->SetDataSource(DataSource);
    SetRelationModel(std::move(Model), TModelIndex::Null());
}

QString TKestGridModelDataBinding::RelationHeaderName(int Column) const
{
    return FRelationModel ? FRelationModel->GetHeaderData(Column, 0, DisplayRole).ToString() : QString();
}

// Names are matched against the display header and the first match wins, so of two columns with
// the same header the later one can't be reached by name. An unknown name gives -1, which the
// callers store as it is and the lookups treat as not set.
int TKestGridModelDataBinding::RelationColumnByName(const QString &Name) const
{
    KEST_ASSERT(FRelationModel != nullptr);
    const int Count = FRelationModel->GetColumnCount(TModelIndex::Null());
    for (int Column = 0; Column < Count; ++Column)
        if (FRelationModel->GetHeaderData(Column, 0, DisplayRole) == Variant(Name))
            return Column;
    return -1;
}

void TKestGridModelDataBinding::SetForeignKey(int Column, TModelItemDataRole KeyRole, TModelItemDataRole MasterRole)
{
    FForeignKeyColumn = Column;
    FForeignKeyRole = KeyRole;
    FForeignKeyMasterRole = MasterRole;
}

void TKestGridModelDataBinding::SetForeignKey(const QString &ColumnName, TModelItemDataRole KeyRole,
                                              TModelItemDataRole MasterRole)
{
    // The name is resolved once, here. Later changes to the relation's headers do not move the key
    // column.
    SetForeignKey(RelationColumnByName(ColumnName), KeyRole, MasterRole);
}

QString TKestGridModelDataBinding::GetForeignKeyColumnName() const
{
    return RelationHeaderName(FForeignKeyColumn);
}

void TKestGridModelDataBinding::SetRoleMapping(TModelItemDataRole Role, const QString &ColumnName,
                                               TModelItemDataRole ColumnRole)
{
    SetRoleMapping(Role, RelationColumnByName(ColumnName), ColumnRole);
}

void TKestGridModelDataBinding::SetRoleMapping(TModelItemDataRole Role, int Column, TModelItemDataRole ColumnRole)
{
    // A second mapping for the same role replaces the first. Column may be -1 after a failed name
    // lookup; the entry then exists, but RelationIndexFor treats it as unmapped.
    FForeignColumnRoleMap[Role] = TKestGridIndexColumn::Create(Column, ColumnRole);
}

int TKestGridModelDataBinding::GetForeignColumnMapping(TModelItemDataRole Role) const
{
    const auto Found = FForeignColumnRoleMap.find(Role);
    // -1 stands for both a role without a mapping and a mapping whose column name was not found.
    return Found == FForeignColumnRoleMap.end() ? -1 : Found->second.Column;
}

QString TKestGridModelDataBinding::GetForeignColumnNameMapping(TModelItemDataRole Role) const
{
    const auto Found = FForeignColumnRoleMap.find(Role);
    return Found == FForeignColumnRoleMap.end() ? QString() : RelationHeaderName(Found->second.Column);
}

TModelItemDataRole TKestGridModelDataBinding::GetForeignRoleMapping(TModelItemDataRole Role) const
{
    const auto Found = FForeignColumnRoleMap.find(Role);
    return Found == FForeignColumnRoleMap.end() ? NoRole : Found->second.Role;
}

// Scans the relation from its first row and returns the first one whose key equals the value, so
// duplicate keys resolve to the topmost row. Rows whose key can't be read are passed over. The
// scan runs again for each cell looked up, so its cost grows with the relation's row count.
TModelIndex TKestGridModelDataBinding::FindRelationModelIndex(const Variant &ForeignKeyValue) const
{
    if (!FRelationModel || FForeignKeyColumn == -1)
        return TModelIndex::Null();
    const int Rows = FRelationModel->GetRowCount(FRelationParentIndex);
    for (int Row = 0; Row < Rows; ++Row) {
        const TModelIndex Index = FRelationModel->CreateIndex(Row, FForeignKeyColumn, FRelationParentIndex);
        Variant Key;
        if (FRelationModel->GetData(Index, Key, DisplayRole) && CompareValues(Key, ForeignKeyValue, true, true) == 0)
            return Index;
    }
    return TModelIndex::Null();
}

// Goes from a master row to the relation cell that supplies Role. If the master cell holds key 7,
// relation row 3 has key 7 and Role is mapped to column 2, the result is the index of row 3,
// column 2. MappedRole is written on success alone, which is why callers preset it to Role. An
// unreadable key, an unmatched key or an unmapped role gives the null index.
TModelIndex TKestGridModelDataBinding::RelationIndexFor(int Row, TModelItemDataRole Role,
                                                        TModelItemDataRole &MappedRole) const
{
    Variant Key;
    if (!FModelController->GetModelValue(FColumn, Row, FForeignKeyMasterRole, Key))
        return TModelIndex::Null();
    const TModelIndex Found = FindRelationModelIndex(Key);
    const auto Mapping = FForeignColumnRoleMap.find(Role);
    if (!Found.IsValid() || Mapping == FForeignColumnRoleMap.end() || Mapping->second.Column == -1)
        return TModelIndex::Null();
    MappedRole = Mapping->second.Role;
    return FRelationModel->CreateIndex(Found.Row, Mapping->second.Column, Found.GetParent());
}

// --- Values ----------------------------------------------------------------------------

namespace {

// Whether Converted holds all of Value: a number or date taken to a number keeps its exact
// value (no digits, fraction or range are lost on the way).
bool KeepsValue(const Variant &Value, const Variant &Converted)
{
    // The check guards against numeric loss, so a conversion to text or another non-numeric type
    // is accepted without comparison.
    if (!Converted.IsNumeric())
        return true;
    if (Value.IsNumeric())
        return Converted == Value;
    if (Value.IsDateTime())
        return Converted == Variant(Value.ToDateTime());
    // Text and other kinds have no exact number to compare with; text that is no number is
    // expected to fail in the conversion itself, before this point.
    return true;
}

} // namespace

// Changes Value in place to the type of the column's default, or leaves it untouched when one of
// the exceptions below applies. With an integer default the text "12" becomes the number 12, while
// 2.5 stays 2.5, because no whole number equals it. It serves both GetValue and SetValue, so what
// is shown and what is stored follow the same rules.
void TKestGridModelDataBinding::ApplyDefaultType(TModelItemDataRole Role, Variant &Value) const
{
    if (!FModelController->HasDefaultValues())
        return;
    // A missing value stays missing: a cleared date is no date, not the default's date.
    // Defaults fill new rows only (InsertModelRow): a value that does not convert, or
    // would lose something on the way, stays as it is, so it is shown as its own text and
    // never written back unless the user edits it.
    if (Value.IsEmptyOrNull())
        return;
    // An amount stays an amount, so that what is typed over it is stored as one again.
    if (Value.IsCurrency())
        return;
    Variant Default;
    // Equal types need no conversion, and this test spares the common case the work below.
    if (!FModelController->GetDefaultValue(FColumn, Role, Default) || Default.Type() == Value.Type())
        return;
    // A whole number stays whole in a column of fractions: a double holds no 64-bit one
    // beyond 2^53 and turns 2^63 - 1 into 2^63, and the number editors keep whole numbers.
    if (Value.IsInteger() && Default.IsFloat())
        return;
    // The text default of a column the model gives no type says nothing of its values (it
    // is the text kind's, chosen for want of a type): they stay numbers and dates, so that
    // they sort, group and sum as such.
    if (Default.IsString() && !Value.IsString() && GetValueType() == ftUnknown)
        return;
    Variant Converted;
    try {
        Converted = Value.ConvertTo(Default.Type());
    } catch (const EVariantError &) {
        // A failed conversion is an expected outcome here, not an error: Value has not been
        // touched yet and goes on as it was read.
        return;
    }
    // Converted is a separate variable so that the original is still there to compare with, and to
    // keep when something was lost.
    if (KeepsValue(Value, Converted))
        Value = std::move(Converted);
}

// Reads without the default-type step; GetValue adds that, TStoredValues does not. A role served
// by the relation never falls back to the column's own cell: without a relation model, a matching
// key or a mapping the read returns false.
bool TKestGridModelDataBinding::ReadStoredValue(int Row, TModelItemDataRole Role, Variant &Value)
{
    if (Row == -1)
        return false;
    if (UsesRelation(Role)) {
        TModelItemDataRole MappedRole = Role;
        const TModelIndex Index = FRelationModel ? RelationIndexFor(Row, Role, MappedRole) : TModelIndex::Null();
        return Index.IsValid() && FRelationModel->GetData(Index, Value, MappedRole);
    }
    return FModelController->GetModelValue(FColumn, Row, Role, Value);
}

bool TKestGridModelDataBinding::GetValue(int Row, TModelItemDataRole Role, Variant &Value)
{
    if (Row == -1)
        return false;
    const bool Result = ReadStoredValue(Row, Role, Value);
    ApplyDefaultType(Role, Value);
    // The result reports the read, not the conversion: a value that kept its own type still
    // returns true.
    return Result;
}

bool TKestGridModelDataBinding::GetValueRef(int Row, TModelItemDataRole Role, Variant &Buffer, const Variant *&Value)
{
    // Relations and default types change the value read: those go through the copy.
    if (Row == -1 || UsesRelation(Role) || FModelController->HasDefaultValues())
        return TKestGridValueBinding::GetValueRef(Row, Role, Buffer, Value);
    return FModelController->GetModelValueRef(FColumn, Row, Role, Buffer, Value);
}

void TKestGridModelDataBinding::GetValueRefs(std::span<const int> Rows, TModelItemDataRole Role,
                                             TKestModelValueRefs &Refs)
{
    if (UsesRelation(Role) || FModelController->HasDefaultValues()) {
        TKestGridValueBinding::GetValueRefs(Rows, Role, Refs);
        return;
    }
    FModelController->GetModelValueRefs(FColumn, Rows, Role, Refs);
}

// Tells whether the model's own cells are exactly what the caller would return, which the bulk
// reads depend on. WithDefaults is true for the binding's own reads and false for TStoredValues.
// In a column with defaults, GetIntegerValues on the binding therefore refuses, while the same
// call on its stored values can still reach the model.
bool TKestGridModelDataBinding::ReadsModelCells(TModelItemDataRole Role, bool WithDefaults) const
{
    return !UsesRelation(Role) && !(WithDefaults && FModelController->HasDefaultValues()) &&
           FModelController->HasModel();
}

bool TKestGridModelDataBinding::GetIntegerValues(TModelItemDataRole Role, std::span<const int64_t> &Values)
{
    // Relations and default values change the values read, which a model's own numbers do not show.
    if (!ReadsModelCells(Role, true))
        return false;
    return FModelController->GetModelIntegers(FColumn, Role, Values);
}

// False means that this fast path does not apply, so the caller has to read the values another
// way; Values is not written when the check here refuses.
bool TKestGridModelDataBinding::ReadIntegers(std::span<const int> Rows, TModelItemDataRole Role,
                                             std::span<int64_t> Values)
{
    if (!ReadsModelCells(Role, true))
        return false;
    return FModelController->ReadModelIntegers(FColumn, Rows, Role, Values);
}

bool TKestGridModelDataBinding::ReadTexts(std::span<const int> Rows, TModelItemDataRole Role,
                                          std::span<const QString *> Texts)
{
    if (!ReadsModelCells(Role, true))
        return false;
    return FModelController->ReadModelTexts(FColumn, Rows, Role, Texts);
}

size_t TKestGridModelDataBinding::ReadLeadingIntegers(std::span<const int> Rows, TModelItemDataRole Role,
                                                      std::span<int64_t> Values)
{
    // This method returns a size rather than a yes or no, so it can't refuse as ReadIntegers does
    // and hands the work to the base class instead.
    if (!ReadsModelCells(Role, true))
        return TKestGridValueBinding::ReadLeadingIntegers(Rows, Role, Values);
    return FModelController->ReadModelLeadingIntegers(FColumn, Rows, Role, Values);
}

// --- the stored values ------------------------------------------------------------------

bool TKestGridModelDataBinding::TStoredValues::GetValue(int Row, TModelItemDataRole Role, Variant &Value)
{
    // Shares ReadStoredValue with the binding, so relations are resolved the same way and the two
    // differ in the type of the value alone.
    return FBinding.ReadStoredValue(Row, Role, Value);
}

bool TKestGridModelDataBinding::TStoredValues::GetValueRef(int Row, TModelItemDataRole Role, Variant &Buffer,
                                                           const Variant *&Value)
{
    // Default values are not tested here, unlike in the binding's own GetValueRef: stored values
    // are never converted, so a reference into the model stays correct even in a column with
    // defaults.
    if (Row == -1 || FBinding.UsesRelation(Role))
        return TKestGridValueBinding::GetValueRef(Row, Role, Buffer, Value);
    return FBinding.FModelController->GetModelValueRef(FBinding.FColumn, Row, Role, Buffer, Value);
}

void TKestGridModelDataBinding::TStoredValues::GetValueRefs(std::span<const int> Rows, TModelItemDataRole Role,
                                                            TKestModelValueRefs &Refs)
{
    if (FBinding.UsesRelation(Role)) {
        TKestGridValueBinding::GetValueRefs(Rows, Role, Refs);
        return;
    }
    FBinding.FModelController->GetModelValueRefs(FBinding.FColumn, Rows, Role, Refs);
}

bool TKestGridModelDataBinding::TStoredValues::GetIntegerValues(TModelItemDataRole Role,
                                                                std::span<const int64_t> &Values)
{
    // False leaves defaults out of the test, since they do not alter stored values; a relation or
    // an absent model still rules the fast path out.
    if (!FBinding.ReadsModelCells(Role, false))
        return false;
    return FBinding.FModelController->GetModelIntegers(FBinding.FColumn, Role, Values);
}

bool TKestGridModelDataBinding::TStoredValues::ReadIntegers(std::span<const int> Rows, TModelItemDataRole Role,
                                                            std::span<int64_t> Values)
{
    if (!FBinding.ReadsModelCells(Role, false))
        return false;
    return FBinding.FModelController->ReadModelIntegers(FBinding.FColumn, Rows, Role, Values);
}

bool TKestGridModelDataBinding::TStoredValues::ReadTexts(std::span<const int> Rows, TModelItemDataRole Role,
                                                         std::span<const QString *> Texts)
{
    if (!FBinding.ReadsModelCells(Role, false))
        return false;
    return FBinding.FModelController->ReadModelTexts(FBinding.FColumn, Rows, Role, Texts);
}

// Writes to the place the value is read from. For a relation role that is the relation's row, so
// the change shows in each master row with the same key, and the master's key cell stays as it is.
bool TKestGridModelDataBinding::SetValue(int Row, TModelItemDataRole Role, const Variant &Value)
{
    if (Row == -1)
        return false;
    if (UsesRelation(Role)) {
        TModelItemDataRole MappedRole = Role;
        const TModelIndex Index = FRelationModel ? RelationIndexFor(Row, Role, MappedRole) : TModelIndex::Null();
        // The value goes to the relation unconverted, because the defaults describe this column
        // and not the relation's.
        return Index.IsValid() && FRelationModel->SetData(Index, Value, MappedRole);
    }
    // The copy is needed because the conversion works in place and Value is const. Text "12" typed
    // into a column with an integer default is stored as the number 12; text that does not convert
    // is passed to the model as text.
    Variant Converted = Value;
    ApplyDefaultType(Role, Converted);
    return FModelController->SetModelValue(FColumn, Row, Role, Converted);
}

size_t TKestGridModelDataBinding::TStoredValues::ReadLeadingIntegers(std::span<const int> Rows,
                                                                     TModelItemDataRole Role,
                                                                     std::span<int64_t> Values)
{
    if (!FBinding.ReadsModelCells(Role, false))
        return TKestGridValueBinding::ReadLeadingIntegers(Rows, Role, Values);
    return FBinding.FModelController->ReadModelLeadingIntegers(FBinding.FColumn, Rows, Role, Values);
}
