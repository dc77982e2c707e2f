#pragma once

// The item model contract of the grid: a flat table of rows and columns whose cells are
// addressed by a TModelIndex and read and written per role.
//
// Every model of the system is flat: each row is a child of the null index, GetParent
// answers the null index and HasChildren False. The Parent arguments are there so that
// a hierarchical model could be written against the same contract; callers pass the
// null index.
//
// A model reports its changes through six events (sender first); only a model
// controller subscribes to them. A full reset is always the pair OnAboutToBeReset then
// OnReset, with nothing in between.

#include "KestSet.h"
#include "KestVariant.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TKestModelAbstract;

// Which aspect of a cell or of a column header is read or written. A role a model does
// not know yields an empty variant (and False for cell data).
enum TModelItemDataRole : uint8_t {
    DisplayRole = 0,        // cell: value to show; header: the column's (field) name
    TitleRole = 1,          // header: caption (display label, else the name)
    EditRole = 2,           // cell: value to edit
    AlignmentRole = 7,      // header: byte, 0 left, 1 right, 2 centre
    CheckStateRole = 10,    // cell: check-box state (Boolean)
    AutoGenerateRole = 11,  // header: Boolean, the data source fills the column itself
    DataTypeRole = 32,      // header: the field-type ordinal (TFieldType) as a byte
    DisplayFormatRole = 33, // header: display format string
    EditFormatRole = 34,    // header: edit format string
    MinValueRole = 35,      // header: minimum value
    MaxValueRole = 36,      // header: maximum value
    PrecisionRole = 37,     // header: precision (Integer)
    CurrencyRole = 38,      // header: Boolean, the value is a currency amount
    MaxLengthRole = 39,     // header: the most characters of a text column (Integer), when it has a limit
    NoRole = 100,           // a column binding's "no role mapped"
};

// Flag ordinals of a cell. ItemEditable is the one the grid reads; the others are set
// by models for completeness only.
enum TModelItemFlag : uint8_t {
    ItemSelectable = 0,
    ItemEditable = 1,
    ItemDragEnabled = 2,
    ItemDropEnabled = 4,
    ItemUserCheckable = 8,
    ItemEnabled = 16,
};
using TModelItemFlags = TSet<TModelItemFlag>;

// A cell of a model, copied freely. The null index is (-1, -1, nullptr, nullptr).
struct TModelIndex
{
    int Row = -1;
    int Column = -1;
    void *P = nullptr;                // opaque to all but the model that made the index
    TKestModelAbstract *M = nullptr; // not owned

    TModelIndex() = default;
    TModelIndex(TKestModelAbstract *Model, int Row, int Column, void *P = nullptr)
        : Row(Row), Column(Column), P(P), M(Model)
    {
    }
    static TModelIndex Create(TKestModelAbstract *Model, int Row, int Column, void *P = nullptr)
    {
        return TModelIndex(Model, Row, Column, P);
    }
    static TModelIndex Null() { return TModelIndex(); }

    // A model is set and neither Row nor Column is -1 (other negatives are not tested).
    bool IsValid() const { return M != nullptr && Row != -1 && Column != -1; }
    // The parent through the model; the null index without a model.
    TModelIndex GetParent() const;
    // Row, Column and model are equal; P is not compared.
    bool IsEqual(const TModelIndex &Index) const
    {
        return Row == Index.Row && Column == Index.Column && M == Index.M;
    }
    bool operator==(const TModelIndex &Index) const { return IsEqual(Index); }
};

// Keys pending edits and default values: a cell (or, with Row -1, a column) in a role.
struct TKestGridModelValueKey
{
    int Column = -1;
    int Row = -1;
    TModelItemDataRole Role = DisplayRole;

    bool operator==(const TKestGridModelValueKey &) const = default;
};

template <>
struct std::hash<TKestGridModelValueKey>
{
    size_t operator()(const TKestGridModelValueKey &Key) const
    {
        const uint64_t Mixed = (uint64_t(uint32_t(Key.Column)) << 40) ^ (uint64_t(uint32_t(Key.Row)) << 8)
                               ^ uint64_t(Key.Role);
        return std::hash<uint64_t>()(Mixed * 0x9E3779B97F4A7C15ull);
    }
};

// The in-place read every read path offers beside its copying one: Value points at the
// stored value when the source can hand it out, else at Buffer, filled by Read. On False
// *Value is what Read leaves in an empty variant (Buffer may hold an earlier value).
template <typename TRead>
bool ReadIntoBuffer(TRead &&Read, Variant &Buffer, const Variant *&Value)
{
    Value = &Buffer;
    if (Read(Buffer))
        return true;
    Buffer = Variant();
    Read(Buffer);
    return false;
}

// One column's values for a list of rows, read in one call: entry I is the value of the
// I-th row (a stored value in place or a copy in the entry's own buffer) and whether it
// was read, exactly as the row's own in-place read answers. Valid until the next Reset
// or until the source changes. Passes over many rows read in chunks of ChunkRows, so
// that the entries stay in cache while they are consumed.
class TKestModelValueRefs
{
public:
    static constexpr size_t ChunkRows = 1024;

    TKestModelValueRefs() = default;
    // Entries point into the object itself.
    TKestModelValueRefs(const TKestModelValueRefs &) = delete;
    TKestModelValueRefs &operator=(const TKestModelValueRefs &) = delete;

    // Count unread entries.
    void Reset(size_t Count)
    {
        FValues.assign(Count, &FEmpty);
        FRead.assign(Count, 0);
        if (FBuffers.size() < Count)
            FBuffers.resize(Count);
    }
    size_t Count() const { return FValues.size(); }
    const Variant &Value(size_t I) const { return *FValues[I]; }
    bool IsRead(size_t I) const { return FRead[I] != 0; }
    // Asks for every entry's value before any is read: stored values of scattered rows
    // then arrive together instead of one after the other.
    void Prefetch() const
    {
        for (const Variant *Value : FValues)
            __builtin_prefetch(Value);
    }
    // The same for the characters of the texts among the values, once these have come.
    void PrefetchTexts() const
    {
        for (const Variant *Value : FValues)
            if (const QString *Text = Value->StringIf())
                __builtin_prefetch(Text->constData());
    }

    // For sources. A stored value, read.
    void SetStored(size_t I, const Variant *Value)
    {
        FValues[I] = Value;
        FRead[I] = 1;
    }
    // The in-place read of one value, Read(Buffer, Value) as GetDataRef takes them.
    template <typename TRead>
    void ReadRef(size_t I, TRead &&Read)
    {
        FRead[I] = Read(FBuffers[I], FValues[I]) ? 1 : 0;
    }

private:
    std::vector<const Variant *> FValues;
    std::vector<uint8_t> FRead;
    std::vector<Variant> FBuffers; // by entry; kept across resets
    Variant FEmpty;
};

using TKestModelNotifyEvent = std::function<void(TKestModelAbstract *Sender)>;
using TKestModelDataChangeNotifyEvent = std::function<void(TKestModelAbstract *Sender, const TModelIndex &Index)>;
using TKestModelDataChangesNotifyEvent =
    std::function<void(TKestModelAbstract *Sender, std::span<const TModelIndex> Indexes)>;
// Row is the new row's number.
using TKestModelInsertRowNotifyEvent =
    std::function<void(TKestModelAbstract *Sender, const TModelIndex &Parent, int Row)>;
// StartRow and EndRow are the first and the last inserted row, inclusive.
using TKestModelInsertRowsNotifyEvent =
    std::function<void(TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow, int EndRow)>;
// StartRow and EndRow are the first and the last removed row, inclusive.
using TKestModelRemoveRowsNotifyEvent =
    std::function<void(TKestModelAbstract *Sender, const TModelIndex &Parent, int StartRow, int EndRow)>;

class TKestModelAbstract
{
public:
    TKestModelAbstract() = default;
    virtual ~TKestModelAbstract() = default;
    TKestModelAbstract(const TKestModelAbstract &) = delete;
    TKestModelAbstract &operator=(const TKestModelAbstract &) = delete;

    virtual bool HasIndex(int Row, int Column, const TModelIndex &Parent) = 0;
    virtual TModelIndex CreateIndex(int Row, int Column, const TModelIndex &Parent) = 0;
    virtual TModelIndex GetParent(const TModelIndex &Child) = 0;
    virtual int GetRowCount(const TModelIndex &Parent) = 0;
    virtual int GetColumnCount(const TModelIndex &Parent) = 0;
    virtual bool HasChildren(const TModelIndex &Parent) = 0;
    // False when the model cannot answer (Value is then left as it was or empty).
    virtual bool GetData(const TModelIndex &Index, Variant &Value, TModelItemDataRole Role) = 0;
    // The same read without a copy where the model stores the value (see ReadIntoBuffer);
    // by default through GetData.
    virtual bool GetDataRef(const TModelIndex &Index, TModelItemDataRole Role, Variant &Buffer, const Variant *&Value)
    {
        return ReadIntoBuffer([&](Variant &V) { return GetData(Index, V, Role); }, Buffer, Value);
    }
    // The in-place reads of one column's cells for many rows (see TKestModelValueRefs); a
    // row without a cell is unread and empty. By default through CreateIndex and
    // GetDataRef; a model that stores its values hands them out without either.
    virtual void GetColumnDataRefs(int Column, std::span<const int> Rows, const TModelIndex &Parent,
                                   TModelItemDataRole Role, TKestModelValueRefs &Refs);
    // A model that keeps a column's values in Role as one 64-bit integer per row may hand
    // them out here, so that a pass compares numbers instead of variants: True only when
    // every row has a cell whose value is an integer (never blank), Values[Row] being its
    // number, valid until the model changes. By default False.
    virtual bool GetColumnIntegers(int Column, const TModelIndex &Parent, TModelItemDataRole Role,
                                   std::span<const int64_t> &Values)
    {
        (void)Column, (void)Parent, (void)Role, (void)Values;
        return false;
    }
    // One column's cells for many rows as numbers, without a variant per cell, for a pass
    // that compares them: True when the cell of every row of Rows is an integer in Role,
    // Values[i] (Values has one entry per row) then being Rows[i]'s number; False when one
    // is not (Values then means nothing). A model that keeps typed records answers here
    // for its integer fields. By default from GetColumnIntegers.
    virtual bool ReadColumnIntegers(int Column, std::span<const int> Rows, const TModelIndex &Parent,
                                    TModelItemDataRole Role, std::span<int64_t> Values);
    // The same for texts: True when the cell of every row of Rows is a string in Role,
    // Texts[i] then pointing at Rows[i]'s text where the model keeps it, valid until the
    // model changes. By default False.
    virtual bool ReadColumnTexts(int Column, std::span<const int> Rows, const TModelIndex &Parent,
                                 TModelItemDataRole Role, std::span<const QString *> Texts)
    {
        (void)Column, (void)Rows, (void)Parent, (void)Role, (void)Texts;
        return false;
    }
    virtual bool SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role) = 0;
    // Reserved is 0 from every caller and read by no model.
    virtual Variant GetHeaderData(int Section, int Reserved, TModelItemDataRole Role) = 0;
    virtual bool SetHeaderData(int Section, int Reserved, const Variant &Value) = 0;
    virtual bool InsertRow(int Row, const TModelIndex &Parent) = 0;
    // True for a model whose store gives a new row's cells that were not typed their
    // values (a database column's DEFAULT, or NULL): a view then writes no editor
    // defaults into the rows it adds. By default False.
    virtual bool FillsNewRows() const { return false; }
    virtual bool InsertColumns(int Column, int Count, const TModelIndex &Parent) = 0;
    virtual bool InsertColumn(int Column, const TModelIndex &Parent) = 0;
    virtual bool RemoveRows(int Row, int Count, const TModelIndex &Parent) = 0;
    virtual bool RemoveRow(int Row, const TModelIndex &Parent) = 0;
    // False for a model that never removes rows of Parent, so that views offer no removal;
    // RemoveRows may still fail for a row (GetLastError tells why).
    virtual bool CanRemoveRows(const TModelIndex &Parent)
    {
        (void)Parent;
        return true;
    }
    virtual bool RemoveColumns(int Column, int Count, const TModelIndex &Parent) = 0;
    virtual bool RemoveColumn(int Column, const TModelIndex &Parent) = 0;
    virtual TModelItemFlags GetFlags(const TModelIndex &Index) = 0;
    // Writes pending edits to the store; on False GetLastError tells why.
    virtual bool Submit() = 0;
    virtual void Revert() = 0;
    // Re-reads everything; raises OnAboutToBeReset and OnReset.
    virtual void Reset() = 0;
    // A model that makes its rows known a part at a time makes them all known now, and
    // announces them before returning; False when its store failed to give them all
    // (GetLastError tells why), those that came being announced.
    virtual bool FetchAll() { return true; }

    // The text of the last failed Submit, once: the call clears it.
    QString GetLastError();

    // Notifiers: each raises its event when assigned, with this model as sender.
    void AboutToBeResetEvent();
    void ResetEvent();
    void LayoutChangedEvent();
    void DataChangedEvent(const TModelIndex &Index);
    // Cells that changed together (any rows and columns, each once); without an
    // OnDataChanges handler each is announced through OnDataChange.
    void DataChangesEvent(std::span<const TModelIndex> Indexes);
    void InsertRowEvent(const TModelIndex &Parent, int Row);
    // Rows StartRow..EndRow arrived together; without an OnRowsInsert handler each is
    // announced through OnRowInsert.
    void InsertRowsEvent(const TModelIndex &Parent, int StartRow, int EndRow);
    void RemoveRowsEvent(const TModelIndex &Parent, int StartRow, int EndRow);

    TKestModelNotifyEvent OnReset;
    TKestModelNotifyEvent OnAboutToBeReset;
    TKestModelNotifyEvent OnLayoutChange;
    TKestModelDataChangeNotifyEvent OnDataChange;
    TKestModelDataChangesNotifyEvent OnDataChanges;
    TKestModelInsertRowNotifyEvent OnRowInsert;
    TKestModelInsertRowsNotifyEvent OnRowsInsert;
    TKestModelRemoveRowsNotifyEvent OnRowsRemove;

protected:
    QString FLastError;
};

// Base of the grid's event-argument objects: a handler sets Handled to take over or
// veto an operation.
class TKestBaseEventArgs
{
public:
    TKestBaseEventArgs() = default;
    virtual ~TKestBaseEventArgs() = default;

    bool IsHandled() const { return FHandled; }
    void SetHandled(bool Handled) { FHandled = Handled; }

private:
    bool FHandled = false;
};

// Null, empty, an empty string or an empty byte array.
bool IsBlankValue(const Variant &Value);
// Display text of a model value: a date-time shows its time alone when its date part is
// 1899-12-30, its date alone when its time part is zero, else both (ISO-8601 forms);
// null gives "Null"; anything else its ordinary text conversion.
QString ModelValueToText(const Variant &Value);
// A monotonic clock in milliseconds, truncated to 32 bits, so it wraps: compare two
// readings by their unsigned difference.
uint32_t GetTickCountValue();
// The truncation GetTickCountValue applies to the clock's milliseconds.
constexpr uint32_t TickCountFromMilliseconds(int64_t MilliSeconds)
{
    return uint32_t(uint64_t(MilliSeconds) & 0xFFFFFFFFu);
}
