#pragma once

// TVariantColumn: one column of a dataset's records in memory, compact.
//
// Each cell costs a kind byte and an 8-byte payload (the number itself, or the index of
// a string or byte array in the column's pool), about 9 bytes, against 32 for a
// Variant. A column of a million mostly repeated texts holds each distinct text once:
// AppendText interns texts while a load is under way (BeginLoad/EndLoad), unless the
// first few thousand turn out mostly distinct; a repeated text then costs neither a
// conversion nor an allocation. AppendBytes does the same for byte arrays (pictures
// repeated down a column), which saves their copy.
// Texts that a write or erase leaves unused stay in the pool until Clear.
//
// A cell may also be deferred: its value is still in the file and is read when first
// asked for (see TDataSet). It reads as unassigned until then; a deferred cell that was
// asked for and could not be read yet (another connection's lock) is marked asked, so
// that its value is announced once it is read.

#include "KestVariant.h"

#include <QList>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TVariantColumn
{
public:
    int Count() const { return int(FKinds.size()); }
    Variant Get(int Index) const;
    void Set(int Index, const Variant &Value);
    void Insert(int Index, const Variant &Value);
    void Append(const Variant &Value);
    // True when every cell is an integer (Integer or Int64), Values then being their
    // numbers, valid until the column changes.
    bool GetIntegers(std::span<const int64_t> &Values) const;
    // The stored text of a string cell, valid until the column changes; nullptr for any
    // other kind.
    const QString *TextAt(int Index) const
    {
        return KindAt(Index) == TVarType::varString ? &FStrings[qsizetype(FPayloads[size_t(Index)])] : nullptr;
    }
    // Fast paths for loading: a string given as UTF-8, a byte array, an integer (Integer
    // or Int64 by its size), a double, a null.
    void AppendText(const char *Utf8, qsizetype Size);
    void AppendBytes(const char *Data, qsizetype Size);
    void AppendInteger(int64_t Value);
    void AppendDouble(double Value);
    void AppendNull();
    void AppendDeferred();
    // Fills a cell (deferred or not) the way the appends above do: equal values share
    // one pool entry while a load is under way.
    void SetText(int Index, const char *Utf8, qsizetype Size);
    void SetBytes(int Index, const char *Data, qsizetype Size);
    bool IsDeferred(int Index) const { return FKinds[size_t(Index)] >= DeferredKind; }
    bool IsDeferredAsked(int Index) const { return FKinds[size_t(Index)] == DeferredAskedKind; }
    void MarkAsked(int Index);
    int DeferredCount() const { return FDeferredCount; }
    void Erase(int Index);
    void Clear();
    void Reserve(int Count);

    // While loading, equal strings (and equal byte arrays) share one pool entry.
    void BeginLoad();
    void EndLoad();

private:
    // Kinds beyond every TVarType.
    static constexpr uint8_t DeferredKind = 0xfe;
    static constexpr uint8_t DeferredAskedKind = 0xff;

    uint64_t Encode(const Variant &Value);
    uint64_t TextPayload(const char *Utf8, qsizetype Size);
    uint64_t BytesPayload(const char *Data, qsizetype Size);
    void Replace(int Index, TVarType Type, uint64_t Payload);
    // The cell's kind: a TVarType, or a deferred kind beyond them.
    TVarType KindAt(int Index) const { return TVarType(FKinds[size_t(Index)]); }
    static bool IsIntegerKind(TVarType Type) { return Type == TVarType::varInteger || Type == TVarType::varInt64; }
    void Push(TVarType Type, uint64_t Payload)
    {
        FKinds.push_back(uint8_t(Type));
        FPayloads.push_back(Payload);
        FNonIntegers += !IsIntegerKind(Type);
    }

    std::vector<uint8_t> FKinds;
    int FDeferredCount = 0;
    // The cells whose kind is not an integer (deferred cells included), kept with every
    // change so that GetIntegers answers without a pass over the kinds.
    size_t FNonIntegers = 0;
    std::vector<uint64_t> FPayloads;
    QList<QString> FStrings;
    QList<QByteArray> FBytes;
    struct TInterning
    {
        std::deque<std::string> Keys; // the UTF-8 of each interned text; stable addresses
        std::unordered_map<std::string_view, uint32_t> Index;
        qsizetype Lookups = 0;
        // Mostly distinct values gain nothing from the table.
        bool Pays() const { return Lookups < 4096 || qsizetype(Index.size()) * 2 <= Lookups; }
    };
    std::unique_ptr<TInterning> FInterning;      // texts, while loading
    std::unique_ptr<TInterning> FBytesInterning; // byte arrays (keyed on the pooled bytes), while loading
};
