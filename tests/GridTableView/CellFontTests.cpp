// What reaches the cells that already exist: a zoom or font change scales their check
// boxes and sets the edit control's font without rebuilding the rows, and a cell's repaint
// takes its row's quick button along.

#include "TableTestGrid.h"

#include "KestGridCheckBoxEditor.h"
#include "KestGridModelController.h"
#include "KestGridTableCells.h"
#include "KestGridTableQuickRowButton.h"
#include "KestGridTableRowsLayout.h"
#include "TestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// These tests check that zoom, font and repaint changes reach cells already on show. The fixture
// makes one column use check boxes and renders once, so the widgets exist before a test begins.
// Each test keeps a pointer to a widget or graphic, changes an option, renders again and looks the
// object up once more, to prove that it was updated in place and not rebuilt. The lookup helpers
// search the row pool and the focused row item, because the focused row is held outside the pool.
constexpr int BoxColumn = 1;

// Searches the pool first, then accepts the focused row item only if it really holds the row asked
// for. A row that is not on show gives null, which the helpers for cells and boxes pass on.
TKestGridTableVirtualRow *FontTestRow(const TTableTestGrid &Grid, int Row)
{
    const PKestGridRow GridRow = Grid.View().GetModelController()->GetGridRow(Row);
    TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
    if (TKestGridTableVirtualRow *Virtual = Layout->FindVirtualRow(GridRow, Data))
        return Virtual;
    return Layout->GetFocusedRow()->GetGridRow() == GridRow ? Layout->GetFocusedRow() : nullptr;
}

TKestGridTableCellGraphic *FontTestCell(const TTableTestGrid &Grid, int Row, int Column)
{
    TKestGridTableVirtualRow *Virtual = FontTestRow(Grid, Row);
    return Virtual ? Virtual->GetCellGraphic(Column) : nullptr;
}

TKestGridCheckEdit *FontTestBox(const TTableTestGrid &Grid, int Row)
{
    TKestGridTableCellGraphic *Cell = FontTestCell(Grid, Row, BoxColumn);
    return Cell ? dynamic_cast<TKestGridCheckEdit *>(Cell->GetWidget()) : nullptr;
}

// The check boxes of every data row shown: the pool's and the focused row item's.
std::vector<TKestGridCheckEdit *> FontTestBoxes(const TTableTestGrid &Grid)
{
    std::vector<TKestGridCheckEdit *> Boxes;
    TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
    // Index -1 stands for the focused row item, so a pool of 5 rows makes 6 visits.
    for (int Index = -1; Index < Layout->PoolSize(); ++Index) {
        TKestGridTableVirtualRow *Row = Index < 0 ? Layout->GetFocusedRow() : Layout->PoolRow(Index);
        // A pool row or the focused row item may be of another type, and its cells must not be
        // counted as data cells.
        if (Row->GetType() != Data)
            continue;
        TKestGridTableCellGraphic *Cell = Row->GetCellGraphic(BoxColumn);
        if (auto *Box = Cell ? dynamic_cast<TKestGridCheckEdit *>(Cell->GetWidget()) : nullptr)
            Boxes.push_back(Box);
    }
    return Boxes;
}

class CellFont : public ::testing::Test
{
protected:
    CellFont()
    {
        // The editor type is set before the first render, so the cells are made with check boxes
        // from the start.
        Grid.Column(BoxColumn).SetEditorType(CheckBoxEditorType);
        Grid.Render();
    }

    TTableTestGrid Grid{3, 8};
};

} // namespace

TEST_F(CellFont, AZoomChangeScalesTheCheckBoxesOfTheRowsShownWithoutNewOnes)
{
    TKestGridCheckEdit *First = FontTestBox(Grid, 0);
    ASSERT_NE(First, nullptr);
    // Measured before the zoom is changed, this is the base for the expected sizes in the loop.
    const int NaturalSide = First->IndicatorRect().width();
    ASSERT_GT(NaturalSide, 4);
    struct Case
    {
        float Zoom;
        bool ZoomEnabled;
        float Scale;
    };
    // The third case sets a factor of 1.5 with zooming off and expects scale 1. The last keeps the
    // factor and turns zooming on, so the switch alone must bring the boxes to 1.5.
    const Case Cases[] = {{2.0f, true, 2.0f}, {0.5f, true, 0.5f}, {1.5f, false, 1.0f}, {1.5f, true, 1.5f}};
    for (const Case &C : Cases) {
        Grid.Options().SetZoomEnabled(C.ZoomEnabled);
        Grid.Options().SetZoomFactor(C.Zoom);
        const QImage Image = Grid.Render();
        EXPECT_EQ(FontTestBox(Grid, 0), First) << C.Zoom; // the same cell and box, only rescaled
        const std::vector<TKestGridCheckEdit *> Boxes = FontTestBoxes(Grid);
        EXPECT_GE(Boxes.size(), 3u) << C.Zoom;
        for (TKestGridCheckEdit *Box : Boxes)
            EXPECT_FLOAT_EQ(Box->GetScale(), C.Scale) << C.Zoom;
        // The indicator grows with the zoom, kept inside the cell's box.
        const QRect Indicator = First->IndicatorRect();
        // Halves round to the even number: a natural side of 13 gives 6 at zoom 0.5 (from 6.5) and
        // 20 at 1.5 (from 19.5). The box's height caps the result.
        EXPECT_EQ(Indicator.width(), std::min(RoundHalfEven(NaturalSide * double(C.Scale)), First->height()))
            << C.Zoom;
        EXPECT_TRUE(First->rect().contains(Indicator)) << C.Zoom;
        if (C.Zoom == 2.0f)
            SaveTestImage(Image, QStringLiteral("cell_font_zoom_2"));
    }
}

TEST_F(CellFont, TheEditControlTakesTheCellFontAtTheZoomAsTheyChange)
{
    Grid.View().SetCellFocus(0, 0, {}, {});
    ASSERT_TRUE(Grid.View().ShowEditor({eaActivateByKeyboardFocus}));
    Grid.Render();
    // This pointer is kept through the font and zoom changes below; the later comparison with the
    // cell's widget shows that the same control stayed in place.
    auto *Edit = dynamic_cast<QLineEdit *>(FontTestCell(Grid, 0, 0)->GetWidget());
    ASSERT_NE(Edit, nullptr);

    QFont Font(QStringLiteral("DejaVu Serif"));
    Font.setPointSizeF(14);
    Grid.Options().SetCellFont(Font);
    Grid.Render();
    EXPECT_EQ(Edit->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Edit->font().pointSizeF(), 14.0);

    Grid.Options().SetZoomFactor(1.5f);
    const QImage Image = Grid.Render();
    SaveTestImage(Image, QStringLiteral("cell_font_serif_zoomed"));
    // The point size is the cell font's times the zoom, 14 * 1.5 = 21.
    EXPECT_EQ(Edit->font().pointSizeF(), 21.0);
    EXPECT_EQ(FontTestCell(Grid, 0, 0)->GetWidget(), Edit);
    Grid.View().HideEditor();
}

TEST_F(CellFont, ACellsRepaintTakesItsRowsQuickButtonAlong)
{
    TKestGridTableCellGraphic *Cell = FontTestCell(Grid, 2, 0);
    ASSERT_NE(Cell, nullptr);
    TKestGridTableQuickRowButtonGraphic *Button = FontTestRow(Grid, 2)->GetQuickRowButtonGP();
    TKestGridTableQuickRowButtonGraphic *Other = FontTestRow(Grid, 3)->GetQuickRowButtonGP();
    // The fixture's render has left no repaint pending, so a flag seen later comes from the cell's
    // update.
    ASSERT_FALSE(Button->IsUpdating());
    // A repaint of just a 4 by 4 corner is enough to mark the row's button, while the button of
    // row 3 stays unmarked.
    Cell->Update(TRect(0, 0, 4, 4));
    EXPECT_TRUE(Button->IsUpdating());
    EXPECT_FALSE(Other->IsUpdating());
    Grid.Render();
    // Rendering clears the mark, which makes the second check, for a repaint of the whole cell,
    // independent of the first.
    EXPECT_FALSE(Button->IsUpdating());
    Cell->Update();
    EXPECT_TRUE(Button->IsUpdating());
}
