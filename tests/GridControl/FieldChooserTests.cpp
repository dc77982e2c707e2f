// Field chooser: the panels' tabs kept in step with their providers, the panel and popup
// layout (listing rule, height cap, one and two panels), the button, the popup's placement
// below it, and the drop highlight.

#include <gtest/gtest.h>

#include <QImage>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestDeleteManager.h"
#include "KestGridFieldChooser.h"
#include "KestGridGroupPanel.h"
#include "KestGridMetrics.h"
#include "KestResources.h"
#include "KestRounding.h"
#include "KestThemeManager.h"
#include "TestSupport.h"

namespace {

// Offers every column of the view, in list order.
class TAllColumnsProvider : public TKestGridFieldChooserProviderAbstract
{
public:
    explicit TAllColumnsProvider(TKestGridViewBase *View, QString Description = QStringLiteral("Every column of the view"))
        : FView(View), FDescription(std::move(Description))
    {
    }
    QString GetTitle() const override { return QStringLiteral("All"); }
    QString GetDescription() const override { return FDescription; }
    const std::vector<TKestGridColumnBase *> &GetFields() override
    {
        FFields.clear();
        for (int I = 0; I < FView->GetColumnCount(); ++I)
            FFields.push_back(FView->GetColumn(I));
        return FFields;
    }
    TKestGridViewBase *GetView() const override { return FView; }

private:
    TKestGridViewBase *FView; // not owned
    QString FDescription;
    std::vector<TKestGridColumnBase *> FFields;
};

TMemoryTestModel::TRow Row(int Columns)
{
    TMemoryTestModel::TRow Values;
    for (int I = 0; I < Columns; ++I)
        Values.push_back(I);
    return Values;
}

class FieldChooserTest : public testing::Test
{
protected:
    static constexpr int Columns = 12;

    FieldChooserTest()
    {
        View().GetOptions()->SetGroupsHeaderHeight(40);
        View().GetLayout()->Header()->SetRect(TRect(0, 0, 400, 100));
        Panel().SetRect(TRect(0, 0, 400, 40));
        Panel().UpdateFieldChooserLayout();
    }
    ~FieldChooserTest() override { TDeleteManager::DeleteManagerInstance().Flush(); }

    TGridTestView &View() const { return TestGrid.View(); }
    TKestGridGroupPanelPrimitive &Panel() const { return *View().GetLayout()->GroupPanel(); }
    TKestGridFieldChooserButtonPrimitive &Button() const { return *Panel().GetFieldChooserButton(); }
    TKestGridFieldChooserPrimitive &Chooser() const { return *Button().GetFieldChooser(); }
    TKestGridColumnBase *Column(int Index) const { return View().GetColumn(Index); }
    void Hide(std::initializer_list<int> Indexes) const
    {
        for (int I : Indexes)
            Column(I)->SetVisible(false);
    }

    TMemoryTestModel Model{Columns, {Row(Columns)}};
    TGridTestGrid TestGrid{&Model};
};

} // namespace

// The view's change processing hands changed columns to the chooser: a hidden column
// gains a tab, a tab of a column still listed stays the same object, and the tab of a
// column that left the provider's fields is freed.
TEST_F(FieldChooserTest, TabsFollowTheProvidersFields)
{
    TKestGridFieldChooserPanel *P = Chooser().GetPanel0();
    EXPECT_EQ(P->GetColumnTabCount(), 0);
    EXPECT_EQ(Chooser().GetPanel1(), nullptr);

    Hide({1, 3});
    ASSERT_EQ(P->GetColumnTabCount(), 2);
    TKestGridTabColumnPrimitiveBase *Tab3 = P->GetColumnTab(Column(3));
    ASSERT_NE(Tab3, nullptr);
    EXPECT_EQ(Tab3->GetColumn(), Column(3));
    EXPECT_EQ(Tab3->ParentGP(), P);

    const int Children = P->ChildrenCount();
    Hide({0});
    Column(1)->SetVisible(true);
    EXPECT_EQ(P->GetColumnTabCount(), 2);
    EXPECT_EQ(P->GetColumnTab(Column(3)), Tab3);
    EXPECT_EQ(P->GetColumnTab(Column(1)), nullptr);
    EXPECT_NE(P->GetColumnTab(Column(0)), nullptr);
    EXPECT_EQ(P->ChildrenCount(), Children);
}

// A hidden chooser makes no tab until its tabs are asked for or it shows, but the tab of a
// column that leaves the view goes with the column.
TEST_F(FieldChooserTest, AHiddenChooserMakesTabsOnlyWhenAskedButDropsThemAtOnce)
{
    TKestGridFieldChooserPanel *P = Chooser().GetPanel0();
    ASSERT_FALSE(Chooser().IsFieldChooserVisible());
    const int Empty = P->ChildrenCount();
    Hide({1, 3, 5});
    EXPECT_EQ(P->ChildrenCount(), Empty);
    ASSERT_EQ(P->GetColumnTabCount(), 3);
    EXPECT_EQ(P->ChildrenCount(), Empty + 3);

    ASSERT_TRUE(View().RemoveColumn(3));
    EXPECT_EQ(P->ChildrenCount(), Empty + 2);
    Hide({0});
    EXPECT_EQ(P->ChildrenCount(), Empty + 2);
    Chooser().SetFieldChooserVisible(true);
    ASSERT_TRUE(Chooser().IsFieldChooserVisible());
    EXPECT_EQ(P->ChildrenCount(), Empty + 3);
    EXPECT_NE(P->GetColumnTab(Column(0)), nullptr);
    // Shown, it follows at once.
    Hide({2});
    EXPECT_EQ(P->ChildrenCount(), Empty + 4);
}

// Listed are the hidden columns' tabs, stacked at the title strip, all as wide as the
// widest; with nothing hidden the panel shows its description; with visual order control
// every tab is listed.
TEST_F(FieldChooserTest, PanelListsHiddenColumnsOrEveryColumnWithVisualOrderControl)
{
    TKestGridFieldChooserPanel *P = Chooser().GetPanel0();
    const TSize B = Chooser().ButtonSize();
    TSize Size = P->UpdateColumnViewLayout(B);
    EXPECT_TRUE(P->IsShowEmptyMessage());
    EXPECT_TRUE(P->VisibleTabs().empty());
    EXPECT_GT(Size.cx, 0);

    Column(4)->SetCaption(QStringLiteral("A much longer caption"));
    Hide({2, 4, 7});
    Size = P->UpdateColumnViewLayout(B);
    EXPECT_FALSE(P->IsShowEmptyMessage());
    ASSERT_EQ(P->VisibleTabs().size(), 3u);
    const TRect First = P->VisibleTabs()[0]->GetRect();
    EXPECT_EQ(P->VisibleTabs()[0]->GetColumn(), Column(2));
    EXPECT_EQ(First.Top, 0);
    EXPECT_GT(First.Left, 5);
    EXPECT_GE(First.Width(), P->VisibleTabs()[1]->SizeHint().cx);
    for (size_t I = 0; I < 3; ++I) {
        const TRect R = P->VisibleTabs()[I]->GetRect();
        EXPECT_EQ(R, TRect(First.Left, int(I) * First.Height(), First.Right, int(I + 1) * First.Height()));
    }
    EXPECT_EQ(Size.cx, First.Right);
    EXPECT_EQ(Size.cy, 3 * First.Height());
    EXPECT_EQ(P->ViewSize(), TSize(First.Width(), 3 * First.Height()));

    // A second chooser over a provider of every column lists every tab only with visual
    // order control.
    View().AddFieldProvider(std::make_unique<TAllColumnsProvider>(&View()));
    auto *All = new TKestGridFieldChooserPrimitive(&View(), View().GetLayout(), nullptr);
    All->ColumnsUpdated();
    EXPECT_EQ(All->GetPanel1()->GetColumnTabCount(), Columns);
    All->GetPanel1()->UpdateColumnViewLayout(B);
    EXPECT_EQ(All->GetPanel1()->VisibleTabs().size(), 3u);
    All->SetVisualOrderControlEnabled(true);
    All->GetPanel1()->UpdateColumnViewLayout(B);
    EXPECT_EQ(All->GetPanel1()->VisibleTabs().size(), size_t(Columns));
    delete All;
}

// With nothing listed the panel shows its hint in at most three lines, never one word a
// line; the panel is that wide plus the title strip and 10.
TEST_F(FieldChooserTest, TheHintReadsInAtMostThreeLines)
{
    View().AddFieldProvider(std::make_unique<TAllColumnsProvider>(
        &View(), QStringLiteral("Drag and drop columns here to customize layout")));
    auto *Two = new TKestGridFieldChooserPrimitive(&View(), View().GetLayout(), nullptr);
    Two->ColumnsUpdated();
    TKestGridFieldChooserPanel *P = Two->GetPanel1();
    const TSize Size = P->UpdateColumnViewLayout(Chooser().ButtonSize());
    ASSERT_TRUE(P->IsShowEmptyMessage());
    const TKEstGridMetrics &Metrics = *TestGrid.Grid().GetMetrics();
    const QFont Font = P->CreateDescriptionFont();
    const QString Hint = P->GetProvider()->GetDescription();
    const int Strip = Metrics.BoundedText(P->CreateTitleFont(), P->GetProvider()->GetTitle(), false).cy + 5;
    const int TextWidth = Size.cx - Strip - 10;
    const TSize Line = Metrics.BoundedText(Font, Hint, false);
    const TSize Wrapped = Metrics.BoundedText(TRect(0, 0, TextWidth, 10000), Font, Hint, true);
    EXPECT_LE(Wrapped.cy, 3 * Line.cy) << "the hint wraps at " << TextWidth << " of " << Line.cx;
    EXPECT_GE(Size.cy, Wrapped.cy);
    delete Two;
}

// In a view too low for the list the panel stops at the view height - button height - 25
// and a vertical scroll bar's width is added.
TEST_F(FieldChooserTest, PanelHeightIsCappedByTheViewHeight)
{
    TKestGridFieldChooserPanel *P = Chooser().GetPanel0();
    const TSize B = Chooser().ButtonSize();
    TestGrid.Grid().resize(400, 1000);
    TestGrid.Grid().FitRootPrimitive();
    Hide({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const TSize Free = P->UpdateColumnViewLayout(B);
    const int ItemsHeight = P->ViewSize().cy;
    ASSERT_EQ(Free.cy, ItemsHeight);

    const int Cap = ItemsHeight / 2;
    TestGrid.Grid().resize(400, Cap + B.cy + 25);
    TestGrid.Grid().FitRootPrimitive();
    ASSERT_EQ(View().GetLayout()->GetHeight(), Cap + B.cy + 25);
    const TSize Capped = P->UpdateColumnViewLayout(B);
    EXPECT_EQ(Capped.cy, Cap);
    EXPECT_EQ(Capped.cx, Free.cx + P->ScrollVerGP()->Thickness());
    EXPECT_GT(P->ScrollVerGP()->Thickness(), 0);
}

// One panel sits at (5, 15 + button height); the popup's size hint covers it with those
// offsets. With two, the second provider's panel comes first, both as high as the higher.
TEST_F(FieldChooserTest, OneAndTwoPanelLayout)
{
    const TSize B = Chooser().ButtonSize();
    ASSERT_GT(B.cy, 0);
    Hide({1, 2});
    const TSize Hint = Chooser().SizeHint();
    const TRect P0 = Chooser().GetPanel0()->GetRect();
    EXPECT_EQ(P0.TopLeft(), TPoint(5, 15 + B.cy));
    EXPECT_EQ(Hint, TSize(5 + P0.Width(), 15 + B.cy + P0.Height()));

    View().AddFieldProvider(std::make_unique<TAllColumnsProvider>(&View()));
    auto *Two = new TKestGridFieldChooserPrimitive(&View(), View().GetLayout(), &Button());
    Two->ColumnsUpdated();
    const TSize TwoHint = Two->SizeHint();
    const TRect A = Two->GetPanel1()->GetRect();
    const TRect C = Two->GetPanel0()->GetRect();
    EXPECT_EQ(A.TopLeft(), TPoint(5, 15 + B.cy));
    EXPECT_EQ(C.TopLeft(), TPoint(A.Right, 15 + B.cy));
    EXPECT_EQ(A.Height(), C.Height());
    EXPECT_GE(A.Height(), std::max(Two->GetPanel0()->ViewSize().cy, Two->GetPanel1()->ViewSize().cy));
    EXPECT_EQ(TwoHint, TSize(C.Right, C.Bottom));
    delete Two;
}

// The button is a square of 0.7 times the smaller of the group panel height metric and
// GroupsHeaderHeight.
TEST_F(FieldChooserTest, ButtonSizeFollowsTheGroupsHeaderHeight)
{
    const int Metric =
        TestGrid.Grid().GetMetrics()->GetPixelMetric(TKEstGridMetrics::pmGridGroupPanelHeight);
    ASSERT_GT(Metric, 0);
    for (int Height : {30, 31, 1000}) {
        SCOPED_TRACE(Height);
        View().GetOptions()->SetGroupsHeaderHeight(Height);
        const int Side = std::min(RoundHalfEven(0.7 * Metric), RoundHalfEven(0.7 * Height));
        EXPECT_EQ(Button().SizeHint(), TSize(Side, Side));
    }
    View().GetOptions()->SetGroupsHeaderHeight(30);
    EXPECT_LE(Button().SizeHint().cx, 21);
}

// Clicking the button opens the popup below it, framing the button and aligned at its
// right edge; a second click closes it. Nothing opens while the option is off.
TEST_F(FieldChooserTest, ButtonOpensThePopupBelowItself)
{
    Hide({3});
    Panel().UpdateFieldChooserLayout();
    ASSERT_TRUE(Button().GetVisibility());
    const TPoint Centre = Button().MapToSite(TPoint(Button().GetWidth() / 2, Button().GetHeight() / 2));
    ASSERT_EQ(TestGrid.Grid().PrimitiveAtPoint(Centre), &Button());
    auto Click = [&] {
        TestGrid.Grid().MouseMove({}, float(Centre.X), float(Centre.Y));
        TestGrid.Grid().MouseDown(TMouseButton::mbLeft, {}, float(Centre.X), float(Centre.Y));
        TestGrid.Grid().MouseUp(TMouseButton::mbLeft, {}, float(Centre.X), float(Centre.Y));
    };
    Click();
    ASSERT_TRUE(View().IsFieldChooserVisible());
    const TRect Popup = TestGrid.Grid().PrimitiveSiteRect(&Chooser());
    const TRect Btn = TestGrid.Grid().PrimitiveSiteRect(&Button());
    const TRect Body = TestGrid.Grid().PrimitiveSiteRect(Chooser().GetPanel0());
    EXPECT_EQ(Popup.Right, Btn.Right + 5);
    EXPECT_EQ(Popup.Top, Btn.Top - 5);
    EXPECT_EQ(Body.Top, Btn.Bottom + 10);
    EXPECT_EQ(Body.Left, Popup.Left + 5);
    EXPECT_EQ(Body.Right, Popup.Right - 5);
    EXPECT_EQ(Body.Bottom, Popup.Bottom - 5);
    EXPECT_EQ(Chooser().GetShadow()->GetVisibility(), true);

    QImage Image = TestGrid.Grid().RenderToImage(1.0f);
    SaveTestImage(Image, QStringLiteral("FieldChooserOpen"));

    // With the group panel hidden the popup hangs below the button's place moved down by
    // the header panel's height.
    Panel().SetVisibility(false);
    Panel().UpdateFieldChooserLayout();
    EXPECT_EQ(Chooser().GetTop(), Button().GetTop() + View().GetLayout()->Header()->GetHeight() - 5);
    EXPECT_EQ(Chooser().GetRect().Right, Button().GetRect().Right + 5);
    Panel().SetVisibility(true);
    Panel().UpdateFieldChooserLayout();

    Click();
    EXPECT_FALSE(View().IsFieldChooserVisible());
    EXPECT_FALSE(Chooser().GetShadow()->GetVisibility());

    View().GetOptions()->SetFieldChooserEnabled(false);
    Chooser().SetFieldChooserVisible(true);
    EXPECT_FALSE(View().IsFieldChooserVisible());
}

// The popup's texts give way where the shade colours would not read on its face: a style
// whose Light is white over a light grey face still shows its vertical title.
TEST_F(FieldChooserTest, TheTitleReadsOnThePopupsFace)
{
    TKestThemeManager &Theme = GridThemeManagerOf(&Chooser());
    TKestPalette Shade = *Theme.ShadePalette();
    Shade.SetColor(TKestPalette::Light, 0xFFFFFFFF);
    Theme.SetShadePalette(Shade);
    const TBrush &Face = Theme.GetWindowBackgroundBrush();
    ASSERT_EQ(Face.Kind, TBrushKind::Solid);
    ASSERT_LT(ContrastRatio(0xFFFFFFFF, Face.Color), 4.5);
    View().ShowFieldChooser();
    ASSERT_TRUE(Chooser().IsFieldChooserVisible());
    const QImage Image = TestGrid.Grid().RenderToImage(1.0f);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("FieldChooserTitle"));
    // The title runs up the panel's left strip.
    const TRect Body = TestGrid.Grid().PrimitiveSiteRect(Chooser().GetPanel0());
    double Best = 1;
    for (int Y = Body.Top + 2; Y < Body.Bottom - 2; ++Y)
        for (int X = Body.Left + 1; X < Body.Left + 14; ++X)
            Best = std::max(Best, ContrastRatio(TAlphaColor(Image.pixel(X, Y)), Face.Color));
    EXPECT_GE(Best, 4.5);
}

// The drop highlight changes the frame colour, and only the frame.
TEST_F(FieldChooserTest, DropTargetHighlightRepaintsTheFrame)
{
    Hide({5});
    View().ShowFieldChooser();
    ASSERT_TRUE(Chooser().IsFieldChooserVisible());
    const QImage Plain = TestGrid.Grid().RenderToImage(1.0f);
    Chooser().ShowDropTargetArea(true);
    EXPECT_TRUE(Chooser().IsDropTargetAreaShown());
    const QImage Lit = TestGrid.Grid().RenderToImage(1.0f);
    SaveTestImage(Lit, QStringLiteral("FieldChooserHighlight"));

    const TRect Popup = TestGrid.Grid().PrimitiveSiteRect(&Chooser());
    // The body's interior, below the button's tab.
    const int TabHeight = Chooser().ButtonSize().cy + 10;
    const TRect Inside(Popup.Left + 3, Popup.Top + TabHeight + 3, Popup.Right - 3, Popup.Bottom - 3);
    int Changed = 0;
    int ChangedInside = 0;
    for (int Y = 0; Y < Plain.height(); ++Y)
        for (int X = 0; X < Plain.width(); ++X)
            if (Plain.pixel(X, Y) != Lit.pixel(X, Y)) {
                ++Changed;
                ChangedInside += Inside.Contains(TPoint(X, Y));
            }
    EXPECT_GT(Changed, Popup.Height());
    EXPECT_EQ(ChangedInside, 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Lit, QStringLiteral("FieldChooserHighlight"));

    Chooser().ShowDropTargetArea(false);
    const QImage Back = TestGrid.Grid().RenderToImage(1.0f);
    EXPECT_EQ(Back, Plain);
}
