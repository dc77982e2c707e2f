/*
 * Carries the parts of the grid model shared by its implementations: bulk column reads,
 * notifications and value helpers. The bulk reads turn row numbers into indexes or offsets and
 * rely on the model's own per-cell or whole-column getters. Each notification goes to a handler if
 * one is set, and some batch notifications fall back to single ones.
 */
#include "KestGridModel.h"

#include "KestAssert.h"
#include "KestIsoDateTime.h"

#include <chrono>

TModelIndex TModelIndex::GetParent() const
{
    return M ? M->GetParent(*this) : TModelIndex::Null();
}

void TKestModelAbstract::GetColumnDataRefs(int Column, std::span<const int> Rows, const TModelIndex &Parent,
                                           TModelItemDataRole Role, TKestModelValueRefs &Refs)
{
    Refs.Reset(Rows.size());
    for (size_t I = 0; I < Rows.size(); ++I) {
        const TModelIndex Index = CreateIndex(Rows[I], Column, Parent);
        if (Index.IsValid())
            Refs.ReadRef(I, [&](Variant &Buffer, const Variant *&Value) { return GetDataRef(Index, Role, Buffer, Value); });
    }
}

// Copies the requested rows out of the column's stored integers, which are indexed by row number.
// False can come after some of Values is written: with 3 stored integers and Rows {0, 5},
// Values[0] is filled before row 5 fails, so use Values only on true.
bool TKestModelAbstract::ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &Parent,
                                            TModelItemDataRole Role, std::span<int64_t> Values)
{
    KEST_ASSERT(Values.size() == Rows.size());
    std::span<const int64_t> Stored;
    if (!GetColumnIntegers(Column, Parent, Role, Stored))
        return false;
    for (size_t I = 0; I < Rows.size(); ++I) {
        if (Rows[I] < 0 || size_t(Rows[I]) >= Stored.size())
            return false;
        Values[I] = Stored[size_t(Rows[I])];
    }
    return true;
}

QString TKestModelAbstract::GetLastError()
{
    // Swapping with an empty string hands over the text and clears it, so a second call returns
    // empty until another error is set.
    QString Result;
    Result.swap(FLastError);
    return Result;
}

void TKestModelAbstract::AboutToBeResetEvent()
{
    if (OnAboutToBeReset)
        OnAboutToBeReset(this);
}

void TKestModelAbstract::ResetEvent()
{
    if (OnReset)
        OnReset(this);
}

void TKestModelAbstract::LayoutChangedEvent()
{
    if (OnLayoutChange)
        OnLayoutChange(this);
}

void TKestModelAbstract::DataChangedEvent(const TModelIndex &Index)
{
    if (OnDataChange)
        OnDataChange(this, Index);
}

void TKestModelAbstract::DataChangesEvent(std::span<const TModelIndex> Indexes)
{
    // The batch handler replaces the single one; calling both would report each change twice.
    if (OnDataChanges) {
        OnDataChanges(this, Indexes);
        return;
    }
    for (const TModelIndex &Index : Indexes)
        DataChangedEvent(Index);
}

void TKestModelAbstract::InsertRowEvent(const TModelIndex &Parent, int Row)
{
    if (OnRowInsert)
        OnRowInsert(this, Parent, Row);
}

void TKestModelAbstract::InsertRowsEvent(const TModelIndex &Parent, int StartRow, int EndRow)
{
    if (OnRowsInsert) {
        OnRowsInsert(this, Parent, StartRow, EndRow);
        return;
    }
    // EndRow is inclusive: 3 to 5 makes three calls, in ascending order.
    for (int Row = StartRow; Row <= EndRow; ++Row)
        InsertRowEvent(Parent, Row);
}

void TKestModelAbstract::RemoveRowsEvent(const TModelIndex &Parent, int StartRow, int EndRow)
{
    if (OnRowsRemove)
        OnRowsRemove(this, Parent, StartRow, EndRow);
}

// ---------------------------------------------------------------------------------------
// Unit routines

bool IsBlankValue(const Variant &Value)
{
    // Zero, false and a string of spaces are not blank.
    if (Value.IsEmptyOrNull())
        return true;
    if (Value.IsString())
        return Value.ToString().isEmpty();
    if (Value.IsBytes())
        return Value.ToBytes().isEmpty();
    return false;
}

QString ModelValueToText(const Variant &Value)
{
    if (Value.IsNull())
        return QStringLiteral("Null");
    if (!Value.IsDateTime())
        return Value.ToString();
    const TDateTime Days = Value.ToDateTime();
    try {
        // Tested before the time part, so a value with both parts zero reads as a time, not a
        // date.
        if (DateOf(Days) == 0)
            return IsoTimeText(Days);
        if (TimeOf(Days) != 0)
            return IsoDateTimeText(Days);
        return IsoDateText(Days);
    } catch (const EDateTimeError &) {
        // Outside the calendar: show the number rather than fail while painting.
        return QString::number(Days, 'g', 17);
    }
}

uint32_t GetTickCountValue()
{
    // A monotonic clock, so wall-clock adjustments don't disturb measured intervals; its epoch is
    // arbitrary, and only differences mean something.
    const auto Now = std::chrono::steady_clock::now().time_since_epoch();
    return TickCountFromMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
}
