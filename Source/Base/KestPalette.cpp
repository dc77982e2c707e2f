/*
 * Stores a palette as a table of colours by group and role, converts it to and from Qt's palette,
 * and lightens or darkens single colours by way of an HSV record. Lookups by group pass through
 * one index check, while the Qt conversions walk the whole table and translate positions through
 * two parallel arrays. LighterColor and DarkerColor unpack a colour into THSVColor, change its
 * Value and pack it again, so alpha is carried through untouched. Each of the two hands factors
 * below 100 to the other.
 */
#include "KestPalette.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

#include "KestAssert.h"

// ---------------------------------------------------------------------------------
// TKestPalette

namespace {

using TGroupColors = std::array<TAlphaColor, TKestPalette::RoleCount>;

// Normal, dimmed and light-highlight groups, in role order.
constexpr std::array<TGroupColors, TKestPalette::GroupCount> DefaultColors = {{
    {0xFF000000, 0xFFF0F0F0, 0xFFFFFFFF, 0xFFE3E3E3, 0xFFA0A0A0, 0xFFA0A0A0, 0xFF000000, 0xFFFFFFFF, 0xFF000000,
     0xFFFFFFFF, 0xFFF0F0F0, 0xFF696969, 0xFF3399FF, 0xFFFFFFFF, 0xFFF6F6F6, 0xFFFFFFDC, 0xFF000000},
    {0xFF787878, 0xFFF0F0F0, 0xFFFFFFFF, 0xFFF7F7F7, 0xFFA0A0A0, 0xFFA0A0A0, 0xFF787878, 0xFFFFFFFF, 0xFF787878,
     0xFFF0F0F0, 0xFFF0F0F0, 0xFF000000, 0xFF3399FF, 0xFFFFFFFF, 0xFFF6F6F6, 0xFFFFFFDC, 0xFF000000},
    {0xFF000000, 0xFFF0F0F0, 0xFFFFFFFF, 0xFFE3E3E3, 0xFFE3E3E3, 0xFFA0A0A0, 0xFF000000, 0xFFFFFFFF, 0xFF000000,
     0xFFFFFFFF, 0xFFF0F0F0, 0xFF696969, 0xFFF0F0F0, 0xFF000000, 0xFFF6F6F6, 0xFFFFFFDC, 0xFF000000},
}};

// Qt's role ordinals differ from ours (Qt has further roles in between), so map by name.
constexpr std::array<QPalette::ColorRole, TKestPalette::RoleCount> QtRoles = {
    QPalette::WindowText, QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Mid,
    QPalette::Text, QPalette::BrightText, QPalette::ButtonText, QPalette::Base, QPalette::Window, QPalette::Shadow,
    QPalette::Highlight, QPalette::HighlightedText, QPalette::AlternateBase, QPalette::ToolTipBase,
    QPalette::ToolTipText};

// Position is our group number. ToQPalette indexes this array and FromQPalette searches it for the
// reverse mapping, so the order must stay that of the groups in DefaultColors.
constexpr std::array<QPalette::ColorGroup, TKestPalette::GroupCount> QtGroups = {
    QPalette::Active, QPalette::Disabled, QPalette::Inactive};

// The current group is a low byte that can be as high as 255, so the GetColor overload without a
// group can also arrive here with an index outside the table.
int CheckedGroup(int Group)
{
    KEST_ASSERT(Group >= 0 && Group < TKestPalette::GroupCount);
    return Group;
}

} // namespace

TKestPalette::TKestPalette() : Data(DefaultColors) {}

TKestPalette TKestPalette::Zeros()
{
    TKestPalette Result;
    for (auto &Group : Result.Data)
        Group.fill(0);
    return Result;
}

TAlphaColor TKestPalette::GetColor(int Group, TColorRole Role) const
{
    return Data[CheckedGroup(Group)][Role];
}

void TKestPalette::SetColor(int Group, TColorRole Role, TAlphaColor Color)
{
    Data[CheckedGroup(Group)][Role] = Color;
}

void TKestPalette::SetColor(TColorRole Role, TAlphaColor Color)
{
    for (auto &Group : Data)
        Group[Role] = Color;
}

bool TKestPalette::Equals(const TKestPalette &Palette) const
{
    // Compares the groups through the getter, so differences in the upper bits of Current don't
    // count.
    return GetCurrentColorGroup() == Palette.GetCurrentColorGroup() && Data == Palette.Data;
}

QPalette TKestPalette::ToQPalette() const
{
    QPalette Result;
    for (int G = 0; G < GroupCount; ++G)
        for (int R = 0; R < RoleCount; ++R)
            Result.setColor(QtGroups[G], QtRoles[R], QColor::fromRgba(Data[G][R]));
    // The modulo keeps a current group beyond 2 inside QtGroups: 4 becomes 1, Disabled.
    Result.setCurrentColorGroup(QtGroups[GetCurrentColorGroup() % GroupCount]);
    return Result;
}

TKestPalette TKestPalette::FromQPalette(const QPalette &Palette)
{
    TKestPalette Result;
    for (int G = 0; G < GroupCount; ++G)
        for (int R = 0; R < RoleCount; ++R)
            Result.Data[G][R] = Palette.color(QtGroups[G], QtRoles[R]).rgba();
    const auto Current = std::find(QtGroups.begin(), QtGroups.end(), Palette.currentColorGroup());
    // A Qt current group that is not one of the three falls back to group 0.
    Result.Current = Current == QtGroups.end() ? 0 : uint32_t(Current - QtGroups.begin());
    return Result;
}

// ---------------------------------------------------------------------------------
// THSVColor

namespace {

// Lies outside the 0..36000 range of real hues, so it can't be mistaken for one.
constexpr double NoHue = 65535;

// a and b are equal when |a - b| x 10^12 <= the smaller of |a| and |b|.
bool SameValue(double A, double B)
{
    return std::abs(A - B) * 1e12 <= std::min(std::abs(A), std::abs(B));
}

uint8_t ChannelByte(double Component)
{
    // Undoes the division by 65535 made when the colour was unpacked. The mask keeps only the low
    // byte, so 256 would come out as 0.
    return uint8_t(RoundHalfEven64(65535 * Component) & 0xFF);
}

} // namespace

THSVColor::THSVColor(TAlphaColor Color)
{
    Alpha = AlphaOf(Color);
    // Channels run to 255 but are divided by 65535, so full intensity is about 0.0039, not 1.
    // Value, ToColor and ChannelByte rely on this same scale.
    const double R = RedOf(Color) / 65535.0, G = GreenOf(Color) / 65535.0, B = BlueOf(Color) / 65535.0;
    const double Max = std::max({R, G, B}), Min = std::min({R, G, B}), Delta = Max - Min;
    Value = RoundHalfEven(65535 * Max);
    if (std::abs(Delta) <= 1e-12) {
        Hue = NoHue;
        Saturnation = 0;
        return;
    }
    // A ratio, so the channel scale cancels out: a colour whose smallest channel is 0 gets the
    // full 65535. Max can't be 0 here, because Delta is not.
    Saturnation = RoundHalfEven(65535 * Delta / Max);
    double H = 0;
    // Max is a copy of one of the channels, so one branch matches. On a tie the first one wins
    // with the same hue: for yellow, both the red and the green formula give 1, that is 60
    // degrees.
    if (SameValue(R, Max))
        H = (G - B) / Delta;
    else if (SameValue(G, Max))
        H = (B - R) / Delta + 2;
    else if (SameValue(B, Max))
        H = (R - G) / Delta + 4;
    else
        KestAssertionFailed(__FILE__, __LINE__); // ToAlphaHSVColor internal error
    H *= 60;
    if (H < 0)
        H += 360;
    Hue = RoundHalfEven(H * 100);
}

TAlphaColor THSVColor::ToColor() const
{
    const uint8_t A = uint8_t(Trunc(Alpha));
    if (Saturnation == 0 || Hue == NoHue) {
        const uint8_t V = uint8_t(Trunc(Value));
        return MakeColor(V, V, V, A);
    }
    const double H = Hue == 36000 ? 0 : Hue / 6000;
    const double S = Saturnation / 65535, V = Value / 65535;
    const int I = Trunc(H);
    const double F = H - I;
    const double P = V * (1 - S), Q = V * (1 - S * F), T = V * (1 - S * (1 - F));
    double R, G, B;
    switch (I) {
    case 0: R = V; G = T; B = P; break;
    case 1: R = Q; G = V; B = P; break;
    case 2: R = P; G = V; B = T; break;
    case 3: R = P; G = Q; B = V; break;
    case 4: R = T; G = P; B = V; break;
    case 5: R = V; G = P; B = Q; break;
    default: return MakeColor(0, 0, 0, A);
    }
    return MakeColor(ChannelByte(R), ChannelByte(G), ChannelByte(B), A);
}

// ---------------------------------------------------------------------------------
// Colour routines

bool IsLightColor(TAlphaColor Color)
{
    // The weights add up to 1, so the sum stays within 0..255; alpha is ignored. Pure green
    // reaches only 149.7 and doesn't count as light, while yellow reaches about 226.
    return 0.299 * RedOf(Color) + 0.587 * GreenOf(Color) + 0.114 * BlueOf(Color) > 150;
}

// The value is clamped to 255: a brighter value would wrap around in the channel bytes
// and turn a bright colour dark.
TAlphaColor LighterColor(TAlphaColor Color, double Factor)
{
    // Written as a negation so that NaN also returns the colour unchanged.
    if (!(Factor > 0))
        return Color;
    // 10000 / Factor is above 100 here, so the other routine doesn't call back: 50 becomes
    // darkening by 200, which halves the value.
    if (Factor < 100)
        return DarkerColor(Color, 10000 / Factor);
    THSVColor HSV(Color);
    int V = Trunc(HSV.Value);
    // Scaling would leave black at 0, so black is raised by the excess over 100 instead: a factor
    // of 150 gives a grey of 50.
    V = V != 0 ? RoundHalfEven(Factor * V / 100) : RoundHalfEven(Factor) - 100;
    HSV.Saturnation = Trunc(HSV.Saturnation);
    HSV.Value = std::clamp(V, 0, 255);
    return HSV.ToColor();
}

TAlphaColor DarkerColor(TAlphaColor Color, double Factor)
{
    if (!(Factor > 0))
        return Color;
    if (Factor < 100)
        return LighterColor(Color, 10000 / Factor);
    THSVColor HSV(Color);
    // The result is left unrounded, and ToColor truncates it for greys but rounds it for coloured
    // ones: 100 darkened by 150 is 66.67, giving 66 for a grey and 67 for the strongest channel of
    // a colour.
    HSV.Value = HSV.Value * 100 / Factor;
    return HSV.ToColor();
}
