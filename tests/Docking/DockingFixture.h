#pragma once

// A form with a dock panel manager, and helpers to look at the docking tree.

#include <QBuffer>
#include <QWidget>

#include <memory>

#include "KestDockingCentralPanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingWindow.h"
#include "TestSupport.h"

using Area = TKestDockPanelArea;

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

class DockingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<QWidget>();
        Form->resize(1005, 605);
        Manager = new TKestDockPanelManager(Form.get());
        Form->show();
    }

    TKestDockLayoutEngine *Engine() const { return Manager->LayoutEngine(); }
    TKestDockSplitLayoutPanel *Root() const { return Manager->GetLayoutPanel(); }
    TKestDockPanelBase *Central() const { return Engine()->GetCentralPanel(); }

    static TKestDockTabbedLayoutPanel *GroupOf(const TKestDockPanelBase *Panel)
    {
        return qobject_cast<TKestDockTabbedLayoutPanel *>(Panel->GetParentPanel());
    }

    // The tree's invariants hold; otherwise the test fails naming the broken ones.
    void ExpectSane() const
    {
        const QStringList Problems = Engine()->CheckSanity();
        EXPECT_TRUE(Problems.isEmpty()) << Problems.join(QStringLiteral("; ")).toStdString();
    }

    // A compact picture of a subtree: S-(...) / S|(...) for vertical / horizontal
    // splits, T[a,b] for tab groups with their panels' titles, C for the central panel.
    static QString Shape(const TKestDockPanelBase *Panel)
    {
        if (auto *Split = qobject_cast<const TKestDockSplitLayoutPanel *>(Panel)) {
            QStringList Parts;
            for (const TKestDockPanelBase *Child : Split->ChildPanelList())
                Parts << Shape(Child);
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

    QString SiteShape() const { return Shape(Root()); }

    std::unique_ptr<QWidget> Form;
    TKestDockPanelManager *Manager = nullptr; // owned by the form
};
