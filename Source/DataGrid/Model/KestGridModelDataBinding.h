#pragma once

// The link between one view column and one model column: the roles it displays, edits,
// sorts and summarises in, and how its values are reached: through the controller from
// the grid's model or, for a foreign-key column, from a relation model in which the
// column's key is looked up.

#include "KestGridRows.h"
#include "KestGridSortRules.h"
#include "KestGridSummary.h"

#include <QString>

#include <map>
#include <memory>

class TDataSource;
class TKestGridModelController;

enum TKestGridRelationMode : uint8_t { NoRelation = 0, ForeignKeyRelation = 1, MasterDetailsRelation = 2 };

class TKestGridModelDataBinding : public TKestGridValueBinding
{
public:
    TKestGridModelDataBinding(TKestGridModelController *ModelController, int Column);
    ~TKestGridModelDataBinding() override;
    TKestGridModelDataBinding(const TKestGridModelDataBinding &) = delete;
    TKestGridModelDataBinding &operator=(const TKestGridModelDataBinding &) = delete;

    int GetColumn() const override { return FColumn; }
    void SetColumn(int Column) { FColumn = Column; }
    QString GetColumnName() const;
    QString GetColumnTitle() const;
    int GetValueType() const; // the field-type ordinal

    TModelItemDataRole GetDisplayRole() const { return FDisplayRole; }
    void SetDisplayRole(TModelItemDataRole Role) { FDisplayRole = Role; }
    TModelItemDataRole GetEditRole() const { return FEditRole; }
    void SetEditRole(TModelItemDataRole Role) { FEditRole = Role; }
    TModelItemDataRole GetSortRole() const override { return FSortRole; }
    void SetSortRole(TModelItemDataRole Role) { FSortRole = Role; }
    TModelItemDataRole GetSummaryRole() const { return FSummaryRole; }
    void SetSummaryRole(TModelItemDataRole Role) { FSummaryRole = Role; }
    TKestGridSummaryTypes GetSupportedSummaryTypes() const { return FSupportedSummaryTypes; }
    void SetSupportedSummaryTypes(const TKestGridSummaryTypes &Types) { FSupportedSummaryTypes = Types; }

    TKestGridRelationMode GetRelationMode() const { return FRelationMode; }
    void SetRelationMode(TKestGridRelationMode Mode) { FRelationMode = Mode; }
    // Asks the view (QueryRelation) when there is none yet; nullptr when it gave none.
    TKestModelAbstract *GetRelationModel();
    void SetRelationModel(std::unique_ptr<TKestModelAbstract> Model, const TModelIndex &ParentIndex);
    TDataSource *GetRelationDataSource() const;
    // A new dataset-backed relation model over DataSource; nullptr removes the relation model.
    void SetRelationDataSource(TDataSource *DataSource);
    TModelIndex GetRelationParentIndex() const { return FRelationParentIndex; }

    void SetForeignKey(int Column, TModelItemDataRole KeyRole, TModelItemDataRole MasterRole);
    void SetForeignKey(const QString &ColumnName, TModelItemDataRole KeyRole, TModelItemDataRole MasterRole);
    int GetForeignKeyColumn() const { return FForeignKeyColumn; }
    QString GetForeignKeyColumnName() const;
    TModelItemDataRole GetforeignKeyRole() const { return FForeignKeyRole; }
    TModelItemDataRole GetForeignKeyMasterRole() const { return FForeignKeyMasterRole; }

    void SetRoleMapping(TModelItemDataRole Role, const QString &ColumnName, TModelItemDataRole ColumnRole);
    void SetRoleMapping(TModelItemDataRole Role, int Column, TModelItemDataRole ColumnRole);
    int GetForeignColumnMapping(TModelItemDataRole Role) const;
    QString GetForeignColumnNameMapping(TModelItemDataRole Role) const;
    TModelItemDataRole GetForeignRoleMapping(TModelItemDataRole Role) const;

    TKestGridModelController *GetController() const { return FModelController; }

    // Row is a model row; -1 gives False.
    bool GetValue(int Row, TModelItemDataRole Role, Variant &Value) override;
    bool GetValueRef(int Row, TModelItemDataRole Role, Variant &Buffer, const Variant *&Value) override;
    void GetValueRefs(std::span<const int> Rows, TModelItemDataRole Role, TKestModelValueRefs &Refs) override;
    bool GetIntegerValues(TModelItemDataRole Role, std::span<const int64_t> &Values) override;
    bool ReadIntegers(std::span<const int> Rows, TModelItemDataRole Role, std::span<int64_t> Values) override;
    bool ReadTexts(std::span<const int> Rows, TModelItemDataRole Role, std::span<const QString *> Texts) override;
    size_t ReadLeadingIntegers(std::span<const int> Rows, TModelItemDataRole Role, std::span<int64_t> Values) override;
    bool SetValue(int Row, TModelItemDataRole Role, const Variant &Value);
    // The first relation row whose key column (display role) equals the key, case-sensitively.
    TModelIndex FindRelationModelIndex(const Variant &ForeignKeyValue) const;

    // The same values as the model stores them (a relation still followed), not brought to
    // the kind of the column's default value: what the column's value filter lists and
    // compares, so that a typed column filters alike whatever editor shows it.
    TKestGridValueBinding &StoredValues() { return FStoredValues; }

private:
    class TStoredValues : public TKestGridValueBinding
    {
    public:
        explicit TStoredValues(TKestGridModelDataBinding &Binding) : FBinding(Binding) {}
        int GetColumn() const override { return FBinding.GetColumn(); }
        TModelItemDataRole GetSortRole() const override { return FBinding.GetSortRole(); }
        bool GetValue(int Row, TModelItemDataRole Role, Variant &Value) override;
        bool GetValueRef(int Row, TModelItemDataRole Role, Variant &Buffer, const Variant *&Value) override;
        void GetValueRefs(std::span<const int> Rows, TModelItemDataRole Role, TKestModelValueRefs &Refs) override;
        bool GetIntegerValues(TModelItemDataRole Role, std::span<const int64_t> &Values) override;
        bool ReadIntegers(std::span<const int> Rows, TModelItemDataRole Role, std::span<int64_t> Values) override;
        bool ReadTexts(std::span<const int> Rows, TModelItemDataRole Role, std::span<const QString *> Texts) override;
        size_t ReadLeadingIntegers(std::span<const int> Rows, TModelItemDataRole Role,
                                   std::span<int64_t> Values) override;

    private:
        TKestGridModelDataBinding &FBinding;
    };

    // The value read from the model or the relation, before any default kind.
    bool ReadStoredValue(int Row, TModelItemDataRole Role, Variant &Value);

    int RelationColumnByName(const QString &Name) const;
    bool HasRoleMapping(TModelItemDataRole Role) const { return FForeignColumnRoleMap.count(Role) != 0; }
    TModelIndex RelationIndexFor(int Row, TModelItemDataRole Role, TModelItemDataRole &MappedRole) const;
    bool UsesRelation(TModelItemDataRole Role) const
    {
        return FRelationMode == ForeignKeyRelation && Role != FForeignKeyMasterRole;
    }
    // Whether the model's own cells in Role are what is read (no relation stands in), so
    // that its typed reads may answer; the binding's values also take no default values.
    bool ReadsModelCells(TModelItemDataRole Role, bool WithDefaults) const;
    // Brings Value to the type of the column's default value in Role, when there is one
    // and the conversion keeps the value; otherwise, and for a currency amount, Value
    // stays as it is.
    void ApplyDefaultType(TModelItemDataRole Role, Variant &Value) const;
    QString RelationHeaderName(int Column) const;

    TKestGridModelController *FModelController; // not owned
    int FColumn;
    TModelItemDataRole FDisplayRole = DisplayRole;
    TModelItemDataRole FEditRole = EditRole;
    TModelItemDataRole FSortRole = DisplayRole;
    TModelItemDataRole FSummaryRole = DisplayRole;
    TKestGridSummaryTypes FSupportedSummaryTypes;
    TKestGridRelationMode FRelationMode = NoRelation;
    std::unique_ptr<TKestModelAbstract> FRelationModel;
    TModelIndex FRelationParentIndex;
    int FForeignKeyColumn = 0;
    TModelItemDataRole FForeignKeyMasterRole = EditRole;
    TModelItemDataRole FForeignKeyRole = DisplayRole;
    std::map<TModelItemDataRole, TKestGridIndexColumn> FForeignColumnRoleMap;
    TStoredValues FStoredValues{*this};
};

// The argument of the view's QueryRelation callback.
class TKestGridRelationEventArgs : public TKestBaseEventArgs
{
public:
    TKestGridRelationEventArgs(TKestGridModelController *Controller, TKestGridModelDataBinding *Binding)
        : FController(Controller), FDataBinding(Binding)
    {
    }
    TKestGridModelController *GetController() const { return FController; }
    TKestGridModelDataBinding *GetDataBinding() const { return FDataBinding; }

private:
    TKestGridModelController *FController;  // not owned
    TKestGridModelDataBinding *FDataBinding; // not owned
};
