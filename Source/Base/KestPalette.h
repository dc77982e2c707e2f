#pragma once

// Colour and styling values passed between the theme manager, the host control and the
// primitives: the palette (three colour groups by seventeen roles), the HSV colour record,
// colour routines, the header style option and the style enumerations.

#include <QFont>
#include <QString>

#include <array>
#include <cstdint>

#include "KestTypes.h"

class QPalette;

class TKestPalette
{
public:
    enum TColorRole
    {
        WindowText, Button, Light, Midlight, Dark, Mid, Text, BrightText, ButtonText, Base,
        Window, Shadow, Highlight, HighlightedText, AlternateBase, ToolTipBase, ToolTipText
    };
    static constexpr int GroupCount = 3;
    static constexpr int RoleCount = 17;

    // Group-major: Data[Group][Role].
    std::array<std::array<TAlphaColor, RoleCount>, GroupCount> Data{};
    uint32_t Current = 0; // only the low byte is read

    // The default colours, current group 0.
    TKestPalette();
    static TKestPalette Create() { return TKestPalette(); }
    static TKestPalette Zeros();

    int GetCurrentColorGroup() const { return int(Current & 0xFF); }
    void SetCurrentColorGroup(int Group) { Current = uint32_t(Group); }

    TAlphaColor GetColor(int Group, TColorRole Role) const;
    void SetColor(int Group, TColorRole Role, TAlphaColor Color);
    TAlphaColor GetColor(TColorRole Role) const { return GetColor(GetCurrentColorGroup(), Role); }
    // Sets the role in all three groups.
    void SetColor(TColorRole Role, TAlphaColor Color);

    TAlphaColor GetWindowText() const { return GetColor(WindowText); }
    TAlphaColor GetButton() const { return GetColor(Button); }
    TAlphaColor GetLight() const { return GetColor(Light); }
    TAlphaColor GetMidlight() const { return GetColor(Midlight); }
    TAlphaColor GetDark() const { return GetColor(Dark); }
    TAlphaColor GetMid() const { return GetColor(Mid); }
    TAlphaColor GetText() const { return GetColor(Text); }
    TAlphaColor GetBrightText() const { return GetColor(BrightText); }
    TAlphaColor GetButtonText() const { return GetColor(ButtonText); }
    TAlphaColor GetBase() const { return GetColor(Base); }
    TAlphaColor GetWindow() const { return GetColor(Window); }
    TAlphaColor GetShadow() const { return GetColor(Shadow); }
    TAlphaColor GetHighlight() const { return GetColor(Highlight); }
    TAlphaColor GetHighlightedText() const { return GetColor(HighlightedText); }
    TAlphaColor GetAlternateBase() const { return GetColor(AlternateBase); }
    TAlphaColor GetToolTipBase() const { return GetColor(ToolTipBase); }
    TAlphaColor GetToolTipText() const { return GetColor(ToolTipText); }

    // Equal current groups and all 51 colours equal.
    bool Equals(const TKestPalette &Palette) const;
    bool operator==(const TKestPalette &Palette) const { return Equals(Palette); }

    // Qt edge: group 0 is QPalette::Active, 1 Disabled, 2 Inactive.
    QPalette ToQPalette() const;
    static TKestPalette FromQPalette(const QPalette &Palette);
};

// Alpha 0..255, Hue in hundredths of a degree (65535: achromatic), Saturnation scaled
// to 65535, Value 0..255.
struct THSVColor
{
    double Alpha = 0;
    double Hue = 0;
    double Saturnation = 0;
    double Value = 0;

    THSVColor() = default;
    explicit THSVColor(TAlphaColor Color);
    static THSVColor Create(TAlphaColor Color) { return THSVColor(Color); }
    TAlphaColor ToColor() const;
};

bool IsLightColor(TAlphaColor Color);
// Factor is a percentage; below 100 the other routine is applied with 10000 / Factor.
TAlphaColor LighterColor(TAlphaColor Color, double Factor);
TAlphaColor DarkerColor(TAlphaColor Color, double Factor);

enum class TKestStyleStateFlag
{
    State_Enabled, State_Raised, State_Sunken, State_Off, State_NoChange, State_On,
    State_DownArrow, State_Horizontal, State_HasFocus, State_Top, State_Bottom,
    State_FocusAtBorder, State_AutoRaise, State_MouseOver, State_UpArrow, State_Selected,
    State_Active, State_Window, State_Open, State_Children, State_Item, State_Sibling,
    State_Editing, State_KeyboardFocusChange, State_HasEditFocus, State_ReadOnly,
    State_Small, State_Mini
};
using TKestStyleState = TSet<TKestStyleStateFlag>;

enum class TKestStyleSortIndicator { None, SortUp, SortDown };
enum class TKestStyleSectionPosition { Beginning, Middle, EndPosition, OnlyOneSection };
enum class TKestStyleSelectedPosition
{
    NotAdjacent, NextIsSelected, PreviousIsSelected, NextAndPreviousAreSelected
};
enum class TKestIconApperance { IconInvisible, IconOnly, IconAlignLeft, IconAlignRight };
enum class TKestTextElideMode { ElideLeft, ElideMiddle, ElideNone, ElideRight };

// One header section to paint.
struct TKestStyleOptionHeader
{
    TKestStyleState State;
    TKestStyleSortIndicator SortIndicator = TKestStyleSortIndicator::None;
    TRect Rect;
    int Section = -1;
    QString Text;
    TAlignment TextAlignment = taLeftJustify;
    TVerticalAlignment TextVerticalAlignment = taVerticalCenter;
    TAlignment IconAlignment = taLeftJustify;
    TVerticalAlignment IconVerticalAlignment = taVerticalCenter;
    const QImage *Icon = nullptr; // not owned
    TKestStyleSectionPosition Position = TKestStyleSectionPosition::Beginning;
    TKestStyleSelectedPosition SelectedPosition = TKestStyleSelectedPosition::NotAdjacent;
    TOrientation Orientation = TOrientation::Horizontal;
    QFont Font;
    TKestPalette Palette;
    const void *StyleObject = nullptr; // not owned

    void Init(const void *Obj) { StyleObject = Obj; }
};
