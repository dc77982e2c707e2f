// Every public panel operation of the manager on every kind of node of the tree (control
// panel, tab group, split, floating window root, auto-hide strip and group, document
// panel, group and area, central panel) wherever it stands: no call throws, the tree
// stays sound, the manager leaves its bracket, and what it saves then loads back and
// saves byte for byte the same.

#include "DockingFixture.h"

#include <functional>

#include "KestDockingAutoHidePanel.h"
#include "KestDockingAutoHideWindow.h"
#include "KestDockingDocument.h"
#include "KestGeometry.h"

namespace {

// One site with a node of every kind in every placement.
struct TSweepSite
{
    TKestDockControlPanel *Left = nullptr;     // docked, one of two tabs
    TKestDockControlPanel *Right = nullptr;    // docked alone
    TKestDockControlPanel *Bottom = nullptr;   // docked below
    TKestDockControlPanel *Floating = nullptr; // in a window of two groups
    TKestDockControlPanel *Hidden = nullptr;   // auto-hidden on the top strip
    TKestDockControlPanel *SlidOut = nullptr;  // auto-hidden on the left strip, shown
    // Its window is hidden directly as a widget after the float, not through the manager, so the
    // panel keeps its place in a window that is off screen.
    TKestDockControlPanel *InHiddenWindow = nullptr;
    TKestDockControlPanel *DockedBack = nullptr; // floated and docked again
    // Closed through the manager, so its LastOwner still names the group it stood in. The node
    // list reads that pointer to get at the emptied group.
    TKestDockControlPanel *Closed = nullptr;
    TKestDockDocumentPanel *Document = nullptr;         // document sites only
    TKestDockDocumentPanel *FloatingDocument = nullptr; // alone in a window
};

// Fixture that builds a full site on demand and hands out nodes that no panel of the site leads
// to. The accessors are public because NodeCases, a free function, calls them from its lambdas.
class PanelOperationsSweep : public DockingTest
{
protected:
    // Runs SetUp again, although the framework has already run it once for the test, so every
    // combination in a sweep begins from a new site. Take node pointers from the returned site
    // after each call and do not carry them over from an earlier one. Documents adds the document
    // panels and leaves Document and FloatingDocument null when it is false.
    TSweepSite Build(bool Documents)
    {
        SetUp();
        if (Documents)
            Engine()->Init(true);
        TSweepSite S;
        S.Left = Manager->AddDockPanel("Left", Area::LeftDockPanelArea, nullptr);
        Manager->AddDockPanel("Left2", Area::InsideDockPanelArea, S.Left);
        S.Right = Manager->AddDockPanel("Right", Area::RightDockPanelArea, nullptr);
        S.Bottom = Manager->AddDockPanel("Bottom", Area::BottomDockPanelArea, nullptr);
        Manager->AddDockPanel("Bottom2", Area::InsideDockPanelArea, S.Bottom);
        S.Floating = Manager->AddDockPanel("Floating", Area::RightDockPanelArea, nullptr);
        Manager->SetDockPanelFloat(S.Floating, true);
        // Beside is first docked, then taken out and inserted below Floating's group. That leaves
        // the floating window with a split of two groups, so its root and Floating's group are
        // different nodes and the sweep can aim at each.
        TKestDockControlPanel *Beside = Manager->AddDockPanel("Beside", Area::RightDockPanelArea, nullptr);
        Manager->RemoveDockPanel(Beside);
        Manager->InsertDockPanel(Beside, Area::BottomDockPanelArea, GroupOf(S.Floating));
        S.Hidden = Manager->AddDockPanel("Hidden", Area::TopDockPanelArea, nullptr);
        Manager->SetDockPanelAutoHide(S.Hidden, true);
        S.SlidOut = Manager->AddDockPanel("SlidOut", Area::LeftDockPanelArea, nullptr);
        Manager->SetDockPanelAutoHide(S.SlidOut, true);
        // Shown without focus, which slides the panel out. Hidden went through the same auto-hide
        // call but is not shown, so the two strips cover both states.
        Manager->ShowDockPanel(S.SlidOut, false);
        S.InHiddenWindow = Manager->AddDockPanel("InHiddenWindow", Area::BottomDockPanelArea, nullptr);
        Manager->SetDockPanelFloat(S.InHiddenWindow, true);
        WindowOf(S.InHiddenWindow)->Hide();
        S.DockedBack = Manager->AddDockPanel("DockedBack", Area::TopDockPanelArea, nullptr);
        Manager->SetDockPanelFloat(S.DockedBack, true);
        // The root has to be read while the panel still floats: once it is docked again, the panel
        // no longer leads to this window.
        FDockedBackRoot = WindowOf(S.DockedBack)->GetLayoutPanel();
        Manager->SetDockPanelFloat(S.DockedBack, false);
        S.Closed = Manager->AddDockPanel("Closed", Area::RightDockPanelArea, nullptr);
        Manager->CloseDockPanel(S.Closed);
        if (Documents) {
            // Documents are constructed and then inserted, as AddDockPanel hands back a control
            // panel. The next two take Document as their target and so join its group; floating
            // the third leaves two behind.
            S.Document = new TKestDockDocumentPanel(Manager, "Document");
            Manager->InsertDockPanel(S.Document, Area::InsideDockPanelArea, Manager->GetCentralDocumentPanel());
            auto *Other = new TKestDockDocumentPanel(Manager, "Other document");
            Manager->InsertDockPanel(Other, Area::InsideDockPanelArea, S.Document);
            S.FloatingDocument = new TKestDockDocumentPanel(Manager, "Floating document");
            Manager->InsertDockPanel(S.FloatingDocument, Area::InsideDockPanelArea, S.Document);
            Manager->SetDockPanelFloat(S.FloatingDocument, true);
            // Without this check a refused float would go unnoticed, and the floating document
            // cases would merely repeat the docked ones.
            EXPECT_TRUE(S.FloatingDocument->IsFloat());
        }
        Manager->RecalcDockLayout();
        return S;
    }

public:
    // Layout panel of the auto-hide strip on one side, or null when that side has no strip. The
    // sweep's ASSERT_NE turns such a null into a failure of the named case.
    TKestDockPanelBase *StripPopup(Area Side) const
    {
        TKestDockCustomWindow *Strip = Engine()->GetAutoHideWindow(Side);
        return Strip ? Strip->GetLayoutPanel() : nullptr;
    }

    TKestDockPanelBase *CentralNode() const { return Central(); }
    TKestDockPanelBase *RootNode() const { return Root(); }
    TKestDockPanelBase *DockedBackRoot() const { return FDockedBackRoot.data(); }

protected:
    // A QPointer, because the window's root may be freed once its panel has left. It then reads as
    // null instead of dangling.
    QPointer<TKestDockPanelBase> FDockedBackRoot;
};

// Names a node by the way to reach it, not by pointer. The site is rebuilt for every case, so Node
// has to be called on the site just built.
struct TNodeCase
{
    const char *Name;
    bool Documents; // needs a document site
    std::function<TKestDockPanelBase *(const TSweepSite &)> Node;
};

struct TOperation
{
    const char *Name;
    std::function<void(TKestDockPanelManager *, TKestDockPanelBase *)> Run;
};

// The control panels below a node (the node itself when it is one).
std::vector<QPointer<TKestDockControlPanel>> PanelsOf(TKestDockPanelBase *Node)
{
    // QPointers let the caller keep this list across an operation that frees panels: an entry
    // whose panel was deleted turns null, and the checks on the list count that as a failure.
    std::vector<QPointer<TKestDockControlPanel>> Found;
    if (auto *Control = qobject_cast<TKestDockControlPanel *>(Node)) {
        Found.emplace_back(Control);
        return Found;
    }
    // Walks the children depth first, so panels come out in tree order. A node that is neither a
    // control panel nor a layout gives an empty list, and loops over that list then check nothing.
    if (auto *Layout = qobject_cast<TKestDockLayoutPanel *>(Node))
        for (TKestDockPanelBase *Child : Layout->ChildPanelList())
            for (const auto &P : PanelsOf(Child))
                Found.push_back(P);
    return Found;
}

// Every kind of node in every placement a sweep site has.
std::vector<TNodeCase> NodeCases(PanelOperationsSweep *Test)
{
    using S = const TSweepSite &;
    // Lambdas without a capture read the site they are given, while those holding Test ask the
    // fixture for its current engine. Both agree only when called right after the Build that made
    // the site. A split is reached by climbing: Bottom's parent is its group, and the parent of
    // that group is the split. The central node appears twice, once on a plain site and once on a
    // document site.
    return {
        {"docked panel", false, [](S s) { return s.Left; }},
        {"floating panel", false, [](S s) { return s.Floating; }},
        {"auto-hidden panel", false, [](S s) { return s.Hidden; }},
        {"slid-out panel", false, [](S s) { return s.SlidOut; }},
        {"panel in a hidden window", false, [](S s) { return s.InHiddenWindow; }},
        {"closed panel", false, [](S s) { return s.Closed; }},
        {"docked group of two", false, [](S s) { return s.Left->GetParentPanel(); }},
        {"docked group of one", false, [](S s) { return s.Right->GetParentPanel(); }},
        {"floating group", false, [](S s) { return s.Floating->GetParentPanel(); }},
        {"auto-hidden group", false, [](S s) { return s.Hidden->GetParentPanel(); }},
        {"slid-out group", false, [](S s) { return s.SlidOut->GetParentPanel(); }},
        {"group in a hidden window", false, [](S s) { return s.InHiddenWindow->GetParentPanel(); }},
        {"emptied group kept as an owner", false, [](S s) { return s.Closed->GetInfo().LastOwner.data(); }},
        {"docked split", false, [](S s) { return s.Bottom->GetParentPanel()->GetParentPanel(); }},
        {"split holding the central panel", false, [Test](S) { return Test->CentralNode()->GetParentPanel(); }},
        {"site root", false, [Test](S) { return Test->RootNode(); }},
        {"floating window root", false, [](S s) { return WindowOf(s.Floating)->GetLayoutPanel(); }},
        {"root of a hidden window", false, [](S s) { return WindowOf(s.InHiddenWindow)->GetLayoutPanel(); }},
        {"root of a window docked back", false, [Test](S) { return Test->DockedBackRoot(); }},
        {"auto-hide strip", false, [Test](S) { return Test->StripPopup(Area::TopDockPanelArea); }},
        {"auto-hide strip slid out", false, [Test](S) { return Test->StripPopup(Area::LeftDockPanelArea); }},
        {"central panel", false, [Test](S) { return Test->CentralNode(); }},
        {"document", true, [](S s) { return s.Document; }},
        {"document group", true, [](S s) { return s.Document->GetParentPanel(); }},
        {"document area", true, [Test](S) { return Test->CentralNode(); }},
        {"panel beside documents", true, [](S s) { return s.Right; }},
        {"floating document", true, [](S s) { return s.FloatingDocument; }},
        {"floating document's group", true, [](S s) { return s.FloatingDocument->GetParentPanel(); }},
    };
}

} // namespace

// With 28 nodes and 11 operations this builds 308 sites, one for each pair, so no operation sees
// what another left behind. The general checks are the same for all pairs; the narrower ones on
// closing and floating depend on the operation's name and on facts noted before it ran.
TEST_F(PanelOperationsSweep, EveryOperationOnEveryNodeLeavesASoundLayoutThatRoundTrips)
{
    const std::vector<TNodeCase> Nodes = NodeCases(this);
    const TOperation Operations[] = {
        {"close", [](auto *M, auto *P) { M->CloseDockPanel(P); }},
        {"remove", [](auto *M, auto *P) { M->RemoveDockPanel(P); }},
        {"float", [](auto *M, auto *P) { M->SetDockPanelFloat(P, true); }},
        {"dock", [](auto *M, auto *P) { M->SetDockPanelFloat(P, false); }},
        {"auto-hide", [](auto *M, auto *P) { M->SetDockPanelAutoHide(P, true); }},
        {"auto-hide off", [](auto *M, auto *P) { M->SetDockPanelAutoHide(P, false); }},
        {"show", [](auto *M, auto *P) { M->ShowDockPanel(P, false); }},
        {"show with focus", [](auto *M, auto *P) { M->ShowDockPanel(P, true); }},
        {"delete", [](auto *, auto *P) { delete P; }},
        {"destroy", // the application frees a panel it closed
         [](auto *M, auto *P) {
             // Cast before the close, because P itself may be gone afterwards. For a layout panel
             // the cast gives null, so on such nodes this operation is a close and nothing more.
             const QPointer<TKestDockControlPanel> Control = qobject_cast<TKestDockControlPanel *>(P);
             M->CloseDockPanel(P); // a layout's emptied groups may go with it
             if (Control && Control->IsClosed())
                 delete Control.data();
         }},
        {"add a window", [](auto *M, auto *P) { M->AddDockWindow(P, RectFromBounds(300, 200, 250, 350)); }},
    };
    for (const TNodeCase &Node : Nodes)
        for (const TOperation &Operation : Operations) {
            // Puts the operation and the node into each failure message, for example "float docked
            // group of two"; otherwise a failing check would not tell which of the pairs it came
            // from.
            SCOPED_TRACE(testing::Message() << Operation.Name << " " << Node.Name);
            const TSweepSite Site = Build(Node.Documents);
            TKestDockPanelBase *Target = Node.Node(Site);
            ASSERT_NE(Target, nullptr);
            // The central panel stays the application's: it is not for deleting.
            if (Target == Central() && std::string(Operation.Name) == "delete")
                continue;
            // All that the later checks need to know about the target is read here. Delete and
            // destroy can free it, so Target must not be touched once the operation has run.
            const bool IsControl = qobject_cast<TKestDockControlPanel *>(Target) != nullptr;
            const bool IsGroup = IsLayoutPanelKind(Target, TKestDockLayoutPanel::Kind::Tabbed);
            const std::vector<QPointer<TKestDockControlPanel>> Below = PanelsOf(Target);
            const bool WasDocked = !Target->IsInFloatingWindow() && !Target->IsAutoHide();

            EXPECT_NO_THROW(Operation.Run(Manager, Target));
            ExpectSane();
            // The count goes up with BeginUpdate and down with EndUpdate. Anything but zero means
            // that the operation returned with an update still open.
            EXPECT_EQ(Manager->UpdateCount(), 0);

            const std::string Name = Operation.Name;
            // Closing, removing or deleting a layout must leave each panel below it alive but
            // closed, hence the test for a non-null pointer as well. Single control panels are
            // left out because delete and destroy free the very panel in the list, so its pointer
            // would rightly be null.
            if ((Name == "close" || Name == "remove" || Name == "delete" || Name == "destroy") && !IsControl)
                for (const auto &P : Below)
                    EXPECT_TRUE(P && P->IsClosed()) << qPrintable(P ? P->GetTitle() : QString());
            // Only a tab group that was docked is held to this. Splits and roots may be handled in
            // another way, and for them the general checks have to do.
            if (Name == "float" && IsGroup && WasDocked && !Below.empty())
                for (const auto &P : Below)
                    EXPECT_TRUE(P && P->IsFloat()) << qPrintable(P ? P->GetTitle() : QString());
            // For a control panel the list holds just the panel itself, so front() is the target.
            // The closed and the auto-hidden panel count too: floating them has to bring them into
            // a window.
            if ((Name == "float" || Name == "add a window") && IsControl)
                EXPECT_TRUE(Below.front()->IsFloat());
            if (Central())
                EXPECT_TRUE(Root()->HoldsPanel(Central()));

            const QByteArray Saved = SavedLayout(Manager);
            // Two empty byte arrays would compare equal below and make the round trip pass without
            // testing anything.
            ASSERT_FALSE(Saved.isEmpty());
            ASSERT_TRUE(LoadLayout(Manager, Saved));
            // Both sides are turned into strings so that a mismatch prints as readable text.
            EXPECT_EQ(QString::fromUtf8(SavedLayout(Manager)), QString::fromUtf8(Saved));
            // Loading has replaced the layout, so the check made before saving says nothing about
            // this tree.
            ExpectSane();
        }
}

// Adding or inserting a panel at every node in every area: a node with a place for it
// takes it there (the panel ends docked, floating or auto-hidden, in the target's group
// when it goes inside one); any other refuses it, answers null and changes nothing. A
// refused insert leaves the panel free.
TEST_F(PanelOperationsSweep, AddAndInsertAtEveryNodeTakeThePanelOrRefuseIt)
{
    // Five areas, each with an add and an insert, make ten calls per node.
    const Area Areas[] = {Area::InsideDockPanelArea, Area::LeftDockPanelArea, Area::TopDockPanelArea,
                          Area::RightDockPanelArea, Area::BottomDockPanelArea};
    for (const TNodeCase &Node : NodeCases(this)) {
        SCOPED_TRACE(Node.Name);
        const TSweepSite Site = Build(Node.Documents);
        // The site is built once for each node and then collects the panels of all ten calls. The
        // QPointer lets the inner loop notice if one of them freed the target.
        const QPointer<TKestDockPanelBase> Target = Node.Node(Site);
        ASSERT_NE(Target, nullptr);
        // One call after another on the same site; the target stays in it throughout.
        for (const Area Where : Areas)
            for (const bool Insert : {false, true}) {
                SCOPED_TRACE(testing::Message() << (Insert ? "insert " : "add ") << int(Where));
                ASSERT_TRUE(Target);
                // The free panel is made before the layout is saved, so the comparison after a
                // refusal covers the insert alone. For an add there is no panel yet, and
                // CanInsertDockPanel is asked with null.
                TKestDockControlPanel *Free = Insert ? new TKestDockControlPanel(Manager, "Free") : nullptr;
                const QByteArray Before = SavedLayout(Manager);
                // The answer is taken before the call and decides which checks follow. So the test
                // holds the manager to its own prediction; it does not say which nodes ought to
                // accept a panel.
                const bool Takes = Manager->CanInsertDockPanel(Free, Where, Target);
                TKestDockControlPanel *Added = Free;
                if (Insert) {
                    EXPECT_NO_THROW(Manager->InsertDockPanel(Free, Where, Target));
                } else {
                    EXPECT_NO_THROW(Added = Manager->AddDockPanel("Added", Where, Target));
                }
                ExpectSane();
                EXPECT_EQ(Manager->UpdateCount(), 0);
                EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
                if (!Takes) {
                    // A refused insert leaves its panel closed and still ours, and a refused add
                    // has made none. The free panel is deleted below so that it does not pile up
                    // on the shared site.
                    EXPECT_TRUE(Insert ? Added->IsClosed() : Added == nullptr);
                    EXPECT_EQ(QString::fromUtf8(SavedLayout(Manager)), QString::fromUtf8(Before));
                    if (Insert)
                        delete Added;
                    continue;
                }
                ASSERT_NE(Added, nullptr);
                EXPECT_FALSE(Added->IsClosed());
                // A control panel as target stands for the group it is in, while a layout stands
                // for itself. When that node is not a tab group, as with a split, the place of the
                // new panel is left unchecked.
                TKestDockPanelBase *Joined = qobject_cast<TKestDockControlPanel *>(Target) ? Target->GetParentPanel() : Target.data();
                if (Where == Area::InsideDockPanelArea && IsLayoutPanelKind(Joined, TKestDockLayoutPanel::Kind::Tabbed)) {
                    EXPECT_EQ(Added->GetParentPanel(), Joined);
                }
            }
        // The round trip comes once per node, after the ten calls, and so covers the layout they
        // built up together.
        const QByteArray Saved = SavedLayout(Manager);
        ASSERT_TRUE(LoadLayout(Manager, Saved));
        EXPECT_EQ(QString::fromUtf8(SavedLayout(Manager)), QString::fromUtf8(Saved));
    }
}

// Nodes of another manager, as panel or target of every operation, and nulls: each
// call is refused and neither manager's layout changes.
TEST_F(PanelOperationsSweep, NodesOfAnotherManagerAndNullsAreRefused)
{
    const TSweepSite Site = Build(false);
    QWidget OtherForm;
    auto *Other = new TKestDockPanelManager(&OtherForm);
    TKestDockControlPanel *Foreign = Other->AddDockPanel("Foreign", Area::LeftDockPanelArea, nullptr);
    // Belongs to the other manager but stands in no layout, so a refusal here cannot come from
    // where the panel is placed.
    auto *ForeignFree = new TKestDockControlPanel(Other, "ForeignFree");
    // Both layouts are saved once, before the first call. Every call is compared with these, so a
    // small change early on cannot become the new yardstick.
    const QByteArray Before = SavedLayout(Manager), OtherBefore = SavedLayout(Other);
    // The calls that return a panel check for null themselves. The others show a refusal only
    // through the unchanged layouts checked after each call. Where a call needs a second panel it
    // is fixed: "insert at" brings the foreign free panel, and the attach calls use this site's
    // Right, so even with a null node they stay invalid.
    const std::pair<const char *, std::function<void(TKestDockPanelBase *)>> Calls[] = {
        {"add at", [&](auto *P) { EXPECT_EQ(Manager->AddDockPanel("X", Area::InsideDockPanelArea, P), nullptr); }},
        {"add left of", [&](auto *P) { EXPECT_EQ(Manager->AddDockPanel("X", Area::LeftDockPanelArea, P), nullptr); }},
        {"insert", [&](auto *P) { Manager->InsertDockPanel(P, Area::LeftDockPanelArea, nullptr); }},
        {"insert at", [&](auto *P) { Manager->InsertDockPanel(ForeignFree, Area::LeftDockPanelArea, P); }},
        {"attach", [&](auto *P) { Manager->AttachDockPanel(P, GroupOf(Site.Right)); }},
        {"attach to", [&](auto *P) { Manager->AttachDockPanel(Site.Right, P); }},
        {"close", [&](auto *P) { Manager->CloseDockPanel(P); }},
        {"remove", [&](auto *P) { Manager->RemoveDockPanel(P); }},
        {"float", [&](auto *P) { Manager->SetDockPanelFloat(P, true); }},
        {"dock", [&](auto *P) { Manager->SetDockPanelFloat(P, false); }},
        {"auto-hide", [&](auto *P) { Manager->SetDockPanelAutoHide(P, true); }},
        {"auto-hide off", [&](auto *P) { Manager->SetDockPanelAutoHide(P, false); }},
        {"show", [&](auto *P) { Manager->ShowDockPanel(P, true); }},
        {"add a window", [&](auto *P) { EXPECT_EQ(Manager->AddDockWindow(P, RectFromBounds(0, 0, 99, 99)), nullptr); }},
    };
    const std::pair<const char *, TKestDockPanelBase *> Nodes[] = {
        {"docked panel", Foreign}, {"group", Foreign->GetParentPanel()}, {"free panel", ForeignFree},
        {"root", Other->GetLayoutPanel()}, {"null", nullptr}};
    for (const auto &[Name, Call] : Calls)
        for (const auto &[NodeName, Node] : Nodes) {
            // A null target is the site's root, which takes a new panel.
            if (!Node && (std::string(Name) == "add at" || std::string(Name) == "add left of"))
                continue;
            SCOPED_TRACE(testing::Message() << Name << " " << NodeName);
            EXPECT_NO_THROW(Call(Node));
            EXPECT_EQ(Manager->UpdateCount(), 0);
            EXPECT_EQ(Other->UpdateCount(), 0);
            EXPECT_EQ(QString::fromUtf8(SavedLayout(Manager)), QString::fromUtf8(Before));
            EXPECT_EQ(QString::fromUtf8(SavedLayout(Other)), QString::fromUtf8(OtherBefore));
            ExpectSane();
            // The fixture's check is about its own site, so the other manager's tree is asked
            // separately. An empty answer means no problem was found.
            EXPECT_TRUE(Other->LayoutEngine()->CheckSanity().isEmpty());
        }
    EXPECT_FALSE(Manager->IsDockPanelFloat(nullptr));
    EXPECT_FALSE(Manager->IsDockPanelAutoHide(nullptr));
}

// A floating window's root after its window was hidden or its panels docked again:
// showing or floating it brings its panels back on screen, or does nothing.
TEST_F(PanelOperationsSweep, AHiddenWindowsRootShowsItsWindowAgain)
{
    const TSweepSite Site = Build(false);
    TKestDockWindow *Window = WindowOf(Site.InHiddenWindow);
    ASSERT_FALSE(Window->IsVisible());
    // The call gets the window's root, not the panel, and still has to find and show the window
    // around it. The same window must come back, not a new one holding the panel.
    Manager->ShowDockPanel(Window->GetLayoutPanel(), false);
    EXPECT_TRUE(Window->IsVisible());
    EXPECT_EQ(WindowOf(Site.InHiddenWindow), Window);
    ExpectSane();

    // The root has outlived the departure of its panel, and the calls below rely on that. With
    // nothing left in it to show, both of them must leave the layout bytes and DockedBack's docked
    // state alone.
    ASSERT_TRUE(FDockedBackRoot);
    const QByteArray Before = SavedLayout(Manager);
    EXPECT_NO_THROW(Manager->ShowDockPanel(FDockedBackRoot, true));
    EXPECT_NO_THROW(Manager->SetDockPanelFloat(FDockedBackRoot, true));
    EXPECT_FALSE(Site.DockedBack->IsFloat());
    EXPECT_EQ(SavedLayout(Manager), Before);
}

// Closing a group goes through each panel's close, so a handler may keep one.
TEST_F(PanelOperationsSweep, ClosingAGroupClosesEachPanelWithItsOwnEvent)
{
    const TSweepSite Site = Build(false);
    TKestDockTabbedLayoutPanel *Group = GroupOf(Site.Left);
    std::vector<TKestDockPanelBase *> Asked;
    // Notes each panel it is asked about and reports only Left as handled, which keeps that panel
    // open. The other one goes on to be closed.
    Manager->OnClosePanel = [&](TKestDockPanelManager *, TKestDockPanelBase *Panel, bool &Handled) {
        Asked.push_back(Panel);
        Handled = Panel == Site.Left;
    };
    // Copied before the close, since closing takes panels out of the group. Comparing Asked with
    // this copy proves one event per panel, in tab order, and none for the group itself.
    const TKestDockPanelArray Panels = Group->ChildPanelList();
    Manager->CloseDockPanel(Group);
    EXPECT_EQ(Asked, (std::vector<TKestDockPanelBase *>(Panels.begin(), Panels.end())));
    EXPECT_EQ(GroupOf(Site.Left), Group);
    EXPECT_EQ(Group->GetChildCount(), 1);
    ExpectSane();
}

// Panels left, right, a two-panel bottom group, an auto-hidden top panel and another
// bottom panel: deleting the hidden panel's group, wherever its slide stands, lays out
// the site without the strip at once, so the saved layout loads back to itself.
TEST_F(PanelOperationsSweep, DeletingAnAutoHiddenGroupKeepsTheRoundTrip)
{
    enum class TSlide { Hidden, Out, Midway };
    for (const TSlide Slide : {TSlide::Hidden, TSlide::Out, TSlide::Midway}) {
        SCOPED_TRACE(int(Slide));
        SetUp();
        Manager->AddDockPanel("L", Area::LeftDockPanelArea, nullptr);
        Manager->AddDockPanel("R", Area::RightDockPanelArea, nullptr);
        TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::BottomDockPanelArea, nullptr);
        Manager->AddDockPanel("B2", Area::InsideDockPanelArea, B);
        TKestDockControlPanel *T = Manager->AddDockPanel("T", Area::TopDockPanelArea, nullptr);
        Manager->SetDockPanelAutoHide(T, true);
        Manager->AddDockPanel("B3", Area::BottomDockPanelArea, nullptr);
        // The cast is needed for the clock and the animation step, which belong to the auto-hide
        // layout.
        auto *Popup = static_cast<TKestDockAutoHideLayoutPanel *>(StripPopup(Area::TopDockPanelArea));
        ASSERT_NE(Popup, nullptr);
        int64_t Now = 0;
        // The clock is replaced before the panel is shown, so the slide starts at 0 and moves only
        // when the test changes Now.
        Popup->SetClock([&Now] { return Now; });
        if (Slide != TSlide::Hidden) {
            Manager->ShowDockPanel(T, false);
            // By 1000 the slide is over, while at 50 it is still running; the assertion after the
            // step confirms both, so a changed slide time would show up there.
            Now = Slide == TSlide::Out ? 1000 : 50;
            Popup->AnimationStep();
            ASSERT_EQ(Popup->HasAnimation(), Slide == TSlide::Midway);
        }
        // The site's size with the strip still in place, kept as plain numbers because deleting
        // the group changes the root's geometry.
        const QRectF Before = QRectF(Root()->GetGeometry().Left, Root()->GetGeometry().Top,
                                     Root()->GetGeometry().Width(), Root()->GetGeometry().Height());
        // No layout call follows, so the growth checked below must come from the delete itself. T
        // outlives its group and ends up closed.
        delete T->GetParentPanel();
        EXPECT_TRUE(T->IsClosed());
        TKestDockCustomWindow *Strip = Engine()->GetAutoHideWindow(Area::TopDockPanelArea);
        EXPECT_TRUE(!Strip || !Strip->IsVisible());
        EXPECT_GT(Root()->GetGeometry().Height(), Before.height()); // the strip's band is the site's again
        ExpectSane();
        const QByteArray Saved = SavedLayout(Manager);
        ASSERT_TRUE(LoadLayout(Manager, Saved));
        EXPECT_EQ(QString::fromUtf8(SavedLayout(Manager)), QString::fromUtf8(Saved));
    }
}
