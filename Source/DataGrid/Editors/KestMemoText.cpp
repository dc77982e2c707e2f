#include "KestMemoText.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr char16_t MemoBlockEnd = 0x2029;
constexpr char16_t ZeroWidthJoiner = 0x200D;

// The length of the line break that starts at Index, 0 when there is none.
qsizetype MemoBreakLength(const QString &Text, qsizetype Index)
{
    const char16_t C = Text[Index].unicode();
    if (C == u'\r')
        return Index + 1 < Text.size() && Text[Index + 1] == u'\n' ? 2 : 1;
    return C == u'\n' || C == MemoBlockEnd || C == 0xFDD0 || C == 0xFDD1 ? 1 : 0;
}

// Whether a line may start at Index: not inside a surrogate pair, before a combining
// mark or at a joiner.
bool CanStartLine(const QString &Text, qsizetype Index)
{
    const QChar C = Text[Index];
    return !C.isLowSurrogate() && !C.isMark() && C != QChar(ZeroWidthJoiner) &&
           (Index == 0 || Text[Index - 1] != QChar(ZeroWidthJoiner));
}

} // namespace

void TKestMemoText::SetStored(const QString &Stored)
{
    FStored = Stored;
    FDocument.clear();
    FDocument.reserve(Stored.size() + Stored.size() / RunBlockLength + 1);
    FBreak.clear();
    FEnds.clear();
    qsizetype BlockLength = 0; // characters since the block began
    qsizetype RunLength = 0;   // characters since the last space
    const auto EndBlock = [&](qsizetype StoredIndex, qsizetype StoredLength) {
        FEnds.push_back({FDocument.size(), StoredIndex, StoredLength});
        FDocument.append(QChar(MemoBlockEnd));
        BlockLength = RunLength = 0;
    };
    for (qsizetype Index = 0; Index < Stored.size();) {
        const qsizetype Break = MemoBreakLength(Stored, Index);
        // A line separator is no block end, but it is the text's line break when it comes first.
        if (FBreak.isEmpty() && Stored[Index] == QChar(QChar::LineSeparator))
            FBreak = QChar(QChar::LineSeparator);
        if (Break > 0) {
            if (FBreak.isEmpty() && Stored[Index] != QChar(0xFDD0) && Stored[Index] != QChar(0xFDD1))
                FBreak = Stored.mid(Index, Break);
            EndBlock(Index, Break);
            Index += Break;
            continue;
        }
        if (Stored[Index] == u' ' && BlockLength >= SoftBlockLength) {
            EndBlock(Index, 1);
            ++Index;
            continue;
        }
        if (Stored[Index] == u' ')
            RunLength = -1;
        else if (RunLength >= RunBlockLength && CanStartLine(Stored, Index))
            EndBlock(Index, 0);
        FDocument.append(Stored[Index]);
        ++BlockLength;
        ++RunLength;
        ++Index;
    }
    if (FBreak.isEmpty())
        FBreak = QStringLiteral("\n");
}

void TKestMemoText::Tag(QTextDocument &Document) const
{
    int End = 0;
    for (QTextBlock Block = Document.firstBlock().next(); Block.isValid() && End < int(FEnds.size());
         Block = Block.next())
        Block.setUserState(End++);
}

bool TKestMemoText::StartsAfterInsertedEnd(const QTextBlock &Block) const
{
    const int End = Block.userState();
    return End >= 0 && End < int(FEnds.size()) && FEnds[size_t(End)].StoredLength == 0;
}

qsizetype TKestMemoText::StoredIndex(qsizetype DocumentIndex) const
{
    const auto After = std::lower_bound(FEnds.begin(), FEnds.end(), DocumentIndex,
                                        [](const TBlockEnd &End, qsizetype Index) { return End.DocumentIndex < Index; });
    if (After == FEnds.begin())
        return DocumentIndex;
    const TBlockEnd &Before = *(After - 1);
    return Before.StoredIndex + Before.StoredLength + (DocumentIndex - Before.DocumentIndex - 1);
}

qsizetype TKestMemoText::DocumentIndexOf(qsizetype StoredIndex) const
{
    // The last block end that starts at or before StoredIndex.
    const auto After = std::upper_bound(FEnds.begin(), FEnds.end(), StoredIndex,
                                        [](qsizetype Index, const TBlockEnd &End) { return Index < End.StoredIndex; });
    if (After == FEnds.begin())
        return StoredIndex;
    const TBlockEnd &Before = *(After - 1);
    const qsizetype Past = StoredIndex - Before.StoredIndex - Before.StoredLength;
    return Past < 0 ? Before.DocumentIndex : Before.DocumentIndex + 1 + Past;
}

QString TKestMemoText::EditedPart(QStringView Raw, qsizetype From, qsizetype To) const
{
    const QStringView Old = QStringView(FDocument).mid(From, To - From);
    const qsizetype StoredFrom = StoredIndex(From);
    const qsizetype StoredTo = StoredIndex(To);
    if (Raw == Old)
        return FStored.mid(StoredFrom, StoredTo - StoredFrom);
    const qsizetype Shorter = std::min(Raw.size(), Old.size());
    qsizetype Head = 0;
    while (Head < Shorter && Raw[Head] == Old[Head])
        ++Head;
    qsizetype Tail = 0;
    while (Tail < Shorter - Head && Raw[Raw.size() - 1 - Tail] == Old[Old.size() - 1 - Tail])
        ++Tail;
    QString Typed = Raw.mid(Head, Raw.size() - Head - Tail).toString();
    // Typed line breaks: a new block, or the line separator Shift+Enter gives in a plain
    // text edit.
    Typed.replace(QChar(MemoBlockEnd), FBreak);
    Typed.replace(QChar(QChar::LineSeparator), FBreak);
    const qsizetype StoredHead = StoredIndex(From + Head);
    const qsizetype StoredTail = StoredIndex(To - Tail);
    QString Result;
    Result.reserve(StoredHead - StoredFrom + Typed.size() + StoredTo - StoredTail);
    Result.append(QStringView(FStored).mid(StoredFrom, StoredHead - StoredFrom));
    Result.append(Typed);
    Result.append(QStringView(FStored).mid(StoredTail, StoredTo - StoredTail));
    return Result;
}

QString TKestMemoText::Edited(const QString &Raw) const
{
    if (Raw == FDocument)
        return FStored;
    return EditedPart(Raw, 0, FDocument.size());
}

QString TKestMemoText::Edited(const QTextDocument &Document) const
{
    const QString Raw = Document.toRawText();
    if (Raw == FDocument)
        return FStored;
    // Built in one allocation: a huge memo's copies cost page faults, not just copying.
    QString Result;
    Result.reserve(FStored.size() + Raw.size() - FDocument.size() + 16);
    qsizetype From = 0;    // where the part being compared starts in the document form
    qsizetype RawFrom = 0; // and in Raw
    int Last = -1;         // the last block end kept
    for (QTextBlock Block = Document.firstBlock().next(); Block.isValid(); Block = Block.next()) {
        const int End = Block.userState();
        if (End <= Last || End >= int(FEnds.size()))
            continue; // one the user typed
        const TBlockEnd &Kept = FEnds[size_t(End)];
        const qsizetype RawEnd = Block.position() - 1;
        Result.append(EditedPart(QStringView(Raw).mid(RawFrom, RawEnd - RawFrom), From, Kept.DocumentIndex));
        Result.append(QStringView(FStored).mid(Kept.StoredIndex, Kept.StoredLength));
        From = Kept.DocumentIndex + 1;
        RawFrom = RawEnd + 1;
        Last = End;
    }
    Result.append(EditedPart(QStringView(Raw).mid(RawFrom), From, FDocument.size()));
    return Result;
}
