#pragma once

// Helpers shared by the tests of a dock site: its layout file as bytes, and the floating
// window a panel stands in.

#include <QBuffer>
#include <QByteArray>

#include "KestDockingPanelManager.h"
#include "KestDockingWindow.h"

// The manager's layout file; empty when the save fails.
inline QByteArray SavedLayout(TKestDockPanelManager *Manager)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    return Manager->SaveToStream(Buffer) ? Buffer.data() : QByteArray();
}

inline bool LoadLayout(TKestDockPanelManager *Manager, const QByteArray &Data)
{
    QBuffer Buffer;
    Buffer.setData(Data);
    Buffer.open(QIODevice::ReadOnly);
    return Manager->LoadFromStream(Buffer);
}

// The floating window a panel stands in; null for a panel of the site.
inline TKestDockWindow *WindowOf(const TKestDockPanelBase *Panel)
{
    return dynamic_cast<TKestDockWindow *>(Panel->TopDockWindow());
}
