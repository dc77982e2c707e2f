/*
 * Checks the visible parts of docking on real widgets, from the title bar and its buttons to tab
 * strips and placeholders, along with a few searches and dock rules of the layout tree. A test
 * sets up a site through the fixture's manager, acts through that manager, an action or a mouse
 * click, and then compares geometry, state or rendered pixels. Many expected numbers rest on the
 * fixture's 1005 by 605 site, so another form size would break them. Tab widths depend on the font
 * and are therefore compared with a plain QTabBar given the same titles. Where sizes follow from
 * the font, the tests read them from the widget first and calculate the rest.
 */
#include "DockingFixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTest>

#include "KestDockingTabBar.h"
#include "KestDockingTitleBar.h"
#include "KestGeometry.h"

namespace {

// Draws the widget with its children into an image of the same size, so widget coordinates serve
// directly as pixel coordinates. The image is filled first, because a new QImage holds undefined
// memory and unpainted spots would otherwise differ from run to run.
QImage Render(QWidget *Widget)
{
    QImage Image(Widget->size(), QImage::Format_ARGB32);
    Image.fill(0xFF00FF00);
    Widget->render(&Image);
    return Image;
}

// Pixels inside R whose colour is none of the given ones.
int CountOtherPixels(const QImage &Image, const QRect &R, std::initializer_list<QRgb> Colors)
{
    // QRect's right() and bottom() are the last pixels inside, hence the <= in both loops. R has
    // to lie within the image.
    int Count = 0;
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X)
            if (std::find(Colors.begin(), Colors.end(), Image.pixel(X, Y)) == Colors.end())
                ++Count;
    return Count;
}

// Keeps the menu's order, so comparing the list checks order and number of the entries as well as
// their texts.
QStringList MenuTexts(QMenu *Menu)
{
    QStringList Texts;
    for (QAction *Action : Menu->actions())
        Texts << Action->text();
    return Texts;
}

// A QTabBar that measures afresh every time, with the strip's rule for tabs that do
// not fit: whole titles, cut only to the room beside the scroll buttons.
class TPlainTabBar : public QTabBar
{
protected:
    // QTabBar asks for this size when its tabs do not fit. Say the bar is 250 wide and each scroll
    // button 16: Room is 218, a tab wanting 300 is cut to 218, and one wanting 90 keeps its 90. If
    // the buttons leave no room at all, Room is 0 and the elided width is the lower limit.
    QSize minimumTabSizeHint(int Index) const override
    {
        const QSize Elided = QTabBar::minimumTabSizeHint(Index);
        QSize Size = tabSizeHint(Index);
        const int Room = std::max(0, width() - 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this));
        Size.setWidth(std::max(Elided.width(), std::min(Size.width(), Room)));
        return Size;
    }
};

// A strip of Titles on Bar, and a plain QTabBar set up as the strip's tab control to
// hold the same tabs.
std::unique_ptr<QTabBar> FillStripAndPlainTabBar(TKestDockTabBar &Bar, const QStringList &Titles)
{
    // The strip gets its panels in one call, while the plain bar gets its tabs one by one. The
    // plain bar is not resized here, so a test that depends on the width has to do that itself.
    std::vector<TKestDockControlPanel *> Panels;
    for (const QString &Title : Titles)
        Panels.push_back(new TKestDockControlPanel(Bar.DockManager(), Title));
    Bar.SetPanels(Panels);
    std::unique_ptr<QTabBar> Plain = std::make_unique<TPlainTabBar>();
    Plain->setDrawBase(false);
    Plain->setExpanding(false);
    Plain->setElideMode(Qt::ElideRight);
    Plain->setUsesScrollButtons(true);
    // The shape is copied at this moment, so the caller has to set the strip's tab position before
    // calling this helper.
    Plain->setShape(Bar.TabControl()->shape());
    for (const QString &Title : Titles)
        Plain->addTab(Title);
    return Plain;
}

} // namespace

// ---------------------------------------------------------------------------------
// Control panel

TEST_F(DockingTest, ControlPanelDefaultsAndEffectiveFeatures)
{
    auto *P = new TKestDockControlPanel(Manager, "Settings");
    EXPECT_EQ(P->GetAllowedAreas(), AllDockPanelAreas);
    EXPECT_EQ(P->GetOwnFeatures().Bits(), 0xB7u);
    Manager->SetDefaultFeatures(TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelClosable,
                                                       TKestDockPanelFeature::DockPanelHoverShow});
    // What counts is what the panel's own set and the manager's default have in common. The
    // default now names two features, and Closable alone remains.
    EXPECT_EQ(P->GetFeatures(), TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelClosable});
    EXPECT_EQ(P->GetTitleBar()->GetTitle(), "Settings");
    // The buttons go by the panel's own set. All three are still visible although the manager's
    // new default no longer names the menu button; only SetFeatures on the panel takes two of them
    // away.
    EXPECT_TRUE(P->GetTitleBar()->IsCloseButtonVisible());
    EXPECT_TRUE(P->GetTitleBar()->IsAutoHideButtonVisible());
    EXPECT_TRUE(P->GetTitleBar()->IsMenuButtonVisible());
    P->SetFeatures(TKestDockPanelFeatures{TKestDockPanelFeature::DockPanelMenuButton});
    EXPECT_FALSE(P->GetTitleBar()->IsCloseButtonVisible());
    EXPECT_FALSE(P->GetTitleBar()->IsAutoHideButtonVisible());
    EXPECT_TRUE(P->GetTitleBar()->IsMenuButtonVisible());
}

// Actions and the menu are made when first asked for: they must still show the
// state the panel reached before that, and an application's menu replaces the default.
TEST_F(DockingTest, ControlPanelActionsMadeLateShowTheCurrentState)
{
    TKestDockControlPanel *P = Manager->AddDockPanel("P", Area::RightDockPanelArea, nullptr);
    // The panel floats before any of its actions has been asked for, so the actions made on the
    // next lines cannot have followed the change and must read the state.
    Manager->SetDockPanelFloat(P, true);
    EXPECT_FALSE(P->FloatAction()->isEnabled());
    EXPECT_TRUE(P->DockAction()->isEnabled());
    TKestDockControlPanel *Q = Manager->AddDockPanel("Q", Area::LeftDockPanelArea, nullptr);
    auto *Own = new QMenu;
    // Q's menu has not been asked for yet, so this also covers replacing a default that was not in
    // use.
    Q->SetMenuButton(Own);
    EXPECT_EQ(Q->GetMenuButton(), Own);
    EXPECT_EQ(Q->GetTitleBar()->MenuButton()->PopupMenu(), Own);
    Q->SetMenuButton(nullptr);
    EXPECT_EQ(Q->GetTitleBar()->MenuButton()->PopupMenu(), nullptr);
    // Deleted only after the panel and its menu button have let go of it, so neither keeps a
    // pointer to a freed menu.
    delete Own;
}

// Follows one panel from docked to closed and back by way of its actions. The visible action is
// not an entry of the panel's own menu, and it is the one that still works once the panel is
// closed.
TEST_F(DockingTest, ControlPanelActionsFollowItsState)
{
    TKestDockControlPanel *P = Manager->AddDockPanel("P", Area::RightDockPanelArea, nullptr);
    EXPECT_EQ(MenuTexts(P->GetMenuButton()), (QStringList{"Float", "Dock", "Auto Hide", "Hide"}));
    EXPECT_EQ(P->GetTitleBar()->MenuButton()->PopupMenu(), P->GetMenuButton());
    EXPECT_EQ(P->VisibleAction()->text(), "Visible");
    EXPECT_TRUE(P->FloatAction()->isEnabled());
    EXPECT_FALSE(P->DockAction()->isEnabled());
    EXPECT_TRUE(P->AutoHideAction()->isEnabled());
    EXPECT_TRUE(P->HideAction()->isEnabled());
    EXPECT_TRUE(P->VisibleAction()->isChecked());

    // Noted while the panel is open. Reopening has to bring the panel back into this same group,
    // which therefore must survive the time it is empty.
    TKestDockTabbedLayoutPanel *Group = GroupOf(P);
    P->HideAction()->trigger();
    EXPECT_TRUE(P->IsClosed());
    for (QAction *Action : {P->FloatAction(), P->DockAction(), P->AutoHideAction(), P->HideAction()})
        EXPECT_FALSE(Action->isEnabled()) << Action->text().toStdString();
    EXPECT_FALSE(P->VisibleAction()->isChecked());
    // Triggering the unchecked action checks it and reopens the panel.
    P->VisibleAction()->trigger();
    EXPECT_EQ(GroupOf(P), Group);
    EXPECT_TRUE(P->VisibleAction()->isChecked());
    ExpectSane();
}

// The docked panel is 150 wide and 605 high. The title bar takes its default height H off the top
// and the content gets the rest: with an H of 20 it would start at 20 and be 585 high.
TEST_F(DockingTest, ControlPanelContentIsLaidOutBelowTheTitleBar)
{
    TKestDockControlPanel *P = Manager->AddDockPanel("P", Area::RightDockPanelArea, nullptr);
    auto *Content = new QWidget;
    P->SetContent(Content);
    const int H = P->GetTitleBar()->GetDefaultSize().height();
    EXPECT_EQ(P->GetTitleBar()->geometry(), QRect(0, 0, 150, H));
    EXPECT_EQ(Content->geometry(), QRect(0, H, 150, 605 - H));
    P->SetContent(nullptr);
    EXPECT_EQ(Content->parent(), nullptr); // kept, without parent
    delete Content;
}

TEST_F(DockingTest, PanelWithoutContentPaintsItsPlaceholder)
{
    TKestDockControlPanel *P = Manager->AddDockPanel("Settings", TSizeF(400, 200), Area::RightDockPanelArea, nullptr);
    EXPECT_EQ(P->PlaceholderText(), "The panel \"Settings\" is not configured to show content.");
    const QImage Image = Render(P);
    const int H = P->GetTitleBar()->GetDefaultSize().height();
    // A point 10 pixels in from the left and below the title bar lies inside the frame but away
    // from the message, so it shows the bare background. The next check takes the frame's own
    // corner.
    EXPECT_EQ(Image.pixel(10, H + 10), KestDockConst::EmptyPanelColor);
    EXPECT_EQ(Image.pixel(0, H), KestDockConst::PlaceholderFrameColor);
    // A band 12 pixels high around the middle of the area below the title bar, where the message
    // stands. A frame one pixel wide adds only 24 pixels to the count, two sides of 12, so more
    // than 50 cannot be reached without the text.
    const QRect Middle(0, H + (Image.height() - H) / 2 - 6, Image.width(), 12);
    EXPECT_GT(CountOtherPixels(Image, Middle, {KestDockConst::EmptyPanelColor}), 50);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "DockPanelPlaceholder");

    P->SetContent(new QWidget);
    const QImage WithContent = Render(P);
    EXPECT_NE(WithContent.pixel(10, H + 10), KestDockConst::EmptyPanelColor);
}

// ---------------------------------------------------------------------------------
// Central panel

TEST_F(DockingTest, CentralPanelPlaceholderAndContent)
{
    // With no other panel docked, the central panel fills the form, and the bands below can be
    // given in fixed pixels.
    Form->resize(500, 200);
    const QImage Image = Render(Central());
    EXPECT_EQ(Image.pixel(0, 0), KestDockConst::CentralPanelColor);
    EXPECT_EQ(Image.pixel(20, 20), KestDockConst::CentralPanelColor);
    // The message and the logo stand in the middle band only.
    EXPECT_GT(CountOtherPixels(Image, QRect(0, 80, 500, 40), {KestDockConst::CentralPanelColor}), 100);
    EXPECT_EQ(CountOtherPixels(Image, QRect(0, 0, 500, 60), {KestDockConst::CentralPanelColor}), 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "DockCentralPlaceholder");

    auto *Content = new QWidget;
    Manager->SetCentralControl(Content);
    EXPECT_EQ(Manager->CentralControl(), Content);
    EXPECT_EQ(Content->geometry(), QRect(0, 0, 500, 200));
    // The content now paints no background of its own, so anything the central panel still drew
    // would show through. Finding only the background colour in the band proves that message and
    // logo are gone, not just covered.
    Content->setAttribute(Qt::WA_NoSystemBackground);
    const QImage WithContent = Render(Central());
    EXPECT_EQ(CountOtherPixels(WithContent, QRect(0, 80, 500, 40), {KestDockConst::CentralPanelColor}), 0);
    // Replacing the content detaches the old control without freeing it.
    Manager->SetCentralControl(nullptr);
    EXPECT_EQ(Content->parent(), nullptr);
    delete Content;
}

// A hidden central panel counts as empty. The single group left takes the whole site, no splitter
// remains beside it, and the minimum size drops to zero so that it sets no limit on the others.
TEST_F(DockingTest, HiddenCentralPanelLetsTheOthersCloseTheGap)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    Manager->SetCentralPanelVisible(false);
    EXPECT_TRUE(Central()->IsEmpty());
    EXPECT_EQ(GroupOf(A)->GetGeometry(), TRectF(0, 0, 1005, 605));
    EXPECT_EQ(Root()->SplitterCount(), 0);
    TKestDockMinMaxSize Limits;
    Central()->GetMinMaxData(Limits);
    EXPECT_EQ(Limits.MinSize, TSizeF(0, 0));
    ExpectSane();
}

// ---------------------------------------------------------------------------------
// Title bar

TEST_F(DockingTest, TitleBarPlacesButtonsFromTheRight)
{
    TKestDockTitleBar Bar(Manager, nullptr);
    const TRectF A(3, 3, 197, 21);
    // No buttons: the text runs to the last gap.
    EXPECT_EQ(Bar.ElementRect(TKestDockTitleBar::Role::Text, A), TRectF(3, 3, 195, 21));
    Bar.SetDockFeatures(DefaultDockPanelFeatures);
    // The area's right edge is 197. With a gap of 2 the first button ends at 195, and being 15
    // wide it starts at 180; around the middle height of 12 it runs from 4.5 to 19.5. Each further
    // button stands 17 to the left, 15 plus the gap, and the text ends 2 before the last one, at
    // 144.
    EXPECT_EQ(Bar.ElementRect(TKestDockTitleBar::Role::CloseButton, A), TRectF(180, 4.5f, 195, 19.5f));
    EXPECT_EQ(Bar.ElementRect(TKestDockTitleBar::Role::AutohideButton, A), TRectF(163, 4.5f, 178, 19.5f));
    EXPECT_EQ(Bar.ElementRect(TKestDockTitleBar::Role::MenuButton, A), TRectF(146, 4.5f, 161, 19.5f));
    EXPECT_EQ(Bar.ElementRect(TKestDockTitleBar::Role::Text, A), TRectF(3, 3, 144, 21));
    Bar.SetAutoHideButtonVisible(false);
    // The menu button moves into the place of the hidden one, so hiding a button leaves no hole in
    // the row.
    EXPECT_EQ(Bar.ElementRect(TKestDockTitleBar::Role::MenuButton, A), TRectF(163, 4.5f, 178, 19.5f));
    EXPECT_EQ(Bar.GetDefaultSize(), QSize(100, 6 + Bar.fontMetrics().height()));
}

TEST_F(DockingTest, TitleBarPaintsBackgroundTitleAndButtons)
{
    TKestDockControlPanel *P = Manager->AddDockPanel("Explorer", Area::RightDockPanelArea, nullptr);
    TKestDockTitleBar *Bar = P->GetTitleBar();
    const QImage Image = Render(Bar);
    const QRgb Base = 0xFFFFFFFF;
    EXPECT_EQ(Image.pixel(1, 1), Base);
    // The element rectangle has float coordinates and is brought to whole pixels at scale 1 to
    // match the rendered image.
    const QRect Text = ScaleRect(Bar->ElementRect(TKestDockTitleBar::Role::Text, Bar->TitleAreaRect()), 1).ToQRect();
    EXPECT_GT(CountOtherPixels(Image, Text, {Base}), 20);
    for (TKestDockTitleBarButton *Button : {Bar->CloseButton(), Bar->AutoHideButton(), Bar->MenuButton()})
        EXPECT_GT(CountOtherPixels(Image, Button->geometry(), {Base}), 5) << int(Button->GetRole());
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "DockTitleBar");

    // The pinned look differs from the pin.
    const QImage Pin = Render(Bar->AutoHideButton());
    // The first picture has to be taken before this call, since it is the one the new look is
    // compared with.
    Bar->SetAutoHideButtonState(true);
    EXPECT_NE(Render(Bar->AutoHideButton()), Pin);
}

TEST_F(DockingTest, TitleBarCloseButtonClosesTheActivePanel)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    // B was added last and is the active tab, so the click reaches its title bar. By default only
    // that panel closes and A stays.
    QTest::mouseClick(B->GetTitleBar()->CloseButton(), Qt::LeftButton);
    EXPECT_TRUE(B->IsClosed());
    EXPECT_FALSE(A->IsClosed());
    Manager->ShowDockPanel(B, false);
    // The same click now has to close the whole group. B was shown again first, so that the group
    // holds two panels once more.
    Manager->SetCloseGroupOnButtonClick(true);
    QTest::mouseClick(B->GetTitleBar()->CloseButton(), Qt::LeftButton);
    EXPECT_TRUE(A->IsClosed());
    EXPECT_TRUE(B->IsClosed());
    ExpectSane();
}

// ---------------------------------------------------------------------------------
// Tab bar and tab group

TEST_F(DockingTest, TabBarPlacesItsTabControlOnEachSide)
{
    // The tab control is 25 deep in a strip of 30 and lies against the side that faces the panels.
    // The 5 pixels left over are on the outer edge: below for a bottom strip, above for a top one,
    // and likewise at the sides.
    struct Case
    {
        TKestDockTabPosition Position;
        QSize Bar;
        QRect Expected;
    };
    const Case Cases[] = {
        {TKestDockTabPosition::BottomTabPosition, {300, 30}, {0, 0, 300, 25}},
        {TKestDockTabPosition::TopTabPosition, {300, 30}, {0, 5, 300, 25}},
        {TKestDockTabPosition::LeftTabPosition, {30, 300}, {5, 0, 25, 300}},
        {TKestDockTabPosition::RightTabPosition, {30, 300}, {0, 0, 25, 300}},
    };
    for (const Case &C : Cases) {
        TKestDockTabBar Bar(Manager);
        Bar.SetTabPosition(C.Position);
        Bar.resize(C.Bar);
        Bar.show();
        EXPECT_EQ(Bar.TabControl()->geometry(), C.Expected) << int(C.Position);
    }
    TKestDockTabBar Bar(Manager);
    // The qualified call goes past any override to the plain widget hint, which is what a strip
    // without tabs reports. With a tab in it, a strip at the left is as wide as the tab plus those
    // 5 pixels.
    EXPECT_EQ(Bar.GetDefaultSize(), Bar.QWidget::sizeHint());
    Bar.SetTabPosition(TKestDockTabPosition::LeftTabPosition);
    Bar.AddPanel(new TKestDockControlPanel(Manager, "A"));
    const QSize Tab = Bar.TabControl()->tabRect(0).size();
    EXPECT_EQ(Bar.GetDefaultSize(), QSize(Tab.width() + 5, Tab.height()));
}

// A strip given its panels at once measures its tabs only at the last one: the tabs
// must end where a QTabBar that measured each of them puts them.
TEST_F(DockingTest, TabStripGivenItsPanelsAtOnceLaysTabsOutLikeQTabBar)
{
    TKestDockTabBar Bar(Manager);
    // Has to come before the plain bar is made, because that one copies the tab control's shape.
    Bar.SetTabPosition(TKestDockTabPosition::BottomTabPosition);
    const std::unique_ptr<QTabBar> Plain = FillStripAndPlainTabBar(Bar, {"A", "A much longer title", "Mid title"});
    // The strip is given back its own panels in the same order. Filling it again must leave three
    // tabs, not six, and the same tab places as before.
    std::vector<TKestDockControlPanel *> Panels;
    for (int I = 0; I < Bar.GetPanelCount(); ++I)
        Panels.push_back(Bar.GetPanelByIndex(I));
    Bar.SetPanels(Panels); // a strip filled again lays out from scratch
    ASSERT_EQ(Bar.TabControl()->count(), 3);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Bar.TabControl()->tabRect(I), Plain->tabRect(I)) << I;
        EXPECT_GT(Bar.TabControl()->tabRect(I).width(), 0) << I;
    }
}

// The tab control keeps its tabs' measures between layouts: at every width, after a
// font change, a style sheet and with another tab selected it lays them out as a
// QTabBar does.
TEST_F(DockingTest, TabStripReusesItsMeasuresOnlyWhileTheyHold)
{
    TKestDockTabBar Bar(Manager);
    Bar.SetTabPosition(TKestDockTabPosition::BottomTabPosition);
    const QStringList Titles{"First", "A much longer title", "Mid title", "Last"};
    const std::unique_ptr<QTabBar> PlainBar = FillStripAndPlainTabBar(Bar, Titles);
    QTabBar &Plain = *PlainBar;
    // Shown, so that each resize lays the tabs out at once.
    Bar.show();
    Plain.show();
    // The plain bar takes the size of the strip's tab control and not the nominal width, so both
    // have exactly the same room. The index and the width in the message tell which step went
    // wrong.
    auto ExpectSameTabs = [&](int Width, const char *When) {
        Bar.resize(Width, 40);
        Plain.resize(Bar.TabControl()->size());
        EXPECT_EQ(Bar.TabControl()->sizeHint(), Plain.sizeHint()) << When << " " << Width;
        for (int I = 0; I < Plain.count(); ++I)
            EXPECT_EQ(Bar.TabControl()->tabRect(I), Plain.tabRect(I)) << When << " " << Width << " tab " << I;
    };
    // The widths go down to where the tabs do not fit and then up again, so measures kept from a
    // narrow layout would show at 400.
    for (int Width : {600, 150, 90, 400})
        ExpectSameTabs(Width, "widths");
    // Noted before the font grows. The check that tabs became taller proves that the new font took
    // effect; otherwise equal tabs would prove nothing.
    const int Height = Plain.tabRect(0).height();
    QFont Large = Plain.font();
    Large.setPointSizeF(Large.pointSizeF() * 2);
    Bar.TabControl()->setFont(Large);
    Plain.setFont(Large);
    for (int Width : {800, 200})
        ExpectSameTabs(Width, "font");
    EXPECT_GT(Plain.tabRect(0).height(), Height);
    // A style sheet that widens the selected tab.
    const QString Sheet = QStringLiteral("QTabBar::tab:selected { padding-left: 30px; }");
    Bar.TabControl()->setStyleSheet(Sheet);
    Plain.setStyleSheet(Sheet);
    ExpectSameTabs(900, "style");
    // The style sheet adds its padding to the selected tab alone, so the extra width has to move
    // to index 2 here although neither font nor style has changed.
    Bar.SetCurrentIndex(2);
    Plain.setCurrentIndex(2);
    ExpectSameTabs(900, "selection");
}

// A panel behind another tab is not resized with its group; it takes the group's
// present geometry when it comes to the front.
TEST_F(DockingTest, APanelBehindAnotherTabTakesItsGeometryWhenShown)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::BottomDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    ASSERT_EQ(GroupOf(A)->ActivePanel(), B);
    // A is behind B at this point, so the resize reaches only B. A's old geometry is out of date
    // until it is activated.
    Form->resize(700, 450);
    Manager->RecalcDockLayout();
    ASSERT_TRUE(A->isHidden());
    GroupOf(A)->SetActivePanel(A, false, true);
    ASSERT_FALSE(A->isHidden());
    const TRectF R = A->GetGeometry();
    EXPECT_EQ(R.Width(), 700);
    // The layout works in floats and the widget in whole pixels, rounded to the nearest with
    // halves going to the even number, so 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(A->geometry(), QRect(RoundHalfEven(R.Left), RoundHalfEven(R.Top), RoundHalfEven(R.Width()),
                                   RoundHalfEven(R.Height())));
    // The title bar is a child of the panel, so its width shows that the inside was laid out again
    // too, not only the outer frame.
    EXPECT_EQ(A->GetTitleBar()->width(), 700);
    EXPECT_EQ(B->geometry().size(), A->geometry().size());
    ExpectSane();
}

// Takes one group through its whole life, from one panel to three and back down to none. The strip
// appears with the second panel and goes again when a single one is left.
TEST_F(DockingTest, TabGroupShowsTabsForTwoOrMorePanels)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    EXPECT_FALSE(Group->IsTabsVisible());
    EXPECT_TRUE(Group->PanelTabBar()->isHidden());
    EXPECT_EQ(A->GetGeometry(), Group->LocalRect());

    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    TKestDockControlPanel *C = Manager->AddDockPanel("C", Area::InsideDockPanelArea, A);
    ASSERT_EQ(GroupOf(C), Group);
    EXPECT_TRUE(Group->IsTabsVisible());
    const QRect Strip = Group->PanelTabBar()->geometry();
    EXPECT_EQ(Strip.left(), 3);
    // QRect's bottom() is the last row inside, so adding 1 gives the edge, which is the site's
    // full height.
    EXPECT_EQ(Strip.bottom() + 1, 605);
    EXPECT_EQ(Strip.width(), 150);
    // The active panel gets what the strip leaves over: a strip 25 high would leave it 580 of the
    // 605.
    EXPECT_EQ(C->GetGeometry(), TRectF(0, 0, 150, 605 - Strip.height()));
    EXPECT_EQ(Group->ActivePanel(), C);
    EXPECT_TRUE(C->isVisible());
    EXPECT_FALSE(A->isVisible());
    EXPECT_EQ(Group->PanelTabBar()->CurrentIndex(), 2);
    ExpectSane();

    // Clicking another tab activates its panel.
    QTabBar *Tabs = Group->PanelTabBar()->TabControl();
    // A real click in the middle of the first tab has to change both the group's active panel and
    // the one the manager counts as active.
    QTest::mouseClick(Tabs, Qt::LeftButton, {}, Tabs->tabRect(0).center());
    EXPECT_EQ(Group->ActivePanel(), A);
    EXPECT_EQ(Manager->GetActiveDockPanel(), A);

    // Removing the active panel of (A, B, C) activates the last one left.
    Manager->CloseDockPanel(A);
    // B and C are left, and C as the last of them comes to the front. Its index in the strip is
    // now 1, one lower than before, as A's tab is gone.
    EXPECT_EQ(Group->ActivePanel(), C);
    EXPECT_EQ(Group->PanelTabBar()->CurrentIndex(), 1);
    Manager->CloseDockPanel(B);
    EXPECT_FALSE(Group->IsTabsVisible());
    Manager->CloseDockPanel(C);
    // The emptied group stays in being as a place its panels can return to, but takes up no room
    // and has no active panel.
    EXPECT_TRUE(Group->IsPreserved());
    EXPECT_TRUE(Group->GetGeometry().IsEmpty());
    EXPECT_EQ(Group->ActivePanel(), nullptr);
    ExpectSane();
}

TEST_F(DockingTest, TabGroupLimitsAndAssign)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::InsideDockPanelArea, A);
    A->setMinimumSize(50, 40);
    B->setMinimumSize(70, 20);
    TKestDockTabbedLayoutPanel *Group = GroupOf(A);
    TKestDockMinMaxSize Limits;
    Group->GetMinMaxData(Limits);
    const int T = Group->PanelTabBar()->GetDefaultSize().height() - 1;
    // The group has to fit whichever panel is in front, so it takes the larger value in each
    // direction: width 70 from B, height 40 from A. T, the strip's default height less one pixel,
    // comes on top.
    EXPECT_EQ(Limits.MinSize, TSizeF(70, 40 + T));
    EXPECT_EQ(Limits.MaxSize, TSizeF(10000, 10000));

    // Between the clone and the insert the panels sit in a group outside the tree. The update is
    // held open so that no layout runs on that state.
    Manager->BeginUpdate();
    auto *Copy = static_cast<TKestDockTabbedLayoutPanel *>(Group->Clone(nullptr));
    // Cloning moves the panels over and does not copy them: the new group holds the very same A
    // and B with B still active, and the old one is left empty but preserved.
    EXPECT_EQ(Copy->ChildPanelList(), (TKestDockPanelArray{A, B}));
    EXPECT_EQ(Copy->ActivePanel(), B);
    EXPECT_TRUE(Group->IsPreserved());
    Manager->InsertDockPanel(Copy, Area::LeftDockPanelArea, nullptr);
    Manager->EndUpdate();
    // The clone with both panels stands at the left of the central panel, and the emptied original
    // is still in its place at the right.
    EXPECT_EQ(SiteShape(), "S|(T[A,B],C,S-(T[]))");
    ExpectSane();
}

// ---------------------------------------------------------------------------------
// Layout panel searches and dock rules

TEST_F(DockingTest, FindPanelsAndAllowedAreas)
{
    TKestDockControlPanel *A = Manager->AddDockPanel("A", Area::RightDockPanelArea, nullptr);
    TKestDockControlPanel *B = Manager->AddDockPanel("B", Area::BottomDockPanelArea, A);
    EXPECT_EQ(Root()->FindPanels(KestDockClass::ControlPanel), (TKestDockPanelArray{A, B}));
    EXPECT_EQ(Root()->FindPanels(KestDockClass::TabbedLayout), (TKestDockPanelArray{GroupOf(A), GroupOf(B)}));
    // A group without panels is skipped by the search even when the search starts at that group
    // and asks for its class.
    auto *Empty = new TKestDockTabbedLayoutPanel(Manager);
    EXPECT_TRUE(Empty->IsEmpty());
    EXPECT_TRUE(Empty->FindPanels(KestDockClass::TabbedLayout).empty());

    // A permits only the left area and B only the top. Asked about the column holding both, the
    // root accepts left and top, so one panel that permits an area is enough. Right is refused
    // since neither permits it.
    A->SetAllowedAreas(TKestDockPanelAreas{TKestDockPanelArea::LeftDockPanelArea});
    B->SetAllowedAreas(TKestDockPanelAreas{TKestDockPanelArea::TopDockPanelArea});
    auto *Column = GroupOf(A)->GetParentPanel();
    EXPECT_TRUE(Root()->CanDock(Area::LeftDockPanelArea, Column, false));
    EXPECT_TRUE(Root()->CanDock(Area::TopDockPanelArea, Column, false));
    EXPECT_FALSE(Root()->CanDock(Area::RightDockPanelArea, Column, false));
    EXPECT_FALSE(Root()->CanDock(NoDockPanelArea, Column, false));
    // A group with no panels is refused even where the column was accepted, because there is no
    // panel in it to permit the area.
    EXPECT_FALSE(Root()->CanDock(Area::LeftDockPanelArea, Empty, false));
    Manager->BeginUpdate();
    Engine()->SetLayoutDirty();
    Manager->EndUpdate();
}

// A group with more tabs than its strip holds: each tab keeps its whole title (only a
// title longer than the strip is cut), the strip shows whole tabs only, and every tab
// can be scrolled to and selected. Swept over tab counts, group widths and the tab
// brought into view.
TEST_F(DockingTest, TabsThatDoNotFitKeepTheirTitlesAndScrollIntoViewWhole)
{
    // Width is the width asked for the docked group. LongTitles marks the case in which titles are
    // wider than the strip and may be cut.
    struct Case
    {
        int Tabs;
        float Width;
        bool LongTitles;
    };
    const Case Cases[] = {{500, 250, false}, {40, 250, false}, {12, 180, false}, {60, 400, false},
                          {5, 250, true},    {3, 600, false}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Tabs << " tabs in " << C.Width << (C.LongTitles ? " with long titles" : ""));
        SetUp();
        const auto Title = [&](int I) {
            return C.LongTitles ? QString("Market analysis of the whole quarter, part %1").arg(I)
                                : QString("Market %1").arg(I);
        };
        TKestDockControlPanel *First = Manager->AddDockPanel(Title(0), TSizeF(C.Width, 300), Area::LeftDockPanelArea, nullptr);
        // All further tabs go in within one update, so the layout waits until the last of up to
        // 500 panels has been added.
        Manager->BeginUpdate();
        for (int I = 1; I < C.Tabs; ++I)
            Manager->AddDockPanel(Title(I), Area::InsideDockPanelArea, First);
        Manager->EndUpdate();
        Manager->RecalcDockLayout();
        TKestDockTabbedLayoutPanel *Group = GroupOf(First);
        ASSERT_EQ(Group->GetGeometry().Width(), C.Width);
        QTabBar *Tabs = Group->PanelTabBar()->TabControl();
        ASSERT_EQ(Tabs->count(), C.Tabs);
        const QFontMetrics Metrics(Tabs->font());
        // The rectangle around the visible scroll buttons. It stays empty when all tabs fit and so
        // also tells whether the strip overflows.
        QRect Buttons;
        for (QAbstractButton *B : Tabs->findChildren<QAbstractButton *>())
            if (B->isVisible())
                Buttons |= B->geometry();
        const bool Overflows = !Buttons.isEmpty();
        // Problems are gathered as text and compared once at the end, so a run lists every bad tab
        // and does not stop at the first.
        QString Problems;
        // The strip is right as soon as it is laid out or scrolled, before any event.
        const auto CheckShown = [&](const char *When) {
            // What the strip shows of its tabs: all of it, or its mask, less the buttons.
            QRegion Shown = Tabs->mask().isEmpty() ? QRegion(Tabs->rect()) : Tabs->mask();
            Shown -= Buttons;
            int Whole = 0;
            for (int I = 0; I < Tabs->count(); ++I) {
                const QRect R = Tabs->tabRect(I);
                // The part of the tab that can really be seen. An empty part means the tab is
                // scrolled out, which is fine; anything between nothing and the full rectangle is
                // a tab shown cut.
                const QRegion Seen = Shown.intersected(R);
                if (Seen.isEmpty())
                    continue;
                if (Seen != QRegion(R))
                    Problems += QString("%1: tab %2 shown cut; ").arg(When).arg(I);
                const int Text = Metrics.horizontalAdvance(Tabs->tabText(I));
                // Long titles are left out because they may be cut to the strip's room. A short
                // title must have at least the width of its text.
                if (!C.LongTitles && R.width() < Text)
                    Problems += QString("%1: tab %2 %3 px for a %4 px title; ").arg(When).arg(I).arg(R.width()).arg(Text);
                ++Whole;
            }
            if (Whole == 0)
                Problems += QString("%1: no tab shown; ").arg(When);
        };
        CheckShown("laid out");
        // Of the cases only three short titles in a width of 600 fit. Five tabs overflow a strip
        // of 250 because their titles are long.
        EXPECT_EQ(Overflows, C.Tabs > 3 || C.LongTitles);
        // Every tab can be brought into view whole and selected.
        for (const int I : {0, C.Tabs / 2, C.Tabs - 1, 1}) {
            Tabs->setCurrentIndex(I);
            const QRegion Shown = (Tabs->mask().isEmpty() ? QRegion(Tabs->rect()) : Tabs->mask()) - Buttons;
            if (Shown.intersected(Tabs->tabRect(I)) != QRegion(Tabs->tabRect(I)))
                Problems += QString("tab %1 selected but not shown whole; ").arg(I);
            CheckShown("selected");
        }
        EXPECT_EQ(Group->ActivePanel(), Group->PanelTabBar()->GetPanelByIndex(1));
        // The scroll buttons step through the tabs to either end.
        if (Overflows) {
            QAbstractButton *Left = nullptr, *Right = nullptr;
            // The buttons are told apart by position: the one at the left edge of their common
            // rectangle is Left, the other Right.
            for (QAbstractButton *B : Tabs->findChildren<QAbstractButton *>())
                (B->geometry().left() == Buttons.left() ? Left : Right) = B;
            ASSERT_TRUE(Left && Right);
            // Clicking stops when the button goes disabled at the end of the strip. One click per
            // tab is the upper limit, so a button that stayed enabled would fail the checks below
            // and not hang the test.
            for (int Click = 0; Click < C.Tabs && Right->isEnabled(); ++Click)
                Right->click();
            CheckShown("scrolled to the end");
            // The check before this one rules out cut tabs but does not say which are shown, so
            // the last tab is looked for by itself.
            EXPECT_FALSE(((Tabs->mask().isEmpty() ? QRegion(Tabs->rect()) : Tabs->mask()) - Buttons)
                             .intersected(Tabs->tabRect(C.Tabs - 1)).isEmpty());
            for (int Click = 0; Click < C.Tabs && Left->isEnabled(); ++Click)
                Left->click();
            CheckShown("scrolled to the start");
            EXPECT_FALSE(((Tabs->mask().isEmpty() ? QRegion(Tabs->rect()) : Tabs->mask()) - Buttons)
                             .intersected(Tabs->tabRect(0)).isEmpty());
        }
        EXPECT_EQ(Problems, QString());
        KEST_SAVE_IMAGE_ON_FAILURE(Form->grab().toImage(), "dock-tabs-overflow");
        ExpectSane();
    }
}
