#pragma once

// The editor kinds and the standard repository of each. Which kind a column gets (by its
// editor type, or by the field type of its model column) is the table view's choice; this
// library makes the repositories.
//
//   kind              repository
//   String            string
//   Memo              memo
//   ComboBoxMemo      memo combo
//   Numeric           numeric (with the decimals asked for)
//   CheckBox          check box
//   LookupComboBox    lookup combo box
//   Date / Time       date / time
//   Picture           picture
//   PictureComboBox   picture combo
//   Custom            none: the column names its own class

#include "KestGridContracts.h"
#include "KestGridEditorRepository.h"

#include <cstdint>
#include <optional>

class TKestGridModelDataBinding;

enum class TKestGridEditorKind : uint8_t {
    String,
    Memo,
    ComboBoxMemo,
    Numeric,
    CheckBox,
    LookupComboBox,
    Date,
    Time,
    Picture,
    PictureComboBox,
    Custom,
};

// Makes new, not yet initialised repositories of the kind; empty for Custom. Decimals
// below 0 keep the numeric repository's default.
TKestGridEditorRepositoryClass StandardRepositoryClass(TKestGridEditorKind Kind, int Decimals = -1);

// The header data of the bound model column in the alignment role, when it is an ordinal
// alignment; nothing without a model.
std::optional<TAlignment> HeaderAlignment(const TKestGridModelDataBinding &Binding);

// Takes the header data of the bound model column into the repository: the alignment
// (when ordinal), for a string repository the maximum length (a text field's size), and
// for a numeric repository the currency flag, display format, precision and a
// whole-number minimum and maximum.
void ApplyHeaderData(TKestGridEditorRepositoryAbstract &Repository, const TKestGridModelDataBinding &Binding);
