#pragma once

// A form with a dock panel manager, and helpers to look at the docking tree.

#include <QBuffer>
#include <QWidget>

#include <memory>

#include "DockTreeShape.h"
#include "DockingProbes.h"
#include "KestDockingCentralPanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"
#include "KestDockingWindow.h"
#include "TestSupport.h"

using Area = TKestDockPanelArea;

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

    static QString Shape(const TKestDockPanelBase *Panel) { return DockTreeShape(Panel); }

    QString SiteShape() const { return Shape(Root()); }

    std::unique_ptr<QWidget> Form;
    TKestDockPanelManager *Manager = nullptr; // owned by the form
};
