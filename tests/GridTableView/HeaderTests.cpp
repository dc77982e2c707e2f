// The drawn header: cell layout with fixed blocks and the mask, the quick column button,
// sizing zones, clicks, hints, painting and the filter button.

#include "TableTestGrid.h"

#include "KestGridContracts.h"
#include "KestGridFilter.h"
#include "KestGridGroupPanel.h"
#include "KestGridMetrics.h"
#include "KestGridTableQuickButton.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// The alpha test comes first because a fully transparent pixel has a gray value of 0 and would
// otherwise count as dark wherever nothing was painted.
bool IsDark(QRgb Pixel)
{
    return qAlpha(Pixel) > 128 && qGray(Pixel) < 110;
}

// Dark pixels inside R (image coordinates).
int DarkPixels(const QImage &Image, const TRect &R)
{
    int Count = 0;
    // Right and Bottom are exclusive, and the loop is clamped to the image, so a rectangle that
    // sticks out is counted for its inner part and an empty or inverted one gives 0.
    for (int Y = std::max(0, R.Top); Y < std::min(Image.height(), R.Bottom); ++Y)
        for (int X = std::max(0, R.Left); X < std::min(Image.width(), R.Right); ++X)
            Count += IsDark(Image.pixel(X, Y)) ? 1 : 0;
    return Count;
}

// The primitive's rectangle in site coordinates. The paint tests use it directly as image
// coordinates, which holds because they render at scale 1.
TRect SiteRect(const TKestGraphicPrimitive &Primitive)
{
    const TPoint TopLeft = Primitive.MapToSite(TPoint(0, 0));
    return TRect(TopLeft.X, TopLeft.Y, TopLeft.X + Primitive.GetWidth(), TopLeft.Y + Primitive.GetHeight());
}

} // namespace

TEST(TableHeader, CellsFollowTheVisualOrderWithFlags)
{
    TTableTestGrid Grid(3);
    // Moving column 2 to place 0 pushes the others back, so the visual order becomes 2, 0, 1 while
    // the model indexes passed to Cell stay the same.
    Grid.Column(2).SetVisualIndex(0);
    Grid.Layout();
    const int Indent = Grid.Header().GetQuickButtonIndent();
    EXPECT_GT(Indent, 0); // the customization glyph
    EXPECT_EQ(Grid.Cell(2).GetLeft(), Indent);
    // A column is 65 wide here, so the second and third cells start at 65 and 130 past the indent,
    // and the three together end at 3 * 65 = 195.
    EXPECT_EQ(Grid.Cell(0).GetLeft(), Indent + 65);
    EXPECT_EQ(Grid.Cell(1).GetLeft(), Indent + 130);
    EXPECT_TRUE(Grid.Cell(2).FFirst);
    EXPECT_FALSE(Grid.Cell(0).FFirst || Grid.Cell(0).FLast);
    EXPECT_TRUE(Grid.Cell(1).FLast);
    EXPECT_EQ(Grid.Header().GetColumnsWidth(), Indent + 195);
    EXPECT_EQ(Grid.Cell(0).GetHeight(), Grid.View().GetCellHeight(nullptr));
    EXPECT_EQ(Grid.Header().QuickColumnButton()->GetHeight(), Grid.Cell(0).GetHeight());

    Grid.Column(0).SetVisible(false);
    Grid.Layout();
    EXPECT_FALSE(Grid.Cell(0).GetVisibility());
    // With column 0 hidden the order is 2, 1: column 1 closes the gap and moves from 130 to 65
    // past the indent.
    EXPECT_EQ(Grid.Cell(1).GetLeft(), Indent + 65);
}

TEST(TableHeader, WithoutColumnsHeaderOrQuickOptions)
{
    TTableTestGrid Grid(2);
    Grid.Options().SetColumnsHeader(false);
    Grid.Layout();
    // The cells stay in place but lose their height, which leaves the group panel as the whole
    // height of the header.
    EXPECT_EQ(Grid.Cell(0).GetHeight(), 0);
    TKestGridGroupPanelPrimitive *GroupPanel = Grid.View().GetLayout()->GroupPanel();
    EXPECT_EQ(Grid.Header().GetHeight(), GroupPanel->GetHeight());
    Grid.Options().SetColumnsHeader(true);
    Grid.Options().SetColumnsQuickCustomization(false);
    Grid.Layout();
    // Switching the option off must take away the width as well as the visibility, or the first
    // cell would start behind an empty gap instead of at 0.
    EXPECT_EQ(Grid.Header().QuickColumnButton()->SizeHint().cx, 0);
    EXPECT_FALSE(Grid.Header().QuickColumnButton()->GetVisibility());
    EXPECT_EQ(Grid.Cell(0).GetLeft(), 0);

    // No column shown: the width is the quick button's and no cell is first or last.
    Grid.Options().SetColumnsQuickCustomization(true);
    Grid.Column(0).SetVisible(false);
    Grid.Column(1).SetVisible(false);
    Grid.Layout();
    EXPECT_EQ(Grid.Header().GetColumnsWidth(), Grid.Header().GetQuickButtonIndent());
    // In a layout with both columns shown, cell 0 is the first and cell 1 the last, so this
    // catches flags left over from an earlier layout.
    EXPECT_FALSE(Grid.Cell(0).FFirst || Grid.Cell(1).FLast);
}

// The size hint is read straight after each option changes, with no layout in between, so it has
// to be worked out from the current options and not from a stored width.
TEST(TableHeader, QuickButtonWidthFromItsParts)
{
    TTableTestGrid Grid(1);
    const int M = ZoomedHeaderMargin(&Grid.View());
    TKestGridTableColumnQuickButtonGraphic *Button = Grid.Header().QuickColumnButton();
    EXPECT_EQ(Button->SizeHint().cx, M + 11 + M);
    Grid.Options().SetFrozenPlaceQuickSelection(true);
    // The frozen place part adds its own 17 and one more margin. Neighbouring parts share the
    // margin between them, so three margins go with two parts, not four.
    EXPECT_EQ(Button->SizeHint().cx, M + 17 + M + 11 + M);
    Grid.Options().SetColumnsQuickMenuVisible(false); // keeps its width, shows no glyph
    EXPECT_EQ(Button->SizeHint().cx, M + 17 + M + 11 + M);
    EXPECT_FALSE(Button->IsGlyphShown());
}

// The widths add up to 20 + 3 * 150 + 100 = 570 in a view 420 wide, so the three middle columns
// have to scroll between the two fixed blocks.
TEST(TableHeader, FixedBlocksAndTheMask)
{
    TTableTestGrid Grid(5, 5, 420, 200);
    Grid.Column(0).SetWidth(20);
    Grid.Column(0).SetFixedKind(FixedLeft);
    for (int Index = 1; Index <= 3; ++Index)
        Grid.Column(Index).SetWidth(150);
    Grid.Column(4).SetWidth(100);
    Grid.Column(4).SetFixedKind(FixedRight);
    Grid.Layout();
    const int Indent = Grid.Header().GetQuickButtonIndent();
    const int Area = Grid.View().GetDataAreaWidth();
    // The two indents are not measured alike: the left one includes the quick button's indent, the
    // right one is just the width of the right block.
    EXPECT_EQ(Grid.Header().LeftFixedIndent(), Indent + 20);
    EXPECT_EQ(Grid.Header().RightFixedIndent(), 100);
    // The right block ends at the data area's right edge.
    EXPECT_EQ(Grid.Cell(4).GetLeft(), Indent + Area - 100);
    // The mask covers the room between the fixed blocks. Scrolling cells are clipped to it so that
    // they do not paint over the fixed ones, which is why cell 2 is masked and cell 0 is not.
    const TRect Mask = Grid.Header().GetMaskObject()->GetRect();
    EXPECT_EQ(Mask.Left, Indent + 20);
    EXPECT_EQ(Mask.Right, Grid.Header().GetWidth() - 100);
    EXPECT_FALSE(Grid.Header().GetMaskObject()->IsGPMasked(&Grid.Cell(0)));
    EXPECT_TRUE(Grid.Header().GetMaskObject()->IsGPMasked(&Grid.Cell(2)));
    EXPECT_TRUE(Grid.View().TableLayout()->HasFixedLeft());

    // Horizontal scrolling moves the cells that are not fixed only.
    TKestGraphicScrollBar *Bar = Grid.View().GetLayout()->ScrollHor();
    ASSERT_NE(Bar, nullptr);
    ASSERT_GT(Bar->Max(), 0);
    // Positions are compared in site coordinates, where the scroll offset shows. The fixed cells
    // must come out the same and a scrolling one must move by the full 50.
    const TPoint FixedBefore = Grid.Cell(0).MapToSite(TPoint(0, 0));
    const TPoint RightBefore = Grid.Cell(4).MapToSite(TPoint(0, 0));
    const TPoint MovingBefore = Grid.Cell(2).MapToSite(TPoint(0, 0));
    Bar->SetValue(50);
    EXPECT_EQ(Grid.Cell(0).MapToSite(TPoint(0, 0)), FixedBefore);
    EXPECT_EQ(Grid.Cell(4).MapToSite(TPoint(0, 0)), RightBefore);
    EXPECT_EQ(Grid.Cell(2).MapToSite(TPoint(0, 0)).X, MovingBefore.X - 50);

    // A left block wider than the room: the right block starts right after it.
    Grid.Column(1).SetFixedKind(FixedLeft);
    Grid.Column(2).SetFixedKind(FixedLeft);
    Grid.Layout();
    // The left block now holds 20 + 150 + 150 = 320 and the right one 100. Together they need 420
    // even before the quick button's indent, so aligning the right block with the right edge would
    // lay it over the left block.
    EXPECT_EQ(Grid.Cell(4).GetLeft(), Grid.Header().LeftFixedIndent());
}

TEST(TableHeader, SizingZonesAndCursor)
{
    TTableTestGrid Grid(3);
    TKestGridTableColumnBase *Column = nullptr;
    // Starts as true so that the check for false below proves that the hit test writes it.
    bool Vertical = true;
    const int W = Grid.Cell(1).GetWidth();
    EXPECT_TRUE(Grid.Cell(1).HitTestSizingZone(TPoint(1, 5), Column, Vertical));
    EXPECT_EQ(Column, &Grid.Column(0)); // the left edge sizes the previous column
    EXPECT_FALSE(Vertical);
    EXPECT_TRUE(Grid.Cell(1).HitTestSizingZone(TPoint(W - 2, 5), Column, Vertical));
    EXPECT_EQ(Column, &Grid.Column(1));
    // The middle of a cell of normal width is out of reach of both edges, so a press there is left
    // for clicking and dragging the header.
    EXPECT_FALSE(Grid.Cell(1).HitTestSizingZone(TPoint(W / 2, 5), Column, Vertical));
    // The first column has no previous column: no left zone.
    EXPECT_FALSE(Grid.Cell(0).HitTestSizingZone(TPoint(1, 5), Column, Vertical));
    // A narrow cell where both zones apply: the previous column wins.
    Grid.Column(1).SetMinWidth(1);
    Grid.Column(1).ApplyWidth(6);
    Grid.Layout();
    // At x 3 in a cell 6 wide the point is 3 from either edge, so both zones claim it. Giving it
    // to the previous column means that a very narrow column cannot be widened from this spot.
    EXPECT_TRUE(Grid.Cell(1).HitTestSizingZone(TPoint(3, 5), Column, Vertical));
    EXPECT_EQ(Column, &Grid.Column(0));
    // A column the view does not let the user size gives no zone.
    Grid.Column(2).SetHorSizingEnabled(false);
    EXPECT_FALSE(Grid.Cell(2).HitTestSizingZone(TPoint(Grid.Cell(2).GetWidth() - 1, 5), Column, Vertical));

    // The cursor follows the same zones as the hit test. The second move matters as much as the
    // first: the handler has to put the default cursor back once the pointer leaves the zone.
    Grid.Cell(0).MouseMoveEvent(TPoint(Grid.Cell(0).GetWidth() - 1, 5), TShiftState());
    EXPECT_EQ(Grid.Cell(0).GetCursor(), crHSplit);
    Grid.Cell(0).MouseMoveEvent(TPoint(10, 5), TShiftState());
    EXPECT_EQ(Grid.Cell(0).GetCursor(), crDefault);
}

// One mouse gesture on the header of column 1 and whether it should sort. Button is used for the
// press and the release alike.
struct TMouseCase
{
    const char *Name;
    // The press is sent as a double-click press, with no single press before it.
    bool Double;
    TMouseButton Button;
    // The release goes to y 250, below the header, with x unchanged.
    bool ReleaseOutside;
    bool Sorts;
};

class TableHeaderMouse : public ::testing::TestWithParam<TMouseCase>
{
};

// The events go through the control and not straight to the cell, so the test also covers finding
// the cell under the pointer and delivering the release to whatever took the press.
TEST_P(TableHeaderMouse, OnlyAClickSorts)
{
    const TMouseCase &Case = GetParam();
    TTableTestGrid Grid(2);
    TKestCustomDataGrid &Control = Grid.Grid();
    const TPoint P = Grid.CellPoint(1, 20, 8);
    // Puts the pointer over the cell before the press, as a real mouse would.
    Control.MouseMove(TShiftState(), float(P.X), float(P.Y));
    if (Case.Double)
        Control.MouseDoubleClickPressed(Case.Button, TShiftState(), float(P.X), float(P.Y));
    else
        Control.MouseDown(Case.Button, TShiftState(), float(P.X), float(P.Y));
    const TPoint Release = Case.ReleaseOutside ? TPoint(P.X, 250) : P;
    Control.MouseMove(TShiftState(), float(Release.X), float(Release.Y));
    Control.MouseUp(Case.Button, TShiftState(), float(Release.X), float(Release.Y));
    // The column starts unsorted, so one accepted click gives ascending order and a refused one
    // leaves SortNone.
    EXPECT_EQ(Grid.Column(1).GetSortOrder(), Case.Sorts ? SortAscending : SortNone);
}

// The fields are filled by position, so swapping two of the bools still compiles and silently
// changes the case. Google Test builds the test names from Name, which therefore has to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TableHeaderMouse,
                         ::testing::Values(TMouseCase{"LeftClick", false, TMouseButton::mbLeft, false, true},
                                           TMouseCase{"RightClick", false, TMouseButton::mbRight, false, false},
                                           TMouseCase{"DoubleClick", true, TMouseButton::mbLeft, false, false},
                                           TMouseCase{"ReleaseOutside", false, TMouseButton::mbLeft, true, false}),
                         [](const ::testing::TestParamInfo<TMouseCase> &Info) { return std::string(Info.param.Name); });

TEST(TableHeader, SizeHintAddsTheFilterButtonOrTheCellButtons)
{
    TTableTestGrid Grid(1);
    TKestGridTableColumnGraphic &Cell = Grid.Cell(0);
    const int M = ZoomedHeaderMargin(&Grid.View());
    // Taken while filtering is still on, as it is by default, so that the difference from the
    // plain size below is the filter button's share.
    const TSize WithFilter = Cell.SizeHint();
    Grid.Column(0).SetFilterEnabled(false);
    // Turning filtering off removes the button itself, so a pointer fetched earlier must not be
    // used after this; the test asks the cell for it again.
    EXPECT_EQ(Cell.FilterButton(), nullptr);
    const TSize Plain = Cell.SizeHint();
    EXPECT_EQ(WithFilter.cx, Plain.cx + M + 9);
    EXPECT_EQ(Plain.cy, Grid.View().GetCellHeight(&Grid.Column(0)));
    Grid.Column(0).AddButton(TextButton, RightPosition, FixedPolicy, QImage(), QString(), 30);
    EXPECT_EQ(Cell.SizeHint().cx, Plain.cx + 30);
    Grid.Column(0).SetFilterEnabled(true);
    ASSERT_NE(Cell.FilterButton(), nullptr);
    // The filter button and the cell buttons share the room at the right end, so the larger of the
    // two widths is added and not their sum.
    EXPECT_EQ(Cell.SizeHint().cx, Plain.cx + std::max(30, M + 9));
    Grid.Layout();
    // The button is 11 by 11, from 13 to 2 before the right edge and from 3 to 14 down.
    EXPECT_EQ(Cell.FilterButton()->GetRect(), TRect(Cell.GetWidth() - 13, 3, Cell.GetWidth() - 2, 14));
}

// Eight columns of 65 need 520 in a view 300 wide: cell 0 is wholly shown, while cell 7 lies past
// the right edge and needs its caption as a hint.
TEST(TableHeader, HintOnlyForACellNotWhollyShown)
{
    TTableTestGrid Grid(8, 5, 300, 200);
    Grid.Layout();
    Grid.Cell(0).MouseEnterEvent(TPoint(5, 5));
    EXPECT_TRUE(Grid.Grid().toolTip().isEmpty());
    Grid.Cell(0).MouseLeaveEvent();
    Grid.Cell(7).MouseEnterEvent(TPoint(5, 5));
    EXPECT_EQ(Grid.Grid().toolTip(), QStringLiteral("C7"));
    Grid.Cell(7).MouseLeaveEvent();
    // Leaving has to clear the hint. This also makes the last check meaningful, since an old text
    // could not be mistaken for a new one.
    EXPECT_TRUE(Grid.Grid().toolTip().isEmpty());
    Grid.Options().SetColumnHeaderHints(false);
    Grid.Cell(7).MouseEnterEvent(TPoint(5, 5));
    EXPECT_TRUE(Grid.Grid().toolTip().isEmpty());
}

TEST(TableHeaderPaint, SortGlyphDecorationAndElision)
{
    TTableTestGrid Grid(4, TextRows(3, 4));
    Grid.Column(1).SetSortOrder(SortAscending);
    // Forty wide letters cannot fit into a column 65 wide, so the caption has to be elided.
    Grid.Column(2).SetCaption(QString(40, QLatin1Char('W')));
    Grid.Column(3).SetDecorationColor(0xFFFF0000);
    const QImage Image = Grid.Render();
    const int M = ZoomedHeaderMargin(&Grid.View());
    const int S = ZoomedSmallIconSize(&Grid.View());
    // The sort glyph sits at the left of the sorted cell's content only.
    auto GlyphArea = [&](int Index) {
        const TRect R = SiteRect(Grid.Cell(Index));
        return TRect(R.Left + M, R.Top + M, R.Left + M + S, R.Bottom - M);
    };
    EXPECT_GT(DarkPixels(Image, GlyphArea(1)), 3);
    const int PlainInGlyphPlace = DarkPixels(Image, GlyphArea(0));
    // Column 0's caption starts where the glyph would be: compare with the glyph's shape.
    EXPECT_NE(DarkPixels(Image, GlyphArea(1)), PlainInGlyphPlace);
    // The decoration washes the cell in red at 30 % opacity.
    const TRect Decorated = SiteRect(Grid.Cell(3));
    // Both samples are taken 4 in from the right edge and 4 up from the bottom, at the same
    // height, which keeps them off the border lines and lets the two cells be compared.
    const QRgb Washed = Image.pixel(Decorated.Right - 4, Decorated.Bottom - 4);
    const QRgb Plain = Image.pixel(SiteRect(Grid.Cell(0)).Right - 4, Decorated.Bottom - 4);
    // Red at 30 % over a gray fill v gives red 0.7v + 76 and green 0.7v. The difference is about
    // 76 whatever the gray is, so 40 leaves room for rounding and slight tints.
    EXPECT_GT(qRed(Washed) - qGreen(Washed), 40);
    EXPECT_LT(std::abs(qRed(Plain) - qGreen(Plain)), 10);
    // The elided caption keeps its right margin free.
    const TRect Elided = SiteRect(Grid.Cell(2));
    EXPECT_GT(DarkPixels(Image, TRect(Elided.Left + M, Elided.Top + M, Elided.Right - M, Elided.Bottom - M)), 10);
    // The strip stops 2 before the cell's right edge so that the border line there is not counted
    // as part of the caption.
    EXPECT_EQ(DarkPixels(Image, TRect(Elided.Right - M + 1, Elided.Top + M, Elided.Right - 2, Elided.Bottom - M)), 0);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("TableHeaderPaint"));
}

TEST(TableHeaderPaint, FilterButtonShowsOnHoverOrWhileFiltered)
{
    TTableTestGrid Grid(2);
    TKestGridTableColumnFilterButton *Button = Grid.Cell(0).FilterButton();
    ASSERT_NE(Button, nullptr);
    EXPECT_FALSE(Button->IsShown());
    EXPECT_EQ(Button->GetID(), int(TKestGridHitInfo::hitColumnFilterButton));
    EXPECT_EQ(Button->GetColumn(), &Grid.Column(0));
    // Over the cell: shown.
    const TPoint Over = Grid.CellPoint(0, 20, 8);
    Grid.Grid().MouseMove(TShiftState(), float(Over.X), float(Over.Y));
    EXPECT_TRUE(Button->IsShown());
    // Both images are compared inside this one rectangle, so it is taken while the button is
    // shown.
    const TRect R = SiteRect(*Button);
    const QImage Hovered = Grid.Grid().RenderToImage(1.0f); // a layout would re-track the real pointer
    Grid.Grid().MouseMove(TShiftState(), 590.f, 250.f);
    EXPECT_FALSE(Button->IsShown());
    const QImage Plain = Grid.Grid().RenderToImage(1.0f);
    // Counts the pixels that differ within the button. Comparing two images avoids tying the test
    // to the style's colours. Nothing is clamped here, so the button has to lie wholly inside both
    // images.
    auto Differing = [&](const QImage &A, const QImage &B) {
        int Count = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                Count += A.pixel(X, Y) != B.pixel(X, Y) ? 1 : 0;
        return Count;
    };
    EXPECT_GT(Differing(Hovered, Plain), 10);
    // A filtered column shows its button without the pointer.
    Grid.Column(0).SetFilterCondition(std::make_unique<TKestGridFilterValueCondition>(Grid.View().GetFilter()));
    EXPECT_TRUE(Button->IsShown());
    // The pointer is still away from the header, so what differs from the plain image comes from
    // the filter alone.
    EXPECT_GT(Differing(Grid.Grid().RenderToImage(1.0f), Plain), 10);
    KEST_SAVE_IMAGE_ON_FAILURE(Hovered, QStringLiteral("FilterButton"));
}

TEST(TableHeader, FilterButtonOpensThePopupThroughItsFactory)
{
    TTableTestGrid Grid(2);
    TKestGridTableColumnFilterButton *Button = Grid.Cell(0).FilterButton();
    // Without a factory nothing opens, and the hint says so.
    Button->MouseEnterEvent(TPoint(1, 1));
    EXPECT_EQ(Grid.Grid().toolTip(), TKestGridTableColumnFilterButton::NoFilterPopupHint());
    Button->MouseDownEvent(TPoint(1, 1), TMouseButton::mbLeft, TShiftState());
    EXPECT_EQ(Grid.Column(0).GetFilterPopup(), nullptr);
    Button->MouseLeaveEvent();

    // Stands in for the real popup and writes to counters that belong to the test, so the results
    // can be read without access to the popup the button holds.
    struct TPopup : TKestGridColumnFilterPopupAbstract
    {
        explicit TPopup(int &Calls, int &Width) : FCalls(Calls), FWidth(Width) {}
        void Popup(const TPoint &, int Width) override { ++FCalls; FWidth = Width; }
        // The answer flips with every call of Popup: open after the first, closed after the
        // second.
        bool IsOpen() const override { return FCalls % 2 == 1; }
        int &FCalls;
        int &FWidth;
    };
    int Made = 0;
    int Calls = 0;
    int Width = 0;
    // The factory is static and so shared by all filter buttons in the process. The setter hands
    // back the old one, which has to be kept for restoring.
    const auto Previous = TKestGridTableColumnFilterButton::SetPopupFactory(
        [&](TKestCustomDataGrid &, TKestGridColumnBase &) -> std::unique_ptr<TKestGridColumnFilterPopupAbstract> {
            ++Made;
            return std::make_unique<TPopup>(Calls, Width);
        });
    Button->MouseDownEvent(TPoint(1, 1), TMouseButton::mbLeft, TShiftState());
    Button->MouseDownEvent(TPoint(1, 1), TMouseButton::mbLeft, TShiftState());
    EXPECT_EQ(Made, 1); // reused
    // The second press finds the popup open and still calls Popup on it, so closing is left to the
    // popup itself.
    EXPECT_EQ(Calls, 2);
    EXPECT_EQ(Width, 135); // 65 wide: raised to 135
    // The width is held between two limits: 65 is raised to 135 and 400 is cut to 180.
    EXPECT_EQ(TKestGridTableColumnFilterButton::PopupWidth(400), 180);
    // Besides shielding later tests, this drops a lambda that refers to local variables and would
    // be left with dangling references once the test returns.
    TKestGridTableColumnFilterButton::SetPopupFactory(Previous);
}

TEST(QuickCustomizationPopup, ListsHideableShownColumnsAndToggles)
{
    TTableTestGrid Grid(10);
    Grid.Column(4).SetHidingEnabled(false);
    // A hidden column keeps its box, unchecked, so that the user can bring it back. What removes a
    // column from the list is that hiding is not allowed for it.
    Grid.Column(5).SetVisible(false);
    TKestGridTableColumnQuickButtonGraphic *Button = Grid.Header().QuickColumnButton();
    TKestGridQuickCustomizationPopup *Popup = Button->Popup();
    Popup->UpdateCheckBoxes();
    // Stops the test on a wrong count, because front() below must not be called on an empty list.
    ASSERT_EQ(Popup->CheckBoxes().size(), 9u); // column 4 may not be hidden
    int Unchecked = 0;
    for (TKestGridColumnCheckBox *Box : Popup->CheckBoxes())
        Unchecked += Box->isChecked() ? 0 : 1;
    EXPECT_EQ(Unchecked, 1); // the hidden column 5
    const int BoxHeight = Popup->CheckBoxes().front()->height();
    EXPECT_EQ(Popup->height(), 9 * BoxHeight);

    // A box acts on its column at once, with no step to confirm.
    Popup->CheckBoxes().front()->setChecked(false);
    EXPECT_FALSE(Grid.Column(0).IsVisible());
    Popup->CheckBoxes().front()->setChecked(true);
    EXPECT_TRUE(Grid.Column(0).IsVisible());

    const int Width = Popup->width();
    Grid.Options().SetColumnsQuickCustomizationMaxDropDownCount(3);
    Popup->UpdateCheckBoxes();
    EXPECT_EQ(Popup->height(), 3 * BoxHeight);
    // Nine boxes no longer fit into a height of three, so a scroll bar appears. The popup grows by
    // the bar's width so that the bar takes no room from the boxes.
    EXPECT_EQ(Popup->width(), Width + Popup->ScrollArea()->verticalScrollBar()->sizeHint().width());

    for (int Index = 0; Index < 10; ++Index)
        Grid.Column(Index).SetHidingEnabled(false);
    Popup->UpdateCheckBoxes();
    EXPECT_TRUE(Popup->CheckBoxes().empty());
    // With nothing to list the popup shrinks to no size at all and shows no empty frame.
    EXPECT_EQ(Popup->size(), QSize(0, 0));
}

TEST(QuickCustomizationPopup, TheGlyphOpensAndClosesIt)
{
    TTableTestGrid Grid(2);
    TKestGridTableColumnQuickButtonGraphic *Button = Grid.Header().QuickColumnButton();
    // The popup reacts to the press, so no release is sent.
    Button->MouseDownEvent(TPoint(2, 2), TMouseButton::mbLeft, TShiftState());
    EXPECT_TRUE(Button->Popup()->isVisible());
    // Opening fills the list by itself; here nobody called UpdateCheckBoxes first.
    EXPECT_EQ(Button->Popup()->CheckBoxes().size(), 2u);
    Button->MouseDownEvent(TPoint(2, 2), TMouseButton::mbLeft, TShiftState());
    EXPECT_FALSE(Button->Popup()->isVisible());
    Grid.Options().SetColumnsQuickMenuVisible(false);
    // With the glyph switched off the same press at the same point has to do nothing.
    Button->MouseDownEvent(TPoint(2, 2), TMouseButton::mbLeft, TShiftState());
    EXPECT_FALSE(Button->Popup()->isVisible());
}

TEST(QuickColumnButton, SelectAllAndFrozenPlaceBoxes)
{
    TTableTestGrid Grid(2, 5);
    Grid.View().GetOptions()->SetSelectionPolicy(MultiRowSelection);
    Grid.Options().SetRowsQuickSelection(true);
    Grid.Options().SetFrozenPlaceQuickSelection(true);
    Grid.Layout();
    TKestGridTableColumnQuickButtonGraphic *Button = Grid.Header().QuickColumnButton();
    TKestGridTableQuickSelectButtonPrimitive *Select = Button->QuickSelectButton();
    ASSERT_TRUE(Select->GetVisibility());
    ASSERT_TRUE(Button->FrozenPlaceButton()->GetVisibility());
    // The frozen place box lies wholly to the left of the select box, so a click can belong to
    // just one of them.
    EXPECT_LT(Button->FrozenPlaceButton()->GetRect().Right, Select->GetLeft());

    const TPoint P = Select->MapToSite(TPoint(Select->GetWidth() / 2, Select->GetHeight() / 2));
    Grid.Grid().MouseMove(TShiftState(), float(P.X), float(P.Y));
    Grid.Grid().MouseDown(TMouseButton::mbLeft, TShiftState(), float(P.X), float(P.Y));
    Grid.Grid().MouseUp(TMouseButton::mbLeft, TShiftState(), float(P.X), float(P.Y));
    EXPECT_TRUE(Grid.View().GetModelController()->IsAllSelected());
    // The pointer has not moved since the first click, so no new move is sent. The second click on
    // the same box takes the selection away again.
    Grid.Grid().MouseDown(TMouseButton::mbLeft, TShiftState(), float(P.X), float(P.Y));
    Grid.Grid().MouseUp(TMouseButton::mbLeft, TShiftState(), float(P.X), float(P.Y));
    EXPECT_FALSE(Grid.View().GetModelController()->IsAllSelected());

    TKestGridTableColumnFrozenPlaceButtonGraphic *Frozen = Button->FrozenPlaceButton();
    // The later checks compare with this value and do not name one, so they do not depend on where
    // the frozen place starts.
    const TKestGridRowFrozenPlace Before = Grid.View().GetModelController()->GetFrozenPlace();
    const TPoint F = Frozen->MapToSite(TPoint(3, 3));
    Grid.Grid().MouseMove(TShiftState(), float(F.X), float(F.Y));
    Grid.Grid().MouseDown(TMouseButton::mbLeft, TShiftState(), float(F.X), float(F.Y));
    Grid.Grid().MouseUp(TMouseButton::mbLeft, TShiftState(), 590.f, 250.f); // released outside
    EXPECT_EQ(Grid.View().GetModelController()->GetFrozenPlace(), Before);
    // The release outside left the pointer elsewhere, so it has to be brought back before the
    // second try, which differs from the first just in where the button is released.
    Grid.Grid().MouseMove(TShiftState(), float(F.X), float(F.Y));
    Grid.Grid().MouseDown(TMouseButton::mbLeft, TShiftState(), float(F.X), float(F.Y));
    Grid.Grid().MouseUp(TMouseButton::mbLeft, TShiftState(), float(F.X), float(F.Y));
    EXPECT_NE(Grid.View().GetModelController()->GetFrozenPlace(), Before);
}

TEST(TableHeader, ColumnEditorGraphicFollowsTheColumnEditor)
{
    // A minimal column editor whose widget is a check box with the column's caption, which is why
    // the header must not write the caption a second time.
    struct TLabelEditor : TKestGridTableColumnEditor
    {
        QWidget *CreateEditorWidget(TKestGridColumnBase *Column) override { return new QCheckBox(Column->GetCaption()); }
    };
    TTableTestGrid Grid(1);
    TLabelEditor Editor;
    Grid.Column(0).SetColumnEditor(&Editor);
    TKestGridColumnEditorGraphic *Graphic = Grid.Cell(0).EditorGraphic();
    ASSERT_NE(Graphic, nullptr);
    EXPECT_NE(Graphic->GetWidget(), nullptr);
    EXPECT_EQ(Graphic->BorderColor(), TKestGridColumnEditorGraphic::NormalBorderColor);
    Graphic->MouseEnterEvent(TPoint(1, 1));
    EXPECT_EQ(Graphic->BorderColor(), TKestGridColumnEditorGraphic::HoverBorderColor);
    Graphic->MouseLeaveEvent();
    TKestStyleOptionHeader Option;
    Grid.Column(0).InitStyleOption(Option);
    EXPECT_TRUE(Option.Text.isEmpty()); // the editor takes the caption's place
    // This also unhooks the editor in time: Editor is declared after Grid and is therefore
    // destroyed before it, while the column would still point to it.
    Grid.Column(0).SetColumnEditor(nullptr);
    EXPECT_EQ(Grid.Cell(0).EditorGraphic(), nullptr);
    // The same option is used again on purpose: its text was empty with the editor set and must
    // now be filled in.
    Grid.Column(0).InitStyleOption(Option);
    EXPECT_EQ(Option.Text, QStringLiteral("C0"));
}

TEST(TableHeaderPaint, GroupedFixedAndZoomedHeaderRenders)
{
    TTableTestGrid Grid(6, TextRows(4, 6), 500, 200);
    Grid.Options().SetZoomFactor(1.5f);
    Grid.Column(0).SetFixedKind(FixedLeft);
    Grid.Column(5).SetFixedKind(FixedRight);
    Grid.Column(2).SetGroupIndex(0);
    Grid.Column(3).SetGroupIndex(1);
    Grid.Column(1).SetSortOrder(SortDescending);
    const QImage Image = Grid.Render();
    SaveTestImage(Image, QStringLiteral("TableHeaderGroupedFixedZoomed"));
    // The first cell carries the indent of both group levels, zoomed as every length; the
    // right block ends at the data area's right edge.
    EXPECT_EQ(Grid.Cell(0).GetWidth(), 98 + 60);
    EXPECT_EQ(Grid.Cell(5).GetRect().Right, Grid.Header().GetQuickButtonIndent() + Grid.View().GetDataAreaWidth());
}

TEST(TableHeaderPaint, GroupTabCaptionsAreWrittenInTheButtonTextColour)
{
    TTableTestGrid Grid(3, TextRows(4, 3), 500, 200);
    Grid.Column(1).SetGroupIndex(0);
    const QImage Image = Grid.Render();
    TKestGridGroupPanelPrimitive *Panel = Grid.View().GetLayout()->GroupPanel();
    ASSERT_EQ(Panel->GetColumnTabCount(), 1);
    const TKestGridTabColumnPrimitive *Tab = Panel->GetColumnTab(0);
    // The caption (right of the tab's sort glyph, left of its close button) is dark on
    // the light tab.
    const TPoint TopLeft = Tab->MapToSite(TPoint(0, 0));
    // The count skips 22 at either side and 2 at the top and bottom. In a tab no wider than 44 the
    // range would be empty, so the count would stay 0 and the test would fail.
    int Dark = 0;
    for (int Y = TopLeft.Y + 2; Y < TopLeft.Y + Tab->GetHeight() - 2; ++Y)
        for (int X = TopLeft.X + 22; X < TopLeft.X + Tab->GetWidth() - 22; ++X)
            Dark += qGray(Image.pixel(X, Y)) < 100 ? 1 : 0;
    EXPECT_GT(Dark, 10);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "group-tab-caption");
}

TEST(TableHeaderPaint, CellBackgroundsShareOneLineAndRoundOnlyOuterTopCorners)
{
    using TShape = TKestGridTableColumnGraphic;
    const TSet<TStyleSide> TopRightBottom{TStyleSide::Top, TStyleSide::Right, TStyleSide::Bottom};
    // The first four fields are the arguments of BackgroundShape in their order, the last two the
    // expected result. Left is missing from the sides in each row, because the line between two
    // cells is the right side of the cell before.
    struct TCase
    {
        bool First, Last, Top, Bottom;
        TSet<TStyleSide> Sides;
        TSet<TStyleCorner> Corners;
    };
    const TCase Cases[] = {
        {true, false, true, true, TopRightBottom, {TStyleCorner::TopLeft}},
        {false, false, true, true, TopRightBottom, {}},
        {false, true, true, true, TopRightBottom, {TStyleCorner::TopRight}},
        {true, true, true, true, TopRightBottom, {TStyleCorner::TopLeft, TStyleCorner::TopRight}},
        {true, true, false, true, {TStyleSide::Right, TStyleSide::Bottom}, {}},
        {true, false, true, false, {TStyleSide::Top, TStyleSide::Right}, {TStyleCorner::TopLeft}},
    };
    for (const TCase &Case : Cases) {
        const TStyleRectShape Shape = TShape::BackgroundShape(Case.First, Case.Last, Case.Top, Case.Bottom);
        // The flags are printed as digits to identify the row: the first one reads 1011.
        EXPECT_EQ(Shape.Sides, Case.Sides) << Case.First << Case.Last << Case.Top << Case.Bottom;
        EXPECT_EQ(Shape.Corners, Case.Corners) << Case.First << Case.Last << Case.Top << Case.Bottom;
    }

    // Rendered: a cell's left edge shows its fill, its right edge the style's stroke.
    TTableTestGrid Grid(3);
    const QImage Image = Grid.Render();
    KEST_SAVE_IMAGE_ON_FAILURE(Image, QStringLiteral("TableHeaderSides"));
    // The middle cell is neither first nor last and so has no rounded corner, which keeps its
    // edges straight where they are sampled.
    const TRect Middle = SiteRect(Grid.Cell(1));
    const int Y = Middle.Bottom - 3;
    const QRgb Fill = Image.pixel(Middle.Left + 3, Y);
    EXPECT_EQ(Image.pixel(Middle.Left, Y), Fill);
    EXPECT_NE(Image.pixel(Middle.Right - 1, Y), Fill);
    // The top edge, sampled 3 in from the left, serves as the reference for the stroke, so the
    // right line must have the same colour and not merely differ from the fill.
    EXPECT_EQ(Image.pixel(Middle.Right - 1, Y), Image.pixel(Middle.Left + 3, Middle.Top));
}
