#include "KestGridLikePattern.h"

#include <gtest/gtest.h>

#include <random>

namespace LikePatternTests {

// The general matcher: a non-empty match of the expression anywhere in the text.
bool ExpressionFinds(const QRegularExpression &Expression, const QString &Text)
{
    for (auto It = Expression.globalMatch(Text); It.hasNext();)
        if (It.next().capturedLength() > 0)
            return true;
    return false;
}

// What a pattern must answer: a plain text that is not anchored is searched for as code
// units in any text; every other pattern answers as its expression does.
bool Expected(const TKestGridLikePattern &Like, const QRegularExpression &Expression, const QString &Text)
{
    if (Like.GetKind() == TKestGridLikePattern::LikeAnywhere)
        return Text.contains(Like.GetText());
    return ExpressionFinds(Expression, Text);
}

TEST(LikePattern, PlainTextsAnchoredOrNotAreToldFromExpressions)
{
    using K = TKestGridLikePattern::TKind;
    struct TCase
    {
        const char *Pattern;
        K Kind;
        const char16_t *Text; // of a plain kind
    };
    const TCase Cases[] = {
        {"abc", K::LikeAnywhere, u"abc"},
        {"%a_c%", K::LikeAnywhere, u"%a_c%"}, // % and _ are characters like any other
        {"C\\+\\+ \\(x\\)", K::LikeAnywhere, u"C++ (x)"},
        {"abc\\$", K::LikeAnywhere, u"abc$"},
        {"\\^abc", K::LikeAnywhere, u"^abc"},
        {"^abc", K::LikePrefix, u"abc"},
        {"abc$", K::LikeSuffix, u"abc"},
        {"abc\\\\$", K::LikeSuffix, u"abc\\"},
        {"C\\+\\+$", K::LikeSuffix, u"C++"},
        {"^abc$", K::LikeWhole, u"abc"},
        {"^\\$$", K::LikeWhole, u"$"},
        {"", K::LikeNever, u""},
        {"^", K::LikeNever, u""},
        {"$", K::LikeNever, u""},
        {"^$", K::LikeNever, u""},
        {"^\\$", K::LikeExpression, u""}, // starts with $: the escape is cut by the anchor
        {"a.c", K::LikeExpression, u""},
        {"^^a", K::LikeExpression, u""},
        {"a$$", K::LikeExpression, u""},
        {"$a", K::LikeExpression, u""},
        {"^a|b", K::LikeExpression, u""},
        {"\\d", K::LikeExpression, u""},
        {"(?i)abc", K::LikeExpression, u""},
    };
    for (const TCase &Case : Cases) {
        const TKestGridLikePattern Like(QString::fromUtf8(Case.Pattern));
        EXPECT_EQ(Like.GetKind(), Case.Kind) << Case.Pattern;
        EXPECT_TRUE(Like.IsValid()) << Case.Pattern;
        EXPECT_EQ(Like.GetText(), QStringView(Case.Text)) << Case.Pattern;
    }
    // An anchored text is still checked as an expression: a lone surrogate is refused.
    for (const QString &Invalid : {QString("^a") + QChar(0xD800), QString("^(a"), QString(QChar(0xDC00)) + "$"})
        EXPECT_FALSE(TKestGridLikePattern(Invalid).IsValid()) << Invalid.toStdString();
    // Not so a plain one, which is never compiled.
    EXPECT_TRUE(TKestGridLikePattern(QString("a") + QChar(0xD800)).IsValid());
}

// Random patterns of every shape against random texts, many of which hold the pattern's
// text at the start, the end, before a final line feed or inside: each answer is that of
// the general matcher. Texts run past the eight code units searched at a time, in both
// cases, outside the basic plane, and some hold an unpaired surrogate.
TEST(LikePattern, AnswersAsTheGeneralMatcherOverARandomSweep)
{
    const QStringList Pieces = {"a", "b", "A", "B", "%", "_", " ", "\u00DF", "\u00E9", "\u00C9", "\n", ".", "+", "$",
                                "^", "\\", "*", "(", QString::fromUcs4(U"\U0001F600")};
    constexpr QStringView Special = u"\\^$.|?*+()[]{}";
    std::mt19937 Random(20261217);
    const auto Below = [&](int N) { return int(Random() % unsigned(N)); };
    int Plain = 0, Anchored = 0, Expressions = 0, Hits = 0, Checked = 0;
    for (int Round = 0; Round < 3000; ++Round) {
        QString Text, Pattern;
        const int Length = Below(6);
        for (int I = 0; I < Length; ++I) {
            const QString &Piece = Pieces[Below(int(Pieces.size()))];
            Text += Piece;
            // Mostly escaped, now and then a special character left to mean itself.
            Pattern += (Special.contains(Piece[0]) && Below(8) != 0 ? "\\" : "") + Piece;
        }
        if (Below(3) == 0)
            Pattern.prepend('^');
        if (Below(3) == 0)
            Pattern += '$';
        const TKestGridLikePattern Like(Pattern);
        if (!Like.IsValid())
            continue;
        switch (Like.GetKind()) {
        case TKestGridLikePattern::LikeExpression: ++Expressions; break;
        case TKestGridLikePattern::LikeAnywhere:
        case TKestGridLikePattern::LikeNever: ++Plain; break;
        default: ++Anchored; break;
        }
        const QRegularExpression Expression(Pattern);
        for (int Sample = 0; Sample < 24; ++Sample) {
            QString Subject;
            const int Count = Below(24);
            for (int I = 0; I < Count; ++I)
                Subject += Pieces[Below(int(Pieces.size()))];
            switch (Below(6)) {
            case 0: Subject.prepend(Text); break;
            case 1: Subject += Text; break;
            case 2: Subject += Text + "\n"; break;
            case 3: Subject.insert(Below(int(Subject.size()) + 1), Text); break;
            case 4: Subject = Below(2) ? Text : Text + "\n"; break;
            default: break;
            }
            if (Below(10) == 0)
                Subject.insert(Below(int(Subject.size()) + 1), QChar(Below(2) ? 0xD800 : 0xDC00));
            const bool Answer = Like.Matches(Subject);
            ASSERT_EQ(Answer, Expected(Like, Expression, Subject))
                << "pattern '" << Pattern.toStdString() << "' text '" << Subject.toStdString() << "' ("
                << Subject.size() << " code units)";
            if (Like.GetKind() == TKestGridLikePattern::LikeAnywhere && Subject.isValidUtf16())
                ASSERT_EQ(Answer, ExpressionFinds(Expression, Subject)) << Pattern.toStdString();
            Hits += Answer;
            ++Checked;
        }
    }
    EXPECT_GT(Plain, 500);
    EXPECT_GT(Anchored, 500);
    EXPECT_GT(Expressions, 200);
    EXPECT_GT(Hits, Checked / 5);
}

// The search itself, against QStringView::indexOf: needles of one to a dozen code units at
// every place of texts of every length up to past two blocks of eight, near misses (the
// first and last units right, one inside wrong) included.
TEST(LikePattern, ContainsFindsANeedleAtEveryPlace)
{
    std::mt19937 Random(7);
    for (qsizetype NeedleLength = 1; NeedleLength <= 12; ++NeedleLength)
        for (qsizetype TextLength = 0; TextLength <= 40; ++TextLength)
            for (int Round = 0; Round < 20; ++Round) {
                QString Needle, Text;
                for (qsizetype I = 0; I < NeedleLength; ++I)
                    Needle += QChar(char16_t(u'a' + Random() % 3));
                for (qsizetype I = 0; I < TextLength; ++I)
                    Text += QChar(char16_t(u'a' + Random() % 3));
                if (TextLength >= NeedleLength && Round % 2 == 0) {
                    const qsizetype At = qsizetype(Random() % unsigned(TextLength - NeedleLength + 1));
                    Text.replace(At, NeedleLength, Needle);
                    if (NeedleLength > 2 && Round % 4 == 0)
                        Text[At + 1] = u'x';
                }
                ASSERT_EQ(TKestGridLikePattern::Contains(Text, Needle), Text.indexOf(Needle) >= 0)
                    << Needle.toStdString() << " in " << Text.toStdString();
            }
}

} // namespace LikePatternTests
