#pragma once

// The docking browser's main form made in-process and shown, its first page's start
// page loaded, and helpers to read its dock tree.

#include <QTabWidget>
#include <QTest>

#include <memory>

#include "Docking/DockTreeShape.h"
#include "Docking/DockingProbes.h"
#include "KestDockingCentralPanel.h"
#include "KestDockingControlPanel.h"
#include "KestDockingLayoutEngine.h"
#include "KestDockingPanelManager.h"
#include "KestDockingSplitPanel.h"
#include "KestDockingTabbedPanel.h"
#include "MainForm.h"
#include "TestSupport.h"
#include "WebPageFrame.h"
#include "WebPageWaits.h"

class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::make_unique<TBrowserForm>();
        // Attached before the event loop runs, so the start page's load is seen.
        StartLoad = std::make_unique<TLoadLog>(Page(0).WebBrowser1());
        Form->resize(1100, 760);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(StartLoad->WaitFor(1)) << "the start page did not load";
    }

    void TearDown() override
    {
        StartLoad.reset();
        Form.reset();
    }

    TKestDockPanelManager &Manager() const { return *Form->KestDockPanelManager1(); }
    TKestDockLayoutEngine &Engine() const { return *Manager().LayoutEngine(); }
    TWebPage &Page(int Index) const
    {
        TWebPage *P = Form->GetWebPage(Index);
        EXPECT_NE(P, nullptr) << "no page " << Index;
        return *P;
    }
    std::vector<TKestDockControlPanel *> ToolPanels() const
    {
        return {Form->GetSettingsPanel(), Form->GetHistoryPanel(), Form->GetFavoritesPanel()};
    }

    static TKestDockTabbedLayoutPanel *GroupOf(const TKestDockPanelBase *Panel)
    {
        return qobject_cast<TKestDockTabbedLayoutPanel *>(Panel->GetParentPanel());
    }

    static QString Shape(const TKestDockPanelBase *Panel) { return DockTreeShape(Panel); }
    QString SiteShape() const { return Shape(Manager().GetLayoutPanel()); }

    // W's rectangle in the site's coordinates.
    QRect InSite(const QWidget *W) const { return QRect(W->mapTo(Form->GetContents(), QPoint()), W->size()); }

    void ExpectSane() const
    {
        const QStringList Problems = Engine().CheckSanity();
        EXPECT_TRUE(Problems.isEmpty()) << Problems.join(QStringLiteral("; ")).toStdString();
    }

    static constexpr const char *DockedShape = "S|(C,S-(T[Settings,History,Favorites]))";
    // The group gone from the site, kept for the way back.
    static constexpr const char *EmptiedShape = "S|(C,S-(T[]))";

    std::unique_ptr<TBrowserForm> Form;
    std::unique_ptr<TLoadLog> StartLoad;
};
