#pragma once

// The stored text of a memo and the text its QTextDocument holds.
//
// A document keeps no line break as written: CRLF, a lone CR, LF, U+2029 and the frame
// marks U+FDD0 / U+FDD1 all end a block, and its plain text turns U+00A0 into a space and
// U+2028 into LF. An edit must change only what the user changed, so the document is read
// raw (blocks ended by U+2029, every other character as it is) and compared with the
// stored text's document form: what both share at the start and at the end is taken from
// the stored text as written; only the part in between is the user's, with its block ends
// and line separators (what Enter and Shift+Enter type) written as the stored text's first
// line break, U+2028 included (LF when it has none).
//
// A document lays out a block whole, again after each keystroke in it, and a run without
// a break opportunity costs the square of its length: a paragraph of megabytes would take
// seconds per key, one line of a million letters minutes. The document form therefore
// ends blocks the stored text does not end:
//
//   at the first space after SoftBlockLength characters of a block   the space becomes the
//                                                                    block end
//   after RunBlockLength characters without a space                  a block end comes in
//                                                                    between two characters
//
// Each looks like the line wrapping there. Every block end of the document form is tagged
// (Tag) on the block it starts: an edit keeps the tag of each end the user did not remove,
// so that an end maps back to what it stood for (its line break, its space, nothing) and
// the user's changes are compared only with the part of the stored text they lie in.

#include <QString>

#include <vector>

class QTextBlock;
class QTextDocument;

class TKestMemoText
{
public:
    static constexpr qsizetype SoftBlockLength = 16384;
    static constexpr qsizetype RunBlockLength = 4096;

    // The text the document is to hold; its characters are kept exactly.
    void SetStored(const QString &Stored);
    const QString &Stored() const { return FStored; }
    // What to put into the document (setPlainText) for the stored text.
    const QString &Document() const { return FDocument; }
    // Marks the blocks of Document, which holds Document() just now, with the block ends
    // they start after.
    void Tag(QTextDocument &Document) const;
    // The stored text after an edit that left the tagged Document as it is now.
    QString Edited(const QTextDocument &Document) const;
    // The stored text after an edit that left the document with Raw
    // (QTextDocument::toRawText), without its tags: a change is the one part where Raw
    // differs from the document form.
    QString Edited(const QString &Raw) const;
    // Whether Block starts after a block end that stands for no character of the stored
    // text (one between two characters of a long run).
    bool StartsAfterInsertedEnd(const QTextBlock &Block) const;
    // What a line break the user types or pastes is stored as.
    const QString &TypedBreak() const { return FBreak; }
    // The index in the document form of the character at StoredIndex of the stored text.
    qsizetype DocumentIndexOf(qsizetype StoredIndex) const;

private:
    // One block end of the document form: where it is, and what of the stored text it
    // stands for (StoredLength 0: nothing, it lies between two characters).
    struct TBlockEnd
    {
        qsizetype DocumentIndex;
        qsizetype StoredIndex;
        qsizetype StoredLength;
    };

    // The index in the stored text of the character at DocumentIndex of the document form
    // (the end of the text for its end).
    qsizetype StoredIndex(qsizetype DocumentIndex) const;
    // The stored text of the document form's part [From, To) after an edit left it as Raw.
    QString EditedPart(QStringView Raw, qsizetype From, qsizetype To) const;

    QString FStored;
    QString FDocument;             // FStored as a document holds it
    QString FBreak;                // what a new block end is written as
    std::vector<TBlockEnd> FEnds;  // in document order
};
