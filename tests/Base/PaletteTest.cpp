/*
 * Checks the palette's colour table and its conversion to QPalette, the HSV conversion, the
 * lightening and darkening routines and the defaults of the header style option. A palette holds a
 * colour for each pair of group and role plus a current group, which the getters without a group
 * argument read. The colour tests use values that can be worked out by hand and back them with a
 * dense round trip. Alpha must pass through the conversions unchanged.
 */
#include "KestPalette.h"

#include "KestAssert.h"

#include "TestSupport.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace {

using TRole = TKestPalette::TColorRole;

TEST(PaletteTest, DefaultsFollowTheThreeGroupTable)
{
    // The groups are numbered 0 to 2 and match Active, Disabled and Inactive of QPalette, as the
    // conversion test below shows.
    struct TCase
    {
        int Group;
        TRole Role;
        TAlphaColor Color;
    };
    const TCase Cases[] = {
        {0, TKestPalette::WindowText, 0xFF000000}, {1, TKestPalette::WindowText, 0xFF787878},
        {1, TKestPalette::Midlight, 0xFFF7F7F7},   {2, TKestPalette::Dark, 0xFFE3E3E3},
        {1, TKestPalette::Base, 0xFFF0F0F0},       {1, TKestPalette::Shadow, 0xFF000000},
        {0, TKestPalette::Highlight, 0xFF3399FF},  {2, TKestPalette::Highlight, 0xFFF0F0F0},
        {2, TKestPalette::HighlightedText, 0xFF000000}, {0, TKestPalette::ToolTipBase, 0xFFFFFFDC},
        {2, TKestPalette::ToolTipText, 0xFF000000}, {0, TKestPalette::AlternateBase, 0xFFF6F6F6},
    };
    const TKestPalette P;
    EXPECT_EQ(P.GetCurrentColorGroup(), 0);
    for (const TCase &C : Cases)
        EXPECT_EQ(P.GetColor(C.Group, C.Role), C.Color) << C.Group << "/" << C.Role;
    EXPECT_TRUE(TKestPalette::Create().Equals(P));
    EXPECT_EQ(TKestPalette::Zeros().GetColor(2, TKestPalette::Light), 0u);
}

TEST(PaletteTest, RoleGettersReadTheCurrentGroup)
{
    TKestPalette P;
    EXPECT_EQ(P.GetText(), 0xFF000000);
    // Switching the group changes no colour, only the column that the getters read: the same
    // GetText call now gives the grey of group 1.
    P.SetCurrentColorGroup(1);
    EXPECT_EQ(P.GetText(), 0xFF787878);
    EXPECT_EQ(P.GetColor(TKestPalette::Text), 0xFF787878);
    P.SetCurrentColorGroup(2);
    EXPECT_EQ(P.GetHighlight(), 0xFFF0F0F0);
    EXPECT_EQ(P.GetToolTipBase(), 0xFFFFFFDC);
}

TEST(PaletteTest, SetColorForAllGroupsOrOne)
{
    TKestPalette All;
    // Without a group the colour goes to all three groups; with one, as below, the other two keep
    // their defaults.
    All.SetColor(TKestPalette::Text, 0xFF112233);
    for (int G = 0; G < 3; ++G)
        EXPECT_EQ(All.GetColor(G, TKestPalette::Text), 0xFF112233u) << G;

    TKestPalette One;
    One.SetColor(1, TKestPalette::Text, 0xFF112233);
    EXPECT_EQ(One.GetColor(0, TKestPalette::Text), 0xFF000000u);
    EXPECT_EQ(One.GetColor(1, TKestPalette::Text), 0xFF112233u);
    EXPECT_EQ(One.GetColor(2, TKestPalette::Text), 0xFF000000u);
    EXPECT_EQ(One.GetColor(0, TKestPalette::BrightText), 0xFFFFFFFFu); // neighbour untouched
    // Valid groups are 0 to 2, so 3 is refused by an assertion.
    EXPECT_THROW(One.SetColor(3, TKestPalette::Text, 0), EAssertionFailure);
}

TEST(PaletteTest, EqualsComparesColoursAndCurrentGroup)
{
    TKestPalette A, B;
    EXPECT_TRUE(A.Equals(B));
    B.SetCurrentColorGroup(2);
    EXPECT_FALSE(A.Equals(B));
    B.SetCurrentColorGroup(0);
    // The smallest possible change, in a group that is not the current one, must already count as
    // a difference.
    B.SetColor(2, TKestPalette::ToolTipText, 0xFF000001);
    EXPECT_FALSE(A.Equals(B));
}

// Qt's ordinals differ after HighlightedText, so the mapping must go by name.
TEST(PaletteTest, ConvertsToAndFromQPaletteByRoleName)
{
    // Each colour encodes its own place as group * 256 + role, so a mixed-up entry shows where it
    // came from: group 1, role 14 is 0xFF00010E.
    TKestPalette P = TKestPalette::Zeros();
    for (int G = 0; G < 3; ++G)
        for (int R = 0; R < TKestPalette::RoleCount; ++R)
            P.SetColor(G, TRole(R), 0xFF000000u | (G << 8) | R);
    P.SetCurrentColorGroup(1);

    const QPalette Q = P.ToQPalette();
    EXPECT_EQ(Q.color(QPalette::Active, QPalette::WindowText).rgba(), 0xFF000000u);
    EXPECT_EQ(Q.color(QPalette::Disabled, QPalette::AlternateBase).rgba(), 0xFF00010Eu);
    EXPECT_EQ(Q.color(QPalette::Inactive, QPalette::ToolTipText).rgba(), 0xFF000210u);
    EXPECT_EQ(Q.currentColorGroup(), QPalette::Disabled);
    // The way back must restore the current group too, since Equals compares it.
    EXPECT_TRUE(TKestPalette::FromQPalette(Q).Equals(P));
}

TEST(HSVColorTest, KnownColours)
{
    struct TCase
    {
        TAlphaColor Color;
        double Hue, Saturnation, Value;
    };
    // Hue counts 36000 to the full circle, so green is 12000 and blue 24000; greys have saturation
    // 0 and the hue 65535. For 0xFF804020 the channels are 128, 64 and 32: the hue is 6000 * (64 -
    // 32) / 96 = 2000, the saturation 65535 * 96 / 128 = 49151 without its fraction, and the value
    // 128.
    const TCase Cases[] = {
        {0xFFFFFFFF, 65535, 0, 255}, {0xFF000000, 65535, 0, 0},     {0x80969696, 65535, 0, 150},
        {0xFFFF0000, 0, 65535, 255}, {0xFF00FF00, 12000, 65535, 255}, {0xFF0000FF, 24000, 65535, 255},
        {0xFFFF00FF, 30000, 65535, 255}, {0xFF804020, 2000, 49151, 128},
    };
    for (const TCase &C : Cases) {
        const THSVColor HSV(C.Color);
        EXPECT_EQ(HSV.Alpha, AlphaOf(C.Color)) << std::hex << C.Color;
        EXPECT_EQ(HSV.Hue, C.Hue) << std::hex << C.Color;
        EXPECT_EQ(HSV.Saturnation, C.Saturnation) << std::hex << C.Color;
        EXPECT_EQ(HSV.Value, C.Value) << std::hex << C.Color;
        EXPECT_EQ(HSV.ToColor(), C.Color) << std::hex << C.Color;
    }
}

TEST(HSVColorTest, RoundTripKeepsEveryColourOfADenseSample)
{
    int Mismatches = 0;
    // Steps of 3 and 5 both hit 0 and 255 exactly, so the extremes are part of the sample.
    for (int R = 0; R < 256; R += 3)
        for (int G = 0; G < 256; G += 3)
            for (int B = 0; B < 256; B += 5) {
                // R ^ B varies the alpha along with the colour. Mismatches are counted so that a
                // fault does not print a message for thousands of colours.
                const TAlphaColor C = MakeColor(uint8_t(R), uint8_t(G), uint8_t(B), uint8_t(R ^ B));
                Mismatches += THSVColor(C).ToColor() != C;
            }
    EXPECT_EQ(Mismatches, 0);
}

TEST(ColorRoutinesTest, IsLightColorThreshold)
{
    // For greys the limit lies between 150 (0x96) and 151 (0x97).
    EXPECT_FALSE(IsLightColor(0xFF969696));
    EXPECT_TRUE(IsLightColor(0xFF979797));
    EXPECT_TRUE(IsLightColor(0x00FFFFFF)); // alpha is not read
    // Pure blue has a channel at 255 and is still not light, so the brightest channel alone does
    // not decide.
    EXPECT_FALSE(IsLightColor(0xFF0000FF));
}

TEST(ColorRoutinesTest, LighterAndDarkerByPercentage)
{
    const TAlphaColor Colors[] = {0xFF336699, 0xFF804020, 0x80102030, 0xFF000000};
    for (TAlphaColor C : Colors) {
        // 100 percent means no change, and factors of 0 or below return the colour as it is.
        EXPECT_EQ(LighterColor(C, 100), C) << std::hex << C;
        EXPECT_EQ(DarkerColor(C, 100), C) << std::hex << C;
        EXPECT_EQ(LighterColor(C, 0), C);
        EXPECT_EQ(DarkerColor(C, -5), C);
        // Factors below 100 turn into the opposite operation with 10000 / factor: lighter by 50 is
        // darker by 200.
        EXPECT_EQ(LighterColor(C, 50), DarkerColor(C, 200)) << std::hex << C;
        EXPECT_EQ(DarkerColor(C, 50), LighterColor(C, 200)) << std::hex << C;
    }
    // Scaling a value of 0 would leave black as it is. The expected 0x32 is 50, the part of the
    // factor above 100.
    EXPECT_EQ(LighterColor(0xFF000000, 150), 0xFF323232u);
    EXPECT_EQ(DarkerColor(0xFF808080, 200), 0xFF404040u);
    EXPECT_EQ(LighterColor(0xFF404040, 150), 0xFF606060u);
    // The value rises from 128 to 192 and the other channels keep their proportion: 0x20 becomes
    // 0x30 and 0x40 becomes 0x60.
    EXPECT_EQ(LighterColor(0x7F204080, 150), 0x7F3060C0u); // hue and alpha kept
}

// A brighter value than 255 would wrap in the channel bytes and turn the colour dark.
TEST(ColorRoutinesTest, LighterColorClampsBrightColours)
{
    // 192 * 1.5 = 288 has to stop at 255.
    EXPECT_EQ(LighterColor(0xFFC0C0C0, 150), 0xFFFFFFFFu);
    EXPECT_EQ(LighterColor(0xFF000000, 1000), 0xFFFFFFFFu);
    const TAlphaColor Bright = LighterColor(0xFFFF8000, 150);
    EXPECT_EQ(RedOf(Bright), 255);
    EXPECT_TRUE(IsLightColor(LighterColor(0xFFE0E0E0, 300)));
}

TEST(StyleOptionHeaderTest, DefaultsAndInit)
{
    TKestStyleOptionHeader H;
    EXPECT_TRUE(H.State.IsEmpty());
    EXPECT_EQ(H.SortIndicator, TKestStyleSortIndicator::None);
    EXPECT_EQ(H.Rect, TRect());
    EXPECT_EQ(H.Section, -1);
    EXPECT_TRUE(H.Text.isEmpty());
    EXPECT_EQ(H.TextAlignment, taLeftJustify);
    EXPECT_EQ(H.TextVerticalAlignment, taVerticalCenter);
    EXPECT_EQ(H.IconVerticalAlignment, taVerticalCenter);
    EXPECT_EQ(H.Icon, nullptr);
    EXPECT_EQ(H.Position, TKestStyleSectionPosition::Beginning);
    EXPECT_EQ(H.SelectedPosition, TKestStyleSelectedPosition::NotAdjacent);
    EXPECT_EQ(H.Orientation, TOrientation::Horizontal);
    // Only the address matters: Init stores the pointer, which is compared and not read.
    int Anchor = 0;
    H.Init(&Anchor);
    EXPECT_EQ(H.StyleObject, &Anchor);
    H.State.Include(TKestStyleStateFlag::State_Mini);
    EXPECT_TRUE(H.State.Contains(TKestStyleStateFlag::State_Mini)); // 28 flags fit the set
}

} // namespace
