#include "DockingFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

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
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(Manager->SaveToStream(Buffer));
        return Buffer.data();
    }

    bool Load(const QByteArray &Data) const
    {
        QBuffer Buffer;
        Buffer.setData(Data);
        Buffer.open(QIODevice::ReadOnly);
        return Manager->LoadFromStream(Buffer);
    }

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

    static QString LayoutFolder() { return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("LayoutFiles")); }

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
    Window->SetScreenGeometry(RectFromBounds(700, 50, 300, 400));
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
    EXPECT_EQ(Loaded->ScreenGeometry(), RectFromBounds(700, 50, 300, 400));
    EXPECT_FALSE(Loaded->TitleBar()->isHidden());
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
    GroupOf(A)->SetDockSize(TSizeF(100.1f, 87.5f));
    const QString Text = QString::fromUtf8(Save());
    QLocale::setDefault(Saved);
    EXPECT_TRUE(Text.contains(QStringLiteral("SizeX=\"100.099998474121\" SizeY=\"87.5\""))) << Text.toStdString();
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
