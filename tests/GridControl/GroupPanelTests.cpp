// Group panel: tab geometry, tab widths, hint text, the connectors, tab and close button
// clicks, and the tab list operations.

#include <gtest/gtest.h>

#include <QImage>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestAssert.h"
#include "KestDeleteManager.h"
#include "KestDragDrop.h"
#include "KestGridFieldChooser.h"
#include "KestGridGroupPanel.h"
#include "KestGridHitInfo.h"
#include "KestGridPanels.h"
#include "TestSupport.h"

namespace {

// A tab of a fixed size, whose grouping permission a test sets.
class TFixedTab : public TKestGridTabColumnPrimitive
{
public:
    TFixedTab(TKestGraphicPrimitive *Parent, TKestGridColumnBase *Column, TSize Size)
        : TKestGridTabColumnPrimitive(Parent, Column), FSize(Size)
    {
    }
    TSize SizeHint() override { return FSize; }

private:
    TSize FSize;
};

class TFixedTabPanel : public TKestGridGroupPanelPrimitive
{
public:
    TFixedTabPanel(TKestGridViewBase *View, TKestGraphicPrimitive *Parent, TSize TabSize)
        : TKestGridGroupPanelPrimitive(View, Parent), FTabSize(TabSize)
    {
    }
    TKestGridTabColumnPrimitive *CreateColumnTab(TKestGridColumnBase *Column, TKestGraphicPrimitive *Parent) override
    {
        return new TFixedTab(Parent, Column, FTabSize);
    }

private:
    TSize FTabSize;
};

class TNoGroupingTab : public TKestGridTabColumnPrimitive
{
public:
    using TKestGridTabColumnPrimitive::TKestGridTabColumnPrimitive;
    bool IsColumnGroupingEnabled() const override { return false; }
};

class TNoGroupingPanel : public TKestGridGroupPanelPrimitive
{
public:
    using TKestGridGroupPanelPrimitive::TKestGridGroupPanelPrimitive;
    TKestGridTabColumnPrimitive *CreateColumnTab(TKestGridColumnBase *Column, TKestGraphicPrimitive *Parent) override
    {
        return new TNoGroupingTab(Parent, Column);
    }
};

constexpr int GridWidth = 400;

class GroupPanelTest : public testing::Test
{
protected:
    GroupPanelTest() { Header().SetRect(TRect(0, 0, GridWidth, 120)); }
    ~GroupPanelTest() override { TDeleteManager::DeleteManagerInstance().Flush(); }

    TGridTestView &View() const { return TestGrid.View(); }
    TKestGraphicPrimitive &Header() const { return *View().GetLayout()->Header(); }
    TKestGridGroupPanelPrimitive &Panel() const { return *View().GetLayout()->GroupPanel(); }
    TKestGridColumnBase *Column(int Index) const { return View().GetColumn(Index); }

    // Lays the panel out at the top of the header, at its own height.
    void LayOut(TKestGridGroupPanelPrimitive &P) const
    {
        P.UpdateLayout();
        P.SetRect(TRect(0, 0, GridWidth, P.SizeHint().cy));
        P.UpdateFieldChooserLayout();
    }
    TPoint SiteCentre(const TKestGraphicPrimitive &Primitive) const
    {
        return Primitive.MapToSite(TPoint(Primitive.GetWidth() / 2, Primitive.GetHeight() / 2));
    }
    void Click(const TPoint &P) const
    {
        Grid->MouseMove({}, float(P.X), float(P.Y));
        Grid->MouseDown(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
        Grid->MouseUp(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
    }

    TMemoryTestModel Model{4, {{1, QStringLiteral("a"), 2.5, QStringLiteral("x")}}};
    TGridTestGrid TestGrid{&Model};
    TKestCustomDataGrid *Grid = &TestGrid.Grid();
};

} // namespace

// Three tabs 20 high stack to 34: centred when half the free height is at least 7,
// else 7 from the top with the panel grown to the stack + 14.
TEST_F(GroupPanelTest, TabsStepDownFromACentredOrMinimalTop)
{
    struct Case
    {
        int GroupsHeaderHeight;
        int FirstTop;
        int PanelHeight;
    };
    const Case Cases[] = {
        {60, 13, 60}, // (60 - 34) / 2 = 13
        {40, 7, 48},  // 3 < 7
        {48, 7, 48},  // exactly 7
        {51, 8, 51},  // 8.5 -> 8 (halves to even)
        {53, 10, 53}, // 9.5 -> 10
    };
    // A second panel beside the view's own; it has its tabs before the view groups, as
    // every relayout lays it out too.
    auto *P = new TFixedTabPanel(&View(), &Header(), TSize(60, 20));
    for (int I = 0; I < 3; ++I)
        P->InsertColumn(I, Column(I));
    for (int I = 0; I < 3; ++I)
        View().SetColumnGroupIndex(Column(I), I);
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.GroupsHeaderHeight);
        View().GetOptions()->SetGroupsHeaderHeight(C.GroupsHeaderHeight);
        P->UpdateLayout();
        EXPECT_EQ(P->SizeHint(), TSize(0, C.PanelHeight));
        for (int I = 0; I < 3; ++I) {
            const int Left = 5 + I * (60 + 5);
            const int Top = C.FirstTop + 7 * I;
            EXPECT_EQ(P->GetColumnTab(I)->GetRect(), TRect(Left, Top, Left + 60, Top + 20)) << "tab " << I;
        }
    }
    // Tabs follow the view's group order, not the order they were inserted in.
    View().SetColumnGroupIndex(Column(2), 0);
    P->UpdateLayout();
    EXPECT_EQ(P->GetGraphicPrimitiveForColumn(Column(2))->GetLeft(), 5);
    EXPECT_EQ(P->GetGraphicPrimitiveForColumn(Column(0))->GetLeft(), 70);

    P->SetVisibility(false);
    P->UpdateLayout();
    EXPECT_EQ(P->SizeHint(), TSize(0, 0));
    delete P;
}

TEST_F(GroupPanelTest, TabWidthStaysWithinLimitsAndLeavesRoomForTheCloseButton)
{
    // A second panel whose columns may not be grouped.
    auto *P = new TNoGroupingPanel(&View(), &Header());
    P->InsertColumn(0, Column(2));
    P->InsertColumn(1, Column(0));
    P->InsertColumn(2, Column(1));
    View().GetOptions()->SetGroupsHeaderHeight(60);
    View().SetColumnGroupIndex(Column(0), 0);
    View().SetColumnGroupIndex(Column(1), 1);
    View().SetColumnGroupIndex(Column(2), 2);
    View().GetColumn(0)->SetCaption(QStringLiteral("X"));
    View().GetColumn(1)->SetCaption(QString(200, QLatin1Char('W')));
    View().GetColumn(2)->SetCaption(QStringLiteral("Quantity"));
    Panel().UpdateLayout();
    EXPECT_EQ(Panel().GetColumnTab(1)->GetWidth(), 250);
    TKestGridTabColumnPrimitive *Tab = Panel().GetColumnTab(2);
    const int WithClose = Tab->GetWidth();
    ASSERT_GT(WithClose, 40 + 17);
    ASSERT_LT(WithClose, 250);

    // The close button sits 5 from the right edge, vertically centred (truncated).
    const TRect Close = Tab->CloseButtonGP()->GetRect();
    EXPECT_EQ(Close.Size(), TSize(12, 12));
    EXPECT_EQ(Close.Right, Tab->GetWidth() - 5);
    EXPECT_EQ(Close.Top, (Tab->GetHeight() - 12) / 2);

    // A column whose grouping is disabled shows no close button and is 5 + 12 narrower.
    P->UpdateLayout();
    TKestGridTabColumnPrimitive *Plain = P->GetGraphicPrimitiveForColumn(Column(2));
    EXPECT_FALSE(Plain->CloseButtonGP()->GetVisibility());
    EXPECT_EQ(Plain->GetWidth(), WithClose - 17);
    EXPECT_EQ(Plain->GetRightContentIndent(5), 0);
    // One letter, its margins and the sort indicator's room stay below the minimum.
    EXPECT_EQ(P->GetGraphicPrimitiveForColumn(Column(0))->GetWidth(), 40);
    EXPECT_EQ(Tab->GetRightContentIndent(5), 17);
    delete P;
}

TEST_F(GroupPanelTest, TabListOperations)
{
    Panel().InsertColumn(0, Column(0));
    Panel().InsertColumn(1, Column(1));
    Panel().InsertColumn(1, Column(2)); // between the two
    ASSERT_EQ(Panel().GetColumnTabCount(), 3);
    EXPECT_EQ(Panel().GetColumnTab(1)->GetColumn(), Column(2));
    EXPECT_EQ(Panel().GetColumnTab(1)->GetID(), TKestGridHitInfo::hitTabColumn);
    EXPECT_EQ(TabColumnPrimitiveOf(Panel().GetColumnTab(1)), Panel().GetColumnTab(1));
    EXPECT_EQ(TabColumnPrimitiveOf(&Panel()), nullptr);
    EXPECT_EQ(DraggedColumnOf(Panel().GetColumnTab(2)), Column(1));
    EXPECT_THROW(Panel().InsertColumn(0, Column(0)), EAssertionFailure);

    Panel().RemoveColumnAt(-1);
    Panel().RemoveColumnAt(3);
    EXPECT_EQ(Panel().GetColumnTabCount(), 3);

    Panel().MoveColumn(0, 2);
    EXPECT_EQ(Panel().GetColumnTab(2)->GetColumn(), Column(0));
    EXPECT_EQ(Panel().GetColumnTab(0)->GetColumn(), Column(2));

    const int Children = Panel().ChildrenCount();
    Panel().RemoveColumnAt(1);
    EXPECT_EQ(Panel().GetColumnTabCount(), 2);
    EXPECT_EQ(Panel().ChildrenCount(), Children - 1);
    EXPECT_EQ(Panel().GetGraphicPrimitiveForColumn(Column(1)), nullptr);
}

// The hint text runs up to the field chooser button when it is shown, else over the
// whole width; both less the header margin.
TEST_F(GroupPanelTest, HintTextRectangleFollowsTheFieldChooserButton)
{
    View().GetOptions()->SetGroupsHeaderHeight(40);
    LayOut(Panel());
    TKestGridFieldChooserButtonPrimitive *Button = Panel().GetFieldChooserButton();
    ASSERT_TRUE(Button->GetVisibility());
    EXPECT_EQ(Button->GetRect().Right, GridWidth - 10);
    EXPECT_EQ(Button->GetTop(), 7);
    EXPECT_EQ(Panel().HintTextRect(), TRect(5, 5, Button->GetLeft() - 5, 35));

    View().GetOptions()->SetFieldChooserEnabled(false);
    LayOut(Panel());
    EXPECT_FALSE(Button->GetVisibility());
    EXPECT_EQ(Panel().HintTextRect(), TRect(5, 5, GridWidth - 5, 35));
}

// Painted: the hint text while nothing is grouped, and connectors between the tabs once
// columns are grouped.
TEST_F(GroupPanelTest, PaintsHintTextOrConnectors)
{
    constexpr TAlphaColor Red = 0xFFFF0000;
    View().GetOptions()->SetGroupsHeaderHeight(60);
    View().GetOptions()->SetGroupsHeaderTextColor(Red);
    LayOut(Panel());
    auto RedPixels = [](const QImage &Image, const TRect &R) {
        int Count = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                const QRgb C = Image.pixel(X, Y);
                Count += qRed(C) > 200 && qGreen(C) < 60 && qBlue(C) < 60;
            }
        return Count;
    };
    QImage Empty = Grid->RenderToImage(1.0f);
    SaveTestImage(Empty, QStringLiteral("GroupPanelHint"));
    const TRect Hint = Panel().HintTextRect();
    EXPECT_GT(RedPixels(Empty, Hint), 20);
    EXPECT_EQ(RedPixels(Empty, TRect(0, 0, GridWidth, Hint.Top)), 0);
    EXPECT_EQ(RedPixels(Empty, TRect(Hint.Right, 0, GridWidth, 60)), 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Empty, QStringLiteral("GroupPanelHint"));

    View().SetColumnGroupIndex(Column(0), 0);
    View().SetColumnGroupIndex(Column(1), 1);
    LayOut(Panel());
    QImage Grouped = Grid->RenderToImage(1.0f);
    SaveTestImage(Grouped, QStringLiteral("GroupPanelTabs"));
    EXPECT_EQ(RedPixels(Grouped, TRect(0, 0, GridWidth, 60)), 0);
    // The connector: down from (right - 5, bottom) by 3, then right by 10.
    const TRect First = Panel().GetColumnTab(0)->GetRect();
    auto IsDark = [&](int X, int Y) { return qGray(Grouped.pixel(X, Y)) < 40; };
    EXPECT_TRUE(IsDark(First.Right - 5, First.Bottom + 1));
    EXPECT_TRUE(IsDark(First.Right, First.Bottom + 3));
    EXPECT_TRUE(IsDark(First.Right + 4, First.Bottom + 3));
    KEST_SAVE_IMAGE_ON_FAILURE(Grouped, QStringLiteral("GroupPanelTabs"));
}

// The close button ungroups its column and shows it, in one view update; the tab it
// belongs to is freed only after the click's handler has returned.
TEST_F(GroupPanelTest, CloseButtonUngroupsAndShowsTheColumn)
{
    View().GetOptions()->SetGroupsHeaderHeight(60);
    View().SetColumnGroupIndex(Column(1), 0);
    View().SetColumnGroupIndex(Column(2), 1);
    Column(1)->SetVisible(false);
    LayOut(Panel());
    TKestGridTabColumnPrimitive *Tab = Panel().GetColumnTab(0);
    ASSERT_EQ(Tab->GetColumn(), Column(1));
    const TPoint CloseCentre = SiteCentre(*Tab->CloseButtonGP());
    ASSERT_EQ(Grid->PrimitiveAtPoint(CloseCentre), Tab->CloseButtonGP());

    View().ResetCounters();
    Click(CloseCentre);
    EXPECT_EQ(Column(1)->GetGroupIndex(), -1);
    EXPECT_TRUE(Column(1)->IsVisible());
    EXPECT_EQ(View().GetGroupColumnCount(), 1);
    EXPECT_EQ(View().TestLayout().UpdateLayoutCalls, 1);
    ASSERT_EQ(Panel().GetColumnTabCount(), 1);
    EXPECT_EQ(Panel().GetColumnTab(0)->GetColumn(), Column(2));
    EXPECT_TRUE(TDeleteManager::DeleteManagerInstance().IsQueued(Tab));
    TDeleteManager::DeleteManagerInstance().Flush();
}

// A left click on the tab (not a double click) is the column's click: it sorts.
TEST_F(GroupPanelTest, TabClickIsTheColumnsClick)
{
    View().GetOptions()->SetGroupsHeaderHeight(60);
    View().SetColumnGroupIndex(Column(3), 0);
    LayOut(Panel());
    TKestGridTabColumnPrimitive *Tab = Panel().GetColumnTab(0);
    auto *Test = static_cast<TGridTestColumn *>(Column(3));
    const TPoint P = Tab->MapToSite(TPoint(8, Tab->GetHeight() / 2));
    ASSERT_EQ(Grid->PrimitiveAtPoint(P), Tab);

    Click(P);
    EXPECT_EQ(Test->Clicks, 1);
    Grid->MouseDoubleClickPressed(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
    Grid->MouseUp(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
    EXPECT_EQ(Test->Clicks, 1);
    Grid->MouseDown(TMouseButton::mbRight, {}, float(P.X), float(P.Y));
    Grid->MouseUp(TMouseButton::mbRight, {}, float(P.X), float(P.Y));
    EXPECT_EQ(Test->Clicks, 1);
    EXPECT_EQ(View().GetGroupColumnCount(), 1);
}

namespace {

// A column drag object that records what the drop targets asked it.
class TFakeColumnDrag : public TKestDragDropObject, public TKestGridColumnDragAccess
{
public:
    using TKestDragDropObject::TKestDragDropObject;
    bool CheckDropHeaderTarget(const TPoint &, TKestGridGroupPanelPrimitive *, TKestGridColumnBase *Column) override
    {
        HeaderChecks.push_back(Column);
        return Answer;
    }
    bool CheckDropFieldChooserTarget(const TPoint &, TKestGridFieldChooserPanel *, TKestGridColumnBase *Column) override
    {
        ChooserChecks.push_back(Column);
        return Answer;
    }
    bool Answer = true;
    std::vector<TKestGridColumnBase *> HeaderChecks;
    std::vector<TKestGridColumnBase *> ChooserChecks;
};

} // namespace

// Only a column drag is considered; the dragged tab's column goes to the drag object's
// check, whose answer decides. The field chooser asks only with visual order control on.
TEST_F(GroupPanelTest, ColumnDropsAreCheckedByTheDragObject)
{
    View().SetColumnGroupIndex(Column(2), 0);
    TKestGridTabColumnPrimitive *Tab = Panel().GetColumnTab(0);
    const TPoint Pos(10, 10);

    TKestDragDropObject Plain(Tab);
    EXPECT_FALSE(Panel().AcceptsDrop(Pos, &Plain));

    TFakeColumnDrag FromPanel(&Panel());
    EXPECT_FALSE(Panel().AcceptsDrop(Pos, &FromPanel));
    EXPECT_TRUE(FromPanel.HeaderChecks.empty());

    TFakeColumnDrag FromTab(Tab);
    EXPECT_TRUE(Panel().AcceptsDrop(Pos, &FromTab));
    FromTab.Answer = false;
    EXPECT_FALSE(Panel().AcceptsDrop(Pos, &FromTab));
    EXPECT_EQ(FromTab.HeaderChecks, (std::vector<TKestGridColumnBase *>{Column(2), Column(2)}));

    TKestGridFieldChooserPrimitive *Chooser = Panel().GetFieldChooserButton()->GetFieldChooser();
    Column(1)->SetVisible(false);
    TKestGridTabColumnPrimitiveBase *Item = Chooser->GetPanel0()->GetColumnTab(Column(1));
    ASSERT_NE(Item, nullptr);
    TFakeColumnDrag FromItem(Item);
    EXPECT_FALSE(Chooser->GetPanel0()->AcceptsDrop(Pos, &FromItem));
    Chooser->SetVisualOrderControlEnabled(true);
    EXPECT_TRUE(Chooser->GetPanel0()->AcceptsDrop(Pos, &FromItem));
    EXPECT_EQ(FromItem.ChooserChecks, (std::vector<TKestGridColumnBase *>{Column(1)}));
    EXPECT_FALSE(Chooser->GetPanel0()->AcceptsDrop(Pos, &FromPanel));
}
