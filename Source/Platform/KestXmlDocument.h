#pragma once

// XML documents of layout files: a tree of elements with attributes, read with
// QXmlStreamReader and written with QXmlStreamWriter.
//
//   names        qualified names as written: namespace processing is off, so an
//                undeclared prefix still reads and "Vorlan:Column" matches only itself;
//                a namespace declaration is an attribute like any other ("xmlns:Vorlan")
//   attributes   kept in order: the order they were first set, or the file's order
//   content      text, comments and processing instructions are skipped on reading
//   entities     a document type declaration is refused, so nothing of a file is ever
//                expanded: only the five predefined entities and character references
//   limits       a document larger than TXmlLimits::MaxBytes is refused before it is
//                read; one linear pass over the markup then refuses, in document order,
//                at the first element past TXmlLimits::MaxElements or TXmlLimits::MaxDepth
//                or with more attributes than TXmlLimits::MaxAttributes (naming the
//                element) or at the first piece longer than TXmlLimits::MaxPiece, before the reader meets it (the reader's duplicate attribute
//                check is quadratic in an element's attributes). Reading is linear in the
//                document's size: the reader gets all of it at once
//   encoding     a byte (or UTF-16 or UTF-32 unit) outside the document's encoding is
//                reported at its own line and column, unless the text before it is
//                malformed on its own (the first fault in document order is named)
//   names        an attribute name that is no XML name (a control character in it,
//                which QXmlStreamReader lets through) makes the document malformed
//
// TXmlNode is a handle to an element that its TXmlDocument owns; it stays valid while the
// document lives. A null handle stands for a missing element: it has no attributes and
// no children, so a reader may walk through it and read the defaults.

#include <QString>

#include <memory>

class QIODevice;
struct TXmlElement;
struct TXmlStore;

struct TXmlLimits
{
    qint64 MaxBytes = 0;
    int MaxDepth = 0;        // the document element is depth 1
    qint64 MaxElements = 0;  // all elements of the document; 0 for no bound
    int MaxAttributes = 64;  // on one element
    // The longest piece of markup or text, in bytes (characters in UTF-16 or UTF-32): a
    // tag, a comment, a CDATA section, a processing instruction or a run of text; 0 for
    // no bound. The reader's time grows faster than such a piece's length.
    qint64 MaxPiece = 0;
};

class TXmlNode
{
public:
    TXmlNode() = default;

    bool IsNull() const { return FElement == nullptr; }
    // The qualified name as written; empty for a null node.
    QString NodeName() const;

    bool HasAttribute(const QString &Name) const;
    QString Attribute(const QString &Name, const QString &Default = QString()) const;
    // Replaces the value of a present attribute in its place, else appends the attribute.
    void SetAttribute(const QString &Name, const QString &Value);

    // The first child element, or the next sibling element, of that name (any name when
    // empty); a null node when there is none.
    TXmlNode FirstChild(const QString &NodeName = QString()) const;
    TXmlNode NextSibling(const QString &NodeName = QString()) const;
    // Appends a child element and returns it.
    TXmlNode AddChild(const QString &NodeName);

    bool operator==(const TXmlNode &Other) const = default;

private:
    friend class TXmlDocument;
    explicit TXmlNode(TXmlElement *Element) : FElement(Element) {}

    TXmlElement *FElement = nullptr; // owned by its document
};

class TXmlDocument
{
public:
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument &) = delete;
    TXmlDocument &operator=(const TXmlDocument &) = delete;

    // A null node for an empty document.
    TXmlNode DocumentElement() const;
    // Starts the document afresh with this element as its root.
    TXmlNode CreateDocumentElement(const QString &NodeName);

    // Reads a whole document from the stream's position. On failure the document keeps
    // what it held and GetErrorText says why.
    bool LoadFromStream(QIODevice &Stream, const TXmlLimits &Limits);
    bool LoadFromData(const QByteArray &Data, const TXmlLimits &Limits);
    const QString &GetErrorText() const { return FErrorText; }

    // The XML declaration and the element tree, indented by four spaces.
    bool SaveToStream(QIODevice &Stream) const;

private:
    bool Refuse(const QString &Text);

    // The store outlives the elements that keep their names and values in it.
    std::unique_ptr<TXmlStore> FStore;
    std::unique_ptr<TXmlElement> FRoot;
    QString FErrorText;
};
