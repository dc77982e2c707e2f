#pragma once

// A compact picture of a docking subtree: S-(...) / S|(...) for vertical / horizontal
// splits, T[a,b] for tab groups with their panels' titles, C for the central panel.

#include <QString>
#include <QStringList>

#include "KestDockingCentralPanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"

inline QString DockTreeShape(const TKestDockPanelBase *Panel)
{
    if (auto *Split = qobject_cast<const TKestDockSplitLayoutPanel *>(Panel)) {
        QStringList Parts;
        for (const TKestDockPanelBase *Child : Split->ChildPanelList())
            Parts << DockTreeShape(Child);
        return QStringLiteral("S%1(%2)").arg(Split->IsHorizontal() ? "|" : "-", Parts.join(','));
    }
    if (auto *Group = qobject_cast<const TKestDockTabbedLayoutPanel *>(Panel)) {
        QStringList Parts;
        for (const TKestDockPanelBase *Child : Group->ChildPanelList())
            Parts << static_cast<const TKestDockControlPanel *>(Child)->GetTitle();
        return QStringLiteral("T[%1]").arg(Parts.join(','));
    }
    if (qobject_cast<const TKestDockCentralControl *>(Panel))
        return QStringLiteral("C");
    return QStringLiteral("?");
}
