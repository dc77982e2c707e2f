/*
 * Turns an editor kind into a factory for its repository, and fills a repository with the settings
 * its model column publishes as header data. The two steps are separate: a caller runs the factory
 * to get a repository, then passes it with the column's binding to have the settings applied.
 * Header values are untyped variants, so each is tested for a usable type before it is converted.
 * One that is missing or of the wrong type leaves the repository's own setting as it was.
 */
#include "KestGridEditorKinds.h"

#include "KestGridCheckBoxEditor.h"
#include "KestGridComboEditors.h"
#include "KestGridDateTimeEditors.h"
#include "KestGridLookupComboBoxEditor.h"
#include "KestGridMemoEditor.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridNumericEditor.h"
#include "KestGridPictureEditor.h"
#include "KestGridStringEditor.h"

#include <algorithm>
#include <limits>

namespace {

// The result is a callable, not a repository: each call of it makes a separate instance, owned by
// whoever called.
template <class TRepository>
TKestGridEditorRepositoryClass ClassOf()
{
    return [] { return std::make_unique<TRepository>(); };
}

} // namespace

TKestGridEditorRepositoryClass StandardRepositoryClass(TKestGridEditorKind Kind, int Decimals)
{
    using K = TKestGridEditorKind;
    switch (Kind) {
    case K::String:
        return ClassOf<TKestGridStringEditorRepository>();
    case K::Memo:
        return ClassOf<TKestGridMemoEditorRepository>();
    case K::ComboBoxMemo:
        return ClassOf<TKestGridComboBoxMemoEditorRepository>();
    case K::LookupComboBox:
        return ClassOf<TKestGridLookupComboBoxEditorRepository>();
    case K::Picture:
        return ClassOf<TKestGridPictureEditorRepository>();
    case K::PictureComboBox:
        return ClassOf<TKestGridPictureComboBoxEditorRepository>();
    case K::Numeric:
        // Only a negative count keeps the default; 0 is a real request for no decimals and takes
        // the branch below.
        if (Decimals < 0)
            return ClassOf<TKestGridNumericEditorRepository>();
        // Decimals is captured by value because the factory runs after this function has returned.
        return [Decimals] {
            auto Repository = std::make_unique<TKestGridNumericEditorRepository>();
            Repository->SetDecimals(Decimals);
            return std::unique_ptr<TKestGridEditorRepositoryAbstract>(std::move(Repository));
        };
    case K::CheckBox:
        return ClassOf<TKestGridCheckBoxEditorRepository>();
    case K::Date:
        return ClassOf<TKestGridDateEditorRepository>();
    case K::Time:
        return ClassOf<TKestGridTimeEditorRepository>();
    case K::Custom:
        break;
    }
    // Reached for Custom and for a number outside the enumeration. The factory returned is empty,
    // so test it before calling it.
    return {};
}

std::optional<TAlignment> HeaderAlignment(const TKestGridModelDataBinding &Binding)
{
    TKestGridModelController *Controller = Binding.GetController();
    if (!Controller || !Controller->HasModel())
        return std::nullopt;
    const Variant Alignment = Controller->GetHeaderData(Binding.GetColumn(), AlignmentRole);
    if (!Alignment.IsOrdinal())
        return std::nullopt;
    const int Value = Alignment.ToInteger();
    // The range is checked before the cast, so a stray number never becomes a TAlignment that the
    // switches over it don't handle.
    if (Value < taLeftJustify || Value > taCenter)
        return std::nullopt;
    return TAlignment(Value);
}

void ApplyHeaderData(TKestGridEditorRepositoryAbstract &Repository, const TKestGridModelDataBinding &Binding)
{
    TKestGridModelController *Controller = Binding.GetController();
    if (!Controller || !Controller->HasModel())
        return;
    const int Column = Binding.GetColumn();
    const auto Header = [&](TModelItemDataRole Role) { return Controller->GetHeaderData(Column, Role); };

    if (const std::optional<TAlignment> Alignment = HeaderAlignment(Binding))
        Repository.SetAlignment(*Alignment);
    // A text field's size limits typing and pastes in every kind that edits text; a
    // longer stored text is still kept whole.
    const Variant Size = Header(MaxLengthRole);
    // Clamped in 64 bits before narrowing: a size of 3000000000 becomes 2147483647 instead of
    // wrapping negative. Zero, negative and non-integer sizes give 0, which below means that no
    // limit is set.
    const int MaxLength = Size.IsInteger() && Size.ToInt64() > 0
                              ? int(std::min<int64_t>(Size.ToInt64(), std::numeric_limits<int>::max()))
                              : 0;
    // The cast also matches classes derived from the string repository. Text repositories return
    // here, so the numeric roles are never requested for them.
    if (auto *Text = dynamic_cast<TKestGridStringEditorRepository *>(&Repository)) {
        if (MaxLength > 0)
            Text->SetMaxLength(MaxLength);
        return;
    }
    if (auto *Memo = dynamic_cast<TKestGridMemoEditorRepository *>(&Repository)) {
        if (MaxLength > 0)
            Memo->SetMaxLength(MaxLength);
        return;
    }
    auto *Numeric = dynamic_cast<TKestGridNumericEditorRepository *>(&Repository);
    if (!Numeric)
        return;
    if (const Variant Currency = Header(CurrencyRole); !Currency.IsEmpty())
        Numeric->SetCurrency(VariantToCheckState(Currency));
    if (const Variant Format = Header(DisplayFormatRole); Format.IsString())
        Numeric->SetFormat(Format.ToString());
    if (const Variant Precision = Header(PrecisionRole); Precision.IsOrdinal())
        Numeric->SetPrecision(Precision.ToInteger());
    // Limits of 0 and 0 are a field's way of saying it has none.
    const Variant Minimum = Header(MinValueRole), Maximum = Header(MaxValueRole);
    const auto IsZero = [](const Variant &Limit) { return Limit.IsOrdinal() && Limit.ToInt64() == 0; };
    // Both limits must be zero to be dropped: 0 and 100 sets both, while 0 with no maximum sets a
    // minimum of 0 alone. This return leaves the whole function, so settings unrelated to limits
    // belong above it.
    if (IsZero(Minimum) && IsZero(Maximum))
        return;
    if (Minimum.IsOrdinal())
        Numeric->SetMinimum(double(Minimum.ToInt64()));
    if (Maximum.IsOrdinal())
        Numeric->SetMaximum(double(Maximum.ToInt64()));
}
