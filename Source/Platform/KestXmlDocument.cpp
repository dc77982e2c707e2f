#include "KestXmlDocument.h"

#include "KestAssert.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The names and attribute values of one document's elements: every value in UTF-8, one
// after another in one buffer, and every name once, by number. A file of many short
// values so takes little more memory than its own bytes, and an element two allocations
// (itself and its attribute list) however many attributes it has.
struct TXmlStore
{
    std::vector<char> Values;
    std::vector<QString> Names;
    std::map<QString, quint32, std::less<>> NameNumbers;

    quint32 NameNumber(QStringView Name)
    {
        if (const auto Found = NameNumbers.find(Name); Found != NameNumbers.end())
            return Found->second;
        const auto Number = quint32(Names.size());
        Names.push_back(Name.toString());
        NameNumbers.emplace(Names.back(), Number);
        return Number;
    }

    // The number of a name some element has, or -1.
    qint64 FindName(QStringView Name) const
    {
        const auto Found = NameNumbers.find(Name);
        return Found == NameNumbers.end() ? -1 : qint64(Found->second);
    }

    // Appends Value; answers where it starts.
    size_t AddValue(QStringView Value)
    {
        const size_t Start = Values.size();
        const char16_t *Chars = Value.utf16();
        if (std::all_of(Chars, Chars + Value.size(), [](char16_t C) { return C < 0x80; })) {
            // Each character once, straight from the view (a resize would clear the room first).
            Values.insert(Values.end(), Chars, Chars + Value.size());
        } else {
            const QByteArray Utf8 = Value.toUtf8();
            Values.insert(Values.end(), Utf8.constData(), Utf8.constData() + Utf8.size());
        }
        return Start;
    }
};

struct TXmlAttribute
{
    quint32 Name = 0;  // its number in the store
    quint32 Size = 0;  // of the value, in bytes
    size_t Offset = 0; // of the value in the store
};

struct TXmlElement
{
    TXmlStore *Store = nullptr; // the document's
    QString Name;               // shares the store's copy
    std::vector<TXmlAttribute> Attributes;
    std::vector<std::unique_ptr<TXmlElement>> Children;
    TXmlElement *Parent = nullptr; // not owned
    size_t Index = 0;              // in the parent's children

    // The position of the attribute, or -1.
    qsizetype Find(QStringView AttributeName) const
    {
        const qint64 Number = Store->FindName(AttributeName);
        if (Number < 0)
            return -1;
        for (size_t I = 0; I < Attributes.size(); ++I)
            if (Attributes[I].Name == quint32(Number))
                return qsizetype(I);
        return -1;
    }

    QString Value(const TXmlAttribute &Attribute) const
    {
        return QString::fromUtf8(Store->Values.data() + Attribute.Offset, qsizetype(Attribute.Size));
    }

    void SetValue(TXmlAttribute &Attribute, QStringView Text) const
    {
        Attribute.Offset = Store->AddValue(Text);
        Attribute.Size = quint32(Store->Values.size() - Attribute.Offset);
    }

    std::unique_ptr<TXmlElement> NewChild(QStringView ChildName) const
    {
        auto Child = std::make_unique<TXmlElement>();
        Child->Store = Store;
        Child->Name = Store->Names[Store->NameNumber(ChildName)];
        return Child;
    }
};

namespace {

// The first element of Children from Start on with that name (any name when empty).
TXmlElement *FindElement(const std::vector<std::unique_ptr<TXmlElement>> &Children, size_t Start, const QString &Name)
{
    for (size_t I = Start; I < Children.size(); ++I)
        if (Name.isEmpty() || Children[I]->Name == Name)
            return Children[I].get();
    return nullptr;
}

void WriteElement(QXmlStreamWriter &Writer, const TXmlElement &Element)
{
    Writer.writeStartElement(Element.Name);
    for (const TXmlAttribute &Attribute : Element.Attributes)
        Writer.writeAttribute(Element.Store->Names[Attribute.Name], Element.Value(Attribute));
    for (const auto &Child : Element.Children)
        WriteElement(Writer, *Child);
    Writer.writeEndElement();
}

constexpr qint64 ReadChunk = 64 * 1024;

template <typename TChar>
bool StartsWith(const TChar *From, const TChar *End, const char *Pattern)
{
    const size_t Length = std::strlen(Pattern);
    return size_t(End - From) >= Length &&
           std::equal(Pattern, Pattern + Length, From, [](char P, TChar C) { return TChar(P) == C; });
}

// Where Pattern starts at or after From, or End.
template <typename TChar>
const TChar *Find(const TChar *From, const TChar *End, const char *Pattern)
{
    for (; From != End; ++From)
        if (*From == TChar(*Pattern) && StartsWith(From, End, Pattern))
            return From;
    return End;
}

QString DocumentTypeRefused()
{
    return QStringLiteral("A document type declaration is not accepted.");
}

QString TooDeep(const TXmlLimits &Limits)
{
    return QStringLiteral("The document is nested deeper than %1 elements.").arg(Limits.MaxDepth);
}

QString TooManyElements(const TXmlLimits &Limits)
{
    return QStringLiteral("The document holds more than %1 elements.").arg(Limits.MaxElements);
}

// A name for a message: at most 64 characters of it.
template <typename TChar>
QString NameText(const TChar *Begin, const TChar *End)
{
    constexpr qsizetype Shown = 64;
    const qsizetype Length = std::min<qsizetype>(End - Begin, Shown);
    QString Name;
    if constexpr (sizeof(TChar) == 1)
        Name = QString::fromUtf8(Begin, Length);
    else
        Name = QString(reinterpret_cast<const QChar *>(Begin), Length);
    return End - Begin > Shown ? Name + QStringLiteral("...") : Name;
}

template <typename TChar>
bool IsMarkupSpace(TChar C)
{
    return C == TChar(' ') || C == TChar('\t') || C == TChar('\n') || C == TChar('\r');
}

// One pass over the markup in document order, before the reader parses any of it: the
// first limit the document passes refuses it (elements, depth, the attributes of one
// element: an '=' outside quoted values, the length of a piece of markup or text), and
// so does a document type declaration.
// Comments, processing instructions and character data are skipped. Markup this pass
// does not know (a malformed tag) ends it: the reader refuses that at once. An empty
// text when the document keeps every limit.
template <typename TChar>
QString CheckMarkupLimits(const TChar *Begin, const TChar *End, const TXmlLimits &Limits)
{
    qint64 Elements = 0;
    int Depth = 0;
    const auto TooLong = [&](const TChar *From, const TChar *To) { return Limits.MaxPiece > 0 && To - From > Limits.MaxPiece; };
    const QString PieceRefused = QStringLiteral("The document holds a piece of markup or text longer than %1 characters.")
                                     .arg(Limits.MaxPiece);
    const TChar *Text = Begin; // where the text before the next markup starts
    for (const TChar *At = std::find(Begin, End, TChar('<')); At != End; Text = At, At = std::find(At, End, TChar('<'))) {
        if (TooLong(Text, At))
            return PieceRefused;
        const TChar *Start = At;
        // At ends on the last character of the piece.
        const auto Through = [End](const TChar *Found, int Length) { return Found == End ? End : Found + Length - 1; };
        if (StartsWith(At, End, "<!--"))
            At = Through(Find(At + 4, End, "-->"), 3);
        else if (StartsWith(At, End, "<![CDATA["))
            At = Through(Find(At + 9, End, "]]>"), 3);
        else if (StartsWith(At, End, "<?"))
            At = Through(Find(At + 2, End, "?>"), 2);
        else if (StartsWith(At, End, "<!DOCTYPE"))
            return DocumentTypeRefused();
        else if (StartsWith(At, End, "<!"))
            return QString();
        else if (StartsWith(At, End, "</")) {
            --Depth;
            At = std::find(At, End, TChar('>'));
        } else {
            if (++Depth > Limits.MaxDepth)
                return TooDeep(Limits);
            if (Limits.MaxElements > 0 && ++Elements > Limits.MaxElements)
                return TooManyElements(Limits);
            const TChar *Name = ++At;
            while (At != End && !IsMarkupSpace(*At) && *At != TChar('/') && *At != TChar('>'))
                ++At;
            const TChar *NameEnd = At;
            int Attributes = 0;
            TChar Quote = 0;
            TChar Last = 0;
            for (; At != End && (Quote || *At != TChar('>')); Last = *At, ++At) {
                if (Quote) {
                    Quote = *At == Quote ? TChar(0) : Quote;
                } else if (*At == TChar('"') || *At == TChar('\'')) {
                    Quote = *At;
                } else if (*At == TChar('=') && ++Attributes > Limits.MaxAttributes) {
                    return QStringLiteral("The element \"%1\" has more than %2 attributes.")
                        .arg(NameText(Name, NameEnd))
                        .arg(Limits.MaxAttributes);
                }
            }
            // An empty-element tag closes itself.
            if (At != End && Last == TChar('/'))
                --Depth;
        }
        if (TooLong(Start, At == End ? End : At + 1))
            return PieceRefused;
        if (At == End)
            return QString();
        ++At;
    }
    return TooLong(Text, End) ? PieceRefused : QString();
}

// A document in UTF-16 or UTF-32 is counted in its characters; any other in its bytes
// (no byte of a UTF-8 sequence looks like ASCII markup).
QString CheckMarkupLimits(const QByteArray &Data, const TXmlLimits &Limits)
{
    const std::optional<QStringConverter::Encoding> Encoding = QStringConverter::encodingForData(Data, u'<');
    if (!Encoding || *Encoding == QStringConverter::Utf8 || *Encoding == QStringConverter::Latin1)
        return CheckMarkupLimits(Data.constData(), Data.constData() + Data.size(), Limits);
    const QString Text = QStringDecoder(*Encoding).decode(Data);
    const auto *Characters = reinterpret_cast<const char16_t *>(Text.utf16());
    return CheckMarkupLimits(Characters, Characters + Text.size(), Limits);
}

bool IsNameStartChar(char32_t C)
{
    return C == ':' || C == '_' || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= 0xC0 && C <= 0xD6) ||
           (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) || (C >= 0x370 && C <= 0x37D) ||
           (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) || (C >= 0x2070 && C <= 0x218F) ||
           (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) || (C >= 0xF900 && C <= 0xFDCF) ||
           (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

bool IsNameChar(char32_t C)
{
    return IsNameStartChar(C) || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == 0xB7 ||
           (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

// The XML 1.0 production Name.
bool IsXmlName(QStringView Name)
{
    bool First = true;
    for (qsizetype I = 0; I < Name.size(); ++I) {
        char32_t C = Name[I].unicode();
        if (QChar::isHighSurrogate(C) && I + 1 < Name.size() && QChar::isLowSurrogate(Name[I + 1].unicode()))
            C = QChar::surrogateToUcs4(char16_t(C), Name[++I].unicode());
        if (!(First ? IsNameStartChar(C) : IsNameChar(C)))
            return false;
        First = false;
    }
    return !First;
}

// Where a document's text leaves its encoding: the first bad character, before the reader
// meets it (the reader reports such a character where it decodes the chunk that holds it,
// which is far from the character).
struct TBadCharacter
{
    qsizetype Offset = 0; // of its first byte
    QString What;         // "the byte 0xFF is not valid UTF-8"
    QByteArray Encoding;  // the document's, as Qt names it
};

QString BytesText(const QByteArray &Data, qsizetype Offset, qsizetype Size)
{
    QStringList Bytes;
    for (qsizetype I = Offset; I < Offset + Size; ++I)
        Bytes.append(QStringLiteral("0x") + QString::number(uchar(Data[I]), 16).toUpper().rightJustified(2, u'0'));
    return (Size == 1 ? QStringLiteral("the byte ") : QStringLiteral("the bytes ")) + Bytes.join(u' ') +
           (Size == 1 ? QStringLiteral(" is") : QStringLiteral(" are"));
}

// The first ill-formed UTF-8 sequence from From on (its longest start that could still
// have become a character, as the Unicode standard counts it).
std::optional<TBadCharacter> FindBadUtf8(const QByteArray &Data, qsizetype From)
{
    const auto *Bytes = reinterpret_cast<const uchar *>(Data.constData());
    const qsizetype Size = Data.size();
    for (qsizetype I = From; I < Size;) {
        const uchar Lead = Bytes[I];
        if (Lead < 0x80) {
            ++I;
            continue;
        }
        int Length = 0;
        uchar Low = 0x80, High = 0xBF; // the range of the second byte
        if (Lead >= 0xC2 && Lead <= 0xDF)
            Length = 2;
        else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Length = 3;
            Low = Lead == 0xE0 ? 0xA0 : 0x80;
            High = Lead == 0xED ? 0x9F : 0xBF;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Length = 4;
            Low = Lead == 0xF0 ? 0x90 : 0x80;
            High = Lead == 0xF4 ? 0x8F : 0xBF;
        }
        qsizetype Good = 1; // the bytes of the sequence so far
        if (Length > 0 && I + 1 < Size && Bytes[I + 1] >= Low && Bytes[I + 1] <= High)
            for (Good = 2; Good < Length && I + Good < Size && (Bytes[I + Good] & 0xC0) == 0x80;)
                ++Good;
        if (Length == 0 || Good < Length)
            return TBadCharacter{I, BytesText(Data, I, Good) + QStringLiteral(" not valid UTF-8"), {}};
        I += Length;
    }
    return std::nullopt;
}

// The first unit of UTF-16 or UTF-32 text that is no character: a surrogate without its
// pair, a UTF-32 value past U+10FFFF, or a last unit cut short.
std::optional<TBadCharacter> FindBadUnits(const QByteArray &Data, qsizetype From, int UnitSize, bool BigEndian,
                                          const char *Name)
{
    const auto *Bytes = reinterpret_cast<const uchar *>(Data.constData());
    const auto Unit = [&](qsizetype At) {
        char32_t Value = 0;
        for (int I = 0; I < UnitSize; ++I)
            Value |= char32_t(Bytes[At + (BigEndian ? UnitSize - 1 - I : I)]) << (8 * I);
        return Value;
    };
    const auto Bad = [&](qsizetype At, qsizetype Size) {
        return TBadCharacter{At, BytesText(Data, At, Size) + QStringLiteral(" not valid ") + QLatin1String(Name), {}};
    };
    const qsizetype Size = Data.size();
    for (qsizetype I = From; I < Size; I += UnitSize) {
        if (Size - I < UnitSize)
            return Bad(I, Size - I);
        const char32_t Value = Unit(I);
        if (UnitSize == 4 ? Value > 0x10FFFF || QChar::isSurrogate(Value) : QChar::isLowSurrogate(Value))
            return Bad(I, UnitSize);
        if (UnitSize == 2 && QChar::isHighSurrogate(Value)) {
            if (Size - I < 4 || !QChar::isLowSurrogate(Unit(I + 2)))
                return Bad(I, UnitSize);
            I += 2;
        }
    }
    return std::nullopt;
}

// The first byte from which Data no longer decodes in an encoding Qt knows by name (the
// reader's own converter, whose error stays once raised: the shortest prefix with one).
std::optional<TBadCharacter> FindBadBytes(const QByteArray &Data, QStringDecoder Decoder)
{
    const auto HasError = [&](qsizetype Size) {
        QStringDecoder Fresh(Decoder.name());
        const QString Decoded = Fresh.decode(QByteArrayView(Data).first(Size));
        return Fresh.hasError();
    };
    if (!HasError(Data.size()))
        return std::nullopt;
    qsizetype Good = 0, Bad = Data.size(); // a prefix without and one with an error
    while (Bad - Good > 1) {
        const qsizetype Middle = Good + (Bad - Good) / 2;
        (HasError(Middle) ? Bad : Good) = Middle;
    }
    return TBadCharacter{Bad - 1, BytesText(Data, Bad - 1, 1) + QStringLiteral(" not valid ") + QString::fromLatin1(Decoder.name()), {}};
}

// The first bad character of Data in the encoding the reader decodes it in: a byte order
// mark or the first character tell UTF-16 and UTF-32, else the XML declaration names the
// encoding, else it is UTF-8.
std::optional<TBadCharacter> FindBadCharacter(const QByteArray &Data)
{
    const std::optional<QStringConverter::Encoding> Marked = QStringConverter::encodingForData(Data, u'<');
    std::optional<TBadCharacter> Bad;
    QByteArray Encoding = QStringConverter::nameForEncoding(Marked.value_or(QStringConverter::Utf8));
    switch (Marked.value_or(QStringConverter::System)) {
    case QStringConverter::Utf8: Bad = FindBadUtf8(Data, Data.startsWith("\xEF\xBB\xBF") ? 3 : 0); break;
    case QStringConverter::Utf16LE: Bad = FindBadUnits(Data, Data.startsWith("\xFF\xFE") ? 2 : 0, 2, false, "UTF-16"); break;
    case QStringConverter::Utf16BE: Bad = FindBadUnits(Data, Data.startsWith("\xFE\xFF") ? 2 : 0, 2, true, "UTF-16"); break;
    case QStringConverter::Utf32LE:
        Bad = FindBadUnits(Data, Data.startsWith(QByteArray("\xFF\xFE\0\0", 4)) ? 4 : 0, 4, false, "UTF-32");
        break;
    case QStringConverter::Utf32BE:
        Bad = FindBadUnits(Data, Data.startsWith(QByteArray("\0\0\xFE\xFF", 4)) ? 4 : 0, 4, true, "UTF-32");
        break;
    default: {
        static const QRegularExpression Declaration(
            QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z][A-Za-z0-9._-]*)["'])"));
        const QString Name = Declaration.match(QString::fromLatin1(Data.left(256))).captured(1);
        if (Name.isEmpty() || Name.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0 ||
            Name.compare(QStringLiteral("UTF8"), Qt::CaseInsensitive) == 0) {
            Bad = FindBadUtf8(Data, 0);
            break;
        }
        QStringDecoder Decoder(Name.toLatin1().constData());
        if (!Decoder.isValid())
            return std::nullopt; // the reader refuses the encoding itself
        Encoding = Decoder.name();
        Bad = FindBadBytes(Data, std::move(Decoder));
    }
    }
    if (Bad)
        Bad->Encoding = Encoding;
    return Bad;
}

// The line and the column (both from 1, the column in characters) where Bad starts. A line
// ends at a line feed, a carriage return, or both.
std::pair<int, qsizetype> TextPlace(const QByteArray &Data, const TBadCharacter &Bad)
{
    QStringDecoder Decoder(Bad.Encoding.constData());
    const QString Text = Decoder.decode(QByteArrayView(Data).first(Bad.Offset));
    int Line = 1;
    qsizetype LineStart = 0;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
            ++I;
        if (Text[I] == u'\r' || Text[I] == u'\n') {
            ++Line;
            LineStart = I + 1;
        }
    }
    const QStringView Last = QStringView(Text).sliced(LineStart);
    const qsizetype Column = 1 + std::count_if(Last.begin(), Last.end(), [](QChar C) { return !C.isLowSurrogate(); });
    return {Line, Column};
}

} // namespace

// --- Nodes -----------------------------------------------------------------------------

QString TXmlNode::NodeName() const
{
    return FElement ? FElement->Name : QString();
}

bool TXmlNode::HasAttribute(const QString &Name) const
{
    return FElement && FElement->Find(Name) >= 0;
}

QString TXmlNode::Attribute(const QString &Name, const QString &Default) const
{
    const qsizetype Found = FElement ? FElement->Find(Name) : -1;
    return Found >= 0 ? FElement->Value(FElement->Attributes[size_t(Found)]) : Default;
}

void TXmlNode::SetAttribute(const QString &Name, const QString &Value)
{
    KEST_ASSERT(FElement);
    const qsizetype Found = FElement->Find(Name);
    TXmlAttribute &Attribute = Found >= 0 ? FElement->Attributes[size_t(Found)] : FElement->Attributes.emplace_back();
    Attribute.Name = FElement->Store->NameNumber(Name);
    FElement->SetValue(Attribute, Value);
}

TXmlNode TXmlNode::FirstChild(const QString &NodeName) const
{
    return TXmlNode(FElement ? FindElement(FElement->Children, 0, NodeName) : nullptr);
}

TXmlNode TXmlNode::NextSibling(const QString &NodeName) const
{
    if (!FElement || !FElement->Parent)
        return TXmlNode();
    return TXmlNode(FindElement(FElement->Parent->Children, FElement->Index + 1, NodeName));
}

TXmlNode TXmlNode::AddChild(const QString &NodeName)
{
    KEST_ASSERT(FElement);
    std::unique_ptr<TXmlElement> Child = FElement->NewChild(NodeName);
    Child->Parent = FElement;
    Child->Index = FElement->Children.size();
    FElement->Children.push_back(std::move(Child));
    return TXmlNode(FElement->Children.back().get());
}

// --- Document --------------------------------------------------------------------------

TXmlDocument::TXmlDocument() = default;
TXmlDocument::~TXmlDocument() = default;

TXmlNode TXmlDocument::DocumentElement() const
{
    return TXmlNode(FRoot.get());
}

TXmlNode TXmlDocument::CreateDocumentElement(const QString &NodeName)
{
    FRoot.reset();
    FStore = std::make_unique<TXmlStore>();
    TXmlElement Holder;
    Holder.Store = FStore.get();
    FRoot = Holder.NewChild(NodeName);
    return TXmlNode(FRoot.get());
}

bool TXmlDocument::Refuse(const QString &Text)
{
    FErrorText = Text;
    return false;
}

bool TXmlDocument::LoadFromStream(QIODevice &Stream, const TXmlLimits &Limits)
{
    const QString TooLarge = QStringLiteral("The document is larger than %1 bytes.").arg(Limits.MaxBytes);
    if (!Stream.isReadable())
        return Refuse(QStringLiteral("The document cannot be read."));
    // A file is refused by its size, before anything of it is read.
    if (!Stream.isSequential() && Stream.size() - Stream.pos() > Limits.MaxBytes)
        return Refuse(TooLarge);
    // A buffer's bytes are shared, not copied; a file is read in one piece of its size; a
    // sequential stream a chunk at a time up to the limit.
    QByteArray Data;
    auto *Buffer = qobject_cast<QBuffer *>(&Stream);
    if (Buffer && !Buffer->isTransactionStarted() && !Buffer->isTextModeEnabled()) {
        const qint64 Start = Buffer->pos();
        Data = Start == 0 ? Buffer->data() : Buffer->data().sliced(Start);
        Buffer->seek(Buffer->size());
    } else if (!Stream.isSequential()) {
        Data = Stream.read(std::min(Limits.MaxBytes + 1, Stream.size() - Stream.pos()));
    }
    if (Data.size() > Limits.MaxBytes)
        return Refuse(TooLarge);
    for (;;) {
        const QByteArray Chunk = Stream.read(ReadChunk);
        if (Chunk.isEmpty())
            break;
        Data += Chunk;
        if (Data.size() > Limits.MaxBytes)
            return Refuse(TooLarge);
    }
    return LoadFromData(Data, Limits);
}

namespace {

// What one reading of a document gave: its tree, or why it is refused (Error), CutShort
// when the data ended inside the document.
struct TParsed
{
    std::unique_ptr<TXmlStore> Store;
    std::unique_ptr<TXmlElement> Root;
    QString Error;
    bool CutShort = false;
};

TParsed Parse(const QByteArray &Data, const TXmlLimits &Limits)
{
    TParsed Parsed;
    const auto Refuse = [&Parsed](const QString &Text) {
        Parsed.Error = Text;
        return std::move(Parsed);
    };
    // The markup pass kept the reader's work within the limits. The reader pulls the data
    // from a device as it goes, which keeps it linear: fed in chunks, it scans a token
    // that spans chunks (a long comment, character data or value) again from its start
    // with each chunk, and given all of the data at once, it moves what is left of it
    // with each piece it decodes.
    QBuffer Device;
    Device.setData(Data);
    Device.open(QIODevice::ReadOnly);
    QXmlStreamReader Reader(&Device);
    Reader.setNamespaceProcessing(false);
    // The values take at most as many bytes in UTF-8 as in a UTF-8 file.
    Parsed.Store = std::make_unique<TXmlStore>();
    TXmlStore &Store = *Parsed.Store;
    Store.Values.reserve(size_t(Data.size()));
    TXmlElement Holder;
    Holder.Store = &Store;
    TXmlElement *Current = nullptr;
    int Depth = 0;
    qint64 Elements = 0;
    for (;;) {
        if (Reader.atEnd())
            break;
        switch (Reader.readNext()) {
        case QXmlStreamReader::DTD: return Refuse(DocumentTypeRefused());
        case QXmlStreamReader::EntityReference: return Refuse(QStringLiteral("An entity reference is not accepted."));
        case QXmlStreamReader::StartElement: {
            if (++Depth > Limits.MaxDepth)
                return Refuse(TooDeep(Limits));
            if (Limits.MaxElements > 0 && ++Elements > Limits.MaxElements)
                return Refuse(TooManyElements(Limits));
            std::unique_ptr<TXmlElement> Element = (Current ? Current : &Holder)->NewChild(Reader.qualifiedName());
            const QXmlStreamAttributes Attributes = Reader.attributes();
            Element->Attributes.reserve(size_t(Attributes.size()));
            for (const QXmlStreamAttribute &Attribute : Attributes) {
                if (!IsXmlName(Attribute.qualifiedName()))
                    return Refuse(QStringLiteral("The document is not well-formed XML (line %1): an attribute name "
                                                 "holds a character no name may hold.")
                                      .arg(Reader.lineNumber()));
                TXmlAttribute &Added = Element->Attributes.emplace_back();
                Added.Name = Store.NameNumber(Attribute.qualifiedName());
                Element->SetValue(Added, Attribute.value());
            }
            if (!Current) {
                Parsed.Root = std::move(Element);
                Current = Parsed.Root.get();
                break;
            }
            Element->Parent = Current;
            Element->Index = Current->Children.size();
            Current->Children.push_back(std::move(Element));
            Current = Current->Children.back().get();
            break;
        }
        case QXmlStreamReader::EndElement:
            --Depth;
            Current = Current->Parent;
            break;
        default: break;
        }
    }
    if (Reader.hasError()) {
        Parsed.CutShort = Reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
        return Refuse(QStringLiteral("The document is not well-formed XML (line %1, column %2): %3")
                          .arg(Reader.lineNumber())
                          .arg(Reader.columnNumber())
                          .arg(Reader.errorString()));
    }
    if (!Parsed.Root) {
        Parsed.CutShort = true;
        return Refuse(QStringLiteral("The document holds no element."));
    }
    return Parsed;
}

} // namespace

bool TXmlDocument::LoadFromData(const QByteArray &Data, const TXmlLimits &Limits)
{
    if (Data.size() > Limits.MaxBytes)
        return Refuse(QStringLiteral("The document is larger than %1 bytes.").arg(Limits.MaxBytes));
    if (const QString Exceeded = CheckMarkupLimits(Data, Limits); !Exceeded.isEmpty())
        return Refuse(Exceeded);
    // A character outside the document's encoding is reported where it stands, unless the
    // text before it is refused on its own (the first fault in document order).
    const std::optional<TBadCharacter> Bad = FindBadCharacter(Data);
    TParsed Parsed = Parse(Bad ? QByteArray::fromRawData(Data.constData(), Bad->Offset) : Data, Limits);
    if (Bad && (Parsed.Error.isEmpty() || Parsed.CutShort)) {
        const auto [Line, Column] = TextPlace(Data, *Bad);
        return Refuse(QStringLiteral("The document is not well-formed XML (line %1, column %2): %3.")
                          .arg(Line)
                          .arg(Column)
                          .arg(Bad->What));
    }
    if (!Parsed.Error.isEmpty())
        return Refuse(Parsed.Error);
    FRoot = std::move(Parsed.Root);
    FStore = std::move(Parsed.Store);
    FErrorText.clear();
    return true;
}

bool TXmlDocument::SaveToStream(QIODevice &Stream) const
{
    QXmlStreamWriter Writer(&Stream);
    Writer.setAutoFormatting(true);
    Writer.writeStartDocument();
    if (FRoot)
        WriteElement(Writer, *FRoot);
    Writer.writeEndDocument();
    return !Writer.hasError();
}
