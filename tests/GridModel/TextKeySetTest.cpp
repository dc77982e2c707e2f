#include "KestGridTextKeySet.h"

#include <gtest/gtest.h>

namespace {

TEST(TextKeySet, FindsExactlyTheTextsInserted)
{
    TKestGridTextKeySet Set;
    EXPECT_FALSE(Set.Contains(QString()));
    EXPECT_FALSE(Set.Contains("a"));
    // Texts alike in length and in their first and last characters, case, a single
    // character, one outside the basic plane, and a repeated insertion.
    const QStringList Keys = {"aXbc", "x", "Name 00042", "Größe", QString::fromUcs4(U"\U0001F600 ok"), "aXbc"};
    for (const QString &Key : Keys)
        Set.Insert(Key);
    for (const QString &Key : Keys)
        EXPECT_TRUE(Set.Contains(Key)) << Key.toStdString();
    for (const QString &Other : QStringList{"aYbc", "abXc", "X", "", "Name 00043", "name 00042", "Grösse", "aXbc "})
        EXPECT_FALSE(Set.Contains(Other)) << Other.toStdString();
    Set.Clear();
    EXPECT_FALSE(Set.Contains("aXbc"));
}

TEST(TextKeySet, GrowsWithoutLosingATextOrFindingAnother)
{
    TKestGridTextKeySet Set;
    const auto Text = [](int I) { return QStringLiteral("Item %1").arg(I); };
    for (int I = 0; I < 20000; I += 2)
        Set.Insert(Text(I));
    int Found = 0, Strays = 0;
    for (int I = 0; I < 20000; ++I)
        (I % 2 == 0 ? Found : Strays) += Set.Contains(Text(I));
    EXPECT_EQ(Found, 10000);
    EXPECT_EQ(Strays, 0);
}

} // namespace
