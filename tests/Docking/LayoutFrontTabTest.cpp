// The layout file records each group's panels in tab order and nothing of which tab is
// in front: a load shows the last tab of every group, as a group shows the panel added
// last, whichever tab was in front when the file was written.

#include "DockingFixture.h"

TEST_F(DockingTest, ALoadShowsEachGroupsLastTab)
{
    Manager->BeginUpdate();
    TKestDockControlPanel *First = Manager->AddDockPanel("Tab0", Area::RightDockPanelArea, nullptr);
    std::vector<TKestDockControlPanel *> Tabs{First};
    for (int I = 1; I < 6; ++I)
        Tabs.push_back(Manager->AddDockPanel(QStringLiteral("Tab%1").arg(I), Area::InsideDockPanelArea, First));
    TKestDockControlPanel *Other = Manager->AddDockPanel("Other", Area::LeftDockPanelArea, nullptr);
    Manager->AddDockPanel("Other2", Area::InsideDockPanelArea, Other);
    Manager->EndUpdate();
    TKestDockTabbedLayoutPanel *Group = GroupOf(First);
    ASSERT_EQ(Group->GetChildCount(), 6);

    for (const int Front : {0, 2, 5}) {
        SCOPED_TRACE(Front);
        Manager->ShowDockPanel(Tabs[size_t(Front)], false);
        Manager->ShowDockPanel(Other, false);
        ASSERT_EQ(Group->ActivePanel(), Tabs[size_t(Front)]);
        const QByteArray Saved = SavedLayout(Manager);
        ASSERT_TRUE(LoadLayout(Manager, Saved));
        EXPECT_EQ(GroupOf(First)->ActivePanel(), Tabs.back());
        EXPECT_EQ(GroupOf(Other)->ActivePanel()->GetTitle(), "Other2");
        // The tab order is kept, so the file reads back to itself.
        for (size_t I = 0; I < Tabs.size(); ++I)
            EXPECT_EQ(GroupOf(First)->ChildPanelList()[I], Tabs[I]);
        EXPECT_EQ(SavedLayout(Manager), Saved);
        ExpectSane();
    }
}
