#pragma once

// Which editor repository a column gets: the lookup behind the table view's editor-kind
// factory. A column names an editor type; AutoEditorType lets the field type of the bound
// model column decide.
//
//   editor type                          repository        supported summaries
//   String, Table, unknown values        string            count
//   Numeric                              numeric           all
//   CheckBox                             check box         left as they are
//   DateTime, Date                       date              min, max, count
//   Time                                 time              all
//   Memo, ComboBoxMemo, LookupComboBox,
//   Picture, ComboBoxPicture             string for now    count
//   Custom                               the given class   count
//
//   field type (AutoEditorType)                              repository
//   string, memo and wide kinds                              string (count)
//   small, word, integer, long word, byte, large, auto-inc   numeric (all)
//   float, currency, extended, single                        numeric, 2 decimals (all)
//   BCD, formatted BCD                                       numeric, 5 decimals (all)
//   Boolean                                                  check box (left as they are)
//   date, date-time, time stamp                              date (min, max, count)
//   time                                                     time (min, max, count)
//   everything else (blobs, bytes, unknown)                  string (count)
//
// Every column gets a repository, so a column asks once and keeps its answer: SQLite
// INTEGER keys (large-integer and auto-increment fields) show as numbers.

#include "KestGridContracts.h"
#include "KestGridEditorRepository.h"
#include "KestGridSummary.h"

#include <optional>

class TKestGridModelDataBinding;

struct TKestGridEditorKind
{
    // Makes a new, not yet initialised repository of the kind.
    TKestGridEditorRepositoryClass RepositoryClass;
    // The summary types to give the column's binding; none: leave the binding's.
    std::optional<TKestGridSummaryTypes> SummaryTypes;
};

// CustomClass serves CustomEditType; without one that type falls back to the string kind.
TKestGridEditorKind EditorKindOf(TKestGridEditorType EditorType, int FieldType,
                                 const TKestGridEditorRepositoryClass &CustomClass = {});

// Takes the header data of the bound model column into the repository: the alignment
// (when ordinal), and for a numeric repository the currency flag, display format,
// precision and a whole-number minimum and maximum.
void ApplyHeaderData(TKestGridEditorRepositoryAbstract &Repository, const TKestGridModelDataBinding &Binding);
