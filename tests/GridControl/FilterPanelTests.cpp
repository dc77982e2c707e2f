/*
 * Checks the grid's filter panel and its history popup: status text, sizes, layout, mouse clicks,
 * update batching, icon painting and freeing. Every test but the last builds a fixture that swaps
 * in a view factory, so the grid runs on a view that counts outermost update batches over a
 * six-row model. A test installs a condition, usually calls ShowPanel to lay the panel out, then
 * clicks at primitive centres or calls the panel directly. Results are read back from the filter,
 * its history, the options, the record count and the primitives' rectangles. Layout has to come
 * before a click, because Click works from those rectangles.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QPainter>

#include <memory>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestGridFilter.h"
#include "KestGridFilterPanel.h"
#include "KestGridMetrics.h"
#include "KestGridPanels.h"
#include "KestGridThemeManager.h"
#include "KestPainter.h"
#include "TestSupport.h"

namespace {

// The test view, counting the outermost update batches it is asked to open.
class TBatchCountingView : public TGridTestView
{
public:
    using TGridTestView::TGridTestView;
    // A nested BeginUpdate finds Depth above 0 and is not counted. Begin, Begin, End, End gives
    // Batches 1; Begin, End, Begin, End gives 2. The count is right only while the calls come in
    // pairs.
    void BeginUpdate() override
    {
        if (Depth++ == 0)
            ++Batches;
        TGridTestView::BeginUpdate();
    }
    void EndUpdate() override
    {
        --Depth;
        TGridTestView::EndUpdate();
    }
    int Depth = 0;
    int Batches = 0;
};

// A grid of Width x 300 showing six rows (column 0: 1 .. 6) through a counting view.
class TFilterPanelFixture
{
public:
    // The factory goes in before SetViewType, so that the grid's table view is made as a
    // TBatchCountingView; the unchecked cast in View() relies on that. SetViewFactory hands back
    // the factory it replaces, which is kept for the destructor.
    explicit TFilterPanelFixture(int Width = 400)
        : FPreviousFactory(TKestCustomDataGrid::SetViewFactory(
              [](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType Type)
                  -> std::unique_ptr<TKestGridViewBase> {
                  if (Type != TKestCustomDataGrid::TableView)
                      return nullptr;
                  return std::make_unique<TBatchCountingView>(&Grid);
              }))
    {
        for (int I = 1; I <= 6; ++I)
            FModel.InsertRowValues(I - 1, {Variant(I), Variant(QStringLiteral("r%1").arg(I))});
        Grid = std::make_unique<TKestCustomDataGrid>();
        Grid->resize(Width, 300);
        Grid->SetViewType(TKestCustomDataGrid::TableView);
        View().SetModel(&FModel);
        Grid->show();
    }
    ~TFilterPanelFixture()
    {
        // The grid goes first, while its model still lives. Members are destroyed in reverse order
        // and Grid is declared before FModel, so without this reset the view would outlive the
        // model it shows. Restoring the factory keeps later tests from getting this view.
        Grid.reset();
        TKestCustomDataGrid::SetViewFactory(FPreviousFactory);
    }

    TBatchCountingView &View() const { return static_cast<TBatchCountingView &>(*Grid->GetRootView()); }
    TKestGridFilter &Filter() const { return *View().GetFilter(); }
    TKestGridFilterPanelPrimitive &Panel() const { return *View().GetLayout()->FilterPanel(); }
    TKestGridFilterHistoryPopupPrimitive &Popup() const { return *Panel().HistoryPopup(); }

    // Installs "column 0 = Value" with a history entry.
    void ApplyFilter(int Value)
    {
        // The group passes to the filter, but setting it does not switch the filter on: the check
        // box test asserts that the filter is still inactive after this call.
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(&Filter());
        Root->AddValue(0, DisplayRole, Variant(Value), FilterEqual, FilterAnd);
        Filter().SetCondition(std::move(Root), true);
    }
    // Lays out the panel and then the grid, so that the rectangles the tests read and Click aims
    // at are up to date.
    void ShowPanel()
    {
        View().ShowFilterPanel();
        View().GetLayout()->UpdateFilterPanelLayout();
        Grid->UpdateLayout();
    }
    // Sends a whole left click to the middle of the primitive: the move comes first, so the grid
    // sees the pointer there before the button goes down. A 13 pixel button starting at 384 is hit
    // at 384 + 6 = 390.
    void Click(const TKestGraphicPrimitive *Primitive)
    {
        const TRect R = Grid->PrimitiveSiteRect(Primitive);
        const float X = float(R.Left + R.Width() / 2), Y = float(R.Top + R.Height() / 2);
        Grid->MouseMove({}, X, Y);
        Grid->MouseDown(TMouseButton::mbLeft, {}, X, Y);
        Grid->MouseUp(TMouseButton::mbLeft, {}, X, Y);
    }

    std::unique_ptr<TKestCustomDataGrid> Grid;

private:
    TMemoryTestModel FModel{2};
    TKestCustomDataGrid::TViewFactory FPreviousFactory;
};

} // namespace

TEST(FilterPanelTest, StatusLineTakesTheThreeCountsInOrder)
{
    TFilterPanelFixture F;
    // Three different numbers, so two counts in each other's place would change the text.
    F.Panel().SetFilterStatus(1200, 37, 4);
    EXPECT_EQ(F.Panel().GetStatusText(), QStringLiteral("Quantity 1200  Filtered 37   Conditions 4   "));

    // Shown, the panel takes text, check state and counts from the view's filter.
    F.ApplyFilter(3);
    F.ShowPanel();
    F.View().GetModelController()->Refresh(); // the test view leaves refreshing to the caller
    F.Grid->UpdateLayout();
    EXPECT_EQ(F.Panel().TextButton()->GetText(), F.Filter().GetPresentation(F.Filter().GetCondition()));
    EXPECT_TRUE(F.Panel().ActiveCheckBox()->IsChecked());
    // One of the six rows holds 3, hence "Filtered 1". Matching just the start of the text leaves
    // the number of conditions open.
    EXPECT_TRUE(F.Panel().GetStatusText().startsWith(QStringLiteral("Quantity 6  Filtered 1   Conditions ")))
        << F.Panel().GetStatusText().toStdString();
}

TEST(FilterPanelTest, HeightComesFromTheOptionOrTheFonts)
{
    TFilterPanelFixture F;
    TKestGridViewOptions &Options = *F.View().GetOptions();
    // A height set in the options is taken as it is; the width hint is 0 either way.
    Options.SetFilterPanelHeight(40);
    EXPECT_EQ(F.Panel().SizeHint(), TSize(0, 40));

    // With -1 the height is worked out from the fonts: the text button's height, the height of the
    // status font at 0.9 of the header font, and 9 pixels. A button 20 high and a status font 14
    // high would give 43.
    Options.SetFilterPanelHeight(-1);
    QFont StatusFont = Options.GetGroupsHeaderTextFont();
    ScaleFontSize(StatusFont, 0.9);
    const int Expected = F.Panel().TextButton()->SizeHint().cy + F.Grid->GetMetrics()->FontHeight(StatusFont) + 9;
    EXPECT_EQ(F.Panel().SizeHint(), TSize(0, Expected));
}

TEST(FilterPanelTest, LayoutPlacesPinAndCheckLeftCloseRightAndTheTextBetween)
{
    // The 200 letters cannot fit beside the buttons of a 400 pixel panel, so the second case takes
    // all the space there is, while "r1" leaves room on both sides.
    struct TCase
    {
        QString Value;
        bool FillsTheSpace;
    } Cases[] = {
        {QStringLiteral("r1"), false},
        {QString(200, QLatin1Char('W')), true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Value.left(10).toStdString());
        TFilterPanelFixture F;
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(&F.Filter());
        Root->AddValue(1, DisplayRole, Variant(C.Value), FilterEqual, FilterAnd);
        F.Filter().SetCondition(std::move(Root), true);
        F.ShowPanel();
        TKestGridFilterPanelPrimitive &Panel = F.Panel();
        // The numbers below count from a 400 pixel panel, so any other width ends the test here.
        ASSERT_EQ(Panel.GetWidth(), 400);
        ASSERT_EQ(Panel.TextButton()->GetText(), F.Filter().GetPresentation(F.Filter().GetCondition()));
        const int LineHeight = Panel.TextButton()->SizeHint().cy + 6;

        const TRect Pin = Panel.AutoHideButton()->GetRect();
        EXPECT_EQ(Pin, TRect(3, (LineHeight - 13) / 2, 16, (LineHeight - 13) / 2 + 13));
        const TRect Check = Panel.ActiveCheckBox()->GetRect();
        EXPECT_EQ(Check.Left, 16 + 3);
        EXPECT_LE(Check.Width(), Check.Height());
        const TRect Close = Panel.CloseButton()->GetRect();
        EXPECT_EQ(Close, TRect(400 - 3 - 13, (LineHeight - 13) / 2, 400 - 3, (LineHeight - 13) / 2 + 13));
        // Without a filter editor, the text may reach up to 6 pixels before the close button.
        EXPECT_FALSE(Panel.FilterEditorButton()->GetVisibility());
        // The close button starts at 400 - 3 - 13 = 384, so the space for the text ends at 378.
        const int Left = Check.Right + 3, Right = Close.Left - 6;
        const TRect Text = Panel.TextButton()->GetRect();
        if (C.FillsTheSpace) {
            EXPECT_EQ(Text.Left, Left);
            EXPECT_EQ(Text.Right, Right);
        } else {
            EXPECT_EQ(Text.Width(), Panel.TextButton()->SizeHint().cx);
            // Centred text has the same gap on both sides; an odd number of spare pixels leaves
            // the gaps one apart.
            EXPECT_LE(std::abs((Text.Left - Left) - (Right - Text.Right)), 1);
        }
        EXPECT_EQ(Text.Height(), Panel.TextButton()->SizeHint().cy);
    }
}

TEST(FilterHistoryPopupTest, ItemsFollowTheHistoryAtMostFive)
{
    TFilterPanelFixture F;
    TKestGridFilterHistoryPopupPrimitive &Popup = F.Popup();
    // Empty: only the title and the close button.
    EXPECT_EQ(Popup.ItemCount(), 0);
    const int TitleWidth = F.Grid->GetMetrics()->BoundedText(F.Grid->Font(), QStringLiteral("Filter History"), false).cx;
    // The title has 13 + 20 + 20 pixels of width beside it, and two bands of 30 pixels make up the
    // height; items add their heights between these bands.
    EXPECT_EQ(Popup.SizeHint(), TSize(13 + TitleWidth + 20 + 20, 30 + 30));

    // Six different filters against room for five, so the limit is really reached.
    for (int Value = 1; Value <= 6; ++Value)
        F.ApplyFilter(Value);
    ASSERT_EQ(Popup.ItemCount(), 5);
    TKestGridFilterHistory &History = F.Filter().GetHistory();
    int Height = 30;
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(Popup.Item(I)->GetText(), F.Filter().GetPresentation(History.GetCondition(I)));
        Height += Popup.Item(I)->SizeHint().cy;
    }
    EXPECT_EQ(Popup.SizeHint().cy, Height + 30);

    F.ShowPanel();
    F.Panel().SetHistoryWindowVisible(true);
    ASSERT_TRUE(F.Panel().IsHistoryWindowVisible());
    // Items start at 30 and follow each other 3 pixels apart. The size hint does not count these
    // gaps: the four between five items take 12 of the lower 30 pixels, which leaves 18 under the
    // last item at the hinted height.
    int Top = 30;
    for (int I = 0; I < 5; ++I) {
        const TRect R = Popup.Item(I)->GetRect();
        EXPECT_EQ(R, TRect(10, Top, Popup.GetWidth() - 10, Top + Popup.Item(I)->SizeHint().cy));
        Top = R.Bottom + 3;
    }
    EXPECT_EQ(Popup.CloseButton()->GetRect(), TRect(Popup.GetWidth() - 23, 10, Popup.GetWidth() - 10, 23));
    EXPECT_TRUE(Popup.GetShadow()->GetVisibility());
    EXPECT_EQ(Popup.GetShadow()->ZIndex(), Popup.ZIndex() - 1);

    const QImage Image = F.Grid->RenderToImage(1.0f);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "FilterHistoryPopup");
}

// The balloon is at most 900 wide and 14 narrower than the panel, its bottom 14 above the
// panel; its arrow (the middle of its bottom edge) points at the filter text it opens
// from, unless that would take it within 7 pixels of the panel's sides.
TEST(FilterHistoryPopupTest, TheBalloonPointsAtTheFilterTextWithinThePanel)
{
    // The width limit is the smaller of 900 and the panel's width less 14. For 2000 that is 900,
    // for 300 it is 286, and both long values reach it. The short values leave the popup at its
    // hinted width.
    struct TCase
    {
        int PanelWidth;
        int TextLength; // of the filtered value
        int WantWidth;  // 0: the popup's own width
        bool Centred;   // the arrow under the text's middle; else 7 in from the left
    } Cases[] = {{2000, 400, 900, true}, {300, 400, 286, false}, {1300, 2, 0, true}, {400, 2, 0, true}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.PanelWidth << " " << C.TextLength);
        TFilterPanelFixture F(C.PanelWidth);
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(&F.Filter());
        Root->AddValue(1, DisplayRole, Variant(QString(C.TextLength, QLatin1Char('x'))), FilterEqual, FilterAnd);
        F.Filter().SetCondition(std::move(Root), true);
        F.ShowPanel();
        ASSERT_EQ(F.Panel().GetWidth(), C.PanelWidth);
        F.Panel().SetHistoryWindowVisible(true);
        TKestGridFilterHistoryPopupPrimitive &Popup = F.Popup();
        EXPECT_EQ(Popup.GetWidth(), C.WantWidth ? C.WantWidth : Popup.SizeHint().cx);
        const TRect Text = F.Panel().TextButton()->GetRect();
        // The text's rectangle is relative to the panel, so the panel's left edge is added before
        // it is compared with the popup's position.
        const int TextMiddle = F.Panel().GetLeft() + (Text.Left + Text.Right) / 2;
        if (C.Centred) {
            EXPECT_LE(std::abs(Popup.GetLeft() + Popup.GetWidth() / 2 - TextMiddle), 1);
        } else {
            // A 286 wide balloon has just one place in a 300 wide panel: from 7 to 293, which is
            // 300 - 7. Its arrow then sits at 150, wherever the text's middle is.
            EXPECT_EQ(Popup.GetLeft(), 7);
        }
        EXPECT_GE(Popup.GetLeft(), F.Panel().GetLeft() + 7);
        EXPECT_LE(Popup.GetRect().Right, F.Panel().GetLeft() + F.Panel().GetWidth() - 7);
        // The panel lies at the bottom of the layout. In a layout 300 high, a panel of 50 has its
        // top at 250 and the popup ends at 236.
        const int PanelTop = F.View().GetLayout()->BoundedRect().Height() - F.Panel().GetHeight();
        EXPECT_EQ(Popup.GetRect().Bottom, PanelTop - 14);
        EXPECT_EQ(Popup.GetHeight(), F.Popup().SizeHint().cy);
    }
}

TEST(FilterHistoryPopupTest, ClickingTheTextTogglesThePopupAndAnItemReappliesItsFilter)
{
    TFilterPanelFixture F;
    for (int Value = 1; Value <= 3; ++Value)
        F.ApplyFilter(Value);
    F.ShowPanel();
    TKestGridFilterHistory &History = F.Filter().GetHistory();
    // Of the three filters the last one is current, so the click on item 0 below has to change
    // both the index and the condition.
    ASSERT_EQ(History.GetCurrentIndex(), 2);

    F.Click(F.Panel().TextButton());
    ASSERT_TRUE(F.Panel().IsHistoryWindowVisible());
    // Taken before the click, so the comparison does not depend on what reapplying does to the
    // history.
    const QString First = F.Filter().GetPresentation(History.GetCondition(0));
    F.Click(F.Popup().Item(0));

    EXPECT_EQ(History.GetCurrentIndex(), 0);
    EXPECT_EQ(F.Filter().GetPresentation(F.Filter().GetCondition()), First);
    EXPECT_TRUE(F.Filter().IsActive());
    EXPECT_FALSE(F.Panel().IsHistoryWindowVisible());
    EXPECT_FALSE(F.Popup().GetShadow()->GetVisibility());
    EXPECT_TRUE(F.Panel().GetVisibility());
    // Each of the three filters lets one row through, so this count shows that rows are filtered
    // again; the text compared above tells by which filter.
    EXPECT_EQ(F.View().GetModelController()->GetRecordCount(), 1);

    // The close button hides it again; a second click on the text does as well.
    F.Click(F.Panel().TextButton());
    ASSERT_TRUE(F.Panel().IsHistoryWindowVisible());
    F.Click(F.Popup().CloseButton());
    EXPECT_FALSE(F.Panel().IsHistoryWindowVisible());
    // The first click opens the popup, the second has to close it.
    F.Click(F.Panel().TextButton());
    F.Click(F.Panel().TextButton());
    EXPECT_FALSE(F.Panel().IsHistoryWindowVisible());
}

TEST(FilterPanelTest, CheckBoxSwitchesTheFilterInOneUpdateOnlyWhenStatesDiffer)
{
    TFilterPanelFixture F;
    F.ApplyFilter(2);
    ASSERT_FALSE(F.Filter().IsActive());
    // Building the grid and setting the filter may open batches of their own, so the test looks at
    // the difference.
    const int Before = F.View().Batches;
    F.Panel().ActiveCheckBox()->CheckBox()->setChecked(true);
    EXPECT_TRUE(F.Filter().IsActive());
    EXPECT_EQ(F.View().Batches, Before + 1);

    // The box brought in line with the filter starts nothing.
    F.Filter().SetActive(false);
    // Read after SetActive, so batches opened by that call stay out of the comparison. The filter
    // is already off, and SetFilterChecked(false) finds nothing to switch.
    const int Matching = F.View().Batches;
    F.Panel().SetFilterChecked(false);
    EXPECT_EQ(F.View().Batches, Matching);
    EXPECT_FALSE(F.Filter().IsActive());
}

TEST(FilterPanelTest, CloseLeavesTheFilterEmptyAndInactiveInOneUpdate)
{
    TFilterPanelFixture F;
    F.ApplyFilter(2);
    F.ShowPanel();
    F.Panel().SetHistoryWindowVisible(true);
    ASSERT_TRUE(F.Filter().IsActive());
    // Clears the view's call counters but not Batches, which belongs to the counting view; that
    // one is compared with its earlier value instead.
    F.View().ResetCounters();
    const int Before = F.View().Batches;

    F.Click(F.Panel().CloseButton());
    // Dropping the condition, switching the filter off and clearing the column filters must share
    // one outer batch; separate batches would raise the count further.
    EXPECT_EQ(F.View().Batches, Before + 1);
    EXPECT_EQ(F.Filter().GetCondition(), nullptr);
    EXPECT_FALSE(F.Filter().IsActive());
    EXPECT_GE(F.View().ClearColumnFiltersCalls, 1);
    EXPECT_FALSE(F.Panel().GetVisibility());
    EXPECT_FALSE(F.Panel().IsHistoryWindowVisible());
    EXPECT_EQ(F.View().GetModelController()->GetRecordCount(), 6);
}

TEST(FilterPanelTest, PinFlipsAutoHideAndShowsItsState)
{
    TFilterPanelFixture F;
    F.ShowPanel();
    TKestGridViewOptions &Options = *F.View().GetOptions();
    ASSERT_FALSE(Options.GetFilterPanelAutoHide());
    // The pin shows "on" while the panel stays, "off" while it hides itself; the icon is
    // 2 pixels smaller than the button, centred.
    auto PaintPin = [&] {
        // Paints the button alone onto a clear image of its own size, so nothing of the panel
        // around it enters the comparison.
        QImage Image(13, 13, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        QPainter Canvas(&Image);
        TKestPainter Painter(Canvas, 1.0);
        F.Panel().AutoHideButton()->PaintEvent(Painter);
        return Image;
    };
    auto Expected = [&](TKestThemeManager::IconKind Kind) {
        const QImage Icon = F.Grid->GetThemeManager()->GetIcon(Kind, TSize(11, 11));
        QImage Image(13, 13, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        QPainter Canvas(&Image);
        // An 11 x 11 icon lands at (13 - 11) / 2 = 1 on both axes.
        Canvas.drawImage((13 - Icon.width()) / 2, (13 - Icon.height()) / 2, Icon);
        return Image;
    };
    // If the theme gave one picture for both states, the comparisons below could not tell them
    // apart.
    ASSERT_NE(Expected(TKestThemeManager::FrozenPinOnIcon), Expected(TKestThemeManager::FrozenPinOffIcon));
    EXPECT_EQ(PaintPin(), Expected(TKestThemeManager::FrozenPinOnIcon));
    F.Click(F.Panel().AutoHideButton());
    EXPECT_TRUE(Options.GetFilterPanelAutoHide());
    EXPECT_EQ(PaintPin(), Expected(TKestThemeManager::FrozenPinOffIcon));
    F.Click(F.Panel().AutoHideButton());
    EXPECT_FALSE(Options.GetFilterPanelAutoHide());
}

TEST(FilterPanelTest, FreeingThePanelFreesThePopupAndItsShadow)
{
    TKestDataGrid Grid;
    Grid.resize(300, 200);
    auto Root = std::make_unique<TKestGraphicPrimitive>(&Grid, nullptr);
    // The plain pointer stays good after the move, as the grid takes over the same object.
    TKestGraphicPrimitive *RootGP = Root.get();
    Grid.SetRootPrimitive(std::move(Root));
    auto *Panel = new TKestGridFilterPanelPrimitive(RootGP, nullptr);
    // The panel, and beside it the popup and the popup's shadow.
    ASSERT_EQ(RootGP->ChildrenCount(), 3);
    // Popup and shadow are the panel's siblings, not its children, so freeing the panel's own
    // subtree would not reach them. They are shown first, to cover freeing the panel while the
    // popup is open.
    Panel->SetHistoryWindowVisible(true);
    delete Panel;
    EXPECT_EQ(RootGP->ChildrenCount(), 0);
    // Draws once more, to exercise the tree after the three primitives have gone.
    Grid.RenderToImage(1.0f);
}
