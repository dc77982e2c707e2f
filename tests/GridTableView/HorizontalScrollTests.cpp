// Horizontal scrolling with fixed column blocks: the focused column comes into view
// between the blocks, editors open only where they can be seen, and every row that moves
// is repainted, frozen rows included.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridTableCells.h"
#include "KestGridTableRowsLayout.h"
#include "KestScrollable.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>

#include <gtest/gtest.h>

using namespace KestKeys;

namespace {

class HorizontalScroll : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

void PressKey(TTableTestGrid &Grid, uint16_t Key)
{
    char16_t Char = 0;
    Grid.View().ViewKeyDown(Key, Char, {});
    Grid.Layout();
}

// Ten columns of 100 px in a 600 px view: 0 fixed left, 8 and 9 fixed right, so the
// room between the blocks is about 300 px and most scrolled columns lie behind a block.
void FixColumns(TTableTestGrid &Grid)
{
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
        Grid.Column(Index).SetWidth(100);
    Grid.Column(0).SetFixedKind(FixedLeft);
    Grid.Column(8).SetFixedKind(FixedRight);
    Grid.Column(9).SetFixedKind(FixedRight);
    Grid.Layout();
}

// Collects the regions the host is asked to paint.
class TPaintRecorder : public QObject
{
public:
    QRegion Painted;
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(Event)->region();
        return false;
    }
};

} // namespace

TEST_F(HorizontalScroll, TheFocusedColumnComesIntoViewBetweenTheFixedBlocks)
{
    // Right through every column and back with Left: each scrolled column shows whole
    // between the blocks once focused.
    TTableTestGrid Grid(10, 20);
    FixColumns(Grid);
    Grid.View().SetCellFocus(0, 0, {}, {eaOtherMouseEvents});
    for (int Step = 1; Step < 10; ++Step) {
        PressKey(Grid, vkRight);
        const int Focused = Grid.View().GetFocusedColumnIndex();
        EXPECT_EQ(Grid.View().GetColumnSeenWidth(&Grid.Column(Focused)), 100) << "right to " << Focused;
    }
    for (int Step = 8; Step >= 0; --Step) {
        PressKey(Grid, vkLeft);
        const int Focused = Grid.View().GetFocusedColumnIndex();
        EXPECT_EQ(Grid.View().GetColumnSeenWidth(&Grid.Column(Focused)), 100) << "left to " << Focused;
    }
    EXPECT_EQ(Grid.View().GetFocusedColumnIndex(), 0);
    EXPECT_EQ(Grid.Header().ScrollX(), 0);
}

TEST_F(HorizontalScroll, AColumnWiderThanTheRoomShowsItsLeftEdge)
{
    TTableTestGrid Grid(10, 20);
    FixColumns(Grid);
    Grid.Column(6).SetWidth(500);
    Grid.Layout();
    Grid.View().SetCellFocus(0, 6, {}, {eaActivateByKeyboardFocus});
    Grid.Layout();
    int Left = 0, Right = 0;
    Grid.View().GetScrolledRoom(Left, Right);
    EXPECT_EQ(Grid.Cell(6).GetLeft() - Grid.Header().ScrollX(), Left);
    EXPECT_EQ(Grid.View().GetColumnSeenWidth(&Grid.Column(6)), Right - Left);
}

TEST_F(HorizontalScroll, ReturnOpensTheEditorOnlyWhereItCanBeSeen)
{
    // The bar moved the focused column behind the right block: Return brings it back and
    // edits there.
    {
        TTableTestGrid Grid(10, 20);
        FixColumns(Grid);
        Grid.View().SetCellFocus(0, 3, {}, {eaOtherMouseEvents});
        Grid.View().GetLayout()->ScrollHor()->SetValue(Grid.View().GetLayout()->ScrollHor()->Max());
        Grid.Layout();
        ASSERT_EQ(Grid.View().GetColumnSeenWidth(&Grid.Column(3)), 0);
        PressKey(Grid, vkReturn);
        EXPECT_TRUE(Grid.View().IsEditing());
        EXPECT_EQ(Grid.View().GetColumnSeenWidth(&Grid.Column(3)), 100);
    }
    // The fixed blocks fill the view: a scrolled column can never be seen, and no editor
    // opens on it.
    {
        TTableTestGrid Grid(10, 20);
        FixColumns(Grid);
        Grid.Column(0).SetWidth(300);
        Grid.Column(8).SetWidth(200);
        Grid.Column(9).SetWidth(200);
        Grid.Layout();
        Grid.View().SetCellFocus(0, 4, {}, {eaActivateByKeyboardFocus});
        Grid.Layout();
        ASSERT_EQ(Grid.View().GetColumnSeenWidth(&Grid.Column(4)), 0);
        PressKey(Grid, vkReturn);
        EXPECT_FALSE(Grid.View().IsEditing());
        PressKey(Grid, vkF2);
        EXPECT_FALSE(Grid.View().IsEditing());
        // A fixed column still edits.
        Grid.View().SetCellFocus(0, 8, {}, {eaActivateByKeyboardFocus});
        PressKey(Grid, vkReturn);
        EXPECT_TRUE(Grid.View().IsEditing());
    }
}

TEST_F(HorizontalScroll, FrozenRowsArePaintedAgainWhenTheViewScrolls)
{
    // Row 5 frozen at the top: a horizontal scroll asks for their area to be
    // painted again, as it does for the scrolled rows below.
    TTableTestGrid Grid(10, 40);
    FixColumns(Grid);
    TKestGridModelController *Controller = Grid.View().GetModelController();
    Controller->SetFrozenPlace(FrozenTop);
    Controller->GetGridRow(5)->SetFrozen(true);
    Grid.Grid().show();
    QApplication::processEvents();
    Grid.Layout();
    QApplication::processEvents();
    TKestGridTableVirtualRow *Frozen = nullptr;
    TKestGridVirtualRowsLayout *Rows = Grid.View().GetRowsLayout();
    for (int Index = 0; Index < Rows->PoolSize(); ++Index)
        if (Rows->PoolRow(Index)->GetType() == FrozenData)
            Frozen = Rows->PoolRow(Index);
    ASSERT_NE(Frozen, nullptr);

    TPaintRecorder Recorder;
    Grid.Grid().installEventFilter(&Recorder);
    Grid.View().GetLayout()->ScrollHor()->SetValue(150);
    QApplication::processEvents();
    Grid.Grid().removeEventFilter(&Recorder);

    const TPoint TopLeft = Frozen->GetDataRowGP()->MapToSite(TPoint(0, 0));
    // The middle of the room between the fixed blocks (about 100..400).
    const QRect Row(250, TopLeft.Y, 100, Frozen->GetDataRowGP()->GetHeight());
    EXPECT_TRUE(Recorder.Painted.contains(Row.adjusted(0, 1, 0, -1)))
        << "painted " << Recorder.Painted.boundingRect().top() << ".." << Recorder.Painted.boundingRect().bottom()
        << ", frozen row at " << Row.top();
}

// Widths that zoom to fractions of a pixel: the scroll range ends at the last column's right
// edge, as the cells are laid out, at every zoom.
TEST_F(HorizontalScroll, TheRangeEndsAtTheLastColumnWithFractionalWidths)
{
    for (const float Zoom : {0.9f, 1.1f, 1.3f, 1.5f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << Zoom);
        TTableTestGrid Grid(10, 20);
        for (int Index = 0; Index < 10; ++Index)
            Grid.Column(Index).SetWidth(float(101 + 7 * Index));
        Grid.Options().SetZoomFactor(Zoom);
        Grid.Layout();
        const TKestGraphicScrollBar *Bar = Grid.View().GetLayout()->ScrollHor();
        ASSERT_GT(Bar->Max(), 0);
        EXPECT_EQ(Bar->Max() + Bar->ViewportSize(), Grid.Cell(9).GetRect().Right);
    }
}
