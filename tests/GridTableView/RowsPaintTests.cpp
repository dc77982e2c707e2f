// Pixels of rendered rows: selection, focus, alternate rows, group rows per depth, the
// footer and the fixed column separator.

#include "TableTestGrid.h"
#include "TextRepository.h"

#include "KestGridEventArgs.h"
#include "KestGridModelController.h"
#include "KestGridModelDataBinding.h"
#include "KestGridPanels.h"
#include "KestGridTableCells.h"
#include "KestGridTableGroupRows.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableSummaryRows.h"
#include "KestGridAction.h"
#include "KestGridEditorRepository.h"
#include "KestGridTableNewRow.h"
#include "KestResources.h"
#include "KestStyleManager.h"
#include "TestSupport.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so Install is constructed before the
// test body creates its grid and destroyed after that grid is gone.
class RowsPaint : public ::testing::Test
{
protected:
    TTextRepositoryInstall Install;
};

// The colour at the middle of the data row's cell for a column, in the rendered image.
QRgb CellPixel(const TTableTestGrid &Grid, const QImage &Image, int RowIndex, int Column, int DX = 0)
{
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    const PKestGridRow Row = Grid.View().GetModelController()->GetGridRow(RowIndex);
    TKestGraphicPrimitive *Cell = Layout.GetCellGraphic(Row, Column);
    // When the layout returns no cell for this row and the row is the focused one, the cell is
    // taken from the focused row's own object instead. The fallback relies on the layout having a
    // focused row.
    if (!Cell && Layout.GetFocusedRow()->GetGridRow() == Row)
        Cell = Layout.GetFocusedRow()->GetCellGraphic(Column);
    // An ASSERT macro cannot be used here because it returns void from the enclosing function.
    // EXPECT records the failure and the early return of 0 keeps the null pointer from being used.
    EXPECT_NE(Cell, nullptr);
    if (!Cell)
        return 0;
    // The sample lies 3 pixels in from the right edge at half height: in a cell 50 wide, x is 47
    // before DX is added. MapToSite turns the cell's own coordinates into those of the rendered
    // image.
    const TPoint P = Cell->MapToSite(TPoint(Cell->GetWidth() - 3 + DX, Cell->GetHeight() / 2));
    return Image.pixel(P.X, P.Y);
}

} // namespace

TEST_F(RowsPaint, SelectionAndAlternateRowsByPixels)
{
    TTableTestGrid Grid(3, 50);
    Grid.Options().SetAlternatingRowColors(true);
    const TKestPalette &Palette = Grid.Options().GetCellPalette();
    // Row 2 is even, so without the focus it would be painted like row 0. That makes its highlight
    // colour attributable to the selection alone.
    Grid.View().SetFocusedRowIndex(2, {}, {eaOtherMouseEvents});
    const QImage Image = Grid.Render();
    Image.save(QStringLiteral("/tmp/rows_alternate.png"));
    // The expected colours come from a copy, so switching the colour group here does not alter the
    // palette the grid holds.
    TKestPalette Inactive = Palette;
    Inactive.SetCurrentColorGroup(2);
    EXPECT_EQ(CellPixel(Grid, Image, 2, 1), QRgb(Inactive.GetHighlight()));
    EXPECT_EQ(CellPixel(Grid, Image, 0, 1), QRgb(Inactive.GetBase()));
    // Rows 1 and 3 are both checked, one on each side of the focused row, to show that the
    // alternation goes by row parity and is not shifted by the selection.
    EXPECT_EQ(CellPixel(Grid, Image, 1, 1), QRgb(Inactive.GetColor(TKestPalette::AlternateBase)));
    EXPECT_EQ(CellPixel(Grid, Image, 3, 1), QRgb(Inactive.GetColor(TKestPalette::AlternateBase)));
}

TEST_F(RowsPaint, GroupRowsShowCaptionsAndTheirDepthPalette)
{
    std::vector<TMemoryTestModel::TRow> Data;
    // Column 0 splits the 12 rows into two halves and column 1 splits each half into two runs of
    // three. Row 7, for example, becomes 1, 0, 70. Grouping by both gives two outer groups with
    // two inner groups each.
    for (int Row = 0; Row < 12; ++Row)
        Data.push_back({Variant(Row / 6), Variant((Row / 3) % 2), Variant(Row * 10)});
    TTableTestGrid Grid(3, Data, 600, 500);
    Grid.Column(2).SetFooterSummary(SummarySum);
    Grid.Options().SetFooterSummaryVisible(true);
    Grid.Column(0).SetGroupIndex(0);
    Grid.Column(1).SetGroupIndex(1);
    // With everything expanded the rows run outer group, inner group, three data rows, next inner
    // group and so on, which is what puts an inner group at index 1 for the checks below.
    Grid.View().ExpandAll();
    const QImage Image = Grid.Render();
    Image.save(QStringLiteral("/tmp/rows_grouped.png"));
    TKestGridVirtualRowsLayout &Layout = *Grid.View().GetRowsLayout();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    const auto GroupRowPixel = [&](int RowIndex) {
        const TKestGridTableVirtualRow *Row = Layout.FindVirtualRow(Controller->GetGridRow(RowIndex), Group);
        EXPECT_NE(Row, nullptr);
        const TKestGraphicPrimitive *G = Row->GetGroupRowGP();
        // The point is near the right end and the top of the group row, away from where a caption
        // starting at the left would put its glyphs.
        const TPoint P = G->MapToSite(TPoint(G->GetWidth() - 4, 3));
        return Image.pixel(P.X, P.Y);
    };
    // Row 0 is the outer group (depth 0), row 1 the inner one (depth 1), unselected.
    EXPECT_EQ(GroupRowPixel(1), QRgb(Grid.Options().GetGroupPalette(1).GetDark()));
    // This guards the check before it: if both depths shared one dark colour, the equality would
    // hold whichever palette had been used.
    EXPECT_NE(GroupRowPixel(1), QRgb(Grid.Options().GetGroupPalette(0).GetDark()));
    // Index 1 is the inner group, so the expected text names column 1 and its first value, 0.
    TKestGridTableVirtualRow *Outer = Layout.FindVirtualRow(Controller->GetGridRow(1), Group);
    EXPECT_EQ(Grid.View().GetGroupRowText(*Outer), QStringLiteral("C1: 0"));
    // The footer sums column 2: 0 + 10 + ... + 110.
    auto *Footer = Grid.View().TableLayout()->TableFooter();
    EXPECT_EQ(Footer->SummaryGraphic()->CellOf(&Grid.Column(2))->GetDisplayText(), QStringLiteral("SUM=660"));
    // Column 1 was given no summary, so its footer cell exists but has empty text.
    EXPECT_EQ(Footer->SummaryGraphic()->CellOf(&Grid.Column(1))->GetDisplayText(), QString());
}

// Grouped by a check box column holding NULL, False and True: three groups, each with a
// caption of its own (no value is no False).
TEST_F(RowsPaint, ABooleanColumnWithNullsGroupsIntoThreeCaptionedGroups)
{
    // Data.size() is read before the row is added, so column 0 simply numbers the rows 0 to 4.
    // Column 1 holds NULL in rows 0 and 3, False in rows 1 and 4, and True in row 2.
    std::vector<TMemoryTestModel::TRow> Data;
    for (const Variant &Value : {Variant::Null(), Variant(false), Variant(true), Variant::Null(), Variant(false)})
        Data.push_back({Variant(int(Data.size())), Value});
    TTableTestGrid Grid(2, Data);
    Grid.Column(1).SetCaption(QStringLiteral("in_stock"));
    Grid.Column(1).SetEditorType(CheckBoxEditorType);
    Grid.Column(1).SetGroupIndex(0);
    // The image is not needed, but the grid is rendered before the loop below looks up virtual
    // rows in the layout.
    Grid.Render();
    TKestGridModelController *Controller = Grid.View().GetModelController();
    QStringList Captions;
    // The lookup asks for the Group kind, and an index for which it returns null is skipped, so
    // only group rows add a caption.
    for (int Index = 0; Index < Controller->GetGridRowCount(); ++Index)
        if (const TKestGridTableVirtualRow *Row =
                Grid.View().GetRowsLayout()->FindVirtualRow(Controller->GetGridRow(Index), Group))
            Captions << Grid.View().GetGroupRowText(*Row);
    ASSERT_EQ(Captions.size(), 3);
    // The NULL caption is built with ModelValueToText, so this test does not pin the wording used
    // for a missing value, while False and True are fixed as literals.
    QStringList Expected{QStringLiteral("in_stock: ") + ModelValueToText(Variant::Null()), "in_stock: False",
                         "in_stock: True"};
    // Both lists are sorted because the test is about which captions exist, not about the order of
    // the groups.
    Captions.sort();
    Expected.sort();
    EXPECT_EQ(Captions, Expected);
}

TEST_F(RowsPaint, AGroupByAModelColumnTheViewDoesNotShowPaints)
{
    // A program groups through the controller by model column 2, which the view has no
    // column for: the group rows paint with the model's caption.
    std::vector<TMemoryTestModel::TRow> Data;
    // Model column 2 holds 0 for the first three rows and 1 for the last three, so grouping by it
    // yields two groups and the first one has the value 0.
    for (int Row = 0; Row < 6; ++Row)
        Data.push_back({Variant(Row), Variant(Row * 10), Variant(Row / 3)});
    TTableTestGrid Grid(3, Data);
    // This removes the column from the view only; the controller can still group by model column
    // 2. If the removal failed, the rest would test an ordinary visible column, hence the ASSERT.
    ASSERT_TRUE(Grid.View().RemoveColumn(2));
    TKestGridModelController *Controller = Grid.View().GetModelController();
    // The binding is a local whose address is handed to the controller. Being declared after Grid
    // it is destroyed before it, which is why the grouping has to be cleared at the end of the
    // test.
    TKestGridModelDataBinding Binding(Controller, 2);
    Controller->SetGroupOrder(&Binding, 0, SortAscending);
    Controller->Refresh();
    ASSERT_TRUE(Controller->IsGrouping());
    QImage Image;
    // Image is declared outside because the macro wraps its statement in a block of its own. A
    // throw is reported as a test failure instead of ending the test there.
    EXPECT_NO_THROW(Image = Grid.Render());
    const TKestGridTableVirtualRow *Row = Grid.View().GetRowsLayout()->FindVirtualRow(Controller->GetGridRow(0), Group);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Grid.View().GetGroupRowText(*Row), Grid.View().ModelColumnCaption(2) + QStringLiteral(": 0"));
    // The rules must not outlive the binding they name.
    Controller->ClearGrouping();
    Controller->Refresh();
}

// The most any pixel of Area in Image contrasts with Background: what its text reads at.
double TextContrast(const QImage &Image, const QRect &Area, TAlphaColor Background)
{
    // A ratio of 1 means two equal colours, so that is the result when nothing stands out or the
    // area is empty. Taking the maximum ignores the blended edge pixels of glyphs and keeps the
    // strongest part of a stroke.
    double Best = 1;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            Best = std::max(Best, ContrastRatio(TAlphaColor(Image.pixel(X, Y)), Background));
    return Best;
}

// The inset is taken off all four sides, so the size shrinks by twice its value: a primitive 70
// wide with an inset of 3 gives a rectangle 64 wide, starting 3 pixels in.
QRect SiteRect(const TKestGraphicPrimitive &Primitive, int Inset)
{
    const TPoint TopLeft = Primitive.MapToSite(TPoint(Inset, Inset));
    return QRect(TopLeft.X, TopLeft.Y, Primitive.GetWidth() - 2 * Inset, Primitive.GetHeight() - 2 * Inset);
}

TEST_F(RowsPaint, TextsThatWouldNotReadOnTheirFillGiveWay)
{
    // A dark look: near-black cells whose inactive selection pairs black text with purple,
    // and a program that colours its footer summaries blue.
    TTableTestGrid Grid(3, 10);
    // This is a copy; the edits reach the grid only through SetCellPalette below.
    TKestPalette Palette = Grid.View().GetOptions()->GetCellPalette();
    Palette.SetColor(TKestPalette::Base, 0xFF242424);
    Palette.SetColor(TKestPalette::AlternateBase, 0xFF242424);
    Palette.SetColor(TKestPalette::Text, 0xFFE4E4E4);
    Palette.SetColor(TKestPalette::Highlight, 0xFF800080);
    // By the WCAG formula, black on this purple has a contrast of about 2.2, well under the 4.5
    // required below. The test can pass only if the cell is painted with another text colour or
    // fill.
    Palette.SetColor(TKestPalette::HighlightedText, 0xFF000000);
    Grid.View().GetOptions()->SetCellPalette(Palette);
    Grid.Column(1).SetFooterSummary(SummaryCount);
    Grid.Options().SetFooterSummaryVisible(true);
    Grid.View().OnSummaryFooterText = [](TKestGridViewBase *, TKestGridSummaryTextEventArgs &Args) {
        // Blue on the 0xFF242424 fill has a contrast of only about 1.8, so a footer that used this
        // colour unchanged would fail the check.
        Args.SetTextColor(0xFF0000FF);
    };
    Grid.View().SetFocusedRowIndex(2, {}, {eaOtherMouseEvents});
    const QImage Image = Grid.Render();
    KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("rows_readable"));

    auto *Footer = Grid.View().TableLayout()->TableFooter();
    const TKestGraphicPrimitive *Summary = Footer->SummaryGraphic()->CellOf(&Grid.Column(1));
    ASSERT_NE(Summary, nullptr);
    // TextContrast reports the highest contrast it meets, so a border line inside the area could
    // pass for readable text. The inset of one more than TextInset keeps the cell's edges out of
    // the measurement.
    EXPECT_GE(TextContrast(Image, SiteRect(*Summary, TKestGridTableSummaryCellGraphic::TextInset + 1), 0xFF242424), 4.5);

    const PKestGridRow Selected = Grid.View().GetModelController()->GetGridRow(2);
    TKestGraphicPrimitive *Cell = Grid.View().GetRowsLayout()->GetCellGraphic(Selected, 2);
    // This is the same fallback as in CellPixel: row 2 is focused, so its cells may have to come
    // from the focused row's object.
    if (!Cell)
        Cell = Grid.View().GetRowsLayout()->GetFocusedRow()->GetCellGraphic(2);
    ASSERT_NE(Cell, nullptr);
    EXPECT_GE(TextContrast(Image, SiteRect(*Cell, 2), 0xFF800080), 4.5);
}

// A book whose branch button draws green, whose flat button background is orange and
// whose menu items are dark with light text.
TStyleBookPtr PartsBook()
{
    // In the 9 by 9 button the margins leave each bar 5 pixels long and 1 thick, and the two cross
    // in the centre. IsExpanded makes the "plus" bar transparent, which removes 4 green pixels,
    // since the centre still belongs to "minus". The raw string ends at the first closing
    // parenthesis followed by a quote, so the JSON must not contain that pair.
    return TStyleBook::LoadFromData(R"({"Elements": [
        {"StyleName": "treeviewexpanderbuttonstyle", "Class": "Layout", "FixedWidth": 9, "FixedHeight": 9,
         "Children": [
            {"StyleName": "background", "Class": "Rectangle", "Fill": "none", "Stroke": "#FF00FF00"},
            {"StyleName": "minus", "Class": "Rectangle", "Fill": "#FF00FF00", "Margins": [2, 4, 2, 4]},
            {"StyleName": "plus", "Class": "Rectangle", "Fill": "#FF00FF00", "Margins": [4, 2, 4, 2],
             "Triggers": {"IsExpanded": "#00000000"}}]},
        {"StyleName": "speedbuttonstyle", "Class": "Layout", "Children": [
            {"StyleName": "background", "Class": "Rectangle", "Fill": "#FFFF8000"}]},
        {"StyleName": "menuitemstyle", "Class": "Layout", "Children": [
            {"StyleName": "background", "Class": "Rectangle", "Fill": "#FF102030",
             "Triggers": {"IsMouseOver": "#FF405060"}},
            {"StyleName": "text", "Class": "Text", "FontColor": "#FFF0F0F0"}]}]})",
                                    QStringLiteral("parts.json"));
}

int PixelsOf(const QImage &Image, const TKestGraphicPrimitive &Primitive, QRgb Color)
{
    // Only exact matches count, alpha included, so blended edge pixels are left out. Each
    // comparison adds 0 or 1.
    int Count = 0;
    const QRect Area = SiteRect(Primitive, 0);
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            Count += Image.pixel(X, Y) == Color;
    return Count;
}

TEST_F(RowsPaint, TheStyleBookReachesTheBranchButtonTheNewRowPanelAndTheMenus)
{
    // The book is made active before the grid is constructed. It is global state, so it has to be
    // reset before other tests run.
    SetActiveStyleBook(PartsBook());
    struct TRestore
    {
        // The destructor also runs when an ASSERT leaves the test early. Restore is declared
        // before Grid, so the grid is destroyed first, while the book is still active.
        ~TRestore() { SetActiveStyleBook(nullptr); }
    } Restore;
    std::vector<TMemoryTestModel::TRow> Data;
    for (int Row = 0; Row < 6; ++Row)
        Data.push_back({Variant(Row / 3), Variant(Row), Variant(Row * 10)});
    TTableTestGrid Grid(3, Data);
    Grid.Options().SetNewRowPlace(NewRowTop);
    Grid.Column(0).SetGroupIndex(0);
    TKestGridModelController *Controller = Grid.View().GetModelController();

    // The branch button of the second group row: a green box whose bar across shows only
    // while the group is collapsed.
    const auto BranchPixels = [&] {
        // Each call renders anew, so the count reflects the expansion state at the time of the
        // call.
        const QImage Image = Grid.Render();
        // The search goes backwards from the last row to the nearest group row. With both groups
        // open the rows are group, three data rows, group, three data rows, so it walks from index
        // 7 to 4; with both closed it stops at once at index 1.
        int Row = Controller->GetGridRowCount() - 1;
        while (Row > 0 && Controller->GetGridRow(Row)->GetType() != GroupRow)
            --Row;
        const TKestGridTableVirtualRow *Virtual = Grid.View().GetRowsLayout()->FindVirtualRow(Controller->GetGridRow(Row), Group);
        EXPECT_NE(Virtual, nullptr);
        return Virtual ? PixelsOf(Image, *Virtual->GetGroupRowGP()->BranchButton(), 0xFF00FF00) : 0;
    };
    // This count is taken before anything has been expanded and serves as the reference for the
    // collapsed look.
    const int Collapsed = BranchPixels();
    Controller->ExpandAllGroup();
    Grid.View().CollapseAll();
    // Expanding through the controller and collapsing through the view must bring back exactly the
    // first picture of the button.
    EXPECT_EQ(BranchPixels(), Collapsed);
    Grid.View().ExpandAll();
    const int Expanded = BranchPixels();
    EXPECT_GT(Expanded, 20) << "the box and the minus";
    EXPECT_GT(Collapsed, Expanded) << "the plus has its bar across";

    // The images made inside BranchPixels are local to it, so the grid is rendered once more for
    // the panel check.
    const QImage Image = Grid.Render();
    SaveTestImage(Image, QStringLiteral("rows_style_parts"));
    const TKestGraphicPrimitive *Panel = Grid.View().TableLayout()->NewRowPanel();
    ASSERT_TRUE(Panel->GetVisibility());
    // More than half of the panel must have the flat button's fill, which leaves room for whatever
    // else is drawn over it.
    EXPECT_GT(PixelsOf(Image, *Panel, 0xFFFF8000), Panel->GetWidth() * Panel->GetHeight() / 2);

    // The actions are created first because the menu is built from the view's action list.
    Grid.View().CreateActions();
    // The unique_ptr is declared after Grid, so the menu is deleted before the grid widget it was
    // built with.
    const std::unique_ptr<QMenu> Menu = BuildGridContextMenu(Grid.View().GetActionList(), &Grid.Grid());
    // The three checks follow the menu item style: its background fill becomes the window colour,
    // its IsMouseOver fill the highlight, and its FontColor the text colour.
    EXPECT_EQ(Menu->palette().color(QPalette::Window).rgba(), 0xFF102030u);
    EXPECT_EQ(Menu->palette().color(QPalette::Highlight).rgba(), 0xFF405060u);
    EXPECT_EQ(Menu->palette().color(QPalette::Active, QPalette::Text).rgba(), 0xFFF0F0F0u);
}

TEST_F(RowsPaint, FixedColumnsStayAndTheirSeparatorIsDrawn)
{
    TTableTestGrid Grid(12, 40, 500, 300);
    Grid.Column(0).SetFixedKind(FixedLeft);
    // The layout is run with the column already fixed, before the scroll position is set.
    Grid.Layout();
    Grid.View().TableLayout()->ScrollHor()->SetValue(200);
    const QImage Image = Grid.Render();
    Image.save(QStringLiteral("/tmp/rows_fixed.png"));
    // The fixed cell did not move with the scroll; a scrolled cell did.
    TKestGraphicPrimitive *Fixed = Grid.View().GetRowsLayout()->GetCellGraphic(
        Grid.View().GetModelController()->GetGridRow(3), Grid.View().GetColumnListIndex(&Grid.Column(0)));
    ASSERT_NE(Fixed, nullptr);
    // Had the cell moved with the scroll value of 200, its left edge would no longer be at the
    // indent where the columns begin.
    EXPECT_EQ(Fixed->MapToSite(TPoint(0, 0)).X, Grid.View().GetQuickButtonIndent());
    // The separator: FixedSeparatorColor at the right end of the fixed block.
    const TRect Header = Grid.Cell(0).GetRect();
    const int W = Grid.Options().GetFixedSeparatorWidth();
    // The column position comes from the header cell and the height from a data row, so the
    // separator is tested within the rows. With a left edge of 0, a width of 100 and a separator
    // width of 2, X is 96.
    const int X = Header.Left + Header.Width() - 2 - W;
    const TPoint InRows = Fixed->MapToSite(TPoint(0, Fixed->GetHeight() / 2));
    EXPECT_EQ(Image.pixel(X, InRows.Y), QRgb(Grid.Options().GetFixedSeparatorColor()));
}

TEST_F(RowsPaint, VerticalAndHorizontalGridLinesTakeTheLineColour)
{
    // The cells draw the vertical lines and the row the horizontal one; each setting of
    // lines and width paints both in the set colour.
    struct TCase
    {
        TKestGridLinesStyle Lines;
        int Width;
    };
    // Both line settings and widths vary, since the pixel tested must be coloured in each
    // combination listed.
    const TCase Cases[] = {{LinesBoth, 1}, {LinesBoth, 2}, {LinesVertical, 1}, {LinesBoth2D, 1}};
    for (const TCase &Case : Cases) {
        // A new grid for each case keeps the settings of one from carrying over to the next.
        TTableTestGrid Grid(3, 10);
        Grid.Options().SetGridLines(Case.Lines);
        Grid.Options().SetGridLineWidth(Case.Width);
        Grid.Options().SetGridLineColor(0xFF3060C0);
        const QImage Image = Grid.Render();
        TKestGraphicPrimitive *Cell =
            Grid.View().GetRowsLayout()->GetCellGraphic(Grid.View().GetModelController()->GetGridRow(3), 0);
        ASSERT_NE(Cell, nullptr);
        // The outermost pixel column of the cell is sampled, which belongs to the line whether it
        // is 1 or 2 pixels wide.
        const TPoint Line = Cell->MapToSite(TPoint(Cell->GetWidth() - 1, Cell->GetHeight() / 2));
        EXPECT_EQ(Image.pixel(Line.X, Line.Y), QRgb(0xFF3060C0)) << int(Case.Lines) << " width " << Case.Width;
        // LinesVertical is left out because it asks for no horizontal line.
        if (Case.Lines != LinesVertical) {
            const TKestGraphicPrimitive *Row = Cell->ParentGP();
            // The horizontal line is drawn by the row, so y is the row's last pixel line. The
            // cell's left offset within the row plus half its width gives an x in mid-cell, clear
            // of the vertical lines, which could otherwise satisfy the check.
            const TPoint Below = Row->MapToSite(TPoint(Cell->GetLeft() + Cell->GetWidth() / 2, Row->GetHeight() - 1));
            EXPECT_EQ(Image.pixel(Below.X, Below.Y), QRgb(0xFF3060C0)) << int(Case.Lines) << " width " << Case.Width;
        }
    }
}

// A summary text wider than its cell is cut as the column's cells cut theirs (at the end by
// default), whatever its alignment: a right-aligned "AVG=..." keeps its start. Two texts that
// differ only at the start paint differently there, two that differ only at the end alike;
// a column that cuts its texts at the start shows their ends.
TEST_F(RowsPaint, ASummaryTooWideForItsCellIsCutAsTheColumnCutsItsTexts)
{
    struct TCase
    {
        TKestTextElideMode Elide;
        const char *First, *Second;
        // Tells whether the left part of the painted cell should differ between First and Second.
        bool StartsDiffer;
    };
    // The second pair shares its first 17 of 20 characters and differs only in the last three,
    // which a cut at the end hides. In the third pair the difference is in the first three
    // characters, which a cut at the start hides.
    const TCase Cases[] = {
        {TKestTextElideMode::ElideRight, "AVG=60.0909090909091", "XYZ=60.0909090909091", true},
        {TKestTextElideMode::ElideRight, "AVG=60.0909090909091", "AVG=60.0909090909555", false},
        {TKestTextElideMode::ElideLeft, "AVG=60.0909090909091", "XYZ=60.0909090909091", false},
    };
    for (const TAlignment Alignment : {taLeftJustify, taRightJustify, taCenter})
        for (const TCase &C : Cases) {
            // The same EXPECT runs for nine combinations of alignment and case, so the trace names
            // the one that failed.
            SCOPED_TRACE(testing::Message() << "alignment " << int(Alignment) << " elide " << int(C.Elide) << " "
                                            << C.Second);
            std::vector<QImage> Starts;
            for (const char *Text : {C.First, C.Second}) {
                TTableTestGrid Grid(3, 10);
                Grid.Column(1).SetFooterSummary(SummaryAvg);
                // The narrow column is what forces the 20-character texts to be cut.
                Grid.Column(1).SetWidth(70);
                Grid.Column(1).GetEditorRepository()->SetTextElideMode(C.Elide);
                Grid.Options().SetFooterSummaryVisible(true);
                // The handler replaces the computed average with the literal, so the footer's data
                // does not matter. It captures Text and Alignment by reference, which works
                // because the grid and its rendering stay within the same loop pass.
                Grid.View().OnSummaryFooterText = [&](TKestGridViewBase *, TKestGridSummaryTextEventArgs &Args) {
                    Args.SetText(QString::fromLatin1(Text));
                    Args.SetAlignment(Alignment);
                };
                const QImage Image = Grid.Render();
                const TKestGraphicPrimitive *Summary =
                    Grid.View().TableLayout()->TableFooter()->SummaryGraphic()->CellOf(&Grid.Column(1));
                ASSERT_NE(Summary, nullptr);
                const QRect Box = SiteRect(*Summary, TKestGridTableSummaryCellGraphic::TextInset + 1);
                // Only the left third is kept, because that is where a cut at the end preserves
                // the start of the text. The copy owns its pixels and stays valid after Image and
                // Grid go out of scope.
                Starts.push_back(Image.copy(Box.left(), Box.top(), Box.width() / 3, Box.height()));
            }
            // QImage compares by content, so this asks whether the two left thirds are pixel for
            // pixel the same. Both entries exist here, since a missing summary cell would have
            // left the test earlier.
            EXPECT_EQ(Starts[0] != Starts[1], C.StartsDiffer);
        }
}
