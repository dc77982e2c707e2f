/*
 * Stores a column as two parallel vectors, a kind byte and a 64-bit payload per cell, with texts
 * and byte arrays kept in append-only pools that payloads index. Writes turn a value into a
 * payload first and then store it with its kind; Get reverses this by switching on the kind. Two
 * counters, of deferred cells and of non-integer cells, must follow each change of a kind. Between
 * BeginLoad and EndLoad, lookup tables let equal texts or byte arrays reuse a pool index, and
 * dropping a table early costs only that sharing.
 */
#include "KestVariantColumn.h"

#include "KestAssert.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the object's bytes to the start of a zeroed word, so a 4-byte float leaves the other
// bytes 0. FromBits reads the same leading bytes back, which makes the round trip independent of
// byte order.
template <typename T>
uint64_t Bits(T Value)
{
    static_assert(sizeof(T) <= sizeof(uint64_t));
    uint64_t Result = 0;
    std::memcpy(&Result, &Value, sizeof Value);
    return Result;
}

template <typename T>
T FromBits(uint64_t Payload)
{
    T Value;
    std::memcpy(&Value, &Payload, sizeof Value);
    return Value;
}

} // namespace

// Strings and byte arrays get a new pool entry on each call, even during a load; only TextPayload
// and BytesPayload share entries.
uint64_t TVariantColumn::Encode(const Variant &Value)
{
    switch (Value.Type()) {
    case TVarType::varEmpty:
    case TVarType::varNull: return 0;
    case TVarType::varBoolean: return Value.ToBoolean() ? 1 : 0;
    case TVarType::varInteger:
    // Both integer kinds are widened to 64 bits, so an Integer -1 has the same payload as an Int64
    // -1. GetIntegers depends on this to read mixed cells as one array.
    case TVarType::varInt64: return Bits(Value.ToInt64());
    case TVarType::varSingle: return Bits(float(Value.ToDouble()));
    case TVarType::varDouble: return Bits(Value.ToDouble());
    case TVarType::varCurrency: return Bits(Value.ToCurrency().Scaled);
    case TVarType::varDate: return Bits(Value.ToDateTime());
    case TVarType::varString:
        FStrings.append(Value.ToString());
        return uint64_t(FStrings.size() - 1);
    case TVarType::varBytes:
        FBytes.append(Value.ToBytes());
        return uint64_t(FBytes.size() - 1);
    }
    return 0;
}

// An empty column has no non-integer cell, so it answers True with an empty span.
bool TVariantColumn::GetIntegers(std::span<const int64_t> &Values) const
{
    if (FNonIntegers != 0)
        return false;
    // An integer's payload is its two's complement bits: the same object read as signed.
    Values = std::span<const int64_t>(reinterpret_cast<const int64_t *>(FPayloads.data()), FPayloads.size());
    return true;
}

Variant TVariantColumn::Get(int Index) const
{
    KEST_ASSERT(Index >= 0 && Index < Count());
    const uint64_t Payload = FPayloads[size_t(Index)];
    // The deferred kinds 0xfe and 0xff match no case and fall through to the final return.
    switch (TVarType(FKinds[size_t(Index)])) {
    case TVarType::varEmpty: return Variant();
    case TVarType::varNull: return Variant::Null();
    case TVarType::varBoolean: return Variant(Payload != 0);
    case TVarType::varInteger: return Variant(int32_t(FromBits<int64_t>(Payload)));
    case TVarType::varInt64: return Variant(static_cast<long long>(FromBits<int64_t>(Payload)));
    case TVarType::varSingle: return Variant(FromBits<float>(Payload));
    case TVarType::varDouble: return Variant(FromBits<double>(Payload));
    case TVarType::varCurrency: return Variant(TCurrency{FromBits<int64_t>(Payload)});
    case TVarType::varDate: return Variant::FromDateTime(FromBits<double>(Payload));
    case TVarType::varString: return Variant(FStrings[qsizetype(Payload)]);
    case TVarType::varBytes: return Variant(FBytes[qsizetype(Payload)]);
    }
    return Variant(); // deferred: not read yet
}

void TVariantColumn::Set(int Index, const Variant &Value)
{
    KEST_ASSERT(Index >= 0 && Index < Count());
    Replace(Index, Value.Type(), Encode(Value));
}

// The old kind must be read before it is overwritten, since both counters depend on it. If the
// only non-integer cell of a column is deferred and receives an Integer, FNonIntegers goes from 1
// to 0 and GetIntegers starts to answer True. A replaced text stays in the pool, because other
// cells may share its index.
void TVariantColumn::Replace(int Index, TVarType Type, uint64_t Payload)
{
    if (IsDeferred(Index))
        --FDeferredCount;
    FNonIntegers -= !IsIntegerKind(KindAt(Index));
    FPayloads[size_t(Index)] = Payload;
    FKinds[size_t(Index)] = uint8_t(Type);
    FNonIntegers += !IsIntegerKind(Type);
}

void TVariantColumn::SetText(int Index, const char *Utf8, qsizetype Size)
{
    KEST_ASSERT(Index >= 0 && Index < Count());
    Replace(Index, TVarType::varString, TextPayload(Utf8, Size));
}

void TVariantColumn::SetBytes(int Index, const char *Data, qsizetype Size)
{
    KEST_ASSERT(Index >= 0 && Index < Count());
    Replace(Index, TVarType::varBytes, BytesPayload(Data, Size));
}

// The 0 payload is a placeholder that keeps both vectors the same length until SetText, SetBytes
// or Set fills the cell.
void TVariantColumn::AppendDeferred()
{
    FKinds.push_back(DeferredKind);
    FPayloads.push_back(0);
    ++FDeferredCount;
    ++FNonIntegers;
}

// Neither counter changes: an asked cell is still deferred and still not an integer.
void TVariantColumn::MarkAsked(int Index)
{
    KEST_ASSERT(IsDeferred(Index));
    FKinds[size_t(Index)] = DeferredAskedKind;
}

// Index may equal Count, which appends. Later cells move up by one, but their payloads stay valid
// because pool entries do not move with them.
void TVariantColumn::Insert(int Index, const Variant &Value)
{
    KEST_ASSERT(Index >= 0 && Index <= Count());
    const uint64_t Payload = Encode(Value);
    FKinds.insert(FKinds.begin() + Index, uint8_t(Value.Type()));
    FPayloads.insert(FPayloads.begin() + Index, Payload);
    FNonIntegers += !IsIntegerKind(Value.Type());
}

void TVariantColumn::Append(const Variant &Value)
{
    const uint64_t Payload = Encode(Value);
    Push(Value.Type(), Payload);
}

void TVariantColumn::AppendInteger(int64_t Value)
{
    // 2147483647 is stored as Integer and 2147483648 as Int64; the payload is 64 bits wide either
    // way.
    const bool Small = Value >= INT32_MIN && Value <= INT32_MAX;
    Push(Small ? TVarType::varInteger : TVarType::varInt64, Bits(Value));
}

void TVariantColumn::AppendDouble(double Value)
{
    Push(TVarType::varDouble, Bits(Value));
}

void TVariantColumn::AppendNull()
{
    Push(TVarType::varNull, 0);
}

void TVariantColumn::AppendText(const char *Utf8, qsizetype Size)
{
    const uint64_t Payload = TextPayload(Utf8, Size);
    Push(TVarType::varString, Payload);
}

// Returns the pool index for a text without touching the cells, so appending and replacing can
// share it.
uint64_t TVariantColumn::TextPayload(const char *Utf8, qsizetype Size)
{
    uint64_t Payload;
    if (FInterning) {
        const std::string_view Key(Utf8, size_t(Size));
        const auto It = FInterning->Index.find(Key);
        if (It != FInterning->Index.end()) {
            Payload = It->second;
        } else {
            Payload = uint64_t(FStrings.size());
            FStrings.append(QString::fromUtf8(Utf8, Size));
            // The table's key must view the copy in Keys, not the caller's buffer, which need not
            // outlive the call. The pool cannot serve as the key, since it holds the text as
            // UTF-16.
            FInterning->Index.emplace(FInterning->Keys.emplace_back(Key), uint32_t(Payload));
        }
        // Mostly distinct texts gain nothing from the table: stop interning. A text per
        // record will follow, so room for them is made now rather than by copying the
        // texts over and over while a large table is fetched in short slices.
        ++FInterning->Lookups;
        // Checked after each lookup, hit or miss. At the 4096th, 2048 distinct texts keep the
        // table and 2049 drop it; later lookups can still drop it. Indexes already handed out
        // remain valid.
        if (!FInterning->Pays()) {
            FInterning.reset();
            FStrings.reserve(std::max(FStrings.size(), qsizetype(FKinds.capacity())));
        }
    } else {
        Payload = uint64_t(FStrings.size());
        FStrings.append(QString::fromUtf8(Utf8, Size));
    }
    return Payload;
}

void TVariantColumn::AppendBytes(const char *Data, qsizetype Size)
{
    const uint64_t Payload = BytesPayload(Data, Size);
    Push(TVarType::varBytes, Payload);
}

uint64_t TVariantColumn::BytesPayload(const char *Data, qsizetype Size)
{
    uint64_t Payload;
    if (FBytesInterning) {
        // With a Size of 0 the key is empty and Data is not used for it, so Data may be null.
        const std::string_view Key(Size > 0 ? Data : "", size_t(std::max<qsizetype>(Size, 0)));
        const auto It = FBytesInterning->Index.find(Key);
        if (It != FBytesInterning->Index.end()) {
            Payload = It->second;
        } else {
            Payload = uint64_t(FBytes.size());
            FBytes.append(QByteArray(Data, Size));
            // The pooled array's bytes stay where they are while the pool grows.
            const QByteArray &Pooled = FBytes.constLast();
            // Keyed on the pooled array rather than on Data, which avoids a second copy of the
            // bytes; Keys stays unused here.
            FBytesInterning->Index.emplace(std::string_view(Pooled.constData(), size_t(Pooled.size())),
                                           uint32_t(Payload));
        }
        ++FBytesInterning->Lookups;
        if (!FBytesInterning->Pays())
            FBytesInterning.reset();
    } else {
        Payload = uint64_t(FBytes.size());
        FBytes.append(QByteArray(Data, Size));
    }
    return Payload;
}

// The pool entry is left in place, as removing it would shift the indexes held by other cells.
void TVariantColumn::Erase(int Index)
{
    KEST_ASSERT(Index >= 0 && Index < Count());
    if (IsDeferred(Index))
        --FDeferredCount;
    FNonIntegers -= !IsIntegerKind(KindAt(Index));
    FKinds.erase(FKinds.begin() + Index);
    FPayloads.erase(FPayloads.begin() + Index);
}

void TVariantColumn::Clear()
{
    FKinds = {};
    FDeferredCount = 0;
    FPayloads = {};
    FNonIntegers = 0;
    FStrings = {};
    FBytes = {};
    // The tables hold indexes into the pools just emptied, so they must go too; sharing resumes
    // only after another BeginLoad.
    FInterning.reset();
    FBytesInterning.reset();
}

void TVariantColumn::Reserve(int Count)
{
    FKinds.reserve(size_t(Count));
    FPayloads.reserve(size_t(Count));
}

// The tables start empty even if the pools do not: a text pooled earlier gets one new entry, which
// later equal texts then share.
void TVariantColumn::BeginLoad()
{
    FInterning = std::make_unique<TInterning>();
    FBytesInterning = std::make_unique<TInterning>();
}

void TVariantColumn::EndLoad()
{
    FInterning.reset();
    FBytesInterning.reset();
    // Some slack is kept to avoid reallocating small columns. With 600,000 cells the limit is
    // 901,024, so room for 1,000,000 is given back; with 10 cells the limit is 1,039, so room for
    // 1,000 stays.
    if (FKinds.capacity() > FKinds.size() + FKinds.size() / 2 + 1024) { // the reserve overshot
        FKinds.shrink_to_fit();
        FPayloads.shrink_to_fit();
    }
}
