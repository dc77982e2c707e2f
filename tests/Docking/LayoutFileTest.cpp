#include "DockingFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <climits>

#include "KestDockingAutoHideWindow.h"
#include "KestDockingLayoutFile.h"
#include "KestDockingTitleBar.h"
#include "KestDockingWindow.h"
#include "KestGeometry.h"

namespace {

// A, B stacked on the right, C as a tab beside B, D floating.
class LayoutFileTest : public DockingTest
{
protected:
    void SetUp() override
    {
        DockingTest::SetUp();
        A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
        B = Manager->AddDockPanel("B", Area::BottomDockPanelArea, A);
        C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, B);
        D = Manager->AddDockPanel("D", Area::LeftDockPanelArea, nullptr);
        for (TKestDockControlPanel *P : {A, B, C, D})
            P->SetID(P->GetTitle());
        Manager->SetDockPanelFloat(D, true);
        Manager->RecalcDockLayout();
    }

    QByteArray Save() const
    {
        const QByteArray File = SavedLayout(Manager);
        EXPECT_FALSE(File.isEmpty());
        return File;
    }

    bool Load(const QByteArray &Data) const { return LoadLayout(Manager, Data); }

    // Everything a refused load must leave as it was.
    QString State() const
    {
        QStringList Parts{SiteShape()};
        for (TKestDockControlPanel *P : {A, B, C, D}) {
            const TKestDockPanelBase *Parent = P->GetParentPanel();
            Parts << QStringLiteral("%1:%2x%3@%4").arg(P->GetID()).arg(P->GetDockSize().cx).arg(P->GetDockSize().cy)
                         .arg(Parent ? Parent->GetID() : QStringLiteral("-"));
        }
        Parts << QString::number(Engine()->GetWindowList().size());
        return Parts.join(' ');
    }

    static QString LayoutFolder() { return QStringLiteral(KEST_TEST_SOURCE_DIR "/Docking/LayoutFiles"); }

    TKestDockControlPanel *A = nullptr;
    TKestDockControlPanel *B = nullptr;
    TKestDockControlPanel *C = nullptr;
    TKestDockControlPanel *D = nullptr;
};

} // namespace

TEST_F(LayoutFileTest, SaveLoadSaveIsByteIdenticalAndKeepsTheTree)
{
    const QString ShapeBefore = SiteShape();
    const TRect WindowRect = static_cast<TKestDockWindow *>(D->TopDockWindow())->ScreenGeometry();
    const TSizeF SizeA = GroupOf(A)->GetDockSize();
    const QByteArray First = Save();
    ASSERT_TRUE(Load(First));
    Manager->RecalcDockLayout();
    EXPECT_EQ(SiteShape(), ShapeBefore);
    EXPECT_EQ(GroupOf(A)->GetDockSize(), SizeA);
    ASSERT_TRUE(D->TopDockWindow());
    EXPECT_EQ(static_cast<TKestDockWindow *>(D->TopDockWindow())->ScreenGeometry(), WindowRect);
    EXPECT_TRUE(D->TopDockWindow()->IsVisible());
    EXPECT_EQ(GroupOf(B), GroupOf(C));
    ExpectSane();
    EXPECT_EQ(Save(), First);
}

TEST_F(LayoutFileTest, AWindowWithTwoGroupsComesBackWhole)
{
    auto *Window = static_cast<TKestDockWindow *>(D->TopDockWindow());
    Manager->RemoveDockPanel(A);
    Manager->InsertDockPanel(A, Area::BottomDockPanelArea, D);
    Window->SetScreenGeometry(RectFromBounds(400, 50, 300, 400));
    Manager->RecalcDockLayout();
    const QString WindowShape = Shape(Window->GetLayoutPanel());
    ASSERT_EQ(WindowShape, "S|(S-(T[D],T[A]))");
    const QByteArray File = Save();
    ASSERT_TRUE(Load(File));
    Manager->RecalcDockLayout();
    auto *Loaded = static_cast<TKestDockWindow *>(A->TopDockWindow());
    ASSERT_TRUE(Loaded);
    EXPECT_EQ(D->TopDockWindow(), Loaded);
    EXPECT_EQ(Shape(Loaded->GetLayoutPanel()), WindowShape);
    EXPECT_EQ(Loaded->ScreenGeometry(), RectFromBounds(400, 50, 300, 400));
    EXPECT_FALSE(Loaded->TitleBar()->isHidden());
    ExpectSane();
    EXPECT_EQ(Save(), File);
}

// A window the load takes over stands at the file's rectangle, as a new window would:
// the larger minimum of what it held in between does not stretch it.
TEST_F(LayoutFileTest, AWindowTakenOverStandsAtTheFilesRectangle)
{
    auto *Window = static_cast<TKestDockWindow *>(D->TopDockWindow());
    Window->SetScreenGeometry(RectFromBounds(400, 50, 20, 20));
    Manager->RecalcDockLayout();
    const TRect Small = Window->ScreenGeometry();
    const QByteArray File = Save();
    Manager->RemoveDockPanel(A);
    Manager->InsertDockPanel(A, Area::BottomDockPanelArea, D);
    Manager->RemoveDockPanel(B);
    Manager->InsertDockPanel(B, Area::RightDockPanelArea, D);
    Manager->RecalcDockLayout();
    ASSERT_EQ(A->TopDockWindow(), Window);
    ASSERT_GT(Window->GetForm()->minimumWidth(), Small.Width());
    ASSERT_GT(Window->GetForm()->minimumHeight(), Small.Height());

    ASSERT_TRUE(Load(File));
    ASSERT_EQ(D->TopDockWindow(), Window);
    EXPECT_EQ(Window->ScreenGeometry(), Small);
    ExpectSane();
    EXPECT_EQ(Save(), File);
}

// A load keeps the panels the file names again: over another layout it still gives
// the file's tree, and frees the layout panels and windows the file does not name.
TEST_F(LayoutFileTest, ALoadOverAnotherLayoutGivesTheFilesTreeAndFreesTheRest)
{
    const QByteArray File = Save();
    const QString ShapeBefore = SiteShape();
    const size_t LayoutsInFile = Engine()->LayoutPanelList().size();
    Manager->SetDockPanelFloat(D, false);
    Manager->SetDockPanelFloat(A, true);
    Manager->RemoveDockPanel(C);
    Manager->InsertDockPanel(C, Area::BottomDockPanelArea, nullptr);
    Manager->SetDockPanelAutoHide(B, true);
    Manager->RecalcDockLayout();
    ASSERT_NE(SiteShape(), ShapeBefore);
    std::vector<QPointer<TKestDockPanelBase>> Before;
    for (TKestDockPanelBase *P : Engine()->LayoutPanelList())
        Before.emplace_back(P);

    ASSERT_TRUE(Load(File));
    Manager->RecalcDockLayout();
    EXPECT_EQ(SiteShape(), ShapeBefore);
    EXPECT_EQ(GroupOf(B), GroupOf(C));
    EXPECT_FALSE(B->IsAutoHide());
    EXPECT_EQ(WindowOf(A), nullptr);
    ASSERT_NE(WindowOf(D), nullptr);
    EXPECT_EQ(Engine()->GetWindowList().size(), 1u);
    for (int Side = 0; Side < 4; ++Side)
        EXPECT_EQ(Engine()->GetAutoHideWindow(Area(Side)), nullptr) << Side;
    ExpectSane();
    EXPECT_EQ(Save(), File);

    const std::vector<TKestDockPanelBase *> After = Engine()->LayoutPanelList();
    EXPECT_EQ(After.size(), LayoutsInFile);
    int Kept = 0, Freed = 0;
    for (const QPointer<TKestDockPanelBase> &P : Before) {
        if (!P) {
            ++Freed;
            continue;
        }
        ++Kept;
        EXPECT_NE(std::find(After.begin(), After.end(), P.data()), After.end());
    }
    EXPECT_GT(Kept, 0);
    EXPECT_GT(Freed, 0);
}

// A kept group that gets its panels back is visible while the load fills it; the
// load still moves no focus, as a load into new groups does not.
TEST_F(LayoutFileTest, ALoadMovesNoFocus)
{
    const QByteArray File = Save();
    Manager->RemoveDockPanel(C);
    Manager->RecalcDockLayout();
    auto *Edit = new QLineEdit;
    Manager->SetCentralControl(Edit);
    QApplication::setActiveWindow(Form.get());
    Edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Edit);
    const TKestDockTabbedLayoutPanel *Group = GroupOf(B);
    ASSERT_TRUE(Load(File));
    EXPECT_EQ(GroupOf(C), Group); // kept, and filled while shown
    EXPECT_EQ(QApplication::focusWidget(), Edit);
    EXPECT_EQ(Group->ActivePanel(), C);
}

TEST_F(LayoutFileTest, SizesUseThePointInAnyLocale)
{
    const QLocale Saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString Point = FormatDockSize(100.5f);
    // A panel keeps whole pixels: 87.5 rounds to even.
    GroupOf(A)->SetDockSize(TSizeF(100.1f, 87.5f));
    const QString Text = QString::fromUtf8(Save());
    QLocale::setDefault(Saved);
    EXPECT_EQ(Point, "100.5");
    EXPECT_TRUE(Text.contains(QStringLiteral("SizeX=\"100\" SizeY=\"88\""))) << Text.toStdString();
    EXPECT_EQ(FormatDockSize(150), "150");
}

TEST_F(LayoutFileTest, GeneratedIDsNeverTakeAnApplicationsID)
{
    A->SetID(QStringLiteral("Panel1"));
    B->SetID(QString());
    C->SetID(QStringLiteral("Layout0"));
    AssignPanelIDs(*Engine());
    EXPECT_EQ(B->GetID(), "Panel1-1");
    EXPECT_EQ(Central()->GetID(), "CentralPanel-id");
    QStringList IDs;
    for (TKestDockPanelBase *P : Engine()->LayoutPanelList())
        IDs << P->GetID();
    for (TKestDockControlPanel *P : Engine()->ControlPanelList())
        IDs << P->GetID();
    IDs << Central()->GetID();
    EXPECT_EQ(IDs.removeDuplicates(), 0) << IDs.join(',').toStdString();
    const QByteArray File = Save();
    EXPECT_TRUE(Load(File));
    EXPECT_EQ(Save(), File);
}

TEST_F(LayoutFileTest, APanelTheFileDoesNotListStaysUsableAndClosed)
{
    QFile File(QDir(LayoutFolder()).filePath(QStringLiteral("without-b.xml")));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    ASSERT_TRUE(Manager->LoadFromStream(File));
    Manager->RecalcDockLayout();
    EXPECT_EQ(B->GetParentPanel(), nullptr);
    EXPECT_TRUE(Manager->IsDockPanelClosed(B));
    ExpectSane();
    Manager->InsertDockPanel(B, Area::LeftDockPanelArea, nullptr);
    EXPECT_NE(GroupOf(B), nullptr);
    ExpectSane();
}

TEST_F(LayoutFileTest, EveryMalformedFileIsRefusedWithTheLayoutUnchanged)
{
    const QDir Folder(QDir(LayoutFolder()).filePath(QStringLiteral("bad")));
    const QStringList Files = Folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_GE(Files.size(), 20);
    AssignPanelIDs(*Engine());
    const QString Before = State();
    for (const QString &Name : Files) {
        EXPECT_FALSE(Manager->LoadFromFile(Folder.filePath(Name))) << Name.toStdString();
        Manager->RecalcDockLayout();
        EXPECT_EQ(State(), Before) << Name.toStdString();
    }
    ExpectSane();
    EXPECT_FALSE(Manager->LoadFromFile(Folder.filePath(QStringLiteral("no-such-file.xml"))));
}

TEST_F(LayoutFileTest, AHiddenWindowLoadsHiddenAtItsRectangle)
{
    auto *Window = static_cast<TKestDockWindow *>(D->TopDockWindow());
    Window->SetScreenGeometry(RectFromBounds(300, 200, 260, 340));
    Window->Hide();
    const QByteArray File = Save();
    EXPECT_TRUE(File.contains("Top=\"200\" Bottom=\"540\" Left=\"300\" Right=\"560\" Visible=\"False\""));
    ASSERT_TRUE(Load(File));
    auto *Loaded = static_cast<TKestDockWindow *>(D->TopDockWindow());
    ASSERT_TRUE(Loaded);
    EXPECT_FALSE(Loaded->IsVisible());
    EXPECT_EQ(Loaded->ScreenGeometry(), RectFromBounds(300, 200, 260, 340));
    EXPECT_EQ(Save(), File);
}

TEST_F(LayoutFileTest, AutoHiddenPanelsKeepTheirSideSizesAndWayBack)
{
    TKestDockTabbedLayoutPanel *Docked = GroupOf(A);
    GroupOf(A)->StoreSizeForAutoHide();
    Manager->SetDockPanelAutoHide(A, true);
    Manager->SetDockPanelAutoHide(C, true);
    ASSERT_TRUE(A->IsAutoHide() && C->IsAutoHide());
    A->SetDockSize(TSizeF(230, 150));
    const QByteArray File = Save();
    EXPECT_TRUE(File.contains("ClassName=\"TKestDockAutoHideLayoutPanel\" DockArea=\"1\"")) << File.toStdString();
    ASSERT_TRUE(Load(File));
    Manager->RecalcDockLayout();
    ExpectSane();
    EXPECT_EQ(Save(), File);
    ASSERT_TRUE(A->IsAutoHide() && C->IsAutoHide());
    EXPECT_EQ(A->GetDockSize(), TSizeF(230, 150));
    EXPECT_TRUE(B->IsAutoHide()); // C's group went with it
    EXPECT_NE(GroupOf(A), GroupOf(C)); // from two docked groups: two strip groups
    auto *Strip = dynamic_cast<TKestDockAutoHideWindow *>(Engine()->GetAutoHideWindow(Area::RightDockPanelArea));
    ASSERT_NE(Strip, nullptr);
    EXPECT_EQ(Strip->TabBar()->GetPanelCount(), 3);
    EXPECT_TRUE(Strip->IsVisible());
    // Back to the group it was hidden from, which the load kept.
    Manager->SetDockPanelAutoHide(A, false);
    EXPECT_FALSE(A->IsAutoHide());
    EXPECT_EQ(GroupOf(A), Docked);
    EXPECT_EQ(GroupOf(A)->GetParentPanel()->GetParentPanel(), Root());
    ExpectSane();
}

// The file the auto-hide entries of the malformed folder were made from.
TEST_F(LayoutFileTest, AnEmptyStripLoadsHidden)
{
    ASSERT_TRUE(Manager->LoadFromFile(QDir(LayoutFolder()).filePath(QStringLiteral("empty-left-strip.xml"))));
    Manager->RecalcDockLayout();
    TKestDockCustomWindow *Strip = Engine()->GetAutoHideWindow(Area::LeftDockPanelArea);
    ASSERT_NE(Strip, nullptr);
    EXPECT_FALSE(Strip->IsVisible());
    EXPECT_EQ(Strip->GetLayoutPanel()->GetDockArea(), Area::LeftDockPanelArea);
    EXPECT_EQ(SiteShape(), "S|(C,T[A])");
    ExpectSane();
}

namespace {

// File with Name set to Value on the element whose start tag holds Marker.
QByteArray WithAttribute(QByteArray File, const QByteArray &Marker, const QByteArray &Name, const QByteArray &Value)
{
    const qsizetype Tag = File.indexOf(Marker);
    const qsizetype Start = File.lastIndexOf('<', Tag);
    const qsizetype End = File.indexOf('>', Tag);
    QByteArray Element = File.mid(Start, End - Start);
    const qsizetype At = Element.indexOf(" " + Name + "=\"");
    if (At < 0) {
        Element += " " + Name + "=\"" + Value + "\"";
    } else {
        const qsizetype From = At + Name.size() + 3;
        Element.replace(From, Element.indexOf('"', From) - From, Value);
    }
    return File.replace(Start, End - Start, Element);
}

// File with Count more empty tab groups among its layouts.
QByteArray WithEmptyGroups(QByteArray File, qint64 Count)
{
    QByteArray Groups;
    for (qint64 I = 0; I < Count; ++I)
        Groups += "<Panel ID=\"Extra" + QByteArray::number(I)
                  + "\" ClassName=\"TKestDockTabbedLayoutPanel\"><Children/></Panel>\n";
    return File.insert(File.indexOf("</Layouts>"), Groups);
}

} // namespace

// Each integer attribute (a window's edges and sides, a strip's side) at INT_MIN,
// INT_MAX, past INT_MAX and one past its own limit is refused with the layout as it
// was; right at its limit it is taken.
TEST_F(LayoutFileTest, IntegerAttributesAreRefusedPastTheirLimits)
{
    Manager->SetDockPanelAutoHide(A, true);
    static_cast<TKestDockWindow *>(D->TopDockWindow())->SetScreenGeometry(RectFromBounds(100, 100, 300, 200));
    const QByteArray File = Save();
    const QByteArray Window = "<Window ", Strip = "ClassName=\"TKestDockAutoHideLayoutPanel\"";
    const QByteArray Min = QByteArray::number(INT_MIN), Max = QByteArray::number(INT_MAX), Past = "2147483648";
    struct TCase
    {
        QByteArray Element;
        std::vector<std::pair<QByteArray, QByteArray>> Values;
        bool Accepted;
    };
    const TCase Cases[] = {
        {Window, {{"Left", Min}}, false},
        {Window, {{"Left", Max}}, false},
        {Window, {{"Left", Past}}, false},
        {Window, {{"Left", "-1000001"}, {"Right", "-999900"}}, false},
        {Window, {{"Left", "-1000000"}, {"Right", "-999900"}}, true},
        {Window, {{"Top", Min}}, false},
        {Window, {{"Top", Max}}, false},
        {Window, {{"Top", Past}}, false},
        {Window, {{"Top", "-1000001"}, {"Bottom", "-999900"}}, false},
        {Window, {{"Top", "-1000000"}, {"Bottom", "-999900"}}, true},
        {Window, {{"Right", Min}}, false},
        {Window, {{"Right", Max}}, false},
        {Window, {{"Right", Past}}, false},
        {Window, {{"Left", "999900"}, {"Right", "1000001"}}, false},
        {Window, {{"Left", "999900"}, {"Right", "1000000"}}, true},
        {Window, {{"Left", "0"}, {"Right", "100001"}}, false}, // wider than a panel may be
        {Window, {{"Left", "0"}, {"Right", "100000"}}, true},
        {Window, {{"Left", "400"}, {"Right", "400"}}, false}, // empty
        {Window, {{"Bottom", Min}}, false},
        {Window, {{"Bottom", Max}}, false},
        {Window, {{"Bottom", Past}}, false},
        {Window, {{"Top", "999900"}, {"Bottom", "1000001"}}, false},
        {Window, {{"Top", "999900"}, {"Bottom", "1000000"}}, true},
        {Window, {{"Top", "0"}, {"Bottom", "100001"}}, false},
        {Window, {{"Top", "0"}, {"Bottom", "100000"}}, true},
        {Window, {{"SizeX", Min}}, false},
        {Window, {{"SizeX", Max}}, false},
        {Window, {{"SizeX", Past}}, false},
        {Window, {{"SizeX", "-1"}}, false},
        {Window, {{"SizeX", "100001"}}, false},
        {Window, {{"SizeX", "100000"}}, true},
        {Window, {{"SizeY", Min}}, false},
        {Window, {{"SizeY", Max}}, false},
        {Window, {{"SizeY", Past}}, false},
        {Window, {{"SizeY", "-1"}}, false},
        {Window, {{"SizeY", "100001"}}, false},
        {Window, {{"SizeY", "0"}}, true},
        {Strip, {{"DockArea", Min}}, false},
        {Strip, {{"DockArea", Max}}, false},
        {Strip, {{"DockArea", Past}}, false},
        {Strip, {{"DockArea", "-1"}}, false},
        {Strip, {{"DockArea", "4"}}, false},
        {Strip, {{"DockArea", "3"}}, true},
        {Strip, {{"DockArea", "0"}}, true},
    };
    for (const TCase &Case : Cases) {
        QByteArray Changed = File;
        std::string Name;
        for (const auto &[Attribute, Value] : Case.Values) {
            Changed = WithAttribute(Changed, Case.Element, Attribute, Value);
            Name += (Attribute + "=" + Value + " ").toStdString();
        }
        const QString Before = State();
        EXPECT_EQ(Load(Changed), Case.Accepted) << Name;
        if (!Case.Accepted) {
            EXPECT_EQ(State(), Before) << Name;
        }
    }
    ExpectSane();
}

// What the saver writes stays within what the loader takes, wherever the application
// has put a window; the load puts it on the screen, no wider than it, where its title
// bar can be reached.
TEST_F(LayoutFileTest, AWindowPastTheLimitsIsSavedWithinThem)
{
    auto *Window = static_cast<TKestDockWindow *>(D->TopDockWindow());
    Window->GetForm()->setGeometry(-2000000, 5, 300000, 200);
    const QByteArray File = Save();
    EXPECT_TRUE(File.contains("Top=\"5\" Bottom=\"205\" Left=\"-1000000\" Right=\"-900000\"")) << File.toStdString();
    ASSERT_TRUE(Load(File));
    auto *Loaded = static_cast<TKestDockWindow *>(D->TopDockWindow());
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Loaded->ScreenGeometry(), RectFromBounds(Screen.left(), 5, Screen.width(), 200));
    const QByteArray Placed = Save();
    ASSERT_TRUE(Load(Placed));
    EXPECT_EQ(Save().toStdString(), Placed.toStdString());
}

// A file holds no more layout entries, and no more elements, than a layout of the
// application's panels can have; reading one with more stops there.
TEST_F(LayoutFileTest, AFileWithMoreEntriesThanItsPanelsCanHaveIsRefused)
{
    const QByteArray File = Save();
    const qint64 Room = KestDockLayoutFile::MaxLayouts(4) - qint64(Engine()->LayoutPanelList().size());
    const QString Before = State();
    EXPECT_FALSE(Load(WithEmptyGroups(File, Room + 1)));
    EXPECT_EQ(State(), Before);
    QByteArray Unknown = File;
    EXPECT_FALSE(Load(Unknown.insert(Unknown.indexOf("</Layouts>"), QByteArray("<x/>").repeated(100000))));
    EXPECT_EQ(State(), Before);
    // At the bound, and with a few unknown elements, the file is taken.
    EXPECT_TRUE(Load(WithEmptyGroups(File, Room)));
    Manager->RecalcDockLayout();
    EXPECT_EQ(Save(), File); // the clean-up drops the empty groups
    Unknown = File;
    EXPECT_TRUE(Load(Unknown.insert(Unknown.indexOf("</Layouts>"), QByteArray("<x/>").repeated(10))));
    ExpectSane();
}

// Two panels the application gave one ID cannot be told apart in a file: the save
// fails and writes nothing, and a file saved before stays as it was.
TEST_F(LayoutFileTest, TwoPanelsOfOneIDAreNotSaved)
{
    const QString Path = QDir(QStringLiteral(KEST_TEST_OUTPUT_DIR)).filePath(QStringLiteral("duplicate-ids.xml"));
    ASSERT_TRUE(Manager->SaveToFile(Path));
    QFile Saved(Path);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    const QByteArray Before = Saved.readAll();
    Saved.close();
    B->SetID(QStringLiteral("A"));
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(Manager->SaveToStream(Buffer));
    EXPECT_TRUE(Buffer.data().isEmpty());
    EXPECT_FALSE(Manager->SaveToFile(Path));
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(Saved.readAll(), Before);
}

// An ID the saver generated for an unnamed panel, which the application gives another
// panel later, goes to the application's panel; the unnamed one gets another.
TEST_F(LayoutFileTest, AnApplicationsIDTakesPrecedenceOverAGeneratedOne)
{
    B->SetID(QString());
    Save();
    ASSERT_EQ(B->GetID(), "Panel1");
    A->SetID(QStringLiteral("Panel1"));
    const QByteArray File = Save();
    EXPECT_EQ(A->GetID(), "Panel1");
    EXPECT_EQ(B->GetID(), "Panel1-1");
    EXPECT_EQ(File.count("<Panel ID=\"Panel1\" SizeX"), 1);
    ASSERT_TRUE(Load(File));
    EXPECT_EQ(Save(), File);
}
