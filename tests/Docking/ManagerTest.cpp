/*
 * Drives the docking manager through its public calls on a site the fixture builds, then reads the
 * result back as a tree shape, as geometry, or as saved bytes. Tests outside a batch expect each
 * call to be laid out at once, while those that build a tree by hand do so inside BeginUpdate and
 * EndUpdate, because the clean-up at the end of a batch frees empty nodes. In shape strings S| is
 * a split with its panes side by side, S- one with its panes stacked, T[...] a tab group and C the
 * central pane. ExpectSane closes most scenarios as a check of the whole tree. Groups and splits
 * may be freed by a clean-up, so tests that look at them afterwards hold them in a QPointer.
 */
#include "DockingFixture.h"

#include <QSignalSpy>

#include <functional>

#include "KestAssert.h"
#include "KestDockingMainFormLayout.h"
#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"
#include "KestMessageManager.h"

// ---------------------------------------------------------------------------------
// Split geometry

TEST_F(DockingTest, SplitSharesLengthInProportionWithSplitterInTheGap)
{
    // 505 px less the 5 px gap leaves 500 to share. At 100 to 300 A gets 125 and B 375, so A ends
    // at 125, the splitter fills 125 to 130 and B runs from 130 to 505.
    Form->resize(505, 300);
    // With the central pane shown it would take part of the length, and the two groups would no
    // longer divide the full width between them.
    Manager->SetCentralPanelVisible(false);
    TKestDockControlPanel *A = Manager->AddDockPanel("A", TSizeF(100, 100), Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", TSizeF(300, 100), Area::RightDockPanelArea, nullptr);
    EXPECT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 125, 300));
    EXPECT_EQ(GroupOf(B)->GetGeometry(), TRectF(130, 0, 505, 300));
    EXPECT_EQ(Central()->GetGeometry(), TRectF());
    ASSERT_EQ(Root()->SplitterCount(), 1);
    EXPECT_EQ(Root()->Splitter(0)->geometry(), QRect(125, 0, 5, 300));
    EXPECT_EQ(Root()->Splitter(0)->cursor().shape(), Qt::SplitHCursor);
    ExpectSane();

    // 200 is more than A's proportional 125, so the minimum wins: A takes 200, the gap 5, and B
    // the remaining 300 instead of its 375.
    A->setMinimumWidth(200);
    Manager->RecalcDockLayout();
    EXPECT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 200, 300));
    EXPECT_EQ(GroupOf(B)->GetGeometry(), TRectF(205, 0, 505, 300));
}

TEST_F(DockingTest, CentralPaneFillsAndRemembersItsLength)
{
    // The fixture's site is 1005 px wide: 150 for A, 5 for the gap and 850 for the central pane.
    // The pane remembers its length along the split's axis alone, which is why the other dimension
    // stays 0.
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    EXPECT_EQ(Central()->GetDockSize(), TSizeF(850, 0));
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), 150);
}

TEST_F(DockingTest, SplitLimitsCombineAlongAndAcrossTheAxis)
{
    Manager->SetCentralPanelVisible(false);
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::RightDockPanelArea, nullptr);
    // Minima above a title bar's own.
    A->setMinimumSize(70, 25);
    B->setMinimumSize(90, 30);
    TKestDockMinMaxSize Limits;
    Root()->GetMinMaxData(Limits);
    // Along the axis minima add up with the gap, 70 + 5 + 90 = 165; across it the larger one
    // counts, 30 rather than 25.
    EXPECT_EQ(Limits.MinSize, TSizeF(165, 30));
    // Maxima follow the same rule along the axis, 10000 + 5 + 10000 = 20005, while across it the
    // limit stays at one panel's 10000.
    EXPECT_EQ(Limits.MaxSize, TSizeF(20005, 10000));
}

// Within a limits pass a panel computes its limits once; a tree change starts afresh,
// and outside a pass they are always computed anew.
TEST_F(DockingTest, LimitsPassKeepsLimitsUntilTheTreeChanges)
{
    Manager->SetCentralPanelVisible(false);
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    A->setMinimumSize(70, 25); // above a title bar's own minimum
    // Asks GetMinMaxData directly, so it computes the limits anew even while a pass is open and
    // gives a value to hold the kept ones against.
    auto Fresh = [this] {
        TKestDockMinMaxSize Limits;
        Root()->GetMinMaxData(Limits);
        return Limits.MinSize;
    };
    {
        // The pass lasts as long as this object, so the inner braces mark where kept limits may be
        // used.
        const TKestDockLimitsPass Pass(Engine());
        EXPECT_EQ(Root()->PassMinMaxData().MinSize, TSizeF(70, 25));
        A->setMinimumSize(100, 25);
        // The first call stored a width of 70. A's new minimum of 100 is no tree change, so the
        // stored value still answers.
        EXPECT_EQ(Root()->PassMinMaxData().MinSize, TSizeF(70, 25));
        auto *B = new TKestDockControlPanel(Manager, "B");
        B->setMinimumSize(80, 80);
        // Giving B a parent changes the tree in the middle of the pass, which drops the stored
        // limits. The next call must then see both B and the minimum A was given earlier.
        B->SetParentPanel(GroupOf(A));
        EXPECT_EQ(Root()->PassMinMaxData().MinSize, Fresh());
        // Tabs share one rectangle, so the group needs the wider of its panels, 100 for A against
        // 80 for B, and not their sum.
        EXPECT_EQ(Root()->PassMinMaxData().MinSize.cx, 100);
    }
    A->setMinimumSize(120, 25);
    // No pass is open any more, so the new 120 shows at once without a layout in between.
    EXPECT_EQ(Root()->PassMinMaxData().MinSize.cx, 120);
    Manager->RecalcDockLayout();
    // With the central pane hidden the single group gets the site's whole width, far above its
    // minimum.
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), 1005);
    ExpectSane();
}

namespace {

// A control panel that counts what a layout pass asks of it.
class TCountingPanel : public TKestDockControlPanel
{
public:
    using TKestDockControlPanel::TKestDockControlPanel;
    // The layout asks for limits through this virtual, so counting here catches each computation.
    // The method is const, hence the mutable counter.
    void GetMinMaxData(TKestDockMinMaxSize &MinMaxSize) const override
    {
        ++LimitsComputed;
        TKestDockControlPanel::GetMinMaxData(MinMaxSize);
    }
    // QWidget's show() and hide() both go through setVisible, so this one override counts either
    // of them, including calls that change nothing.
    void setVisible(bool Visible) override
    {
        ++VisibilitySet;
        TKestDockControlPanel::setVisible(Visible);
    }
    mutable int LimitsComputed = 0;
    int VisibilitySet = 0;
};

} // namespace

// A resize changes no panel's limits nor which panels show: it computes no limits and
// shows or hides nothing. A panel's own new minimum size, and a tree change, are seen
// at the next pass.
TEST_F(DockingTest, AResizeKeepsLimitsAndVisibilityUntilTheyChange)
{
    auto *A = new TCountingPanel(Manager, "A");
    auto *B = new TCountingPanel(Manager, "B");
    Manager->InsertDockPanel(A, Area::RightDockPanelArea, nullptr);
    Manager->InsertDockPanel(B, Area::InsideDockPanelArea, A);
    Manager->RecalcDockLayout();
    // The baseline is taken after a complete layout; anything counted later comes from the resizes
    // alone.
    const int Computed = A->LimitsComputed + B->LimitsComputed;
    const int Set = A->VisibilitySet + B->VisibilitySet;
    const int Passes = Manager->LayoutPassCount();
    // The second size is the fixture's own, so the form ends where it began and the geometry check
    // below has known numbers.
    for (const QSize Size : {QSize(900, 500), QSize(1005, 605)}) {
        Form->resize(Size);
        QCoreApplication::processEvents();
    }
    // An assertion rather than an expectation: had no pass run, the unchanged counters below would
    // prove nothing.
    ASSERT_EQ(Manager->LayoutPassCount(), Passes + 2);
    EXPECT_EQ(Root()->GetGeometry(), TRectF(0, 0, 1005, 605));
    EXPECT_EQ(A->LimitsComputed + B->LimitsComputed, Computed);
    EXPECT_EQ(A->VisibilitySet + B->VisibilitySet, Set);

    // 300 is above the 150 the group gets by default, so the width shows whether the resize pass
    // used the new minimum. No explicit recalculation is asked for; the resize has to be enough.
    A->setMinimumSize(300, 10);
    Form->resize(900, 605);
    QCoreApplication::processEvents();
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), 300);
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, A);
    // C joins A's group, whose minimum width becomes the larger of 300 and 400. Limits kept from
    // before the tree change would leave it at 300.
    C->setMinimumSize(400, 10);
    Manager->RecalcDockLayout();
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), 400);
    ExpectSane();
}

TEST_F(DockingTest, SplitInsertionPositionIsOneShot)
{
    // Splits serve as children here because only the order matters and they need no content. All
    // of them stay empty, which is what lets the clean-up at the end free the lot.
    auto *Split = new TKestDockSplitLayoutPanel(Manager);
    auto *A = new TKestDockSplitLayoutPanel(Manager);
    auto *B = new TKestDockSplitLayoutPanel(Manager);
    auto *C = new TKestDockSplitLayoutPanel(Manager);
    auto *X = new TKestDockSplitLayoutPanel(Manager);
    A->SetParentPanel(Split);
    B->SetParentPanel(Split);
    // Names B as the reference, with false for the place before it. C uses that up and lands
    // between A and B; X, inserted next with no new request, goes to the end.
    Split->SetExtraInsertParam(B, false);
    C->SetParentPanel(Split);
    X->SetParentPanel(Split);
    EXPECT_EQ(Split->ChildPanelList(), (TKestDockPanelArray{A, C, B, X}));
    auto *R = new TKestDockSplitLayoutPanel(Manager);
    // R takes over C's slot, so the order of the others is untouched, and C is left without a
    // parent.
    Split->ReplacePanel(C, R);
    EXPECT_EQ(Split->ChildPanelList(), (TKestDockPanelArray{A, R, B, X}));
    EXPECT_EQ(C->GetParentPanel(), nullptr);
    Manager->BeginUpdate();
    Manager->EndUpdate(); // the clean-up frees every empty split
    // Split has been freed by now; its address is looked up and never dereferenced.
    EXPECT_FALSE(Engine()->IsRegistered(Split));
    ExpectSane();
}

TEST_F(DockingTest, SplittersOnlyBetweenNonEmptyNeighbours)
{
    Manager->SetCentralPanelVisible(false);
    // The children will stand as empty, GB, empty, GD. A splitter per neighbouring pair would give
    // three; skipping empty children leaves one, and it must join GB to GD across the empty split
    // between them.
    auto *Split = new TKestDockSplitLayoutPanel(Manager);
    auto *EmptyA = new TKestDockSplitLayoutPanel(Manager);
    auto *EmptyC = new TKestDockSplitLayoutPanel(Manager);
    auto *B = new TKestDockControlPanel(Manager, "B");
    auto *D = new TKestDockControlPanel(Manager, "D");
    auto *GB = new TKestDockTabbedLayoutPanel(Manager);
    auto *GD = new TKestDockTabbedLayoutPanel(Manager);
    GB->Init(B);
    GD->Init(D);
    // The casts give the list a single element type; splits and groups are different classes and
    // the type of a braced list could not be deduced otherwise.
    for (TKestDockPanelBase *P : {static_cast<TKestDockPanelBase *>(EmptyA), static_cast<TKestDockPanelBase *>(GB),
                                  static_cast<TKestDockPanelBase *>(EmptyC), static_cast<TKestDockPanelBase *>(GD)})
        P->SetParentPanel(Split);
    ASSERT_EQ(Split->SplitterCount(), 1);
    EXPECT_EQ(Split->Splitter(0)->First(), GB);
    EXPECT_EQ(Split->Splitter(0)->Second(), GD);
    Manager->ClearDockPanels();
}

// ---------------------------------------------------------------------------------
// Clean-up

TEST_F(DockingTest, CleanUpLiftsSingleChildSplitAndFreesEmptyOnes)
{
    // Keeps the clean-up away until the tree is complete. Run any earlier, it could free the
    // splits that are still empty.
    Manager->BeginUpdate();
    auto *Outer = new TKestDockSplitLayoutPanel(Manager);
    auto *Inner = new TKestDockSplitLayoutPanel(Manager);
    auto *Empty = new TKestDockSplitLayoutPanel(Manager);
    auto *P = new TKestDockControlPanel(Manager, "P");
    auto *G = new TKestDockTabbedLayoutPanel(Manager);
    G->Init(P);
    // Inner lies stacked (false) within a side-by-side Outer (true), so the direction left in the
    // final shape tells which of the two survived.
    Inner->Init(G, false);
    Outer->Init(Inner, true);
    // With no reference child, true puts the next child after the existing ones, so Outer ends up
    // behind the central pane.
    Root()->SetExtraInsertParam(nullptr, true);
    Outer->SetParentPanel(Root());
    Empty->SetParentPanel(Root());
    // The guards turn null when their objects are destroyed, which plain pointers would not tell.
    QPointer<TKestDockPanelBase> InnerGuard = Inner, EmptyGuard = Empty;
    Manager->EndUpdate();
    EXPECT_FALSE(InnerGuard);
    EXPECT_FALSE(EmptyGuard);
    // G has moved up into Outer's place for Inner. Outer has a single child as well but stays,
    // since it stands directly under the root and holds a group rather than another split.
    EXPECT_EQ(SiteShape(), "S|(C,S|(T[P]))");
    ExpectSane();

    const std::vector<TKestDockPanelBase *> Before = Engine()->LayoutPanelList();
    EXPECT_FALSE(Engine()->IsDirty());
    // A second clean-up on a tree that is already tidy must change nothing; the list is compared
    // by pointer and order, so a node freed and built again would show too.
    Engine()->DeleteEmptyDockControls();
    EXPECT_EQ(Engine()->LayoutPanelList(), Before);
}

TEST_F(DockingTest, EmptiedGroupSurvivesWhileAnOwnerNamesIt)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::BottomDockPanelArea, A);
    QPointer<TKestDockPanelBase> GroupA = GroupOf(A);
    // A moves into B's group and leaves its own empty. That group still stands in A's info as its
    // docking owner, so the clean-up keeps it with an empty rectangle.
    Manager->AttachDockPanel(A, B);
    ASSERT_TRUE(GroupA);
    EXPECT_EQ(A->GetInfo().DockingOwner, GroupA);
    auto *Preserved = static_cast<TKestDockTabbedLayoutPanel *>(GroupA.data());
    EXPECT_TRUE(Preserved->IsPreserved());
    EXPECT_TRUE(Preserved->GetGeometry().IsEmpty());
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[],T[B,A]))");
    ExpectSane();

    // The next batch records A's new group; nobody names the old one any more.
    Manager->BeginUpdate();
    // Nothing in this batch touches the tree, so it is marked dirty by hand to have the clean-up
    // look at it. BeginUpdate has by then recorded the group A shares with B, and the old one
    // loses its last reference.
    Engine()->SetLayoutDirty();
    Manager->EndUpdate();
    EXPECT_FALSE(GroupA);
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[B,A]))");
    ExpectSane();
}

// A panel the application frees, closed: the group kept for it goes with it (at the
// next clean-up, a save's too), so a saved layout loads back to itself.
TEST_F(DockingTest, AFreedPanelTakesTheGroupKeptForItAlong)
{
    for (const bool ByTheEngine : {false, true}) {
        SCOPED_TRACE(ByTheEngine ? "freed by the engine" : "deleted");
        // Starts each round on a fresh site, since the previous round leaves its loaded layout
        // behind.
        SetUp();
        TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::LeftDockPanelArea, nullptr);
        Manager->CloseDockPanel(A);
        // Closing leaves the emptied group in place to wait for A. This is the node that must
        // disappear once A is gone.
        ASSERT_EQ(SiteShape(), "S|(T[],C)");
        if (ByTheEngine)
            Engine()->FreePanel(A);
        else
            delete A;
        // No recalculation comes first: the save has to do the clean-up itself, or the file would
        // hold an empty group that no panel claims.
        const QByteArray File = SavedLayout(Manager);
        EXPECT_EQ(SiteShape(), "S|(C)");
        ASSERT_TRUE(LoadLayout(Manager, File));
        EXPECT_EQ(SavedLayout(Manager), File);
        ExpectSane();
    }
}

// ---------------------------------------------------------------------------------
// Batching

TEST_F(DockingTest, NestedBatchRecordsOwnersOnceAndLaysOutOnce)
{
    const int Passes = Manager->LayoutPassCount();
    Manager->BeginUpdate();
    Manager->BeginUpdate();
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    Manager->CloseDockPanel(A);
    Manager->EndUpdate();
    // The inner EndUpdate closes one level only. Neither the two additions nor the close may have
    // caused a layout yet.
    EXPECT_EQ(Manager->LayoutPassCount(), Passes);
    // Owners are recorded at the outermost BeginUpdate only, when A did not exist.
    EXPECT_FALSE(A->GetInfo().DockingOwner);
    Manager->EndUpdate();
    EXPECT_EQ(Manager->LayoutPassCount(), Passes + 1);
    // The count is back at zero, so one more EndUpdate has no matching BeginUpdate and is answered
    // with an exception instead of a negative count.
    EXPECT_THROW(Manager->EndUpdate(), EAssertionFailure);
    ExpectSane();
}

TEST_F(DockingTest, SiteResizeLaysOutOncePerResize)
{
    const int Passes = Manager->LayoutPassCount();
    Form->resize(800, 500);
    // Checked straight after the resize without processing events, so the pass has to run within
    // the resize itself and not from a posted event.
    EXPECT_EQ(Manager->LayoutPassCount(), Passes + 1);
    EXPECT_EQ(Central()->GetGeometry(), TRectF(0, 0, 800, 500));
    Manager->SetCentralPanelVisible(true); // unchanged: no pass
    EXPECT_EQ(Manager->LayoutPassCount(), Passes + 1);
}

TEST_F(DockingTest, ASiteTooSmallForTheMinimaLeavesNothingOfASqueezedSplitStanding)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", TSizeF(300, 100), Area::BottomDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", TSizeF(300, 100), Area::RightDockPanelArea, A);
    A->setMinimumHeight(21);
    B->setMinimumHeight(21);
    Manager->RecalcDockLayout();
    ASSERT_EQ(SiteShape(), "S-(S|(C),S|(T[A],T[B]))");
    // Recorded at full size to prove later that a squeeze does not overwrite the lengths the panes
    // remember.
    const TRectF GroupA = GroupOf(A)->GetGeometry(), GroupB = GroupOf(B)->GetGeometry();
    ASSERT_FALSE(GroupA.IsEmpty());

    // Less than the gap between the panes: the minima yield and the split of A and B
    // gets nothing, nor do the groups inside it.
    for (int Height : {30, 4}) {
        Form->resize(1005, Height);
        SCOPED_TRACE(Height);
        ExpectSane();
    }
    // The loop ended at a height of 4, less than the 5 px gap alone, so nothing remains for the
    // lower split and its emptiness has to reach both groups inside it.
    EXPECT_TRUE(GroupOf(A)->GetParentPanel()->GetGeometry().IsEmpty());
    EXPECT_TRUE(GroupOf(A)->GetGeometry().IsEmpty());
    EXPECT_TRUE(GroupOf(B)->GetGeometry().IsEmpty());

    // Given the room again, the panes come back at their remembered lengths.
    Form->resize(1005, 605);
    EXPECT_EQ(GroupOf(A)->GetGeometry(), GroupA);
    EXPECT_EQ(GroupOf(B)->GetGeometry(), GroupB);
    ExpectSane();

    // A best fit while they are gone takes no lengths from the squeezed split.
    Form->resize(1005, 4);
    Manager->BestFit();
    Form->resize(1005, 605);
    // Only widths are compared, because A and B stand side by side: width is the length a best fit
    // would have read from their squeezed split. Taking it as 0 would lose the panes when the room
    // comes back.
    EXPECT_EQ(GroupOf(A)->GetGeometry().Width(), GroupA.Width());
    EXPECT_EQ(GroupOf(B)->GetGeometry().Width(), GroupB.Width());
}

// No panel is laid out at a negative size: not a one-pixel panel with another inside,
// not one in a site smaller than its strips or a window lower than its title bar. The
// sanity check reports one that is.
TEST_F(DockingTest, NoPanelIsLaidOutAtANegativeSize)
{
    // One pixel each way leaves no space for tabs or a title bar, so whatever is subtracted for
    // them must stop at zero.
    TKestDockControlPanel *A = Manager->AddDockPanel("A", TSizeF(1, 1), Area::BottomDockPanelArea, nullptr);
    Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    ExpectSane();
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::LeftDockPanelArea, nullptr);
    Manager->AddDockPanel("D", Area::TopDockPanelArea, nullptr);
    Manager->SetDockPanelAutoHide(C, true);
    for (const QSize Size : {QSize(6, 4), QSize(40, 3), QSize(1, 1)}) {
        SCOPED_TRACE(Size.width());
        Form->resize(Size);
        // Each size is checked with the auto-hidden panel slid in and again, after ShowDockPanel,
        // slid out, as the two states lay out different rectangles.
        Engine()->GetAutoHideWindow(Area::LeftDockPanelArea)->CloseActivePanel(false);
        ExpectSane();
        Manager->ShowDockPanel(C, false);
        ExpectSane();
    }
    Manager->SetDockPanelFloat(A, true);
    static_cast<TKestDockWindow *>(A->TopDockWindow())->SetScreenGeometry(RectFromBounds(10, 10, 200, 3));
    ExpectSane();

    // Plants a height of -1 (top 0, bottom -1) on purpose. Unless the check reports it, the
    // ExpectSane calls above would pass without having tested anything.
    A->SetGeometry(TRectF(0, 0, 10, -1));
    const QStringList Problems = Engine()->CheckSanity();
    ASSERT_EQ(Problems.size(), 1);
    EXPECT_TRUE(Problems.front().contains(QStringLiteral("negative size"))) << Problems.front().toStdString();
}

// A best fit records lengths as dock sizes; a save then holds what a load of it gives.
TEST_F(DockingTest, ABestFitIsSavedAsALoadGivesItBack)
{
    Manager->AddDockPanel("A", Area::TopDockPanelArea, nullptr);
    Manager->BestFit();
    const QByteArray File = SavedLayout(Manager);
    ASSERT_TRUE(LoadLayout(Manager, File));
    EXPECT_EQ(SavedLayout(Manager), File);
}

TEST_F(DockingTest, StyleChangeRestylesAndLaysOutOnce)
{
    const int Passes = Manager->LayoutPassCount();
    TMessageManager::DefaultManager().SendMessage({TMessageKind::StyleChanged, nullptr, nullptr});
    // Restyling touches many widgets but has to be gathered in one batch; a second pass would mean
    // it laid out along the way. The count at 0 afterwards shows that the batch was closed again.
    EXPECT_EQ(Manager->LayoutPassCount(), Passes + 1);
    EXPECT_EQ(Manager->UpdateCount(), 0);
}

TEST_F(DockingTest, MarginInsetsTheRoot)
{
    Manager->SetMargin(4);
    Manager->RecalcDockLayout();
    // 4 px come off each side of the 1005 by 605 site, so the far edges lie at 1001 and 601.
    EXPECT_EQ(Root()->GetGeometry(), TRectF(4, 4, 1001, 601));
}

// ---------------------------------------------------------------------------------
// Closing, showing, re-docking

TEST_F(DockingTest, CloseThenShowReturnsAsActiveTabOfLastGroup)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    Manager->CloseDockPanel(A);
    EXPECT_TRUE(A->IsClosed());
    // B is the tab left in the group, so it has to take over as the active one when A goes.
    EXPECT_EQ(Group->ActivePanel(), B);
    ExpectSane();
    Manager->ShowDockPanel(A, true);
    // The same group object, not merely an equal shape: showing a closed panel goes back to the
    // group it was last in.
    EXPECT_EQ(GroupOf(A), Group);
    EXPECT_EQ(Group->ActivePanel(), A);
    EXPECT_TRUE(A->IsActive());
    EXPECT_TRUE(A->isVisible());
    EXPECT_FALSE(B->isVisible());
    ExpectSane();

    // A lone panel's group waits, empty, for its panel to come back.
    Manager->CloseDockPanel(B);
    Manager->CloseDockPanel(A);
    // The empty group keeps its place in the tree, and with it the split around it. That is where
    // the next show puts A.
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[]))");
    Manager->ShowDockPanel(A, false);
    EXPECT_EQ(GroupOf(A), Group);
    ExpectSane();
}

TEST_F(DockingTest, RemoveDockPanelRaisesNoEventAndKeepsPanel)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    int Events = 0;
    // CloseDockPanel raises this event and lets a handler refuse. Removal is the direct way out,
    // so the counter must stay at 0.
    Manager->OnClosePanel = [&Events](TKestDockPanelManager *, TKestDockPanelBase *, bool &) { ++Events; };
    Manager->RemoveDockPanel(A);
    EXPECT_EQ(Events, 0);
    EXPECT_TRUE(Manager->IsDockPanelClosed(A));
    // Null counts as closed, so callers need no check of their own before asking.
    EXPECT_TRUE(Manager->IsDockPanelClosed(nullptr));
    EXPECT_TRUE(Engine()->IsRegistered(A));
    Manager->RecalcDockLayout();
    ExpectSane();
}

TEST_F(DockingTest, ClearDockPanelsKeepsAWorkingSite)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->AddDockPanel("B", Area::BottomDockPanelArea, A);
    Manager->ClearDockPanels();
    EXPECT_EQ(SiteShape(), "S|(C)");
    EXPECT_TRUE(A->IsClosed());
    // The groups A used to belong to are freed with the layout. Owners still recorded here would
    // send a later show to nodes that no longer exist.
    EXPECT_FALSE(A->GetInfo().DockingOwner);
    EXPECT_FALSE(A->GetInfo().LastOwner);
    ExpectSane();
    // The site takes panels again, and a survivor shows without stale owners.
    Manager->InsertDockPanel(A, Area::LeftDockPanelArea, nullptr);
    EXPECT_EQ(SiteShape(), "S|(T[A],C)");
    ExpectSane();
}

// Qt programs delete widgets: a panel freed wherever it stands leaves as a removal
// does, and the site stays sound, laid out and savable.
TEST_F(DockingTest, DeletingAPanelWhereverItStandsLeavesASoundLayout)
{
    // Place brings Victim to its position, starting from docked on the right with Other on the
    // left. WindowsLeft is the number of floating windows expected once Victim is deleted.
    struct Case
    {
        const char *Name;
        std::function<void(TKestDockPanelManager *, TKestDockControlPanel *, TKestDockControlPanel *)> Place;
        int WindowsLeft;
    };
    const Case Cases[] = {
        {"docked alone", [](auto *, auto *, auto *) {}, 0},
        {"docked, active tab beside another",
         [](auto *M, auto *Victim, auto *Other) {
             // The removal has to come first, since inserting a panel that is still docked is
             // refused and Victim would stay where it was.
             M->RemoveDockPanel(Victim);
             M->InsertDockPanel(Victim, Area::InsideDockPanelArea, Other);
             M->ShowDockPanel(Victim, false);
         },
         0},
        {"floating alone", [](auto *M, auto *Victim, auto *) { M->SetDockPanelFloat(Victim, true); }, 0},
        {"floating in a window with another group",
         [](auto *M, auto *Victim, auto *Other) {
             // Both float in windows of their own at first; Victim is then taken out of its window
             // and put below Other. Deleting it must leave Other's window standing, hence the 1 in
             // this case.
             M->SetDockPanelFloat(Other, true);
             M->SetDockPanelFloat(Victim, true);
             M->RemoveDockPanel(Victim);
             M->InsertDockPanel(Victim, Area::BottomDockPanelArea, Other);
         },
         1},
        {"auto-hidden", [](auto *M, auto *Victim, auto *) { M->SetDockPanelAutoHide(Victim, true); }, 0},
        {"auto-hidden and slid out",
         [](auto *M, auto *Victim, auto *) {
             M->SetDockPanelAutoHide(Victim, true);
             M->ShowDockPanel(Victim, true);
         },
         0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Clearing closes the panels but keeps them registered, so those of the previous case are
        // deleted as well. Left over, they would break the comparison with a list that holds Other
        // alone.
        Manager->ClearDockPanels();
        for (TKestDockControlPanel *Panel : Engine()->ControlPanelList())
            delete Panel;
        TKestDockControlPanel *Other = Manager->AddDockPanel("Other", Area::LeftDockPanelArea, nullptr);
        TKestDockControlPanel *Victim = Manager->AddDockPanel("Victim", Area::RightDockPanelArea, nullptr);
        Victim->SetContent(new QWidget);
        C.Place(Manager, Victim, Other);
        ASSERT_FALSE(Victim->IsClosed());
        // Other floats in one of the cases, so its state is compared with what it was before the
        // deletion rather than with a fixed value.
        const bool OtherFloat = Other->IsFloat();

        EXPECT_NO_THROW(delete Victim);
        // Victim is a dangling pointer from here on and serves only as an address to look up.
        EXPECT_FALSE(Engine()->IsRegistered(Victim));
        EXPECT_EQ(Engine()->ControlPanelList(), std::vector<TKestDockControlPanel *>{Other});
        EXPECT_EQ(Other->IsFloat(), OtherFloat);
        EXPECT_EQ(int(Engine()->GetWindowList().size()), C.WindowsLeft);
        ExpectSane();
        const QByteArray Saved = SavedLayout(Manager);
        ASSERT_FALSE(Saved.isEmpty());
        EXPECT_FALSE(Saved.contains("Victim"));
        ASSERT_TRUE(LoadLayout(Manager, Saved));
        EXPECT_EQ(SavedLayout(Manager), Saved);
        ExpectSane();
    }
}

// A layout panel freed with children in it (not the engine's way) lets them go
// detached instead of freeing the engine's nodes with it.
TEST_F(DockingTest, DeletingAGroupLeavesItsPanelsDetached)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    // Qt destroys the children of a widget along with it, so the group has to release A before its
    // own destruction reaches that step.
    EXPECT_NO_THROW(delete Group);
    EXPECT_TRUE(A->IsClosed());
    EXPECT_EQ(A->parentWidget(), nullptr);
    EXPECT_TRUE(Engine()->IsRegistered(A));
    Manager->RecalcDockLayout();
    ExpectSane();
    Manager->InsertDockPanel(A, Area::LeftDockPanelArea, nullptr);
    EXPECT_EQ(SiteShape(), "S|(T[A],C)");
    ExpectSane();
}

// ---------------------------------------------------------------------------------
// Vetoes and refusals

// A call the API refuses leaves the layout as it was and the manager out of its
// bracket: the next operation is laid out as ever.
TEST_F(DockingTest, ARefusedCallChangesNothingAndLeavesNoBracketOpen)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *Closed = Manager->AddDockPanel("Closed", Area::LeftDockPanelArea, nullptr);
    Manager->CloseDockPanel(Closed);
    // The saved bytes cover the whole layout, so comparing them shows changes that a shape string
    // leaves out, such as sizes.
    const QByteArray Before = SavedLayout(Manager);
    const TSizeF SizeA = A->GetDockSize();
    const std::pair<const char *, std::function<void()>> Calls[] = {
        {"add inside the central control",
         [&] { EXPECT_EQ(Manager->AddDockPanel("X", Area::InsideDockPanelArea, Central()), nullptr); }},
        {"add inside a closed panel",
         [&] { EXPECT_EQ(Manager->AddDockPanel("X", Area::InsideDockPanelArea, Closed), nullptr); }},
        {"add inside the root", [&] { EXPECT_EQ(Manager->AddDockPanel("X", Area::InsideDockPanelArea, Root()), nullptr); }},
        {"insert a docked panel", [&] { Manager->InsertDockPanel(A, TSizeF(10, 10), Area::LeftDockPanelArea, nullptr); }},
        {"insert nothing", [&] { Manager->InsertDockPanel(nullptr, Area::LeftDockPanelArea, nullptr); }},
        {"attach to the root", [&] { Manager->AttachDockPanel(A, Root()); }},
    };
    for (const auto &[Name, Call] : Calls) {
        SCOPED_TRACE(Name);
        EXPECT_NO_THROW(Call());
        EXPECT_EQ(Manager->UpdateCount(), 0);
        // Matters most for the insertion that passes a size of 10 by 10: the refusal has to come
        // before that size is stored in the panel.
        EXPECT_EQ(A->GetDockSize(), SizeA);
        EXPECT_EQ(SavedLayout(Manager), Before);
    }
    // A bracket left open would hold back the layout, and the new group would still have an empty
    // rectangle.
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::BottomDockPanelArea, nullptr);
    EXPECT_FALSE(GroupOf(B)->GetGeometry().IsEmpty());
    ExpectSane();
}

namespace {

// Event is a pointer to a member, so one test body can install its handler on whichever of the
// manager's events the case names.
struct VetoCase
{
    const char *Name;
    TKestDockPanelNotifyEvent TKestDockPanelManager::*Event;
    std::function<void(TKestDockPanelManager *, TKestDockControlPanel *)> Operation;
};

// GoogleTest finds this by argument lookup and prints the case's name; without it the parameter
// would appear as raw bytes.
void PrintTo(const VetoCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

class Veto : public DockingTest, public ::testing::WithParamInterface<VetoCase>
{
};

} // namespace

TEST_P(Veto, HandledLeavesTreeUnchanged)
{
    // The group holds an open and a closed panel because showing needs a closed one, while the
    // other operations need one that is open.
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *Closed = Manager->AddDockPanel("X", Area::InsideDockPanelArea, A);
    Manager->CloseDockPanel(Closed);
    int AutoHideRequests = 0;
    // Counts requests for an auto-hide window and supplies none. A refused auto-hide must stop
    // before it asks, so the count has to stay at 0 in all four cases.
    Manager->SetAutoHideWindowFactory([&AutoHideRequests](TKestDockPanelManager *, TKestDockPanelArea) {
        ++AutoHideRequests;
        return std::unique_ptr<TKestDockCustomWindow>();
    });
    int Raised = 0;
    Manager->*GetParam().Event = [&Raised](TKestDockPanelManager *, TKestDockPanelBase *, bool &Handled) {
        ++Raised;
        Handled = true;
    };
    const QString Before = SiteShape();
    // Comparing the member pointers picks the panel: the closed one for OnShowPanel, A for the
    // rest. With the wrong one the operation might have nothing to do and the event might not be
    // raised.
    GetParam().Operation(Manager, GetParam().Event == &TKestDockPanelManager::OnShowPanel ? Closed : A);
    EXPECT_EQ(Raised, 1);
    EXPECT_EQ(SiteShape(), Before);
    EXPECT_TRUE(Closed->IsClosed());
    EXPECT_FALSE(A->IsClosed());
    EXPECT_EQ(AutoHideRequests, 0);
    ExpectSane();
}

// The last argument names the tests after their cases. GoogleTest accepts only unique names made
// of letters, digits and underscores, so new cases need names of that kind.
INSTANTIATE_TEST_SUITE_P(
    Manager, Veto,
    ::testing::Values(
        VetoCase{"Show", &TKestDockPanelManager::OnShowPanel,
                 [](TKestDockPanelManager *M, TKestDockControlPanel *P) { M->ShowDockPanel(P, true); }},
        VetoCase{"Close", &TKestDockPanelManager::OnClosePanel,
                 [](TKestDockPanelManager *M, TKestDockControlPanel *P) { M->CloseDockPanel(P); }},
        VetoCase{"Float", &TKestDockPanelManager::OnFloatPanel,
                 [](TKestDockPanelManager *M, TKestDockControlPanel *P) { M->SetDockPanelFloat(P, true); }},
        VetoCase{"AutoHide", &TKestDockPanelManager::OnAutoHidePanel,
                 [](TKestDockPanelManager *M, TKestDockControlPanel *P) { M->SetDockPanelAutoHide(P, true); }}),
    [](const ::testing::TestParamInfo<VetoCase> &Info) { return std::string(Info.param.Name); });

TEST_F(DockingTest, AutoHideFalseOnPanelThatIsNotAutoHiddenChangesNothing)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    int AutoHideRequests = 0;
    Manager->SetAutoHideWindowFactory([&AutoHideRequests](TKestDockPanelManager *, TKestDockPanelArea) {
        ++AutoHideRequests;
        return std::unique_ptr<TKestDockCustomWindow>();
    });
    Manager->SetDockPanelAutoHide(A, false);
    EXPECT_EQ(AutoHideRequests, 0);
    // The real request shows that the factory is connected, which gives the 0 above its meaning.
    // It answers with a null window, so the operation has to give up and leave A docked.
    Manager->SetDockPanelAutoHide(A, true);
    EXPECT_EQ(AutoHideRequests, 1);
    EXPECT_EQ(SiteShape(), "S|(C,T[A])");
}

TEST_F(DockingTest, MoveToOwnerRefusedWithoutFeatureLeavesPanel)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::LeftDockPanelArea, nullptr);
    // The move depends on the floatable feature even though the target is a docked group, so
    // taking away that one feature is enough to refuse it.
    A->SetFeatures(DefaultDockPanelFeatures - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelFloatable});
    const QString Before = SiteShape();
    EXPECT_FALSE(Manager->MoveDockPanelToOwner(A, GroupOf(B)));
    EXPECT_EQ(SiteShape(), Before);
    // The manager's defaults narrow the effective features as well.
    A->SetFeatures(DefaultDockPanelFeatures);
    // A has its full set again, yet the move is still refused: the features in effect are those
    // that both the panel and the manager allow.
    Manager->SetDefaultFeatures(DefaultDockPanelFeatures - TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelFloatable});
    EXPECT_FALSE(Manager->MoveDockPanelToOwner(A, GroupOf(B)));
    Manager->SetDefaultFeatures(DefaultDockPanelFeatures);
    EXPECT_TRUE(Manager->MoveDockPanelToOwner(A, GroupOf(B)));
    EXPECT_EQ(GroupOf(A), GroupOf(B));
    ExpectSane();
}

TEST_F(DockingTest, ActivationEventsFollowTheActivePanel)
{
    QStringList Log;
    Manager->OnActivation = [&Log](TKestDockPanelManager *, TKestDockPanelBase *P, bool &) {
        Log << "+" + static_cast<TKestDockControlPanel *>(P)->GetTitle();
    };
    Manager->OnDeactivation = [&Log](TKestDockPanelManager *, TKestDockPanelBase *P, bool &) {
        Log << "-" + static_cast<TKestDockControlPanel *>(P)->GetTitle();
    };
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    EXPECT_EQ(Manager->GetActiveDockPanel(), B);
    // By now the log reads +A, -A, +B, -B, +B. A is no longer active, so this call adds nothing,
    // and deactivating B adds the final -B.
    A->Deactivate(); // not active: nothing
    B->Deactivate();
    EXPECT_EQ(Manager->GetActiveDockPanel(), nullptr);
    // B left the wrapping group for A's group: deactivated there, activated here.
    EXPECT_EQ(Log, (QStringList{"+A", "-A", "+B", "-B", "+B", "-B"}));
}

// ---------------------------------------------------------------------------------
// Site and shutdown

TEST_F(DockingTest, SiteChangesMoveTheRootIntoANewLayout)
{
    // A guarded pointer, because setting the same site must keep this layout while moving to
    // another widget destroys it.
    QPointer<TKestDockMainFormLayout> Old = Manager->DockLayout();
    Manager->SetSiteControl(Form.get());
    EXPECT_EQ(Manager->DockLayout(), Old);
    QWidget Other;
    Other.resize(300, 200);
    Manager->SetSiteControl(&Other);
    EXPECT_FALSE(Old);
    EXPECT_EQ(Root()->parentWidget(), Manager->DockLayout());
    EXPECT_EQ(Manager->SiteControl(), &Other);
    // Takes the manager off Other before that local widget is destroyed at the end of the test.
    Manager->SetSiteControl(nullptr);
    EXPECT_EQ(Root()->parentWidget(), nullptr);
    EXPECT_EQ(Manager->DockLayout(), nullptr);
}

TEST_F(DockingTest, SecondManagerOnALayoutUnlinksTheFirst)
{
    TKestDockMainFormLayout *Layout = Manager->DockLayout();
    TKestDockPanelManager Second;
    Layout->SetDockPanelManager(&Second);
    EXPECT_EQ(Manager->DockLayout(), nullptr);
    EXPECT_EQ(Root()->parentWidget(), nullptr);
    EXPECT_EQ(Second.GetLayoutPanel()->parentWidget(), Layout);
    // Second is a local that dies before the fixture's layout does, so the link is undone first
    // and the layout keeps no pointer to a destroyed manager.
    Layout->SetDockPanelManager(nullptr);
}

TEST(DockingShutdown, AnyOrderFreesEverything)
{
    // The form goes first (the site layout unlinks before its children die).
    {
        auto Form = std::make_unique<QWidget>();
        auto *Manager = new TKestDockPanelManager(Form.get());
        Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr)->SetContent(new QWidget);
        Manager->SetCentralControl(new QWidget);
        Form.reset();
    }
    // The site layout goes first, then the manager.
    {
        QWidget Site;
        auto Manager = std::make_unique<TKestDockPanelManager>();
        Manager->SetSiteControl(&Site);
        TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
        // Only the layout widget goes. The root has to be released first, without a parent but
        // with its tree intact, so A still counts as docked and the manager can be destroyed
        // normally afterwards.
        delete Manager->DockLayout();
        EXPECT_EQ(Manager->GetLayoutPanel()->parentWidget(), nullptr);
        EXPECT_FALSE(A->IsClosed());
        Manager.reset();
    }
    // A manager without site, with a closed panel and a deleted one.
    {
        TKestDockPanelManager Manager;
        // Never docked and never deleted by the test, so it is still registered when the manager
        // goes out of scope and has to be dealt with there.
        auto *A = new TKestDockControlPanel(&Manager, "A");
        auto *B = Manager.AddDockPanel("B", Area::LeftDockPanelArea, nullptr);
        Manager.RemoveDockPanel(B);
        delete B; // a detached panel may be freed by its application
        EXPECT_FALSE(Manager.LayoutEngine()->IsRegistered(B));
        EXPECT_TRUE(Manager.LayoutEngine()->IsRegistered(A));
    }
    // The main form with its own site.
    {
        TKestDockMainForm Form;
        Form.resize(400, 300);
        Form.show();
        Form.AddDockPanel("A", Area::RightDockPanelArea, nullptr);
        EXPECT_EQ(Form.DockPanelManager()->DockLayout(), Form.FormLayout());
        EXPECT_EQ(Form.FormLayout()->geometry(), QRect(0, 0, 400, 300));
    }
}

// ---------------------------------------------------------------------------------
// A site short of room

namespace {

// Groups of tabs on the four sides in turn, the later ones outside the earlier ones.
class CrowdedSiteTest : public DockingTest
{
protected:
    // Titles follow the pattern group.tab, so "Panel 5.2" is the third tab of the sixth group. The
    // batch spares a layout for each panel, which counts when a sweep creates hundreds of them.
    void Fill(int Groups, int PanelsPerGroup)
    {
        constexpr Area Sides[] = {Area::LeftDockPanelArea, Area::RightDockPanelArea, Area::TopDockPanelArea,
                                  Area::BottomDockPanelArea};
        Manager->BeginUpdate();
        for (int G = 0; G < Groups; ++G) {
            // A null reference docks at the edge of the whole site, so each group wraps around
            // those before it. Group 4 goes left again, outside group 0.
            TKestDockControlPanel *First = Manager->AddDockPanel(QString("Panel %1.0").arg(G), Sides[G % 4], nullptr);
            First->SetContent(new QWidget);
            for (int P = 1; P < PanelsPerGroup; ++P)
                Manager->AddDockPanel(QString("Panel %1.%2").arg(G).arg(P), Area::InsideDockPanelArea, First)
                    ->SetContent(new QWidget);
        }
        Manager->EndUpdate();
    }

    // The part of a widget that its ancestors up to the site leave visible, in the
    // site's coordinates.
    QRect VisibleRect(const QWidget *Widget) const
    {
        const QWidget *Site = Manager->DockLayout();
        QRect R(Widget->mapTo(Site, QPoint(0, 0)), Widget->size());
        // Clips step by step on the way up: a panel 100 px wide inside a group 60 px wide counts
        // as 60. isVisible() would still call a panel shown that its parents cut off completely.
        for (const QWidget *W = Widget->parentWidget(); W && W != Site; W = W->parentWidget())
            R &= QRect(W->mapTo(Site, QPoint(0, 0)), W->size());
        return R & Site->rect();
    }

    // Every panel a group shows has a visible rectangle in the site; with Content, its
    // content shows too. Answers the problems found.
    QStringList ShownPanelProblems(bool Content) const
    {
        QStringList Problems;
        for (TKestDockControlPanel *Panel : Engine()->ControlPanelList()) {
            // Skips closed panels and tabs behind the front one. Asking relative to the site
            // leaves out whether the site's own window is on the screen.
            if (!Panel->isVisibleTo(Manager->DockLayout()))
                continue;
            const QRect R = VisibleRect(Panel);
            if (R.isEmpty())
                Problems << QString("%1 at %2,%3 %4x%5").arg(Panel->GetTitle()).arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
            else if (Content && VisibleRect(Panel->GetContent()).isEmpty())
                Problems << Panel->GetTitle() + " without content";
        }
        return Problems;
    }
};

} // namespace

TEST_F(CrowdedSiteTest, EveryShownPanelKeepsARectangleDownToTheSitesMinimum)
{
    Fill(20, 10);
    Form->resize(1600, 1000);
    int Shown = 0;
    for (TKestDockControlPanel *Panel : Engine()->ControlPanelList())
        Shown += Panel->isVisibleTo(Form.get());
    // 200 panels exist, ten to a group, and only the front tab of each of the 20 groups may count
    // as shown.
    ASSERT_EQ(Shown, 20);
    EXPECT_EQ(ShownPanelProblems(true), QStringList());
    ExpectSane();

    TKestDockMinMaxSize Limits;
    Root()->GetMinMaxData(Limits);
    // Rounded up, because a minimum of 386.2 cut to 386 would already be too small and the checks
    // at the minimum would then fail for no good reason.
    const QSize Minimum(int(std::ceil(Limits.MinSize.cx)), int(std::ceil(Limits.MinSize.cy)));
    ASSERT_LT(Minimum.height(), 1000);
    const QSize Sizes[] = {{1400, 900}, {1000, 700}, {800, 600}, {387, 424},
                           Minimum + QSize(40, 40), Minimum + QSize(1, 1), Minimum};
    for (const QSize Size : Sizes) {
        SCOPED_TRACE(QString("%1x%2").arg(Size.width()).arg(Size.height()).toStdString());
        // The fixed sizes may fall below the computed minimum in one direction; expandedTo raises
        // that side alone, so the sweep never goes under what the tree needs.
        Form->resize(Size.expandedTo(Minimum));
        // Content is left out here: near the minimum a panel may have room for little more than
        // its title bar, and just its own rectangle is promised.
        EXPECT_EQ(ShownPanelProblems(false), QStringList());
        ExpectSane();
    }
    // The room back: every group shows its content again.
    Form->resize(1600, 1000);
    EXPECT_EQ(ShownPanelProblems(true), QStringList());
}

// The shortage is shared in proportion: two groups of a split, one asking for twice
// the other's length, keep that ratio when the site is too small for both.
TEST_F(CrowdedSiteTest, AShortageIsSharedInProportionToTheGroupsLengths)
{
    TKestDockControlPanel *Small = Manager->AddDockPanel("Small", TSizeF(100, 100), Area::TopDockPanelArea, nullptr);
    TKestDockControlPanel *Large = Manager->AddDockPanel("Large", TSizeF(200, 200), Area::BottomDockPanelArea, nullptr);
    // The groups ask for 100 + 200 = 300 px, more than the 250 there are even before the gaps and
    // the central pane, so both have to shrink.
    Form->resize(600, 250);
    const float S = GroupOf(Small)->GetGeometry().Height(), L = GroupOf(Large)->GetGeometry().Height();
    // Stops the test when the small group got nothing, before its height is used as a divisor.
    ASSERT_GT(S, 0);
    EXPECT_NEAR(L / S, 2.0f, 0.1f);
    EXPECT_GE(Central()->GetGeometry().Height(), Manager->GetMinClientSize().cy);
    ExpectSane();
}

// However short of room a site is, no group is shown 0 px along a split while a pane
// of the same split is longer than its minimum: the panes give way to their minima
// first, then below them all alike. Swept over group counts and site sizes, from
// room to spare to well below the root's minimum.
TEST_F(CrowdedSiteTest, NoGroupIsSqueezedToNothingWhileAnotherKeepsMoreThanItsMinimum)
{
    // The problems of a split's panes along its axis, and of every split below it.
    std::function<void(const TKestDockPanelBase *, QStringList &)> CheckSplit =
        [&](const TKestDockPanelBase *Panel, QStringList &Problems) {
            // Groups and the central pane end the recursion, as only splits divide a length among
            // children.
            auto *Split = qobject_cast<const TKestDockSplitLayoutPanel *>(Panel);
            if (!Split)
                return;
            const bool H = Split->IsHorizontal();
            QString Below, Above;
            for (const TKestDockPanelBase *Child : Split->ChildPanelList()) {
                // Empty children get no length by design and would otherwise look like panes
                // squeezed below their minimum.
                if (Child->IsEmpty())
                    continue;
                CheckSplit(Child, Problems);
                const float Length = H ? Child->GetGeometry().Width() : Child->GetGeometry().Height();
                const float Min = Child->PassMinMaxData().GetMinSize(H);
                // Half a pixel of tolerance absorbs rounding: with a minimum of 100, a length of
                // 99.6 passes as at the minimum, while 99 counts as below it.
                if (Length < Min - 0.5f)
                    Below = QString("%1 at %2 of %3").arg(Shape(Child)).arg(Length).arg(Min);
                else if (Length > Min + 0.5f)
                    Above = QString("%1 at %2 of %3").arg(Shape(Child)).arg(Length).arg(Min);
            }
            // Either one alone is fine: panes below their minimum mean a real shortage, panes
            // above it mean room to spare. Both in one split mean that a pane kept length another
            // one needed.
            if (!Below.isEmpty() && !Above.isEmpty())
                Problems << QString("%1 below its minimum, %2 above").arg(Below, Above);
        };
    for (const int Groups : {4, 9, 20, 33, 50}) {
        // Builds a new site for each group count, so the groups of the previous round do not add
        // to this one.
        SetUp();
        Fill(Groups, Groups == 50 ? 10 : 3);
        TKestDockMinMaxSize Limits;
        Root()->GetMinMaxData(Limits);
        const QSize Minimum(int(std::ceil(Limits.MinSize.cx)), int(std::ceil(Limits.MinSize.cy)));
        // The sizes straddle the minimum computed for this tree: exactly at it, one pixel less,
        // and a fifth less. The fixed ones can fall on either side, depending on how many groups
        // there are.
        const QSize Sizes[] = {{1600, 1000}, {1000, 700}, Minimum, Minimum - QSize(1, 1), Minimum * 0.8, {700, 610},
                               {700, 500}, {500, 400}};
        for (const QSize Size : Sizes) {
            SCOPED_TRACE(QString("%1 groups at %2x%3 (minimum %4x%5)")
                             .arg(Groups).arg(Size.width()).arg(Size.height())
                             .arg(Minimum.width()).arg(Minimum.height()).toStdString());
            Form->resize(Size);
            ExpectSane();
            QStringList Problems;
            CheckSplit(Root(), Problems);
            // Room for every gap and a few pixels of each pane: every group shows its
            // title bar or its tab strip.
            if (Size.width() >= Minimum.width() / 2 && Size.height() >= Minimum.height() / 2)
                for (TKestDockPanelBase *P : Engine()->LayoutPanelList()) {
                    auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(P);
                    // Looks only at filled groups within the root; an empty group kept for a
                    // closed panel has nothing to show.
                    if (!Group || Group->IsEmpty() || !Root()->HoldsPanel(Group))
                        continue;
                    const TKestDockControlPanel *Active = Group->ActivePanel();
                    // One of the two is enough, the active panel's title bar or the group's tab
                    // strip, since either lets the user reach the group. Both are measured after
                    // clipping by their parents.
                    const bool Title = Active && Active->GetTitleBar() && !VisibleRect(Active->GetTitleBar()).isEmpty();
                    const bool Tabs = Group->IsTabsVisible() && !VisibleRect(Group->PanelTabBar()).isEmpty();
                    if (!Title && !Tabs)
                        Problems << Shape(Group) + " shows neither title bar nor tabs";
                }
            EXPECT_EQ(Problems, QStringList());
            // At or above the root's minimum there is no shortage to share, so each group must
            // reach its own minimum in both directions, again to within half a pixel.
            if (Size.width() >= Minimum.width() && Size.height() >= Minimum.height())
                for (TKestDockPanelBase *Group : Engine()->LayoutPanelList()) {
                    if (!qobject_cast<TKestDockTabbedLayoutPanel *>(Group) || Group->IsEmpty())
                        continue;
                    const TKestDockMinMaxSize L = Group->PassMinMaxData();
                    EXPECT_GE(Group->GetGeometry().Width(), L.MinSize.cx - 0.5f) << Shape(Group).toStdString();
                    EXPECT_GE(Group->GetGeometry().Height(), L.MinSize.cy - 0.5f) << Shape(Group).toStdString();
                }
        }
    }
}
