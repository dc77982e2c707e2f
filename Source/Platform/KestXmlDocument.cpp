#include "KestXmlDocument.h"

#include "KestAssert.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>
#include <vector>

struct TXmlElement
{
    QString Name;
    std::vector<std::pair<QString, QString>> Attributes;
    std::vector<std::unique_ptr<TXmlElement>> Children;
    TXmlElement *Parent = nullptr; // not owned
    size_t Index = 0;              // in the parent's children

    // The position of the attribute, or -1.
    qsizetype Find(const QString &AttributeName) const
    {
        for (size_t I = 0; I < Attributes.size(); ++I)
            if (Attributes[I].first == AttributeName)
                return qsizetype(I);
        return -1;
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
    for (const auto &[Name, Value] : Element.Attributes)
        Writer.writeAttribute(Name, Value);
    for (const auto &Child : Element.Children)
        WriteElement(Writer, *Child);
    Writer.writeEndElement();
}

constexpr qint64 ReadChunk = 64 * 1024;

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
    return Found >= 0 ? FElement->Attributes[size_t(Found)].second : Default;
}

void TXmlNode::SetAttribute(const QString &Name, const QString &Value)
{
    KEST_ASSERT(FElement);
    if (const qsizetype Found = FElement->Find(Name); Found >= 0)
        FElement->Attributes[size_t(Found)].second = Value;
    else
        FElement->Attributes.emplace_back(Name, Value);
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
    auto Child = std::make_unique<TXmlElement>();
    Child->Name = NodeName;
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
    FRoot = std::make_unique<TXmlElement>();
    FRoot->Name = NodeName;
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
    QByteArray Data;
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

bool TXmlDocument::LoadFromData(const QByteArray &Data, const TXmlLimits &Limits)
{
    if (Data.size() > Limits.MaxBytes)
        return Refuse(QStringLiteral("The document is larger than %1 bytes.").arg(Limits.MaxBytes));
    // The reader takes the data a chunk at a time: given all of it at once, it takes
    // time in proportion to the whole before the first element, so a refusal at a
    // limit would cost what the rest of the document does.
    QXmlStreamReader Reader;
    Reader.setNamespaceProcessing(false);
    qsizetype Fed = 0;
    auto FeedChunk = [&] {
        const qsizetype Size = std::min<qsizetype>(ReadChunk, Data.size() - Fed);
        Reader.addData(Data.sliced(Fed, Size));
        Fed += Size;
    };
    FeedChunk();
    std::unique_ptr<TXmlElement> Root;
    TXmlElement *Current = nullptr;
    int Depth = 0;
    qint64 Elements = 0;
    for (;;) {
        if (Reader.atEnd()) {
            if (Reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || Fed == Data.size())
                break;
            FeedChunk();
        }
        switch (Reader.readNext()) {
        case QXmlStreamReader::DTD: return Refuse(QStringLiteral("A document type declaration is not accepted."));
        case QXmlStreamReader::EntityReference: return Refuse(QStringLiteral("An entity reference is not accepted."));
        case QXmlStreamReader::StartElement: {
            if (++Depth > Limits.MaxDepth)
                return Refuse(QStringLiteral("The document is nested deeper than %1 elements.").arg(Limits.MaxDepth));
            if (Limits.MaxElements > 0 && ++Elements > Limits.MaxElements)
                return Refuse(QStringLiteral("The document holds more than %1 elements.").arg(Limits.MaxElements));
            auto Element = std::make_unique<TXmlElement>();
            Element->Name = Reader.qualifiedName().toString();
            for (const QXmlStreamAttribute &Attribute : Reader.attributes())
                Element->Attributes.emplace_back(Attribute.qualifiedName().toString(), Attribute.value().toString());
            if (!Current) {
                Root = std::move(Element);
                Current = Root.get();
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
    if (Reader.hasError())
        return Refuse(QStringLiteral("The document is no well-formed XML (line %1, column %2): %3")
                          .arg(Reader.lineNumber())
                          .arg(Reader.columnNumber())
                          .arg(Reader.errorString()));
    if (!Root)
        return Refuse(QStringLiteral("The document holds no element."));
    FRoot = std::move(Root);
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
