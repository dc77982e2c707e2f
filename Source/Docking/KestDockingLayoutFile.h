#pragma once

// The docking layout file: which panel sits in which split, tab group, auto-hide
// strip or floating window, with dock sizes and window rectangles. The file holds IDs
// and geometry only; the control panels themselves are the application's.
//
//   "Brenmark:XMLStorage" Type="docking_layout" Version="1.0"
//     "Panels"      one "Panel" per control panel (ID, SizeX, SizeY, Parent) + "Info"
//     "Layouts"     one "Panel" per layout (..., ClassName, Horizontal | DockArea)
//                   with its "Children"
//     "Windows"     one "Window" per floating window with its "RootPanel"
//     "RootPanel"   the site's root split
//     "CentralPanel"
//
// Sizes are written in the C locale ('.' decimal separator) with 15 significant
// digits, so a file reads back the same under any locale.
//
// Limits, the same for the saver and the loader, so that every saved file loads:
//   dock sizes      0 .. KestDockConst::MaxPanelSize
//   window edges    -MaxScreenCoordinate .. MaxScreenCoordinate, each side at most
//                   KestDockConst::MaxPanelSize long
//   layout entries  MaxLayouts(control panels of the application)
//   IDs             unique: a save of two control panels the application gave the same
//                   ID fails and writes nothing (the file could not tell them apart)

#include <QString>

class QIODevice;
class TKestDockLayoutEngine;
class TKestDockPanelManager;

namespace KestDockLayoutFile {
inline const QString RootName = QStringLiteral("Brenmark:XMLStorage");
inline const QString NamespaceURI = QStringLiteral("urn:kest:docking-layout");
inline const QString TypeValue = QStringLiteral("docking_layout");
inline const QString VersionValue = QStringLiteral("1.0");
inline const QString CentralID = QStringLiteral("CentralPanel-id");
constexpr int MaxScreenCoordinate = 1000000;
// After its clean-up a layout holds at most three tab groups per control panel (the
// one it sits in, its docking and its floating owner), fewer splits than three per
// group and root, and four strips: fewer than 16 layout panels per control panel. The
// rest is room for a file written by hand.
constexpr qint64 MaxLayouts(qint64 ControlPanels)
{
    return 16 * (ControlPanels + 1) + 64;
}
} // namespace KestDockLayoutFile

// Gives the central panel, unnamed control panels and every layout panel their IDs.
// Generated IDs avoid every ID the application gave a control panel: a generated ID
// that an application's ID has taken since is generated again. False when two control
// panels carry the same ID of the application's.
bool AssignPanelIDs(TKestDockLayoutEngine &Engine);

// Writes the manager's current layout (after its clean-up) to the stream.
bool SaveDockLayout(TKestDockPanelManager &Manager, QIODevice &Stream);

QString FormatDockSize(float Value);
