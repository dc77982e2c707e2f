#include "KestMemoText.h"

#include <algorithm>

namespace {

constexpr char16_t MemoBlockEnd = 0x2029;

// The length of the line break that starts at Index, 0 when there is none.
qsizetype MemoBreakLength(const QString &Text, qsizetype Index)
{
    const char16_t C = Text[Index].unicode();
    if (C == u'\r')
        return Index + 1 < Text.size() && Text[Index + 1] == u'\n' ? 2 : 1;
    return C == u'\n' || C == MemoBlockEnd || C == 0xFDD0 || C == 0xFDD1 ? 1 : 0;
}

// The index in Stored of the character at DocumentIndex of its document form.
qsizetype MemoStoredIndex(const QString &Stored, qsizetype DocumentIndex)
{
    qsizetype Index = 0;
    for (qsizetype Step = 0; Step < DocumentIndex; ++Step)
        Index += std::max<qsizetype>(1, MemoBreakLength(Stored, Index));
    return Index;
}

// The same, counted back from the end of both texts.
qsizetype MemoStoredIndexFromEnd(const QString &Stored, qsizetype CharsFromEnd)
{
    qsizetype Index = Stored.size();
    for (qsizetype Step = 0; Step < CharsFromEnd; ++Step)
        Index -= Index >= 2 && Stored[Index - 2] == u'\r' && Stored[Index - 1] == u'\n' ? 2 : 1;
    return Index;
}

} // namespace

void TKestMemoText::SetStored(const QString &Stored)
{
    FStored = Stored;
    FDocument.clear();
    FDocument.reserve(Stored.size());
    FBreak.clear();
    qsizetype BlockLength = 0;
    for (qsizetype Index = 0; Index < Stored.size();) {
        const qsizetype Break = MemoBreakLength(Stored, Index);
        // A line separator is no block end, but it is the text's line break when it comes first.
        if (FBreak.isEmpty() && Stored[Index] == QChar(QChar::LineSeparator))
            FBreak = QChar(QChar::LineSeparator);
        if (Break == 0) {
            const bool Soft = BlockLength >= SoftBlockLength && Stored[Index] == u' ';
            FDocument.append(Soft ? QChar(MemoBlockEnd) : Stored[Index]);
            BlockLength = Soft ? 0 : BlockLength + 1;
            ++Index;
            continue;
        }
        BlockLength = 0;
        if (FBreak.isEmpty() && Stored[Index] != QChar(0xFDD0) && Stored[Index] != QChar(0xFDD1))
            FBreak = Stored.mid(Index, Break);
        FDocument.append(QChar(MemoBlockEnd));
        Index += Break;
    }
    if (FBreak.isEmpty())
        FBreak = QStringLiteral("\n");
}

QString TKestMemoText::Edited(const QString &Raw) const
{
    if (Raw == FDocument)
        return FStored;
    const qsizetype Shorter = std::min(Raw.size(), FDocument.size());
    qsizetype Head = 0;
    while (Head < Shorter && Raw[Head] == FDocument[Head])
        ++Head;
    qsizetype Tail = 0;
    while (Tail < Shorter - Head && Raw[Raw.size() - 1 - Tail] == FDocument[FDocument.size() - 1 - Tail])
        ++Tail;
    QString Typed = Raw.mid(Head, Raw.size() - Head - Tail);
    // Typed line breaks: a new block, or the line separator Shift+Enter gives in a plain
    // text edit.
    Typed.replace(QChar(MemoBlockEnd), FBreak);
    Typed.replace(QChar(QChar::LineSeparator), FBreak);
    const qsizetype StoredHead = MemoStoredIndex(FStored, Head);
    const qsizetype StoredTail = MemoStoredIndexFromEnd(FStored, Tail);
    // Built in one allocation: a huge memo's copies cost page faults, not just copying.
    QString Result;
    Result.reserve(StoredHead + Typed.size() + FStored.size() - StoredTail);
    Result.append(QStringView(FStored).left(StoredHead));
    Result.append(Typed);
    Result.append(QStringView(FStored).mid(StoredTail));
    return Result;
}
