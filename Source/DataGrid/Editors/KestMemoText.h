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
// A document lays out a block whole, again after each keystroke in it, so a paragraph of
// megabytes would take seconds per key. The document form therefore ends a block at the
// first space after every SoftBlockLength characters of a paragraph: the space becomes a
// block end, which looks like the line wrapping there, and maps back to the space.

#include <QString>

class TKestMemoText
{
public:
    static constexpr qsizetype SoftBlockLength = 16384;

    // The text the document is to hold; its characters are kept exactly.
    void SetStored(const QString &Stored);
    const QString &Stored() const { return FStored; }
    // What to put into the document (setPlainText) for the stored text.
    const QString &Document() const { return FDocument; }
    // The stored text after an edit that left the document with Raw (QTextDocument::toRawText).
    QString Edited(const QString &Raw) const;

private:
    QString FStored;
    QString FDocument; // FStored as a document holds it
    QString FBreak;    // what a new block end is written as
};
