#include "KestGridLikePattern.h"

namespace {

// The text a pattern searches for when it is a plain one: no regular-expression character
// but escaped ones (the pattern C\+\+ is the text C++).
bool PlainTextOf(QStringView Pattern, QString &Text)
{
    constexpr QStringView Special = u"\\^$.|?*+()[]{}";
    Text.clear();
    Text.reserve(Pattern.size());
    for (qsizetype I = 0; I < Pattern.size(); ++I) {
        QChar C = Pattern[I];
        if (C == u'\\') {
            if (I + 1 == Pattern.size() || !Special.contains(Pattern[I + 1]))
                return false; // an escape with a meaning of its own (\d, \b, ...)
            C = Pattern[++I];
        } else if (Special.contains(C)) {
            return false;
        }
        Text += C;
    }
    return true;
}

} // namespace

TKestGridLikePattern::TKestGridLikePattern(const QString &Pattern)
{
    if (PlainTextOf(Pattern, FText)) {
        FKind = FText.isEmpty() ? LikeNever : LikeAnywhere;
        return;
    }
    // A leading ^ is never escaped; a final $ is an anchor where what precedes it reads as
    // a plain text (in abc\$ it is escaped, and the whole pattern is plain above).
    QStringView Body = Pattern;
    const bool Start = Body.startsWith(u'^');
    if (Start)
        Body = Body.sliced(1);
    const bool End = Body.endsWith(u'$');
    if (End)
        Body = Body.chopped(1);
    FExpression = QRegularExpression(Pattern);
    FKind = LikeExpression;
    if (!(Start || End) || !FExpression.isValid() || !PlainTextOf(Body, FText)) {
        FText.clear();
        return;
    }
    if (FText.isEmpty())
        FKind = LikeNever;
    else
        FKind = Start && End ? LikeWhole : Start ? LikePrefix : LikeSuffix;
}

bool TKestGridLikePattern::ExpressionMatches(QStringView Text) const
{
    // An empty match does not count: look for a non-empty one anywhere.
    for (auto It = FExpression.globalMatch(Text); It.hasNext();)
        if (It.next().capturedLength() > 0)
            return true;
    return false;
}
