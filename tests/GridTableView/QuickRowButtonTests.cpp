// The quick row button's pin and selection box: where they sit on data and group rows,
// and what a click on each does.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridModelController.h"
#include "KestGridTableQuickButton.h"
#include "KestGridTableQuickRowButton.h"
#include "KestGridTableRowsLayout.h"
#include "KestStyleManager.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the quick row button of a small table and checks where its pin and selection box stand
// and what a click on them changes. A row's button is reached through the virtual row that
// currently shows it, and since layouts may hand rows to other virtual rows, the button is looked
// up again by row index for each click. Most clicks go through the grid's own mouse handlers,
// while one test shows the window and clicks the real check boxes. The last test switches style
// books and compares cut-out areas of rendered images.
class QuickRowButton : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so this is in place before the test's grid is
    // made and goes after that grid is destroyed.
    TTextRepositoryInstall Install;
};

// Tries the row as a group or data row, then as a frozen row, then as the focused row, and returns
// null when none of them shows it. Row must be a valid grid row index, as the grid row is used
// unchecked.
const TKestGridTableVirtualRow *ShownRow(const TTableTestGrid &Grid, int Row)
{
    const PKestGridRow GridRow = Grid.View().GetModelController()->GetGridRow(Row);
    TKestGridVirtualRowsLayout *Layout = Grid.View().GetRowsLayout();
    // Grid rows and virtual rows have separate kinds, so the grid row's GroupRow is turned into
    // the virtual row's Group here, and anything else into Data.
    const TKestGridTableVirtualRow *Virtual = Layout->FindVirtualRow(GridRow, GridRow->GetType() == GroupRow ? Group : Data);
    if (!Virtual)
        Virtual = Layout->FindVirtualRow(GridRow, FrozenData);
    // The layout hands out its focused row separately, so it is matched by the grid row it holds,
    // whatever its type.
    if (!Virtual && Layout->GetFocusedRow()->GetGridRow() == GridRow)
        Virtual = Layout->GetFocusedRow();
    return Virtual;
}

// A virtual row must be showing this grid row: the result of ShownRow is used without a null
// check.
TKestGridTableQuickRowButtonGraphic *ButtonOf(const TTableTestGrid &Grid, int Row)
{
    return ShownRow(Grid, Row)->GetQuickRowButtonGP();
}

// Sends a whole left click to the middle of a primitive. The point is worked out once, so press
// and release land on the same spot even if the press changes the layout.
void ClickAt(TTableTestGrid &Grid, const TKestGraphicPrimitive *Primitive)
{
    const TPoint P = Primitive->MapToSite(TPoint(Primitive->GetWidth() / 2, Primitive->GetHeight() / 2));
    // The move comes first, as with a real mouse, so the grid knows what is under the pointer
    // before the press.
    Grid.Grid().MouseMove({}, float(P.X), float(P.Y));
    Grid.Grid().MouseDown(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
    Grid.Grid().MouseUp(TMouseButton::mbLeft, {}, float(P.X), float(P.Y));
}

// A header item style with a grey face (Face) and a red caption of its own (Caption).
TStyleBookPtr CaptionedHeaderBook(const char *Face, const char *Caption)
{
    // Both arguments are pasted into the JSON as they are, so they may not hold quotes or
    // backslashes.
    const QByteArray Json = QByteArray(R"({"Elements": [{"StyleName": "headeritemstyle", "Class": "Layout",
        "Children": [{"StyleName": "background", "Class": "Rectangle", "Fill": ")") + Face + R"(",
                      "Stroke": "none"},
                     {"StyleName": "text", "Class": "Text", "FontColor": "#FFFF0000", "Text": ")" +
                            Caption + R"("}]}]})";
    return TStyleBook::LoadFromData(Json, QStringLiteral("captioned.json"));
}

// Site coordinates are used directly as pixel positions, so the image must be a render of the
// whole grid at one pixel per unit.
QImage AreaOf(const QImage &Image, const TKestGraphicPrimitive *Primitive)
{
    const TPoint P = Primitive->MapToSite(TPoint(0, 0));
    return Image.copy(P.X, P.Y, Primitive->GetWidth(), Primitive->GetHeight());
}

// Keeps a style book active for a scope. The end of the scope sets no book rather than the one
// before, so an inner scope leaves none active even while an outer one lives.
struct TActiveBook
{
    explicit TActiveBook(TStyleBookPtr Book) { SetActiveStyleBook(std::move(Book)); }
    ~TActiveBook() { SetActiveStyleBook(nullptr); }
};

} // namespace

TEST_F(QuickRowButton, ThePinsPlaceIsKeptSoTheBoxesLineUpOnGroupRows)
{
    TTableTestGrid Grid(3, 12);
    Grid.Options().SetSelectionPolicy(MultiRowSelection);
    Grid.Options().SetRowFrozenButtonVisible(true);
    Grid.Options().SetRowsQuickSelection(true);
    Grid.Column(2).SetGroupIndex(0);
    // Data rows must be showing too, since the search below needs one row of each kind.
    Grid.View().GetModelController()->ExpandAllGroup();
    Grid.Layout();
    int GroupRow = -1, DataRow = -1;
    // Stops once both kinds are found: with a group at row 0 and data at row 1 it ends with 0 and
    // 1. The enumerator needs its :: because the local variable of the same name hides it.
    for (int Row = 0; Row < Grid.View().GetRowCount() && (GroupRow < 0 || DataRow < 0); ++Row)
        (Grid.View().GetModelController()->GetGridRow(Row)->GetType() == ::GroupRow ? GroupRow : DataRow) = Row;
    ASSERT_GE(GroupRow, 0);
    ASSERT_GE(DataRow, 0);
    const TKestGridTableQuickRowButtonGraphic *OnData = ButtonOf(Grid, DataRow);
    const TKestGridTableQuickRowButtonGraphic *OnGroup = ButtonOf(Grid, GroupRow);
    EXPECT_TRUE(OnData->FrozenButton()->GetVisibility());
    EXPECT_FALSE(OnGroup->FrozenButton()->GetVisibility());
    ASSERT_TRUE(OnData->QuickSelectButton()->GetVisibility());
    ASSERT_TRUE(OnGroup->QuickSelectButton()->GetVisibility());
    EXPECT_EQ(OnData->QuickSelectButton()->GetLeft(), OnGroup->QuickSelectButton()->GetLeft());
    EXPECT_GE(OnData->QuickSelectButton()->GetLeft(), OnData->FrozenButton()->GetRect().Right);
    // Both fit inside the button the header made room for.
    EXPECT_LE(OnData->QuickSelectButton()->GetRect().Right, OnData->GetWidth());

    Grid.Options().SetRowFrozenButtonVisible(false);
    Grid.Layout();
    EXPECT_FALSE(ButtonOf(Grid, DataRow)->FrozenButton()->GetVisibility());
    // The group row's pin is hidden but still has a rectangle, which serves as the measure: the
    // box now starts before the pin's right edge, so no place is kept for the pin.
    EXPECT_LT(ButtonOf(Grid, DataRow)->QuickSelectButton()->GetLeft(), OnGroup->FrozenButton()->GetRect().Right);
}

TEST_F(QuickRowButton, ThePinFreezesADataRowAndUnfreezesAFrozenOne)
{
    TTableTestGrid Grid(3, 20);
    Grid.Options().SetRowFrozenButtonVisible(true);
    Grid.Layout();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    // Collects model row indexes, which stay the same when freezing moves a row to another grid
    // index.
    const auto FrozenModelRows = [Controller] {
        std::vector<int> Rows;
        for (int Row = 0; Row < Controller->GetGridRowCount(); ++Row)
            if (Controller->GetGridRow(Row)->IsFrozen())
                Rows.push_back(Controller->GetGridRow(Row)->GetModelRowIndex());
        return Rows;
    };
    const TKestGraphicPrimitive *Pin = ButtonOf(Grid, 5)->FrozenButton();
    ASSERT_TRUE(Pin->GetVisibility());
    ClickAt(Grid, Pin);
    Grid.Layout();
    EXPECT_EQ(FrozenModelRows(), std::vector<int>{5});
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 1);
    // The frozen row now shows at the top, with its pin on.
    int Frozen = -1;
    // The row no longer has to be at grid index 5, so it is searched for by its frozen state.
    for (int Row = 0; Row < Controller->GetGridRowCount() && Frozen < 0; ++Row)
        if (Controller->GetGridRow(Row)->IsFrozen())
            Frozen = Row;
    ASSERT_EQ(ShownRow(Grid, Frozen)->GetType(), FrozenData);
    ClickAt(Grid, ButtonOf(Grid, Frozen)->FrozenButton());
    Grid.Layout();
    EXPECT_TRUE(FrozenModelRows().empty());
    EXPECT_EQ(Controller->GetFrozenTopGridRowCount(), 0);
}

TEST_F(QuickRowButton, TheBoxTogglesItsRowAndInSingleSelectionReplacesTheSelection)
{
    struct Case
    {
        TKestGridSelectionPolicy Policy;
        // With several rows allowed, the two clicks give {2} and then {2, 6}; with one allowed,
        // {2} and then {6}.
        std::vector<int> AfterSecond; // selected rows after boxes of rows 2 and 6
    };
    for (const Case &C : {Case{MultiRowSelection, {2, 6}}, Case{RowSelection, {6}}}) {
        TTableTestGrid Grid(3, 10);
        Grid.Options().SetSelectionPolicy(C.Policy);
        Grid.Options().SetRowsQuickSelection(true);
        Grid.Layout();
        // Starts from an empty selection, so that only the clicks account for the rows found
        // later.
        Grid.View().DeselectAll();
        const auto Selected = [&Grid] {
            std::vector<int> Rows;
            for (int Row = 0; Row < Grid.View().GetRowCount(); ++Row)
                if (Grid.View().GetModelController()->IsRowSelected(Row))
                    Rows.push_back(Row);
            return Rows;
        };
        ClickAt(Grid, ButtonOf(Grid, 2)->QuickSelectButton());
        ClickAt(Grid, ButtonOf(Grid, 6)->QuickSelectButton());
        Grid.Layout();
        EXPECT_EQ(Selected(), C.AfterSecond) << int(C.Policy);
        EXPECT_TRUE(ButtonOf(Grid, 6)->QuickSelectButton()->IsBoxChecked());
        // A second click unselects the row where several may be selected; where one at
        // most may, the focused row stays the selected one, as a radio button stays on.
        ClickAt(Grid, ButtonOf(Grid, 6)->QuickSelectButton());
        Grid.Layout();
        EXPECT_EQ(Grid.View().GetModelController()->IsRowSelected(6), C.Policy == RowSelection) << int(C.Policy);
    }
}

// On screen each box is a live check box that the click reaches itself: it selects its row
// as the selection mode allows (in single selection the row becomes the selected one), a
// second click unselects it where several rows may be selected, the box shows the row's
// state, and the header's box selects every row.
TEST_F(QuickRowButton, AClickOnTheBoxOnScreenSelectsItsRow)
{
    struct Case
    {
        TKestGridSelectionPolicy Policy;
        std::vector<int> AfterClicks; // selected rows after boxes of rows 2, 5 and 8
    };
    for (const Case &C : {Case{MultiRowSelection, {2, 5, 8}}, Case{RowSelection, {8}}}) {
        SCOPED_TRACE(int(C.Policy));
        TTableTestGrid Grid(3, 10);
        Grid.Options().SetSelectionPolicy(C.Policy);
        Grid.Options().SetRowsQuickSelection(true);
        Grid.Grid().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid.Grid()));
        Grid.View().DeselectAll();
        // Layout places the boxes, repaint draws at once and the queued events run last, so the
        // checks that follow see the settled state.
        const auto Paint = [&Grid] {
            Grid.Layout();
            Grid.Grid().repaint();
            QApplication::processEvents();
        };
        const auto Selected = [&Grid] {
            std::vector<int> Rows;
            for (int Row = 0; Row < Grid.View().GetRowCount(); ++Row)
                if (Grid.View().GetModelController()->IsRowSelected(Row))
                    Rows.push_back(Row);
            return Rows;
        };
        // Looks the check box up on each call, because a layout may show the row through another
        // virtual row with another box.
        const auto Box = [&Grid](int Row) { return ButtonOf(Grid, Row)->QuickSelectButton()->CheckBox(); };
        Paint();
        for (const int Row : {2, 5, 8}) {
            ASSERT_TRUE(Box(Row)->isVisible()) << Row;
            // Goes straight to the check box widget, unlike ClickAt, which passes through the
            // grid's mouse handlers.
            QTest::mouseClick(Box(Row), Qt::LeftButton);
            Paint();
            EXPECT_TRUE(Grid.View().GetModelController()->IsRowSelected(Row)) << Row;
            EXPECT_TRUE(Box(Row)->isChecked()) << Row;
        }
        EXPECT_EQ(Selected(), C.AfterClicks);
        // Looks back at the earlier boxes after the click on row 8: in single selection they must
        // have lost their check marks along with their rows.
        for (const int Row : {2, 5})
            EXPECT_EQ(Box(Row)->isChecked(), C.Policy == MultiRowSelection) << Row;
        QTest::mouseClick(Box(8), Qt::LeftButton);
        Paint();
        const bool StaysSelected = C.Policy == RowSelection;
        EXPECT_EQ(Grid.View().GetModelController()->IsRowSelected(8), StaysSelected);
        EXPECT_EQ(Box(8)->isChecked(), StaysSelected);
        // The header's box is tried only where several rows may be selected.
        if (C.Policy != MultiRowSelection)
            continue;
        TKestGridTableColumnQuickButtonGraphic *Quick = Grid.Header().QuickColumnButton();
        ASSERT_NE(Quick, nullptr);
        ASSERT_TRUE(Quick->QuickSelectButton()->CheckBox()->isVisible());
        QTest::mouseClick(Quick->QuickSelectButton()->CheckBox(), Qt::LeftButton);
        Paint();
        // Rows 2 and 5 are still selected at this point, so the header's click has to bring the
        // count from 2 to all 10.
        EXPECT_EQ(int(Selected().size()), Grid.View().GetRowCount());
        EXPECT_TRUE(Quick->QuickSelectButton()->CheckBox()->isChecked());
    }
}

TEST_F(QuickRowButton, TheQuickButtonsNeverShowTheCaptionOfTheirStyle)
{
    TActiveBook Active(CaptionedHeaderBook("#FF808080", "WWWWWW"));
    TTableTestGrid Grid(3, 6);
    Grid.Options().SetRowFrozenButtonVisible(true);
    Grid.Options().SetRowsQuickSelection(true);
    const TKestGraphicPrimitive *RowButton = ButtonOf(Grid, 1);
    const TKestGraphicPrimitive *ColumnButton = Grid.Header().QuickColumnButton();
    // The buttons must be wide enough for a caption to leave visible pixels, or the comparison
    // below would prove nothing.
    ASSERT_GT(RowButton->GetWidth(), 20);
    ASSERT_GT(ColumnButton->GetWidth(), 20);

    // The style on its own writes its caption into a button of that size.
    TStyledControl Plain;
    // A counter-check: the same style painted outside the grid does show its red caption at this
    // size, so its absence from the buttons is the buttons' doing.
    Plain.SetStyleLookup(QStringLiteral("headeritemstyle"));
    QImage Alone(RowButton->GetWidth(), RowButton->GetHeight(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, which could be miscounted as red.
    Alone.fill(Qt::white);
    Plain.ApplyStyleLookup();
    {
        // The painter has its own block so that it finishes before the pixels are counted.
        QPainter Painter(&Alone);
        Plain.PaintStyle(Painter, QRectF(Alone.rect()));
    }
    ASSERT_GT(ReddishPixels(Alone), 0);

    // Each book switch looks the style up anew: the buttons look as without a caption.
    for (const char *Face : {"#FF808080", "#FF606060"}) {
        // The book is active only during this call, and the returned areas are copies that outlive
        // it.
        const auto Areas = [&](const char *Caption) {
            TActiveBook Switched(CaptionedHeaderBook(Face, Caption));
            const QImage Image = Grid.Render();
            KEST_SAVE_IMAGE_ON_FAILURE(Image, "quick_buttons_style_caption");
            return std::make_pair(AreaOf(Image, RowButton), AreaOf(Image, ColumnButton));
        };
        const auto Captioned = Areas("WWWWWW");
        const auto Bare = Areas("");
        // The two renders share the face and differ only in the caption, so equal pixels mean the
        // caption leaves no trace.
        EXPECT_EQ(Captioned.first, Bare.first) << Face;
        EXPECT_EQ(Captioned.second, Bare.second) << Face;
        const QImage &Row = Captioned.first;
        // Equal images could also come from buttons that paint nothing, so one pixel near the
        // right edge is compared with the face. QColor names are in lower case, hence "#FF808080"
        // is compared as "#ff808080".
        EXPECT_EQ(QColor(Row.pixel(Row.width() - 2, Row.height() / 2)).name(QColor::HexArgb),
                  QString::fromLatin1(Face).toLower())
            << "the style's face is painted";
    }
}
