/*
 * Checks where the docking layout engine puts a panel for a given target and area. The
 * table-driven cases build a site through the manager and compare its tree, written as a string,
 * with the expected one; the remaining tests look at sizes, at the area computed for a panel and
 * at panels inserted as tabs. Inside insertions get the closest look, because outside an update
 * batch they go through a temporary wrapping group, which a later layout pass frees, while inside
 * a batch they join the target group directly. The last test runs one script both ways on two
 * separate sites and requires the same outcome.
 */
#include "DockingFixture.h"

#include <functional>

#include "KestDockingDocument.h"

namespace {

struct InsertionCase
{
    // Doubles as the test name suffix, so it must be unique in the table and hold only characters
    // GoogleTest accepts in names, which rules out spaces and dashes.
    const char *Name;
    std::function<void(TKestDockPanelManager *)> Build;
    // Notation: S| is a split with its children side by side, S- one with its children stacked,
    // T[...] a tab group with its panels in order, C the centre. So S|(C,S-(T[B],T[D])) is the
    // centre with a column to its right, B above D.
    const char *Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InsertionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InsertionCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

// Returns the first panel with that title, so titles must be unique within a site. Closed panels
// are still found, which the steps that reinsert B2 rely on.
TKestDockControlPanel *Find(TKestDockPanelManager *M, const QString &Title)
{
    for (TKestDockControlPanel *P : M->LayoutEngine()->ControlPanelList())
        if (P->GetTitle() == Title)
            return P;
    return nullptr;
}

// B to the right of the centre, D below B: the group of B lies in a vertical split.
void RightColumn(TKestDockPanelManager *M)
{
    M->AddDockPanel("B", Area::RightDockPanelArea, nullptr);
    M->AddDockPanel("D", Area::BottomDockPanelArea, Find(M, "B"));
}

class InsertionShape : public DockingTest, public ::testing::WithParamInterface<InsertionCase>
{
};

} // namespace

TEST_P(InsertionShape, TreeShape)
{
    GetParam().Build(Manager);
    EXPECT_EQ(SiteShape(), GetParam().Expected);
    ExpectSane();
}

INSTANTIATE_TEST_SUITE_P(
    Manager, InsertionShape,
    ::testing::Values(
        InsertionCase{"LeftIntoHorizontalRoot",
                      [](TKestDockPanelManager *M) { M->AddDockPanel("A", Area::LeftDockPanelArea, nullptr); },
                      "S|(T[A],C)"},
        InsertionCase{"TopIntoHorizontalRoot",
                      [](TKestDockPanelManager *M) { M->AddDockPanel("A", Area::TopDockPanelArea, nullptr); },
                      "S-(T[A],S|(C))"},
        InsertionCase{"LeftIntoVerticalRoot",
                      [](TKestDockPanelManager *M) {
                          // Adding B below first makes the root vertical: S-(S|(C),T[B]). A cannot
                          // become a side-by-side child of that root, so the whole old root moves
                          // into a new horizontal split, with A on its left.
                          M->AddDockPanel("B", Area::BottomDockPanelArea, nullptr);
                          M->AddDockPanel("A", Area::LeftDockPanelArea, nullptr);
                      },
                      "S|(T[A],S-(S|(C),T[B]))"},
        InsertionCase{"BelowPanelInHorizontalSplit", RightColumn, "S|(C,S-(T[B],T[D]))"},
        InsertionCase{"RightOfPanelInVerticalSplit",
                      [](TKestDockPanelManager *M) {
                          RightColumn(M);
                          // B sits in a vertical split, so a neighbour to its right needs a new
                          // horizontal split in B's place; D keeps its position below.
                          M->AddDockPanel("A", Area::RightDockPanelArea, Find(M, "B"));
                      },
                      "S|(C,S-(S|(T[B],T[A]),T[D]))"},
        InsertionCase{"BottomOfPanelInVerticalSplit",
                      [](TKestDockPanelManager *M) {
                          RightColumn(M);
                          // The split already runs in the wanted direction, so E becomes a sibling
                          // between B and D and no split is added. The next case reaches the same
                          // tree from the other side, by going above D.
                          M->AddDockPanel("E", Area::BottomDockPanelArea, Find(M, "B"));
                      },
                      "S|(C,S-(T[B],T[E],T[D]))"},
        InsertionCase{"TopOfPanelInVerticalSplit",
                      [](TKestDockPanelManager *M) {
                          RightColumn(M);
                          M->AddDockPanel("E", Area::TopDockPanelArea, Find(M, "D"));
                      },
                      "S|(C,S-(T[B],T[E],T[D]))"},
        InsertionCase{"ClosedTargetFallsBackToRoot",
                      [](TKestDockPanelManager *M) {
                          RightColumn(M);
                          // Closing D leaves its empty group in the tree, seen as T[] in the
                          // result. A closed panel gives no position to dock against, so A lands
                          // at the left edge of the root, as with a null target.
                          M->CloseDockPanel(Find(M, "D"));
                          M->AddDockPanel("A", Area::LeftDockPanelArea, Find(M, "D"));
                      },
                      "S|(T[A],C,S-(T[B],T[]))"},
        InsertionCase{"InsideJoinsTargetGroup",
                      [](TKestDockPanelManager *M) {
                          M->AddDockPanel("B", Area::RightDockPanelArea, nullptr);
                          M->BeginUpdate();
                          M->AddDockPanel("A", Area::InsideDockPanelArea, Find(M, "B"));
                          M->EndUpdate();
                      },
                      // The split made for the wrapping group stays: it has a sibling.
                      "S|(C,S-(T[B,A]))"},
        InsertionCase{"InsideCentralTarget",
                      [](TKestDockPanelManager *M) {
                          // With no target there is no group to join, and the result is the tree
                          // that a top insertion at the root gives.
                          M->AddDockPanel("B", Area::InsideDockPanelArea, nullptr);
                      },
                      "S-(T[B],S|(C))"}),
    [](const ::testing::TestParamInfo<InsertionCase> &Info) { return std::string(Info.param.Name); });

TEST_F(DockingTest, InsideOutsideBatchKeepsWrappingGroupUntilOwnersAreRecordedAgain)
{
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::InsideDockPanelArea, B);
    // The attach step recorded the wrapping group as A's docking owner.
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[],T[B,A]))");
    // QPointer turns null once the object is destroyed, which lets the check after the batch prove
    // that the wrapping group was really deleted and not just taken out of the tree.
    QPointer<TKestDockPanelBase> Wrapper = A->GetInfo().DockingOwner.data();
    ASSERT_TRUE(Wrapper);
    EXPECT_NE(Wrapper, GroupOf(A));
    ExpectSane();

    Manager->BeginUpdate();
    // Nothing else changes in this batch; the dirty mark is what makes EndUpdate run a layout
    // pass. That pass records A's real group as its owner, after which the empty wrapper can go.
    Engine()->SetLayoutDirty();
    Manager->EndUpdate();
    EXPECT_FALSE(Wrapper);
    EXPECT_EQ(A->GetInfo().DockingOwner, GroupOf(A));
    EXPECT_EQ(SiteShape(), "S|(C,S-(T[B,A]))");
    ExpectSane();
}

TEST_F(DockingTest, InsertedGroupTakesDefaultOrGivenSize)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::LeftDockPanelArea, nullptr);
    EXPECT_EQ(A->GetDockSize(), TSizeF(150, 150));
    // Only the width of the 150 by 150 default shows, as a left panel spans the full height. This
    // has to be checked before B is added, since B then takes part of that height.
    EXPECT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 150, 605));
    TKestDockControlPanel *B = Manager->AddDockPanel("B", TSizeF(200, 120), Area::BottomDockPanelArea, nullptr);
    EXPECT_EQ(B->GetDockSize(), TSizeF(200, 120));
    // B goes below everything, so its height of 120 puts its top at 605 - 120 = 485. The given
    // width of 200 is kept as the dock size but does not limit the group, which spans all 1005.
    EXPECT_EQ(GroupOf(B)->GetGeometry(), TRectF(0, 485, 1005, 605));
    ExpectSane();
}

TEST_F(DockingTest, FindDockPanelArea)
{
    TKestDockControlPanel *Right = Manager->AddDockPanel("R", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *Top = Manager->AddDockPanel("T", Area::TopDockPanelArea, nullptr);
    TKestDockControlPanel *Below = Manager->AddDockPanel("B", Area::BottomDockPanelArea, Right);
    TKestDockControlPanel *Closed = Manager->AddDockPanel("X", Area::LeftDockPanelArea, nullptr);
    Manager->CloseDockPanel(Closed);
    EXPECT_EQ(Engine()->FindDockPanelArea(Right), Area::RightDockPanelArea);
    // The area is judged from the place relative to the centre, not from the area passed on
    // insertion: B was added below R, yet both stand to the right of the centre.
    EXPECT_EQ(Engine()->FindDockPanelArea(Below), Area::RightDockPanelArea);
    EXPECT_EQ(Engine()->FindDockPanelArea(Top), Area::TopDockPanelArea);
    EXPECT_EQ(Engine()->FindDockPanelArea(Central()), NoDockPanelArea);
    EXPECT_EQ(Engine()->FindDockPanelArea(Closed), NoDockPanelArea);
    EXPECT_EQ(Engine()->FindDockPanelArea(nullptr), NoDockPanelArea);
}

namespace {

// Inside insertions onto a group in a horizontal split (which needs a split of its
// own), onto a panel of a vertical split, onto a group and onto a document.
void InsideSteps(TKestDockPanelManager *M)
{
    M->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    M->AddDockPanel("A2", Area::InsideDockPanelArea, Find(M, "A"));
    M->AddDockPanel("B", Area::BottomDockPanelArea, Find(M, "A"));
    M->AddDockPanel("B2", TSizeF(90, 70), Area::InsideDockPanelArea, Find(M, "B"));
    M->AddDockPanel("A3", Area::InsideDockPanelArea, Find(M, "A")->GetParentPanel());
    M->CloseDockPanel(Find(M, "B2"));
    // Moves a closed panel into another group. B2 is appended after A3 even though the target is
    // A2, giving T[A,A2,A3,B2].
    M->InsertDockPanel(Find(M, "B2"), Area::InsideDockPanelArea, Find(M, "A2"));
    // Documents: into the area, onto a document, onto its group in a horizontal area.
    if (TKestDockDocumentLayoutPanel *Documents = M->GetCentralDocumentPanel()) {
        M->InsertDockPanel(new TKestDockDocumentPanel(M, "D1"), Area::InsideDockPanelArea, Documents);
        M->InsertDockPanel(new TKestDockDocumentPanel(M, "D2"), Area::InsideDockPanelArea, Find(M, "D1"));
        Documents->SetHorizontal(true);
        M->InsertDockPanel(new TKestDockDocumentPanel(M, "D3"), Area::InsideDockPanelArea, Find(M, "D1")->GetParentPanel());
    }
}

// What a user or a layout file can see of a site: the tree, each panel's place, size
// and active tab, and the activation events on the way.
struct TObservedSite
{
    QStringList Log; // outlives the form, whose teardown may still report
    QWidget Form;
    TKestDockPanelManager *Manager = new TKestDockPanelManager(&Form); // owned by the form

    explicit TObservedSite(bool Documents)
    {
        if (Documents)
            Manager->LayoutEngine()->Init(true);
        Form.resize(1005, 605);
        Form.show();
        // The handlers are set after Init and show, so the log starts with the insertions and
        // leaves out events from the setup. They capture this, so the object must stay where it
        // was built.
        Manager->OnActivation = [this](TKestDockPanelManager *, TKestDockPanelBase *P, bool &) {
            Log << "+" + static_cast<TKestDockControlPanel *>(P)->GetTitle();
        };
        Manager->OnDeactivation = [this](TKestDockPanelManager *, TKestDockPanelBase *P, bool &) {
            Log << "-" + static_cast<TKestDockControlPanel *>(P)->GetTitle();
        };
    }

    QStringList Panels() const
    {
        QStringList Result;
        for (TKestDockControlPanel *P : Manager->LayoutEngine()->ControlPanelList()) {
            const TRectF G = P->GetGeometry();
            // Null when the parent is not a tab group; the last field is then left blank, as for
            // an inactive tab.
            auto *Group = qobject_cast<TKestDockTabbedLayoutPanel *>(P->GetParentPanel());
            Result << QStringLiteral("%1 %2,%3,%4,%5 dock %6x%7 %8")
                          .arg(P->GetTitle())
                          .arg(G.Left)
                          .arg(G.Top)
                          .arg(G.Right)
                          .arg(G.Bottom)
                          .arg(P->GetDockSize().cx)
                          .arg(P->GetDockSize().cy)
                          .arg(Group && Group->ActivePanel() == P ? "active" : "");
        }
        return Result;
    }
};

} // namespace

TEST_F(DockingTest, InsideABatchAPanelJoinsItsGroupAsThroughAWrappingGroup)
{
    for (const bool Documents : {false, true}) {
        SCOPED_TRACE(Documents ? "documents at the centre" : "central panel");
        // Outside a batch each insertion goes through a wrapping group of its own,
        // which a later pass frees.
        TObservedSite Wrapped(Documents);
        InsideSteps(Wrapped.Manager);
        Wrapped.Manager->AddDockPanel("A4", Area::InsideDockPanelArea, Find(Wrapped.Manager, "A"));
        // Runs one more pass to free the wrapping groups still left, so that the tree can match
        // the batched one.
        Wrapped.Manager->BeginUpdate();
        Wrapped.Manager->LayoutEngine()->SetLayoutDirty();
        Wrapped.Manager->EndUpdate();

        TObservedSite Batched(Documents);
        Batched.Manager->BeginUpdate();
        const auto Layouts = [&Batched] { return Batched.Manager->LayoutEngine()->LayoutPanelList().size(); };
        InsideSteps(Batched.Manager);
        // Counted right before the insertion, as a wrapping group could be freed again by
        // EndUpdate and would not show in the final tree.
        const size_t Before = Layouts();
        Batched.Manager->AddDockPanel("A4", Area::InsideDockPanelArea, Find(Batched.Manager, "A"));
        EXPECT_EQ(Layouts(), Before) << "a wrapping group was made";
        Batched.Manager->EndUpdate();

        // The splits made for the wrapping groups stay where they have a sibling.
        EXPECT_EQ(Shape(Batched.Manager->GetLayoutPanel()),
                  Documents ? "S|(S-(S|(T[D1,D2,D3])),S-(T[A,A2,A3,B2,A4],T[B]))" : "S|(C,S-(T[A,A2,A3,B2,A4],T[B]))");
        EXPECT_EQ(Shape(Batched.Manager->GetLayoutPanel()), Shape(Wrapped.Manager->GetLayoutPanel()));
        EXPECT_EQ(Batched.Panels(), Wrapped.Panels());
        // Compares the order of activations as well, so a batch may not add, drop or reorder
        // events.
        EXPECT_EQ(Batched.Log, Wrapped.Log);
        EXPECT_TRUE(Batched.Manager->LayoutEngine()->CheckSanity().isEmpty());
    }
}
