/*
 * Arranges plain child widgets inside a container and compares their geometry with rectangles
 * worked out by hand. SetPadding, SetMargins and SetAlign describe the arrangement, and the layout
 * attached to the container carries it out: top and bottom children first, then left and right
 * ones, with the client child taking what remains. One table covers still arrangements; the other
 * tests change sizes, margins, alignment or visibility and check that the rest follows. Where a
 * result depends on show or resize events, the events are processed before geometry is read.
 */
#include "KestAlignLayout.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// GoogleTest finds this by the argument's namespace, so it has to stay in the global one, where
// QRect lives, and not move into the unnamed namespace below. A failure then reads "(0, 20 30x70)"
// instead of raw bytes.
inline void PrintTo(const QRect &R, std::ostream *Os)
{
    *Os << "(" << R.x() << ", " << R.y() << " " << R.width() << "x" << R.height() << ")";
}

namespace {

struct TChild
{
    TAlignLayout Align;
    QRect Initial;     // geometry before arranging (its size is the kept extent)
    QMargins Margins;
    // Relative to the container, with padding and margins already taken off.
    QRect Expected;
};

struct TAlignCase
{
    const char *Name;
    QSize Container;
    QMargins Padding;
    std::vector<TChild> Children;
};

const QMargins NoMargins;

// In the padding case, 200 by 100 less the padding leaves x from 5 to 193 and y from 6 to 92. The
// top child's margins put it at (6, 8) with width 188 - 1 - 3 = 184, and it uses 2 + 20 + 4 = 26,
// so the next child starts at y 32. The left child begins at 5 + 10 = 15 and ends at 45; the
// client, with margins of 2, gets x 47, y 34 and 144 by 56. In the last case the bottom child
// wants 30 but only 50 - 40 = 10 is left.
const TAlignCase AlignCases[] = {
    {"edges then client",
     {200, 100}, NoMargins,
     {{TAlignLayout::Top, {0, 0, 50, 20}, NoMargins, {0, 0, 200, 20}},
      {TAlignLayout::Bottom, {0, 0, 50, 10}, NoMargins, {0, 90, 200, 10}},
      {TAlignLayout::Left, {0, 0, 30, 5}, NoMargins, {0, 20, 30, 70}},
      {TAlignLayout::Right, {0, 0, 40, 5}, NoMargins, {160, 20, 40, 70}},
      {TAlignLayout::Client, {0, 0, 1, 1}, NoMargins, {30, 20, 130, 70}}}},
    {"sides inserted first still lie between top and bottom",
     {200, 100}, NoMargins,
     {{TAlignLayout::Left, {0, 0, 30, 5}, NoMargins, {0, 20, 30, 80}},
      {TAlignLayout::Client, {0, 0, 1, 1}, NoMargins, {30, 20, 170, 80}},
      {TAlignLayout::Top, {0, 0, 50, 20}, NoMargins, {0, 0, 200, 20}}}},
    {"same edge stacks in insertion order",
     {100, 100}, NoMargins,
     {{TAlignLayout::Top, {0, 0, 10, 10}, NoMargins, {0, 0, 100, 10}},
      {TAlignLayout::Top, {0, 0, 10, 15}, NoMargins, {0, 10, 100, 15}},
      {TAlignLayout::Right, {0, 0, 20, 10}, NoMargins, {80, 25, 20, 75}},
      {TAlignLayout::Right, {0, 0, 5, 10}, NoMargins, {75, 25, 5, 75}}}},
    {"padding and margins",
     {200, 100}, {5, 6, 7, 8},
     {{TAlignLayout::Top, {0, 0, 50, 20}, {1, 2, 3, 4}, {6, 8, 184, 20}},
      {TAlignLayout::Left, {0, 0, 30, 5}, {10, 0, 0, 0}, {15, 32, 30, 60}},
      {TAlignLayout::Client, {0, 0, 1, 1}, {2, 2, 2, 2}, {47, 34, 144, 56}}}},
    {"none keeps its geometry and takes no space",
     {100, 100}, NoMargins,
     {{TAlignLayout::None, {7, 8, 9, 10}, NoMargins, {7, 8, 9, 10}},
      {TAlignLayout::Client, {0, 0, 1, 1}, NoMargins, {0, 0, 100, 100}}}},
    {"kept extents are cut to the space left",
     {100, 50}, NoMargins,
     {{TAlignLayout::Top, {0, 0, 10, 40}, NoMargins, {0, 0, 100, 40}},
      {TAlignLayout::Bottom, {0, 0, 10, 30}, NoMargins, {0, 40, 100, 10}},
      {TAlignLayout::Left, {0, 0, 30, 10}, NoMargins, {0, 40, 30, 0}},
      {TAlignLayout::Client, {0, 0, 1, 1}, NoMargins, {30, 40, 70, 0}}}},
};

TEST(AlignLayoutTest, ArrangesChildrenByAlignment)
{
    for (const TAlignCase &C : AlignCases) {
        SCOPED_TRACE(C.Name);
        QWidget Window; // the container is no window, so the layout does not grow it
        QWidget Container(&Window);
        Container.resize(C.Container);
        SetPadding(&Container, C.Padding);
        std::vector<QWidget *> Widgets;
        for (const TChild &Child : C.Children) {
            auto *W = new QWidget(&Container);
            // An edge child keeps one side of this size, the height for top and bottom or the
            // width for left and right; the other side is stretched. For the client neither
            // counts.
            W->setGeometry(Child.Initial);
            SetMargins(W, Child.Margins);
            SetAlign(W, Child.Align);
            Widgets.push_back(W);
        }
        Window.show();
        QApplication::processEvents();
        // The expected rectangles hold for this container size alone, so comparing them after an
        // unwanted resize would only mislead.
        ASSERT_EQ(Container.size(), C.Container);
        for (size_t I = 0; I < Widgets.size(); ++I)
            EXPECT_EQ(Widgets[I]->geometry(), C.Children[I].Expected) << "child " << I;
    }
}

TEST(AlignLayoutTest, FollowsContainerResizesAndChildResizesFromCode)
{
    QWidget Window;
    QWidget Container(&Window);
    Container.resize(200, 100);
    auto *Top = new QWidget(&Container);
    Top->resize(10, 20);
    SetAlign(Top, TAlignLayout::Top);
    auto *Client = new QWidget(&Container);
    SetAlign(Client, TAlignLayout::Client);
    Window.show();
    QApplication::processEvents();

    Container.resize(300, 150);
    QApplication::processEvents();
    EXPECT_EQ(Top->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(Client->geometry(), QRect(0, 20, 300, 130));

    // Passes the current width unchanged, so only the height is new. The layout must take 50 as
    // the extent to keep, which leaves the client 150 - 50 = 100.
    Top->resize(Top->width(), 50);
    QApplication::processEvents();
    EXPECT_EQ(Top->geometry(), QRect(0, 0, 300, 50));
    EXPECT_EQ(Client->geometry(), QRect(0, 50, 300, 100));

    // A kept extent cut by a small container comes back when the container grows.
    Container.resize(300, 30);
    QApplication::processEvents();
    // The layout's own cut to 30 must not be mistaken for a size set by code, or the child could
    // not return to 50 below.
    EXPECT_EQ(Top->geometry(), QRect(0, 0, 300, 30));
    Container.resize(300, 150);
    QApplication::processEvents();
    EXPECT_EQ(Top->geometry(), QRect(0, 0, 300, 50));

    // A hidden child gives up its space, so the client takes the full height.
    Top->hide();
    QApplication::processEvents();
    EXPECT_EQ(Client->geometry(), QRect(0, 0, 300, 150));
}

TEST(AlignLayoutTest, FollowsNewAlignmentAndMarginsOfAnArrangedChild)
{
    QWidget Window;
    QWidget Container(&Window);
    Container.resize(200, 100);
    auto *Edge = new QWidget(&Container);
    Edge->resize(30, 20);
    SetAlign(Edge, TAlignLayout::Top);
    auto *Client = new QWidget(&Container);
    SetAlign(Client, TAlignLayout::Client);
    Window.show();
    QApplication::processEvents();
    EXPECT_EQ(Client->geometry(), QRect(0, 20, 200, 80));

    SetMargins(Edge, {0, 5, 0, 5});
    // Read without processing events first: new margins must take effect at once. The edge moves
    // to y 5 and uses 5 + 20 + 5 = 30, which leaves the client 70.
    EXPECT_EQ(Edge->geometry(), QRect(0, 5, 200, 20));
    EXPECT_EQ(Client->geometry(), QRect(0, 30, 200, 70));

    // The extent it keeps is the height it was given by code.
    SetMargins(Edge, QMargins());
    // While aligned to the top the edge was stretched to 200, so its width is set to 30 before it
    // turns to the left, where the width is the side that is kept.
    Edge->resize(30, Edge->height());
    SetAlign(Edge, TAlignLayout::Left);
    EXPECT_EQ(Edge->geometry(), QRect(0, 0, 30, 100));
    EXPECT_EQ(Client->geometry(), QRect(30, 0, 170, 100));
}

TEST(AlignLayoutTest, KeepsExtentsSetByCodeBeforeTheFirstShow)
{
    // A widget never shown gets no resize events; its new size must still count.
    QWidget Window;
    Window.resize(300, 200);
    auto *Right = new QWidget(&Window);
    SetAlign(Right, TAlignLayout::Right);
    auto *Top = new QWidget(&Window);
    SetAlign(Top, TAlignLayout::Top);
    auto *Client = new QWidget(&Window);
    SetAlign(Client, TAlignLayout::Client);
    // Sizes are set after the alignment and while nothing is shown, so the layout has to pick them
    // up without a resize event. Only the side each child keeps is changed.
    Right->resize(80, Right->height());
    Top->resize(Top->width(), 40);
    Window.show();
    QApplication::processEvents();
    EXPECT_EQ(Top->geometry(), QRect(0, 0, 300, 40));
    // The right child was added first but still lies below the top one: x is 300 - 80 = 220, and
    // the height is 200 - 40 = 160.
    EXPECT_EQ(Right->geometry(), QRect(220, 40, 80, 160));
    EXPECT_EQ(Client->geometry(), QRect(0, 40, 220, 160));
}

TEST(AlignLayoutTest, SizeHintHoldsEdgesAroundTheClient)
{
    QWidget Container;
    SetPadding(&Container, {1, 2, 3, 4});
    auto *Top = new QWidget(&Container);
    Top->resize(10, 20);
    SetMargins(Top, {0, 5, 0, 5});
    SetAlign(Top, TAlignLayout::Top);
    auto *Left = new QWidget(&Container);
    Left->resize(30, 10);
    SetAlign(Left, TAlignLayout::Left);
    auto *Client = new QLabel(QStringLiteral("client"), &Container);
    SetAlign(Client, TAlignLayout::Client);
    // Far larger than everything else, so the hint would plainly grow if an unaligned child were
    // counted.
    auto *Ignored = new QWidget(&Container);
    Ignored->setGeometry(0, 0, 1000, 1000);
    SetAlign(Ignored, TAlignLayout::None);

    TKestAlignLayout *Layout = TKestAlignLayout::Of(&Container);
    ASSERT_NE(Layout, nullptr);
    EXPECT_EQ(GetPadding(&Container), QMargins(1, 2, 3, 4));
    const QSize Label = Client->sizeHint();
    // Across: padding 1, left child 30, label, padding 3. Down: padding 2, top child with its
    // margins 5 + 20 + 5 = 30, label, padding 4. The top child's width of 10 adds nothing.
    EXPECT_EQ(Layout->sizeHint(), QSize(1 + 30 + Label.width() + 3, 2 + 30 + Label.height() + 4));
    const QSize LabelMin = Client->minimumSizeHint();
    // Only the client shrinks to its minimum; the edge children count with the same kept extents
    // as in the size hint.
    EXPECT_EQ(Layout->minimumSize(), QSize(1 + 30 + LabelMin.width() + 3, 2 + 30 + LabelMin.height() + 4));
}

} // namespace
