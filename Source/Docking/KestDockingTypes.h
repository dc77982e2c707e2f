#pragma once

// Value types and constants shared by the docking framework: dock areas, panel
// features, tab positions, size limits, the owner record of a control panel and the
// class names by which panels are searched (exact names, not inheritance).

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "KestTypes.h"

class TKestDockPanelBase;
class TKestDockPanelManager;

enum class TKestDockPanelArea : uint8_t
{
    LeftDockPanelArea = 0,
    RightDockPanelArea = 1,
    TopDockPanelArea = 2,
    BottomDockPanelArea = 3,
    InsideDockPanelArea = 4
};
// What operations answer when a panel lies in no area.
constexpr TKestDockPanelArea NoDockPanelArea = TKestDockPanelArea(255);
constexpr bool IsValidDockArea(TKestDockPanelArea Area) { return uint8_t(Area) <= 4; }
constexpr bool IsDockSide(TKestDockPanelArea Area) { return uint8_t(Area) <= 3; }

using TKestDockPanelAreas = TSet<TKestDockPanelArea>;
constexpr TKestDockPanelAreas AllDockPanelAreas = TKestDockPanelAreas::FromBits(31);

enum class TKestDockPanelFeature : uint8_t
{
    DockPanelClosable = 0,
    DockPanelAutoHide = 1,
    DockPanelFloatable = 2,
    DockPaneNoCaption = 3,
    DockPanelMenuButton = 4,
    DockPanelDockable = 5,
    DockPanelFloatableByTabDoubleClick = 6,
    DockPanelFloatableByCaptionDoubleClick = 7,
    DockPanelHoverShow = 8
};
using TKestDockPanelFeatures = TSet<TKestDockPanelFeature>;
// Closable, AutoHide, Floatable, MenuButton, Dockable, FloatableByCaptionDoubleClick.
constexpr TKestDockPanelFeatures DefaultDockPanelFeatures = TKestDockPanelFeatures::FromBits(0xB7);

enum class TKestDockTabPosition : uint8_t
{
    NoneTabPosition = 0,
    LeftTabPosition = 1,
    RightTabPosition = 2,
    TopTabPosition = 3,
    BottomTabPosition = 4
};

struct TKestDockMinMaxSize
{
    TSizeF MinSize;
    TSizeF MaxSize;

    float GetMinSize(bool Horizontal) const { return Horizontal ? MinSize.cx : MinSize.cy; }
    float GetMaxSize(bool Horizontal) const { return Horizontal ? MaxSize.cx : MaxSize.cy; }
    void SetMinSize(bool Horizontal, float Size) { (Horizontal ? MinSize.cx : MinSize.cy) = Size; }
    void SetMaxSize(bool Horizontal, float Size) { (Horizontal ? MaxSize.cx : MaxSize.cy) = Size; }
    static TKestDockMinMaxSize Empty() { return {}; }
};

using TKestDockPanelArray = std::vector<TKestDockPanelBase *>;

// Sender, panel, Handled: a handler that sets Handled vetoes the operation.
using TKestDockPanelNotifyEvent =
    std::function<void(TKestDockPanelManager *Sender, TKestDockPanelBase *Panel, bool &Handled)>;

// Class names as the layout file and the panel searches know them.
namespace KestDockClass {
inline const QString ControlPanel = QStringLiteral("TKestDockControlPanel");
inline const QString DocumentPanel = QStringLiteral("TKestDockDocumentPanel");
inline const QString CentralControl = QStringLiteral("TKestDockCentralControl");
inline const QString SplitLayout = QStringLiteral("TKestDockSplitLayoutPanel");
inline const QString TabbedLayout = QStringLiteral("TKestDockTabbedLayoutPanel");
inline const QString AutoHideLayout = QStringLiteral("TKestDockAutoHideLayoutPanel");
inline const QString DocumentLayout = QStringLiteral("TKestDockDocumentLayoutPanel");
inline const QString DocumentTabbedLayout = QStringLiteral("TKestDockDocumentTabbedLayoutPanel");
} // namespace KestDockClass

// The docking constants.
namespace KestDockConst {
constexpr TAlphaColor EmptyPanelColor = 0xFFFFFAFA; // panel without content, splitters
constexpr TAlphaColor PlaceholderTextColor = 0xFF808080;
constexpr TAlphaColor PlaceholderFrameColor = 0xFFA9A9A9;
constexpr TAlphaColor CentralPanelColor = 0xFFA9A9A9;
constexpr TPointF NoPressPos{-100, -100};
constexpr int DefaultDockWidth = 150;
constexpr int DefaultDockHeight = 150;
constexpr int TitleMargin = 3;
constexpr int SplitterSize = 5; // splitter thickness and gap between split panes
constexpr int TabBarIndent = 5;
constexpr int TabBarShift = 3;  // the tab strip of a group stands this far right
constexpr float MaxPanelSize = 100000;
constexpr float MaxControlPanelSize = 10000;
constexpr int FloatWidth = 250;
constexpr int FloatHeight = 350;
} // namespace KestDockConst
