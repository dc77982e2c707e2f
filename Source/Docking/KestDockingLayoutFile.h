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
} // namespace KestDockLayoutFile

// Gives the central panel, unnamed control panels and every layout panel their IDs.
// Generated IDs avoid every ID a control panel already carries.
void AssignPanelIDs(TKestDockLayoutEngine &Engine);

// Writes the manager's current layout (after its clean-up) to the stream.
bool SaveDockLayout(TKestDockPanelManager &Manager, QIODevice &Stream);

QString FormatDockSize(float Value);
