#pragma once

// The grid's theme manager: the grid's icons by kind, and the grid brushes the user set
// on the current view's options in place of the theme's.

#include <QString>

#include "KestThemeManager.h"

class TKestCustomDataGrid;
class TKestGridViewOptions;

class TKestGridThemeManager : public TKestThemeManager
{
public:
    explicit TKestGridThemeManager(TKestCustomDataGrid &Grid);

    QImage CreateIconBitmap(IconKind Kind) override;
    void SetShadePalette(const TKestPalette &Palette) override;
    void SetShadeBackground(const QImage &Background) override;
    const TBrush &GetGridBackgroundBrush() const override;
    const TBrush &GetGridLineBrush() const override;
    const TBrush &GetGridHeaderBrush() const override;

    // The resource name of a grid icon kind; empty for the kinds without one.
    static QString IconResourceName(IconKind Kind);

private:
    // Tinted icons depend on the shade: the view lays out again and refreshes its actions.
    void ShadeChanged();
    // The current view's options; nullptr without a view.
    const TKestGridViewOptions *ViewOptions() const;

    TKestCustomDataGrid *FGrid; // not owned
};
