#pragma once

// The theme manager turns the style that is current for a scene into the palette and
// brushes primitives paint with, and hands out icons by kind and size, made from the
// embedded images and tinted with the shade colour.
//
// Icons live in a cache keyed by (kind, size) until the next SetShadePalette,
// SetShadeColor, LoadPalette or ClearCache. GetIcon returns the cached QImage by value;
// QImage is implicitly shared, so a caller's copy stays valid after the cache is emptied.

#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>

#include "KestPalette.h"
#include "KestTypes.h"

class QWidget;
class TStyleBook;

class TKestThemeManager
{
public:
    enum IconKind : uint8_t
    {
        QuickButtonIcon,
        FocusRowIndicatorIcon,
        FilterToolButtonIcon,
        FilterToolButtonBoldIcon,
        ColumnMenuToolButtonIcon,
        SortIndicatorASCIcon,
        SortIndicatorDESCIcon,
        SortIndicatorMenuASCIcon,
        SortIndicatorMenuDESCIcon,
        FrozenPinOnIcon,
        FrozenPinOffIcon,
        FrozenPlaceTopIcon,
        FrozenPlaceBottomIcon,
        DragDropBoxIcon,
        FocusRowEditIcon,
        FocusRowEditModifyIcon,
        FocusRowEditValidIcon,
        ZoomInIcon,
        ZoomOutIcon,
        NewRowIcon,
        TextButtonIcon,
        ClearButtonIcon,
        TitleBarCloseIcon,
        TitleBarPinIcon,
        TitleBarPinnedIcon,
        TitleBarMenuIcon,
        ChoiceButtonIcon,
        SettingsButtonIcon,
        SelectButtonIcon,
        FieldChooserIcon,
        GroupByBoxIcon,
        GroupByColumnIcon,
        AlignLeftIcon,
        AlignCenterIcon,
        AlignRightIcon,
        FixedLeftIcon,
        FixedRightIcon
    };
    static constexpr int IconKindCount = FixedRightIcon + 1;

    TKestThemeManager();
    virtual ~TKestThemeManager();

    TKestThemeManager(const TKestThemeManager &) = delete;
    TKestThemeManager &operator=(const TKestThemeManager &) = delete;

    // A new image for the kind, or a null image when the kind has none. The base maps
    // the four title-bar kinds; subclasses call it first and map further kinds when it
    // gives a null image.
    virtual QImage CreateIconBitmap(IconKind Kind);
    // Empties the icon cache, then stores the palette as the shade palette.
    virtual void SetShadePalette(const TKestPalette &Palette);
    // Copies the image into the shade background and makes it the texture of the grid
    // header brush again; the icon cache stays.
    virtual void SetShadeBackground(const QImage &Background);
    virtual const TBrush &GetGridBackgroundBrush() const { return FGridBackgroundBrush; }
    virtual const TBrush &GetGridLineBrush() const { return FGridLineBrush; }
    virtual const TBrush &GetGridHeaderBrush() const { return FGridHeaderBrush; }

    const TBrush &GetWindowBackgroundBrush() const { return FWindowBackgroundBrush; }

    // The default brushes; palettes and the icon cache are untouched.
    void Clear();
    // Rebuilds palette, brushes and shade colour from the scene's style (nullptr: no
    // scene, hence the defaults). The palette is stored even when reading the style
    // throws; the exception then goes on to the caller.
    void LoadPalette(const QWidget *Scene);

    const TKestPalette &GetPalette() const { return FPalette; }
    TKestPalette *ShadePalette() { return &FShadePalette; }
    // The Midlight colour of the shade palette's current group.
    TAlphaColor ShadeColor() const { return FShadePalette.GetMidlight(); }
    // Midlight := Color in all groups of a copy of the shade palette, through SetShadePalette.
    void SetShadeColor(TAlphaColor Color);

    bool UseShadeColorForIcons() const { return FUseShadeColorForIcons; }
    void SetUseShadeColorForIcons(bool Value);

    // The icon of Kind at Size; (0, 0) is the image's own size. A kind without an image
    // gives an empty transparent icon (and a warning) so painting code never fails.
    QImage GetIcon(IconKind Kind, TSize Size = TSize(0, 0));
    void ClearCache();

    // Kept for callers of the common interface; neither has an effect here.
    void SetIcon(IconKind, const QImage &) {}
    void CreateGroupPalette(int, TKestPalette &) {}

    const QImage &ShadeBackground() const { return FShadeBackground; }
    const QImage &SelectedDecorBitmap() const { return FSelectedDecorBitmap; }
    const QImage &SelectedDecorOverBitmap() const { return FSelectedDecorOverBitmap; }
    const QImage &ButtonGlassTexture() const { return FButtonGlassTexture; }

protected:
    TKestPalette FPalette = TKestPalette::Zeros();
    TKestPalette FShadePalette = TKestPalette::Zeros();
    bool FUseShadeColorForIcons = true;
    QImage FShadeBackground;
    TBrush FWindowBackgroundBrush;
    TBrush FGridBackgroundBrush;
    TBrush FGridLineBrush;
    TBrush FGridHeaderBrush;
    std::map<IconKind, std::map<std::pair<int, int>, QImage>> FIconCache;
    QImage FSelectedDecorBitmap;
    QImage FSelectedDecorOverBitmap;
    QImage FButtonGlassTexture;

private:
    void ReadStyle(const TStyleBook &Style, TKestPalette &Palette, TAlphaColor &Shade);
};

// Fills Brush from the style object Name: a bitmap style element gives a bitmap brush
// of its inner part, a brush object its brush, otherwise the first rectangle at the
// object (or below it when SearchChildren) its fill. False when nothing was found.
bool LoadBrushFromStyle(const TStyleBook *Style, const QString &Name, TBrush &Brush, bool SearchChildren);
