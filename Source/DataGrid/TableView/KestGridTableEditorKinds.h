#pragma once

// The editor-kind factory of table columns. A column's editor type (or, for the automatic
// type, the field type of its model column) chooses an editor kind and the summary types
// the column supports. Each kind makes the editors library's standard repository unless a
// factory is registered for it (RegisterEditorKind), so every column gets a repository
// once and keeps it: the column caches it. A custom column makes its own repository class
// (SetCustomEditorRepositoryClass), else the factory registered for the custom kind; one
// of them must be set.
//
//   editor type                          kind          summaries
//   String, Table, unknown values        String        count
//   Memo / ComboBoxMemo / LookupComboBox Memo / ...    count
//   Numeric                              Numeric       all
//   CheckBox                             CheckBox      unchanged
//   DateTime, Date                       Date          min, max, count
//   Time                                 Time          all
//   Picture / ComboBoxPicture            Picture / ... count
//   Custom                               Custom        count
//   Auto: by field type (see ChooseEditorKind); integer keys (large integers and
//   auto-increment fields) are numeric, unknown field types strings.

#include "KestGridContracts.h"
#include "KestGridEditorKinds.h"
#include "KestGridEditorRepository.h"
#include "KestGridSummary.h"

#include <functional>
#include <memory>

class TKestGridTableColumn;
class TKestGridTableView;

struct TKestGridEditorChoice
{
    TKestGridEditorKind Kind = TKestGridEditorKind::String;
    TKestGridSummaryTypes Summaries;
    bool KeepSummaries = false; // the binding's supported types stay as they are
    int Decimals = -1;          // numeric kinds of floating and BCD fields: 2 and 5
};

// What a kind factory gets: the column's numeric settings are read from the model's
// header data by the numeric editors themselves (HeaderData(role)).
struct TKestGridEditorKindRequest
{
    TKestGridTableView *View = nullptr;     // not owned
    TKestGridTableColumn *Column = nullptr; // not owned
    TKestGridEditorChoice Choice;
    std::function<Variant(TModelItemDataRole Role)> HeaderData;
};

using TKestGridEditorKindFactory =
    std::function<std::unique_ptr<TKestGridEditorRepositoryAbstract>(const TKestGridEditorKindRequest &Request)>;

// Replaces the factory of a kind; answers the previous one.
TKestGridEditorKindFactory RegisterEditorKind(TKestGridEditorKind Kind, TKestGridEditorKindFactory Factory);
TKestGridEditorChoice ChooseEditorKind(int EditorType, int FieldType);
// The repository for a column: chosen kind, supported summaries on the binding, the
// model's alignment; nullptr when no factory serves the kind.
std::unique_ptr<TKestGridEditorRepositoryAbstract> CreateEditorRepositoryByKind(TKestGridTableView &View,
                                                                                TKestGridTableColumn &Column);
