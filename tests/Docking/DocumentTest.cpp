#include "DockingFixture.h"

#include <QBuffer>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingDocument.h"
#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"

namespace {

// A site whose centre is a document area with documents D1, D2 tabbed in one group.
class DocumentTest : public DockingTest
{
protected:
    void SetUp() override
    {
        DockingTest::SetUp();
        Engine()->Init(true);
        Documents = Manager->GetCentralDocumentPanel();
        ASSERT_NE(Documents, nullptr);
        // In one batch, so the groups the insertion wraps them in first are gone.
        Manager->BeginUpdate();
        D1 = AddDocument("D1", Area::InsideDockPanelArea, Documents);
        D2 = AddDocument("D2", Area::InsideDockPanelArea, D1);
        Manager->EndUpdate();
    }

    TKestDockDocumentPanel *AddDocument(const QString &Title, Area Where, TKestDockPanelBase *Target)
    {
        auto *D = new TKestDockDocumentPanel(Manager, Title);
        Manager->InsertDockPanel(D, Where, Target);
        return D;
    }

    static TKestDockDocumentTabbedLayoutPanel *DocGroupOf(const TKestDockPanelBase *Panel)
    {
        return qobject_cast<TKestDockDocumentTabbedLayoutPanel *>(Panel->GetParentPanel());
    }

    TKestDockDocumentLayoutPanel *Documents = nullptr;
    TKestDockDocumentPanel *D1 = nullptr;
    TKestDockDocumentPanel *D2 = nullptr;
};

} // namespace

TEST_F(DocumentTest, DocumentsAreTabbedInTheCentralArea)
{
    TKestDockDocumentTabbedLayoutPanel *Group = DocGroupOf(D1);
    ASSERT_NE(Group, nullptr);
    EXPECT_EQ(DocGroupOf(D2), Group);
    EXPECT_EQ(Group->GetParentPanel(), Documents);
    EXPECT_EQ(Documents->GetChildCount(), 1);
    EXPECT_EQ(Documents->GetActivTabbedLayout(), Group);
    EXPECT_TRUE(D1->GetAllowedAreas() == TKestDockPanelAreas{Area::InsideDockPanelArea});
    // Tabs on top, even for one document; no title row.
    TKestDockPanelTabBar *Tabs = Group->PanelTabBar();
    EXPECT_TRUE(Tabs->isVisibleTo(Group));
    EXPECT_EQ(Tabs->TabPosition(), TKestDockTabPosition::TopTabPosition);
    EXPECT_EQ(Tabs->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(Tabs->width(), Group->width());
    EXPECT_FALSE(Group->IsTitleVisible());
    // The active document fills the group below the tabs; the other is empty and hidden.
    EXPECT_EQ(Group->ActivePanel(), D2);
    EXPECT_EQ(D2->GetGeometry(), TRectF(0, float(Tabs->height()), Group->GetGeometry().Width(), Group->GetGeometry().Height()));
    EXPECT_TRUE(D1->GetGeometry().IsEmpty());
    EXPECT_FALSE(D1->isVisibleTo(Group));
    EXPECT_TRUE(D2->GetTitleBar()->isHidden());
    EXPECT_EQ(D2->GetDockSize(), TSizeF(float(D2->width()), float(D2->height())));
    ExpectSane();

    Manager->ShowDockPanel(D1, false);
    EXPECT_EQ(Group->ActivePanel(), D1);
    EXPECT_TRUE(D2->GetGeometry().IsEmpty());
    ExpectSane();
}

TEST_F(DocumentTest, TheSiteAreaIsEmptyExactlyWhenTheCentralPanelIsHidden)
{
    EXPECT_FALSE(Documents->IsEmpty());
    Manager->CloseDockPanel(D1);
    Manager->CloseDockPanel(D2);
    EXPECT_FALSE(Documents->IsEmpty());
    Manager->SetCentralPanelVisible(false);
    EXPECT_TRUE(Documents->IsEmpty());
    Manager->SetCentralPanelVisible(true);
    ExpectSane();
}

TEST_F(DocumentTest, DocumentGroupsSplitInsideTheArea)
{
    TKestDockDocumentPanel *D3 = AddDocument("D3", Area::BottomDockPanelArea, D1);
    ASSERT_NE(DocGroupOf(D3), nullptr);
    EXPECT_NE(DocGroupOf(D3), DocGroupOf(D1));
    EXPECT_EQ(DocGroupOf(D3)->GetParentPanel(), Documents);
    EXPECT_EQ(IndexOfPanel(Documents->ChildPanelList(), DocGroupOf(D3)), 1);
    ExpectSane();
}

TEST_F(DocumentTest, WhereADragMayDockInTwoGroupsSideBySide)
{
    Documents->SetHorizontal(true);
    TKestDockDocumentPanel *D3 = AddDocument("D3", Area::RightDockPanelArea, D1);
    TKestDockDocumentTabbedLayoutPanel *First = DocGroupOf(D1), *Second = DocGroupOf(D3);
    ASSERT_EQ(Documents->ChildPanelList(), (TKestDockPanelArray{First, Second}));
    TKestDockControlPanel *Tool = Manager->AddDockPanel("Tool", Area::LeftDockPanelArea, nullptr);
    Manager->CloseDockPanel(Tool);
    struct Case
    {
        Area Where;
        bool AtFirst, AtSecond;
    };
    for (const Case &C : {Case{Area::LeftDockPanelArea, true, false}, Case{Area::RightDockPanelArea, false, true},
                          Case{Area::TopDockPanelArea, true, true}, Case{Area::BottomDockPanelArea, true, true}}) {
        EXPECT_EQ(First->CanDock(C.Where, Tool, false), C.AtFirst) << int(C.Where);
        EXPECT_EQ(Second->CanDock(C.Where, Tool, false), C.AtSecond) << int(C.Where);
    }
    // A document goes only inside a group; the area takes a drag of tools with documents.
    TKestDockDocumentPanel *Loose = new TKestDockDocumentPanel(Manager, "Loose");
    EXPECT_TRUE(First->CanDock(Area::InsideDockPanelArea, Loose, false));
    EXPECT_FALSE(First->CanDock(Area::LeftDockPanelArea, Loose, false));
    EXPECT_FALSE(Documents->CanDock(Area::InsideDockPanelArea, Loose, false));
    EXPECT_FALSE(Documents->CanDock(Area::InsideDockPanelArea, Tool, false));
    ExpectSane();
}

TEST_F(DocumentTest, AToolGroupAttachedToTheAreaBecomesDocumentGroups)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::LeftDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    Manager->AttachDockPanel(GroupOf(A), Documents);
    ASSERT_NE(DocGroupOf(A), nullptr);
    ASSERT_NE(DocGroupOf(B), nullptr);
    EXPECT_NE(DocGroupOf(A), DocGroupOf(B));
    EXPECT_EQ(DocGroupOf(A)->GetParentPanel(), Documents);
    EXPECT_EQ(Documents->GetChildCount(), 3);
    ExpectSane();
}

TEST_F(DocumentTest, TheLayoutFileCarriesTheDocumentGroups)
{
    TKestDockDocumentPanel *D3 = AddDocument("D3", Area::BottomDockPanelArea, D1);
    for (TKestDockControlPanel *P : {static_cast<TKestDockControlPanel *>(D1), static_cast<TKestDockControlPanel *>(D2),
                                     static_cast<TKestDockControlPanel *>(D3)})
        P->SetID(P->GetTitle());
    Manager->RecalcDockLayout();
    QBuffer First;
    First.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Manager->SaveToStream(First));
    EXPECT_TRUE(First.data().contains("ID=\"CentralPanel-id\" SizeX=")) << First.data().toStdString();
    EXPECT_TRUE(First.data().contains("ClassName=\"TKestDockDocumentTabbedLayoutPanel\""));
    QBuffer In(&First.buffer());
    In.open(QIODevice::ReadOnly);
    ASSERT_TRUE(Manager->LoadFromStream(In));
    Manager->RecalcDockLayout();
    ExpectSane();
    ASSERT_NE(DocGroupOf(D1), nullptr);
    EXPECT_EQ(DocGroupOf(D1), DocGroupOf(D2));
    EXPECT_NE(DocGroupOf(D3), DocGroupOf(D1));
    EXPECT_EQ(DocGroupOf(D1)->GetParentPanel(), Documents);
    EXPECT_EQ(Documents->ChildPanelList(), (TKestDockPanelArray{DocGroupOf(D1), DocGroupOf(D3)}));
    QBuffer Second;
    Second.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Manager->SaveToStream(Second));
    EXPECT_EQ(QString::fromUtf8(Second.data()).toStdString(), QString::fromUtf8(First.data()).toStdString());
}

// The file does not say which tab is in front; a load brings the last one there. A
// document behind another tab must still carry the size its group shows it at, or a
// resize before the save makes the second save differ.
TEST_F(DocumentTest, DocumentsBehindATabKeepTheGroupsSizeThroughALoad)
{
    D1->SetID(QStringLiteral("D1"));
    D2->SetID(QStringLiteral("D2"));
    Manager->ShowDockPanel(D1, false);
    Form->resize(900, 500);
    Manager->RecalcDockLayout();
    EXPECT_EQ(D2->GetDockSize(), D1->GetDockSize());
    QBuffer First;
    First.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Manager->SaveToStream(First));
    QBuffer In(&First.buffer());
    In.open(QIODevice::ReadOnly);
    ASSERT_TRUE(Manager->LoadFromStream(In));
    QBuffer Second;
    Second.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Manager->SaveToStream(Second));
    EXPECT_EQ(QString::fromUtf8(Second.data()).toStdString(), QString::fromUtf8(First.data()).toStdString());
}

// A slid-out popup is as long as its panel's dock size; a document must not take the
// height of its group's tabs off that size at every layout pass.
TEST_F(DocumentTest, AnAutoHiddenDocumentKeepsItsLengthFromPassToPass)
{
    TKestDockDocumentPanel *D3 = AddDocument("D3", Area::TopDockPanelArea, nullptr);
    Manager->RecalcDockLayout();
    ASSERT_NE(DocGroupOf(D3), nullptr);
    Manager->SetDockPanelAutoHide(D3, true);
    ASSERT_TRUE(D3->IsAutoHide());
    auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(Engine()->GetAutoHideWindow(Area::TopDockPanelArea));
    ASSERT_NE(Strip, nullptr);
    ASSERT_NE(DocGroupOf(D3), nullptr);
    Strip->GetAutoHidePanel()->SetClock([] { return int64_t(1) << 40; });
    Manager->ShowDockPanel(D3, false);
    Strip->GetAutoHidePanel()->AnimationStep();
    ASSERT_EQ(Strip->GetAutoHidePanel()->ActivePanel(), D3);
    const TSizeF Size = D3->GetDockSize();
    const float Height = Strip->GetAutoHidePanel()->GetGeometry().Height();
    Manager->RecalcDockLayout();
    Manager->RecalcDockLayout();
    EXPECT_EQ(D3->GetDockSize(), Size);
    EXPECT_EQ(Strip->GetAutoHidePanel()->GetGeometry().Height(), Height);
}

// Documents remember the size they are shown at, and a load lays them out on its way
// at sizes from before (a new window's, or a kept window's). Where their window is too
// narrow to show them (hidden, as the file has it: a shown one grows to its minimum),
// they keep the file's sizes, whether the load makes the window or keeps it.
TEST_F(DocumentTest, ALoadGivesDocumentsTheFilesSizesWhereTheirWindowShowsNone)
{
    const QByteArray File = R"(<?xml version="1.0" encoding="UTF-8"?>
<Brenmark:XMLStorage xmlns:Brenmark="urn:kest:docking-layout" Type="docking_layout" Version="1.0">
    <Panels>
        <Panel ID="D1" SizeX="3" SizeY="301" Parent="Layout2"><Info/></Panel>
        <Panel ID="P" SizeX="150" SizeY="150" Parent="Layout3"><Info/></Panel>
    </Panels>
    <Layouts>
        <Panel ID="CentralPanel-id" SizeX="0" SizeY="0" Parent="Layout0" ClassName="TKestDockDocumentLayoutPanel">
            <Children/>
        </Panel>
        <Panel ID="Layout0" SizeX="0" SizeY="0" ClassName="TKestDockSplitLayoutPanel" Horizontal="True">
            <Children><Panel ID="CentralPanel-id"/></Children>
        </Panel>
        <Panel ID="Layout1" SizeX="3" SizeY="1" ClassName="TKestDockSplitLayoutPanel" Horizontal="True">
            <Children><Panel ID="Layout2"/><Panel ID="Layout3"/></Children>
        </Panel>
        <Panel ID="Layout2" SizeX="3" SizeY="1" Parent="Layout1" ClassName="TKestDockTabbedLayoutPanel">
            <Children><Panel ID="D1"/></Children>
        </Panel>
        <Panel ID="Layout3" SizeX="150" SizeY="150" Parent="Layout1" ClassName="TKestDockTabbedLayoutPanel">
            <Children><Panel ID="P"/></Children>
        </Panel>
    </Layouts>
    <Windows>
        <Window ClassName="TKestDockWindow" Top="2" Bottom="303" Left="251" Right="254" Visible="False">
            <RootPanel ID="Layout1"/>
        </Window>
    </Windows>
    <RootPanel ID="Layout0"/>
    <CentralPanel ID="CentralPanel-id" Parent="Layout0"/>
</Brenmark:XMLStorage>)";
    D1->SetID(QStringLiteral("D1"));
    (new TKestDockControlPanel(Manager, QStringLiteral("P")))->SetID(QStringLiteral("P"));
    ASSERT_TRUE(LoadLayout(Manager, File));
    EXPECT_TRUE(D1->GetGeometry().IsEmpty()); // beside P in a window 3 pixels wide
    EXPECT_EQ(D1->GetDockSize(), TSizeF(3, 301));

    auto *Window = dynamic_cast<TKestDockWindow *>(D1->TopDockWindow());
    ASSERT_NE(Window, nullptr);
    Window->SetScreenGeometry(RectFromBounds(200, 100, 400, 350));
    Window->UpdateGeometry();
    ASSERT_NE(D1->GetDockSize(), TSizeF(3, 301));
    ASSERT_TRUE(LoadLayout(Manager, File));
    EXPECT_EQ(D1->TopDockWindow(), Window); // kept
    EXPECT_EQ(D1->GetDockSize(), TSizeF(3, 301));
}
