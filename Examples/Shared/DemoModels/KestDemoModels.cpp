/*
 * Generates a flat table of records in memory and serves it to grid views through the model
 * interface. The constructor fills FValues once, and its size stays fixed afterwards. Reads go
 * cell by cell through GetData or in bulk through ReadColumnIntegers and ReadColumnTexts; SetData
 * writes straight into the record and then announces the change. The traits type supplies the row
 * count and the type and conversions of column 1. The template bodies live here, so the
 * instantiations at the end are what other sources link to.
 */
#include "KestDemoModels.h"

#include "KestAssert.h"
#include "KestDateTime.h"

#include <algorithm>

namespace {

// In column order, parallel to Types in GetHeaderData and to the cases in GetData and SetData. All
// must agree with ColumnCount, which guards the indexing.
const char *const ColumnTitles[] = {"Boolean", "Integer", "String", "Date", "Time"};

// "String = " followed by Row (not negative) in decimal, in one allocation: the text of
// every generated row, so the large model is made quickly.
QString RowText(int Row)
{
    static const QString Prefix = QStringLiteral("String = ");
    char16_t Digits[10];
    int Count = 0;
    // Collects the digits lowest first, and at least one, so that row 0 gives "0". Ten places hold
    // the largest 32-bit int. Row 305 is stored as 5, 0, 3 and turned round by the reverse copy.
    do {
        Digits[Count++] = char16_t(u'0' + Row % 10);
        Row /= 10;
    } while (Row > 0);
    // The size has to be exact, as the characters start out undefined and the two copies below
    // fill every one: 9 for the prefix and 3 digits make 12 for row 305.
    QString Text(Prefix.size() + Count, Qt::Uninitialized);
    QChar *Out = std::copy(Prefix.cbegin(), Prefix.cend(), Text.data());
    std::reverse_copy(Digits, Digits + Count, Out);
    return Text;
}

} // namespace

template <typename TTraits>
TKestDemoItemModel<TTraits>::TKestDemoItemModel()
{
    FValues.resize(size_t(TTraits::RowCount));
    const TDateTime Noon = EncodeTime(12, 0, 0, 0);
    int Year = 2013;
    int Month = 1;
    int Day = 1;
    // Days within a month are consecutive date numbers.
    TDateTime MonthStart = EncodeDate(Year, Month, 1);
    for (int I = 0; I < TTraits::RowCount; ++I) {
        TDataItem &Item = FValues[size_t(I)];
        Item.v0 = true;
        Item.v1 = TValue(I);
        Item.v2 = RowText(I);
        Item.v4 = Noon;
        // The rollover waits for the next row, so Day may stand at 29 between rows but is never
        // stored so. Rows 30 and 31 both hold 2013-01-28; Day then becomes 29, and row 32 gets
        // 2013-02-01.
        if (Day > 28) {
            Day = 1;
            if (++Month > 12) {
                Month = 1;
                ++Year;
            }
            MonthStart = EncodeDate(Year, Month, 1);
        }
        Item.v3 = MonthStart + (Day - 1);
        if (I % 10 != 0)
            ++Day;
    }
}

template <typename TTraits>
void TKestDemoItemModel<TTraits>::Unsupported(int Line)
{
    // Each stub passes its own __LINE__, so the report tells which operation was called. As this
    // does not return, the bool stubs need no return value.
    KestAssertionFailed(TTraits::SourcePath, Line);
}

template <typename TTraits>
bool TKestDemoItemModel<TTraits>::HasIndex(int Row, int Column, const TModelIndex &Parent)
{
    // A valid parent has no cells below it: the table is flat.
    return !Parent.IsValid() && Row >= 0 && Row < int(FValues.size()) && Column >= 0 && Column < ColumnCount;
}

template <typename TTraits>
TModelIndex TKestDemoItemModel<TTraits>::CreateIndex(int Row, int Column, const TModelIndex &)
{
    // Does no range check; HasIndex answers that beforehand, and GetData and SetData check again
    // through InRange.
    return TModelIndex(this, Row, Column);
}

template <typename TTraits>
TModelIndex TKestDemoItemModel<TTraits>::GetParent(const TModelIndex &)
{
    return TModelIndex::Null();
}

template <typename TTraits>
int TKestDemoItemModel<TTraits>::GetRowCount(const TModelIndex &)
{
    return int(FValues.size());
}

template <typename TTraits>
int TKestDemoItemModel<TTraits>::GetColumnCount(const TModelIndex &)
{
    return ColumnCount;
}

template <typename TTraits>
bool TKestDemoItemModel<TTraits>::HasChildren(const TModelIndex &)
{
    return false;
}

template <typename TTraits>
bool TKestDemoItemModel<TTraits>::InRange(const TModelIndex &Index)
{
    const TModelIndex Parent = Index.GetParent();
    return Index.IsValid() && Index.Row >= 0 && Index.Row < GetRowCount(Parent) && Index.Column >= 0
           && Index.Column < GetColumnCount(Parent);
}

template <typename TTraits>
bool TKestDemoItemModel<TTraits>::GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role)
{
    // Cleared first, so that a refused index or an unanswered role cannot leave the caller's old
    // value standing.
    Value = Variant();
    if (!InRange(Index))
        return false;
    const TDataItem &Item = FValues[size_t(Index.Row)];
    if (Role == CheckStateRole) {
        if (Index.Column == 0)
            Value = Variant(Item.v0);
        return true;
    }
    // A role the model has nothing for is still a success, with an empty value; False is kept for
    // an index out of range.
    if (Role != DisplayRole && Role != EditRole)
        return true;
    switch (Index.Column) {
    case 0: Value = Variant(Item.v0); break;
    case 1: Value = TTraits::ToVariant(Item.v1); break;
    case 2: Value = Variant(Item.v2); break;
    case 3: Value = Variant::FromDateTime(Item.v3); break;
    case 4: Value = Variant::FromDateTime(Item.v4); break;
    }
    return true;
}

template <typename TTraits>
bool TKestDemoItemModel<TTraits>::ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &,
                                                     TModelItemDataRole Role, std::span<int64_t> Values)
{
    // GetData makes an integer of column 1 only when it holds whole numbers.
    if constexpr (!std::is_integral_v<TValue>) {
        (void)Column, (void)Rows, (void)Role, (void)Values;
        return false;
    } else {
        if (Column != 1 || (Role != DisplayRole && Role != EditRole))
            return false;
        // Values needs room for as many entries as Rows, which is not checked. A bad row number
        // stops the pass with False after earlier entries were written, so the results count only
        // on True.
        for (size_t I = 0; I < Rows.size(); ++I) {
            if (Rows[I] < 0 || size_t(Rows[I]) >= FValues.size())
                return false;
            Values[I] = int64_t(FValues[size_t(Rows[I])].v1);
        }
        return true;
    }
}

template <typename TTraits>
bool TKestDemoItemModel<TTraits>::ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &,
                                                  TModelItemDataRole Role, std::span<const QString *> Texts)
{
    if (Column != 2 || (Role != DisplayRole && Role != EditRole))
        return false;
    for (size_t I = 0; I < Rows.size(); ++I) {
        if (Rows[I] < 0 || size_t(Rows[I]) >= FValues.size())
            return false;
        // Hands out pointers into the records, not copies. They last as long as the model because
        // FValues is not resized, but a later SetData changes the text they point to.
        Texts[I] = &FValues[size_t(Rows[I])].v2;
    }
    return true;
}

template <typename TTraits>
bool TKestDemoItemModel<TTraits>::SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role)
{
    // Stricter than reading: GetData answers the display role too, but only the edit role may
    // write.
    if (Role != EditRole || !InRange(Index))
        return false;
    TDataItem &Item = FValues[size_t(Index.Row)];
    switch (Index.Column) {
    case 0: Item.v0 = Value.ToBoolean(); break;
    // FromVariant may throw, as the integer model does for 2147483648. The record is then
    // unchanged and no change is announced.
    case 1: Item.v1 = TTraits::FromVariant(Value); break;
    case 2: Item.v2 = Value.ToString(); break;
    case 3: Item.v3 = Value.ToDateTime(); break;
    case 4: Item.v4 = Value.ToDateTime(); break;
    }
    // Sent after the store, so a listener that reads the cell again gets the new value.
    DataChangedEvent(Index);
    return true;
}

template <typename TTraits>
Variant TKestDemoItemModel<TTraits>::GetHeaderData(int Section, int, TModelItemDataRole Role)
{
    if (Section < 0 || Section >= ColumnCount)
        return Variant();
    if (Role == DataTypeRole) {
        // Only column 1 differs between the models: ftInteger in one, ftSingle in the other.
        const TFieldType Types[] = {ftBoolean, TTraits::ValueFieldType, ftString, ftDate, ftTime};
        return Variant(int(Types[Section]));
    }
    if (Role == DisplayRole)
        return Variant(QString::fromLatin1(ColumnTitles[Section]));
    return Variant();
}

template <typename TTraits>
TModelItemFlags TKestDemoItemModel<TTraits>::GetFlags(const TModelIndex &)
{
    return TModelItemFlags{ItemEditable, ItemEnabled};
}

template <typename TTraits>
void TKestDemoItemModel<TTraits>::Reset()
{
    // Only tells the views to read everything again, in the order before and after; the records
    // are not regenerated, so edits stay.
    AboutToBeResetEvent();
    ResetEvent();
}

// clang-format off
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::SetHeaderData(int, int, const Variant &) { Unsupported(__LINE__); }
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::InsertRow(int, const TModelIndex &) { Unsupported(__LINE__); }
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::InsertColumns(int, int, const TModelIndex &) { Unsupported(__LINE__); }
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::InsertColumn(int, const TModelIndex &) { Unsupported(__LINE__); }
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::RemoveRows(int, int, const TModelIndex &) { Unsupported(__LINE__); }
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::RemoveRow(int, const TModelIndex &) { Unsupported(__LINE__); }
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::RemoveColumns(int, int, const TModelIndex &) { Unsupported(__LINE__); }
template <typename TTraits>
bool TKestDemoItemModel<TTraits>::RemoveColumn(int, const TModelIndex &) { Unsupported(__LINE__); }
// SetData overwrites the records in place and keeps no earlier values, so there is nothing to go
// back to.
template <typename TTraits>
void TKestDemoItemModel<TTraits>::Revert() { Unsupported(__LINE__); }
// clang-format on

template class TKestDemoItemModel<TKestSummaryDemoTraits>;
// The header declares both instantiations extern, so a further traits type needs its own line here
// as well.
template class TKestDemoItemModel<TKestGridTestTraits>;
