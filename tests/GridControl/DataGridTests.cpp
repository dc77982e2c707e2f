// The grid control: view life cycle, placeholder, batching, style, hit test, metrics,
// tooltip, theme manager and creation from a form description.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestDataGrid.h"
#include "KestFormDescription.h"
#include "KestGridAction.h"
#include "KestGridMetrics.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridThemeManager.h"
#include "KestGridTooltip.h"
#include "KestResources.h"
#include "KestStyleManager.h"
#include "KestTextRoutines.h"
#include "TestSupport.h"

namespace {

// Builds a flat model whose cell value is row * 10 + column, so row 2, column 1 holds 21. With up
// to ten columns the values are distinct and tell which cell they came from.
std::unique_ptr<TMemoryTestModel> MakeModel(int Rows = 4, int Columns = 3)
{
    std::vector<TMemoryTestModel::TRow> Values;
    for (int R = 0; R < Rows; ++R) {
        TMemoryTestModel::TRow Row;
        for (int C = 0; C < Columns; ++C)
            Row.push_back(Variant(R * 10 + C));
        Values.push_back(Row);
    }
    return std::make_unique<TMemoryTestModel>(Columns, Values);
}

// Installs a view factory for the test's lifetime.
class TScopedViewFactory
{
public:
    // SetViewFactory returns the factory it replaces, and that one is kept for the destructor.
    explicit TScopedViewFactory(TKestCustomDataGrid::TViewFactory Factory)
        : FPrevious(TKestCustomDataGrid::SetViewFactory(std::move(Factory)))
    {
    }
    // Puts the former factory back even when an assertion leaves the test early. The lambdas
    // installed by the tests refer to local variables, so they must not stay installed after the
    // test returns.
    ~TScopedViewFactory() { TKestCustomDataGrid::SetViewFactory(FPrevious); }

private:
    TKestCustomDataGrid::TViewFactory FPrevious;
};

// The bounding box of the pixels inside the frame that are not the background.
QRect InkBox(const QImage &Image, QRgb Background)
{
    // Starts as a null rectangle, and uniting a null rectangle with a pixel gives just that pixel.
    // If no ink is found the result stays empty, which callers can check. The loops leave out the
    // outermost pixels so that the frame does not count as ink.
    QRect Box;
    for (int Y = 1; Y < Image.height() - 1; ++Y)
        for (int X = 1; X < Image.width() - 1; ++X)
            if (Image.pixel(X, Y) != Background)
                Box |= QRect(X, Y, 1, 1);
    return Box;
}

} // namespace

// ---------------------------------------------------------------------------------
// View life cycle

TEST(DataGridTest, ViewTypeCreatesReplacesAndDestroysViews)
{
    int Created = 0;
    std::vector<TKestGridViewBase *> StandingWhileCreating;
    TKestCustomDataGrid *Seen = nullptr;
    // Declared after the variables its lambda refers to and before the grid, so the grid is
    // destroyed first, then the factory is removed, and the variables go last.
    TScopedViewFactory Factory([&](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType Type) {
        Seen = &Grid;
        StandingWhileCreating.push_back(Grid.GetRootView());
        ++Created;
        return MakeGridTestView(Grid, Type);
    });
    TKestCustomDataGrid Grid;
    Grid.resize(400, 300);
    EXPECT_EQ(Grid.GetViewType(), TKestCustomDataGrid::UndefinedView);
    EXPECT_EQ(Grid.GetRootView(), nullptr);
    EXPECT_EQ(Grid.RootGP(), nullptr);

    Grid.SetViewType(TKestCustomDataGrid::TableView);
    ASSERT_NE(Grid.GetRootView(), nullptr);
    EXPECT_EQ(Seen, &Grid);
    // Used further down as an address to compare with; the view itself is destroyed when the type
    // changes.
    TKestGridViewBase *First = Grid.GetRootView();
    // The view's layout is the root primitive, fitted to the control, with automatic scroll bars.
    ASSERT_NE(Grid.RootGP(), nullptr);
    EXPECT_EQ(Grid.RootGP(), static_cast<TKestGraphicPrimitive *>(First->GetLayout()));
    EXPECT_EQ(Grid.RootGP()->GetRect(), TRect(0, 0, 400, 300));
    EXPECT_EQ(First->GetOptions()->GetScrollBars(), ScrollAuto);

    Grid.SetViewType(TKestCustomDataGrid::TableView);
    EXPECT_EQ(Grid.GetRootView(), First) << "the same type changes nothing";
    EXPECT_EQ(Created, 1);

    // The factory knows no banded view: the grid is left without one.
    Grid.SetViewType(TKestCustomDataGrid::BandedTableView);
    // The new type is kept although the factory returned no view. This differs from a factory that
    // throws, where the former type stays.
    EXPECT_EQ(Grid.GetViewType(), TKestCustomDataGrid::BandedTableView);
    EXPECT_EQ(Grid.GetRootView(), nullptr);
    EXPECT_EQ(Grid.RootGP(), nullptr);

    Grid.SetViewType(TKestCustomDataGrid::TableView);
    ASSERT_NE(Grid.GetRootView(), nullptr);
    Grid.SetViewType(TKestCustomDataGrid::UndefinedView);
    EXPECT_EQ(Grid.GetRootView(), nullptr);
    EXPECT_EQ(Grid.RootGP(), nullptr);
    // The three requests were the first table view, the banded view that came back empty, and the
    // second table view. Setting the same type again and setting UndefinedView added none.
    EXPECT_EQ(Created, 3) << "UndefinedView asks no factory";
    // The old view goes only once the new one exists, so that a failure can keep it.
    EXPECT_EQ(StandingWhileCreating, (std::vector<TKestGridViewBase *>{nullptr, First, nullptr}));
}

TEST(DataGridTest, AViewThatCannotBeCreatedLeavesTheOldTypeAndView)
{
    bool Throws = true;
    TScopedViewFactory Factory([&](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType Type) {
        if (Type == TKestCustomDataGrid::BandedTableView && Throws)
            throw std::runtime_error("no banded view today");
        // Gives a table test view for whatever type is asked once Throws is off, so the banded
        // type can be set successfully although the test view factory has no banded view.
        return MakeGridTestView(Grid, TKestCustomDataGrid::TableView);
    });
    TKestCustomDataGrid Grid;
    Grid.resize(400, 300);
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    TKestGridViewBase *First = Grid.GetRootView();
    ASSERT_NE(First, nullptr);

    // The factory's exception passes through SetViewType to the caller. Type, view and root
    // primitive must then be as before, so the grid may change its state only after the factory
    // has returned.
    EXPECT_THROW(Grid.SetViewType(TKestCustomDataGrid::BandedTableView), std::runtime_error);
    EXPECT_EQ(Grid.GetViewType(), TKestCustomDataGrid::TableView);
    EXPECT_EQ(Grid.GetRootView(), First);
    EXPECT_EQ(Grid.RootGP(), static_cast<TKestGraphicPrimitive *>(First->GetLayout()));

    Throws = false;
    Grid.SetViewType(TKestCustomDataGrid::BandedTableView);
    EXPECT_EQ(Grid.GetViewType(), TKestCustomDataGrid::BandedTableView);
    ASSERT_NE(Grid.GetRootView(), nullptr) << "setting the type again after the failure makes the view";
    // The new view is made while the old one still stands, so the two cannot share an address and
    // comparing with First is meaningful even though First is destroyed by now.
    EXPECT_NE(Grid.GetRootView(), First);
    EXPECT_EQ(Grid.RootGP()->GetRect(), TRect(0, 0, 400, 300));
}

TEST(DataGridTest, UnknownViewTypeOrNoFactoryGivesNoView)
{
    TScopedViewFactory NoFactory(nullptr);
    TKestCustomDataGrid Grid;
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    EXPECT_EQ(Grid.GetRootView(), nullptr);

    // Replaces the missing factory for the second half of the test. NoFactory still restores the
    // one that was installed before the test began.
    TKestCustomDataGrid::SetViewFactory(MakeGridTestView);
    TKestCustomDataGrid Other;
    // A value outside the named view types, cast in to reach the case in which a factory is
    // installed but has nothing to make.
    Other.SetViewType(TKestCustomDataGrid::TKestGridViewType(7));
    EXPECT_EQ(Other.GetRootView(), nullptr);
    // Without a view there is no layout to ask, so the control falls back to 300 by 200.
    EXPECT_EQ(Other.sizeHint(), QSize(300, 200));
}

TEST(DataGridTest, SetViewInstallsAndReplacesAView)
{
    TGridTestGrid Test;
    TKestCustomDataGrid &Grid = Test.Grid();
    auto View = std::make_unique<TGridTestView>(&Grid);
    // The view is built by hand here, so its graphics have to be created before the grid takes it;
    // the grid's root primitive is then the view's layout.
    View->CreateViewGraphics();
    // SetView takes ownership, so the plain pointer is kept for the comparisons that follow.
    TKestGridViewBase *Raw = View.get();
    Grid.SetView(std::move(View));
    EXPECT_EQ(Grid.GetRootView(), Raw);
    EXPECT_EQ(Grid.RootGP(), static_cast<TKestGraphicPrimitive *>(Raw->GetLayout()));
    Grid.SetView(nullptr);
    EXPECT_EQ(Grid.GetRootView(), nullptr);
    EXPECT_EQ(Grid.RootGP(), nullptr);
}

TEST(DataGridTest, DefaultSizeIsTheLayoutHintWithAView)
{
    TGridTestGrid Test;
    const TSize Hint = Test.Grid().RootGP()->SizeHint();
    EXPECT_EQ(Test.Grid().sizeHint(), QSize(Hint.cx, Hint.cy)); // scale 1 offscreen
    // Makes sure the hint really comes from the layout and is not the fixed fallback size used
    // when there is no view.
    EXPECT_NE(Test.Grid().sizeHint(), QSize(300, 200));
}

// ---------------------------------------------------------------------------------
// Placeholder

TEST(DataGridTest, PlaceholderShowsLogoAndTextCentredInAFrame)
{
    TScopedViewFactory NoFactory(nullptr);
    TKestCustomDataGrid Grid;
    Grid.resize(500, 200);
    QImage Image(500, 200, QImage::Format_ARGB32);
    Image.fill(0xFFFFFFFF);
    // DrawChildren alone leaves out the window background, so the white fill stays behind the
    // drawing and InkBox can treat white as empty.
    Grid.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);

    // The four corners, the middle of the top edge and the middle of the left edge show that the
    // frame lies on the outermost pixels.
    for (const QPoint P : {QPoint(0, 0), QPoint(499, 0), QPoint(0, 199), QPoint(499, 199), QPoint(250, 0), QPoint(0, 100)})
        EXPECT_EQ(Image.pixel(P), 0xFFA9A9A9u) << P.x() << "," << P.y();

    const QRect Ink = InkBox(Image, 0xFFFFFFFF);
    ASSERT_FALSE(Ink.isEmpty());
    const QImage Logo = LoadBitmapResource(QStringLiteral("vorlanlogo32x32_png"));
    ASSERT_FALSE(Logo.isNull());
    // The 5 is the gap between logo and text. The further 100 asks for a text of real width, so a
    // logo drawn alone would fail.
    EXPECT_GT(Ink.width(), Logo.width() + 5 + 100) << "logo and text";
    // The image is 500 by 200, so its middle is at 250, 100. The tolerance of 3 leaves room for
    // the blank space around glyphs, which belongs to the text's box but has no ink.
    EXPECT_NEAR(Ink.center().x(), 250, 3);
    EXPECT_NEAR(Ink.center().y(), 100, 3);
    // The logo sits at the left of the content: its pixels are drawn as they are.
    const QPoint LogoOrigin(Ink.left(), 100 - Logo.height() / 2);
    // Counts just the opaque logo pixels that reach the image unchanged. Translucent ones are
    // mixed with the white behind them and could not match.
    int Same = 0;
    for (int Y = 0; Y < Logo.height(); ++Y)
        for (int X = 0; X < Logo.width(); ++X)
            if (qAlpha(Logo.pixel(X, Y)) == 255 && Image.pixel(LogoOrigin + QPoint(X, Y)) == Logo.pixel(X, Y))
                ++Same;
    EXPECT_GT(Same, 100);
    // The text is drawn in grey to the right of the logo.
    bool Grey = false;
    // Looks for one pixel in the exact text colour. Smoothed glyph edges have other shades, so a
    // single exact match is enough, and both loops stop as soon as it is found.
    for (int X = Ink.left() + Logo.width() + 5; X <= Ink.right() && !Grey; ++X)
        for (int Y = Ink.top(); Y <= Ink.bottom() && !Grey; ++Y)
            Grey = Image.pixel(X, Y) == 0xFF808080u;
    EXPECT_TRUE(Grey);
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "DataGridPlaceholder");
}

// ---------------------------------------------------------------------------------
// Batching and paint lock

TEST(DataGridTest, UpdateBracketsTheViewsBatch)
{
    TGridTestGrid Test;
    TKestCustomDataGrid &Grid = Test.Grid();
    EXPECT_FALSE(Grid.IsPaintLocked());
    Grid.BeginUpdate();
    // The second call nests inside the first: the first EndUpdate brings the depth from 2 to 1 and
    // the batch goes on, the second brings it to 0 and ends it.
    Grid.BeginUpdate();
    EXPECT_TRUE(Test.View().IsDataUpdating());
    EXPECT_TRUE(Grid.IsPaintLocked());
    Grid.EndUpdate();
    EXPECT_TRUE(Test.View().IsDataUpdating()) << "only the outermost pair counts";
    Grid.EndUpdate();
    EXPECT_FALSE(Test.View().IsDataUpdating());
    EXPECT_FALSE(Grid.IsPaintLocked());
    EXPECT_TRUE(Grid.updatesEnabled());

    // A view made inside a batch was never begun, so the batch's end leaves it alone.
    Grid.BeginUpdate();
    // Drops the view that took part in the batch, so that the next line has to make a fresh one
    // while the grid itself is still updating.
    Grid.SetViewType(TKestCustomDataGrid::UndefinedView);
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    EXPECT_FALSE(Grid.GetRootView()->IsDataUpdating());
    Grid.EndUpdate();
    EXPECT_FALSE(Grid.GetRootView()->IsDataUpdating());
    // The grid counts its own batch depth apart from the view, so the count returns to zero
    // although the view was exchanged in between.
    EXPECT_FALSE(Grid.IsUpdating());
}

// ---------------------------------------------------------------------------------
// Style

namespace {

std::unique_ptr<TStyleElement> Element(const QString &Name, TStyleElementClass Class)
{
    return std::make_unique<TStyleElement>(Name, Class);
}

struct TStyleCase
{
    const char *Name;
    bool WithGridStyle;
    // Empty means that the grid style has no background child at all, which differs from a
    // background of the wrong class.
    std::optional<TStyleElementClass> BackgroundClass;
    // A rectangle background gives its left padding, 2.5 rounded to 2. A grid style without a
    // rectangle gives 0, and with no grid style the width of 7 set beforehand stays.
    int ExpectedBorderWidth;
};

} // namespace

class DataGridStyleTest : public ::testing::TestWithParam<TStyleCase>
{
};

TEST_P(DataGridStyleTest, StyleResourcesBecomeOptions)
{
    const TStyleCase &Case = GetParam();
    auto Book = std::make_shared<TStyleBook>();
    QFont GroupFont(QStringLiteral("DejaVu Sans"), 15);
    QFont HeaderFont(QStringLiteral("DejaVu Sans"), 13);
    {
        auto Calendar = Element(QStringLiteral("calendarlabelstyle"), TStyleElementClass::Layout);
        // AddChild takes ownership and returns a plain pointer to the child, so its properties can
        // still be filled in after it has joined the tree.
        TStyleElement *Text = Calendar->AddChild(Element(QStringLiteral("text"), TStyleElementClass::Text));
        Text->Font = GroupFont;
        Text->FontColor = 0xFF123456;
        Book->AddElement(std::move(Calendar));
        auto Header = Element(QStringLiteral("headeritemstyle"), TStyleElementClass::Layout);
        Header->AddChild(Element(QStringLiteral("text"), TStyleElementClass::Text))->Font = HeaderFont;
        Book->AddElement(std::move(Header));
    }
    if (Case.WithGridStyle) {
        auto GridStyle = Element(QStringLiteral("gridstyle"), TStyleElementClass::Layout);
        TStyleElement *LineFill = GridStyle->AddChild(Element(QStringLiteral("linefill"), TStyleElementClass::BrushObject));
        LineFill->Fill = TBrush(TBrushKind::Solid, 0xFF00FF00);
        if (Case.BackgroundClass) {
            TStyleElement *Background = GridStyle->AddChild(Element(QStringLiteral("background"), *Case.BackgroundClass));
            Background->Padding = QMarginsF(2.5, 1, 1, 1); // half to even: 2
            Background->Stroke = TBrush(TBrushKind::Solid, 0xFF0000FF);
        }
        Book->AddElement(std::move(GridStyle));
    }

    TGridTestGrid Test;
    TKestGridViewOptions &Options = *Test.View().GetOptions();
    // A value that no style in this test produces, so a width left alone (7) can be told from one
    // reset to 0.
    Options.SetBorderWidth(7);
    SetStyleBook(&Test.Grid(), Book);
    Test.Grid().StyleChanged();

    EXPECT_EQ(Options.GetGroupsHeaderTextFont(), GroupFont);
    EXPECT_EQ(Options.GetGroupsHeaderTextColor(), 0xFF123456u);
    EXPECT_EQ(Options.GetColumnFont(), HeaderFont);
    EXPECT_EQ(Options.GetBorderWidth(), Case.ExpectedBorderWidth);
    if (Case.WithGridStyle) {
        EXPECT_EQ(Options.GetGridLineBrush().Color, 0xFF00FF00u);
    }
    // An empty optional is unequal to every class, so this runs for the rectangle case alone. That
    // is the one case in which the border colour is expected to come from the background's stroke.
    if (Case.BackgroundClass == TStyleElementClass::Rectangle) {
        EXPECT_EQ(Options.GetBorderColor(), 0xFF0000FFu);
    }
    // The cell palette is taken from the theme manager and not from the style book, so it must
    // match in the cases without a grid style too.
    EXPECT_EQ(Options.GetCellPalette().GetColor(0, TKestPalette::Window),
              Test.Grid().GetThemeManager()->GetPalette().GetColor(0, TKestPalette::Window));
    // Takes the book off the grid again while the grid still exists.
    SetStyleBook(&Test.Grid(), nullptr);
}

// The last argument names each case after its Name field. GoogleTest needs such names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DataGridStyleTest,
                         ::testing::Values(TStyleCase{"RectangleBackground", true, TStyleElementClass::Rectangle, 2},
                                           TStyleCase{"OtherBackground", true, TStyleElementClass::BrushObject, 0},
                                           TStyleCase{"NoBackground", true, std::nullopt, 0},
                                           TStyleCase{"NoGridStyle", false, std::nullopt, 7}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------------
// Hit test

namespace {

// A primitive with a grid ID that answers a column and a row, as the view's cells,
// headers and summary cells do.
class THitProbe : public TKestGraphicPrimitive, public TKestGridColumnAccess, public TKestGridRowAccess
{
public:
    THitProbe(TKestGraphicPrimitive *Parent, int ID, TKestGridColumnBase *Column, PKestGridRow Row, int CellColumn)
        : TKestGraphicPrimitive(Parent), FColumn(Column), FRow(Row), FCellColumn(CellColumn)
    {
        SetID(ID);
        // Lifts the probe above the view's own primitives, so that it is the one found where they
        // overlap.
        SetZIndex(100000);
        // Covers x from 300 to 340 and y from 200 to 230, which includes the test's point at 310,
        // 210.
        SetRect(TRect(300, 200, 340, 230));
    }
    TKestGridColumnBase *GetColumn() const override { return FColumn; }
    PKestGridRow GetGridRow() const override { return FRow; }
    int GetCellColumnIndex() const override { return FCellColumn; }

private:
    // The column and the row belong to the view. The probe just hands them back and either may be
    // null.
    TKestGridColumnBase *FColumn;
    PKestGridRow FRow;
    int FCellColumn;
};

struct THitCase
{
    // Passed to the probe as its primitive ID, from which the grid works out the kind of hit.
    int ID;
    bool WithColumn;
    bool WithRow;
    TKestGridHitInfo::TInfo Info;
    // False where the hit info must leave the row out even though the probe offers one, as for
    // footer summaries and the group panel.
    bool ExpectRow;
    int ExpectColumn; // -2: the probe column's index
};

} // namespace

TEST(DataGridTest, HitInfoFromThePrimitiveUnderThePoint)
{
    using H = TKestGridHitInfo;
    // The table shows which source each kind uses. Column headers and summary cells take the
    // probe's column, cells and cell buttons take its cell column index, and the group row, group
    // panel and tab column report -1 even when a column is offered. A header without a column
    // gives 0, a summary cell without one gives -1. The unlisted ID 99 yields nothing but the
    // view.
    const std::vector<THitCase> Cases = {
        {H::hitColumn, true, false, H::hitColumn, false, -2},
        {H::hitColumn, false, false, H::hitColumn, false, 0},
        {H::hitColumnFilterButton, true, false, H::hitColumnFilterButton, false, -2},
        {H::hitBand, false, false, H::hitBand, false, 0},
        {H::hitCell, false, true, H::hitCell, true, 1},
        {H::hitCellButton, false, true, H::hitCellButton, true, 1},
        {H::hitCellButton, false, false, H::hitCellButton, false, 1},
        {H::hitGroupSummaryCell, true, true, H::hitGroupSummaryCell, true, -2},
        {H::hitGroupSummaryCell, false, true, H::hitGroupSummaryCell, true, -1},
        {H::hitFooterSummaryCell, true, true, H::hitFooterSummaryCell, false, -2},
        {H::hitFooterSummaryCell, false, false, H::hitFooterSummaryCell, false, -1},
        {H::hitGroupRow, true, true, H::hitGroupRow, true, -1},
        {H::hitGroupPanel, true, true, H::hitGroupPanel, false, -1},
        {H::hitTabColumn, true, true, H::hitTabColumn, false, -1},
        {99, true, true, H::hitUnknown, false, -1},
    };
    auto Model = MakeModel();
    TGridTestGrid Test(Model.get());
    TGridTestView &View = Test.View();
    ASSERT_GE(View.GetColumnCount(), 3);
    // Column 2 is chosen to differ from the cell column index 1 given to the probe, so the
    // reported index tells which of the two was used.
    TKestGridColumnBase *Column = View.GetColumn(2);
    const PKestGridRow Row = View.GetRow(2);
    ASSERT_NE(Row, nullptr);
    for (const THitCase &Case : Cases) {
        SCOPED_TRACE(testing::Message() << "ID " << Case.ID << " column " << Case.WithColumn << " row " << Case.WithRow);
        // Lives for one pass of the loop. Its destructor takes it out of the root's children, so
        // the next case finds its own probe at the point.
        THitProbe Probe(Test.Grid().RootGP(), Case.ID, Case.WithColumn ? Column : nullptr,
                        Case.WithRow ? Row : nullptr, 1);
        const TKestGridHitInfo Hit = Test.Grid().GetHitInfo(TPoint(310, 210));
        EXPECT_EQ(Hit.GetInfo(), Case.Info);
        EXPECT_EQ(Hit.GetView(), &View);
        EXPECT_EQ(Hit.GetRow(), Case.ExpectRow ? Row : nullptr);
        // The marker -2 stands for the probe column, which is column 2 of the view; other expected
        // values are compared as they are.
        EXPECT_EQ(Hit.GetColumnIndex(), Case.ExpectColumn == -2 ? 2 : Case.ExpectColumn);
        if (Case.Info == H::hitCell) {
            // A cell hit also carries the model position: row 2 and cell column 1 give model row
            // 2, column 1 under the null parent.
            EXPECT_EQ(Hit.GetModelIndex(), Model->CreateIndex(2, 1, TModelIndex::Null()));
        }
    }
}

TEST(DataGridTest, HitInfoWithoutAPrimitiveIsUnknown)
{
    TScopedViewFactory NoFactory(nullptr);
    TKestCustomDataGrid Grid;
    Grid.resize(200, 100);
    // Without a view there is no root primitive to search, so the call has to come back with an
    // empty answer: no row, column -1 and an invalid model index.
    const TKestGridHitInfo Hit = Grid.GetHitInfo(TPoint(50, 50));
    EXPECT_EQ(Hit.GetInfo(), TKestGridHitInfo::hitUnknown);
    EXPECT_EQ(Hit.GetRow(), nullptr);
    EXPECT_EQ(Hit.GetColumnIndex(), -1);
    EXPECT_FALSE(Hit.GetModelIndex().IsValid());
}

// ---------------------------------------------------------------------------------
// Metrics

TEST(DataGridTest, PixelMetrics)
{
    TScopedViewFactory NoFactory(nullptr);
    TKestCustomDataGrid Plain;
    const TKEstGridMetrics &NoView = *Plain.GetMetrics();
    EXPECT_EQ(NoView.GetPixelMetric(TKEstGridMetrics::pmHeaderMargin), 5);
    EXPECT_EQ(NoView.GetPixelMetric(TKEstGridMetrics::pmSmallIconSize), 15);
    // This height depends on the font in the view's options, so without a view the answer is -1.
    // The two fixed metrics above need no view.
    EXPECT_EQ(NoView.GetPixelMetric(TKEstGridMetrics::pmGridGroupPanelHeight), -1);
    EXPECT_EQ(NoView.GetPixelMetric(3), -1);

    TGridTestGrid Test;
    const TKEstGridMetrics &Metrics = *Test.Grid().GetMetrics();
    QFont Font(QStringLiteral("DejaVu Sans"), 20);
    Test.View().GetOptions()->SetGroupsHeaderTextFont(Font);
    // The panel is three text lines high and follows the group header font set just above.
    EXPECT_EQ(Metrics.GetPixelMetric(TKEstGridMetrics::pmGridGroupPanelHeight), 3 * Metrics.FontHeight(Font));
    EXPECT_GT(Metrics.FontHeight(Font), 20);
}

TEST(DataGridTest, ColumnSizeHint)
{
    auto Model = MakeModel();
    TGridTestGrid Test(Model.get());
    const TKEstGridMetrics &Metrics = *Test.Grid().GetMetrics();
    TKestGridColumnBase *Column = Test.View().GetColumn(0); // a sortable test column
    QImage Icon(16, 16, QImage::Format_ARGB32);
    Icon.fill(0xFF000000);
    // The image is 16 by 16, yet the hints below count 15 for it: the small icon metric decides
    // the space and not the picture's own size.
    Column->SetIcon(&Icon);
    const QFont Font(QStringLiteral("DejaVu Sans"), 9);
    const int LineHeight = Metrics.FontHeight(Font);
    const TSize Text = Metrics.BoundedText(Font, QStringLiteral("Caption"), false);
    ASSERT_GT(Text.cx, 0);

    Column->SetIconApperance(TKestIconApperance::IconOnly);
    // IconOnly counts no text, so the width is 15 + 0 + 15 + 20 = 50. The height still allows for
    // a text line: the larger of 15 and the line height, plus a margin of 5 above and below.
    EXPECT_EQ(Metrics.column_sizeHint(Column, Font, 1.0, QStringLiteral("Caption")),
              TSize(15 + 0 + 15 + (5 + 15), std::max(15, LineHeight) + 10));

    Column->SetIconApperance(TKestIconApperance::IconAlignLeft);
    EXPECT_EQ(Metrics.column_sizeHint(Column, Font, 1.0, QStringLiteral("Caption")),
              TSize(15 + Text.cx + 15 + 20, std::max(15, Text.cy) + 10));

    Column->SetIconApperance(TKestIconApperance::IconInvisible);
    // Without the icon the width is the text plus 30, against the text plus 50 with it: the icon
    // costs its 15 and a gap of 5. The height then depends on the text alone, although the column
    // still holds an icon.
    EXPECT_EQ(Metrics.column_sizeHint(Column, Font, 1.0, QStringLiteral("Caption")), TSize(Text.cx + 10 + 20, Text.cy + 10));

    // No column: text and margins only; at scale 2 the margins and the font double.
    EXPECT_EQ(Metrics.column_sizeHint(nullptr, Font, 1.0, QStringLiteral("Caption")), TSize(Text.cx + 10, Text.cy + 10));
    // A font of 9 points at scale 2 should measure like one of 18 points at scale 1, so the
    // expected text size is taken from the doubled font. The margins grow from 10 to 20 in both
    // directions.
    QFont Double = Font;
    Double.setPointSizeF(18);
    const TSize Text2 = Metrics.BoundedText(Double, QStringLiteral("Caption"), false);
    EXPECT_EQ(Metrics.column_sizeHint(nullptr, Font, 2.0, QStringLiteral("Caption")), TSize(Text2.cx + 20, Text2.cy + 20));
    // An empty caption keeps the height of one text line, so such a header does not shrink to its
    // margins.
    EXPECT_EQ(Metrics.column_sizeHint(nullptr, Font, 1.0, QString()), TSize(10, LineHeight + 10));
}

// The metrics remember recent sizes: every answer, first or remembered, is what a fresh
// measurement gives, also past the number of sizes kept.
TEST(DataGridTest, RememberedTextSizesMatchFreshMeasurements)
{
    TGridTestGrid Test;
    const TKEstGridMetrics &Metrics = *Test.Grid().GetMetrics();
    // Uses the grid's own font and scale, so the fresh measurements are made under the same
    // conditions as those of the metrics.
    const TKestCanvasInfo Canvas{Test.Grid().Font(), Test.Grid().GetControlScale()};
    struct TQuery
    {
        QFont Font;
        QString Text;
        bool WordWrap;
    };
    std::vector<TQuery> Queries;
    // Nine sizes from 6 to 30, each plain and bold, with two texts make 36 queries. Neighbouring
    // queries differ in size, weight, text or wrapping, so an entry found by too few of these
    // would give a wrong size.
    for (int Size = 6; Size <= 30; Size += 3)
        for (const bool Bold : {false, true}) {
            QFont Font(QStringLiteral("DejaVu Sans"), Size);
            Font.setBold(Bold);
            Queries.push_back({Font, QStringLiteral("Hg"), false});
            Queries.push_back({Font, QStringLiteral("A longer caption that wraps"), true});
        }
    // The first pass asks for sizes the test has not requested before. The later ones repeat them,
    // so answers may come from memory or be measured again after an entry was pushed out, and both
    // must agree with the fresh value.
    for (int Pass = 0; Pass < 3; ++Pass)
        for (const TQuery &Q : Queries) {
            SCOPED_TRACE(Q.Font.toString().toStdString() + " " + Q.Text.toStdString());
            EXPECT_EQ(Metrics.BoundedText(Q.Font, Q.Text, Q.WordWrap),
                      MeasureBoundedText(&Canvas, Q.Text, Q.WordWrap, &Q.Font));
            EXPECT_EQ(Metrics.FontHeight(Q.Font), FontLineHeight(&Canvas, &Q.Font));
        }
}

// ---------------------------------------------------------------------------------
// Tooltip

TEST(DataGridTest, TooltipLabelSizeAndPaint)
{
    TTooltipLabel Label;
    Label.SetFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    Label.SetText(QStringLiteral("Tip text"));
    const TRect Text = TextSize(QStringLiteral("Tip text"), Label.Font());
    // The label is 10 wider and 3 higher than its text.
    EXPECT_EQ(Label.DefaultSize(), TSize(Text.Width() + 10, Text.Height() + 3));

    Label.resize(120, 40);
    QImage Image(120, 40, QImage::Format_ARGB32);
    // Starts fully transparent, so that a pixel the label does not paint can be recognised by its
    // alpha of 0.
    Image.fill(Qt::transparent);
    Label.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Close to the left edge at half height: inside the rounded box but ahead of the text.
    EXPECT_EQ(Image.pixel(3, 20), 0xFFFF7777u) << "rounded box in the tooltip colour";
    EXPECT_EQ(qAlpha(Image.pixel(0, 0)), 0) << "rounded corner";
    bool White = false;
    for (int X = 0; X < 120 && !White; ++X)
        for (int Y = 0; Y < 40 && !White; ++Y)
            White = Image.pixel(X, Y) == 0xFFFFFFFFu;
    EXPECT_TRUE(White) << "white text";
    KEST_SAVE_IMAGE_ON_FAILURE(Image, "TooltipLabel");
}

TEST(DataGridTest, TooltipOpensAtThePointAndClosesThreeSecondsAfterTheLastTip)
{
    TScopedViewFactory NoFactory(nullptr);
    TKestCustomDataGrid Grid;
    TKestGridTooltip &Tip = *Grid.GetTooltip();
    EXPECT_FALSE(Tip.isVisible());
    EXPECT_TRUE(Tip.windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(Tip.windowFlags().testFlag(Qt::FramelessWindowHint));

    Grid.ShowTooltip(TPoint(40, 50), QStringLiteral("Hello"));
    // Read after ShowTooltip, because the size depends on the text the call has just set.
    const TSize Size = Tip.Label().DefaultSize();
    EXPECT_TRUE(Tip.isVisible());
    EXPECT_EQ(Tip.Label().Text(), QStringLiteral("Hello"));
    // The window's top left corner is at the requested point, and it is 10 wider and 8 higher than
    // the label's default size.
    EXPECT_EQ(Tip.geometry(), QRect(40, 50, Size.cx + 10, Size.cy + 8));
    EXPECT_TRUE(Tip.Timer().isActive());
    EXPECT_TRUE(Tip.Timer().isSingleShot());
    EXPECT_EQ(Tip.Timer().interval(), 3000);

    // Read off the timer rather than raced against the clock, so a slow machine cannot
    // make the second tip look restarted or not. A coarse timer may fire up to 5 % early
    // or late, so more than that must pass before the second tip.
    QTest::qWait(400);
    // About 2600 ms should be left. With 5 % of 3000, or 150 ms, of play, at most 2750 remain
    // here, while a restarted timer shows about 2850 or more, so the two cannot be confused.
    const int LeftBefore = Tip.Timer().remainingTime();
    Grid.ShowTooltip(TPoint(10, 10), QStringLiteral("Again"));
    EXPECT_TRUE(Tip.isVisible());
    EXPECT_GT(Tip.Timer().remainingTime(), LeftBefore) << "the second tip restarted the 3000 ms";
    // Processes events while it waits and returns as soon as the tooltip is hidden. The 6000 ms
    // are an upper limit of twice the interval, not the expected time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Tip.isVisible(); }, 6000));
    EXPECT_FALSE(Tip.Timer().isActive());
}

TEST(DataGridTest, WithoutTranslucencyTheTooltipIsCutToItsRoundedBox)
{
    TScopedViewFactory NoFactory(nullptr);
    TKestCustomDataGrid Grid;
    TKestGridTooltip &Tip = *Grid.GetTooltip();
    {
        // Acts as long as it lives, so the inner block limits the pretended lack of translucency
        // to the first tip.
        TWithoutWindowTranslucency Opaque;
        Grid.ShowTooltip(TPoint(40, 50), QStringLiteral("Hello"));
        const QRegion Shape = Tip.mask();
        EXPECT_FALSE(Shape.contains(QPoint(0, 0))) << "corner cut off";
        // The last pixel lies at width - 1 and height - 1. Testing at the full width and height
        // would be outside the window and would pass with no rounding at all.
        EXPECT_FALSE(Shape.contains(QPoint(Tip.width() - 1, Tip.height() - 1)));
        EXPECT_TRUE(Shape.contains(QPoint(Tip.width() / 2, Tip.height() / 2)));
        EXPECT_TRUE(Shape.contains(QPoint(0, Tip.height() / 2))) << "the edge is kept";
    }
    // Forces translucency on and shows the same tip again. The tooltip still has the mask from the
    // first showing, so it must be removed and not merely left unset.
    SetWindowTranslucencyOverride(true);
    Grid.ShowTooltip(TPoint(40, 50), QStringLiteral("Hello"));
    // Clears the override before the expectation, so later tests see the platform's own answer
    // again.
    SetWindowTranslucencyOverride(std::nullopt);
    // An empty region from QWidget::mask means that the window has no mask and is shown whole.
    EXPECT_TRUE(Tip.mask().isEmpty()) << "a compositing display blends the corners itself";
}

// ---------------------------------------------------------------------------------
// Theme manager

TEST(DataGridTest, ThemeManagerLoadsEveryGridIcon)
{
    TScopedViewFactory NoFactory(nullptr);
    TKestCustomDataGrid Grid;
    TKestGridThemeManager &Theme = *Grid.GetThemeManager();
    int Named = 0;
    for (int Kind = 0; Kind < TKestThemeManager::IconKindCount; ++Kind) {
        const auto IconKind = TKestThemeManager::IconKind(Kind);
        // Relies on the title bar kinds lying next to each other in the enumeration, from the
        // close icon to the menu icon.
        const bool TitleBar = Kind >= TKestThemeManager::TitleBarCloseIcon && Kind <= TKestThemeManager::TitleBarMenuIcon;
        // Title bar icons have no resource name in the grid's theme and the other kinds must have
        // one, yet a bitmap is expected for both groups.
        EXPECT_EQ(TKestGridThemeManager::IconResourceName(IconKind).isEmpty(), TitleBar) << Kind;
        Named += TitleBar ? 0 : 1;
        EXPECT_FALSE(Theme.CreateIconBitmap(IconKind).isNull()) << "kind " << Kind;
    }
    // A fixed total, so that adding or removing an icon kind outside the title bar range shows up
    // here.
    EXPECT_EQ(Named, 33);
}

TEST(DataGridTest, ThemeManagerBrushesComeFromOptionsTheUserSet)
{
    TGridTestGrid Test;
    TKestGridThemeManager &Theme = *Test.Grid().GetThemeManager();
    TKestGridViewOptions &Options = *Test.View().GetOptions();
    // The qualified call skips the grid's own version and asks the base theme directly, which
    // gives the colour expected as long as the user has set none.
    const TAlphaColor ThemeBackground = Theme.TKestThemeManager::GetGridBackgroundBrush().Color;
    const TAlphaColor ThemeLine = Theme.TKestThemeManager::GetGridLineBrush().Color;
    EXPECT_EQ(Theme.GetGridBackgroundBrush().Color, ThemeBackground) << "not set by the user";
    EXPECT_EQ(Theme.GetGridLineBrush().Color, ThemeLine);

    Options.SetBackgroundColor(0xFF102030);
    Options.SetGridLineColor(0xFF405060);
    Options.SetGroupsHeaderColor(0xFF708090);
    EXPECT_EQ(Theme.GetGridBackgroundBrush().Color, 0xFF102030u);
    EXPECT_EQ(Theme.GetGridLineBrush().Color, 0xFF405060u);
    EXPECT_EQ(Theme.GetGridHeaderBrush().Color, 0xFF708090u);

    // Removing the view takes its options out of play, so the brush must return to the theme's
    // colour and not keep the user's last one.
    Test.Grid().SetViewType(TKestCustomDataGrid::UndefinedView);
    EXPECT_EQ(Theme.GetGridBackgroundBrush().Color, ThemeBackground);
}

TEST(DataGridTest, AStyleChangeLaysTheViewOutOnce)
{
    TGridTestGrid Test;
    TGridTestView &View = Test.View();
    // Creating the grid may already have laid the view out, so the test compares with this
    // starting count and not with zero.
    const int Layouts = View.TestLayout().UpdateLayoutCalls;
    Test.Grid().StyleChanged();
    // Exactly one more: a style change sets several options, and each of them must not cause a
    // layout of its own.
    EXPECT_EQ(View.TestLayout().UpdateLayoutCalls, Layouts + 1);
}

TEST(DataGridTest, ShadeChangeRelaysOutAndRefreshesActionIcons)
{
    TGridTestGrid Test;
    TGridTestView &View = Test.View();
    // The actions have to exist before the search by ID can find the filter action.
    View.CreateActions();
    TKestAction *Filter = TKestGridViewBase::FindActionByID(View.GetActionList(), FilterAction);
    ASSERT_NE(Filter, nullptr);
    // A separate QImage value, so it keeps the old pixels when the action is given its new icon.
    const QImage Before = Filter->GetIcon();
    const int Layouts = View.TestLayout().UpdateLayoutCalls;
    Test.Grid().GetThemeManager()->SetShadeColor(0xFFFF0000);
    // Asks for at least one more layout and leaves the exact number open, unlike the style change
    // test.
    EXPECT_GT(View.TestLayout().UpdateLayoutCalls, Layouts);
    // QImage compares contents, so this shows that the pixels changed and not merely that a new
    // image object was made.
    EXPECT_NE(Filter->GetIcon(), Before) << "the icon is tinted anew";
    EXPECT_EQ(Filter->GetIcon().size(), QSize(64, 64));
}

// ---------------------------------------------------------------------------------
// Class registration

TEST(DataGridTest, FormDescriptionCreatesTheGridWithItsViewAndOptions)
{
    // Setting ViewType from the description asks the installed factory for a view. The
    // View.Options entries then apply to that view, so without a factory they would have nothing
    // to act on.
    TScopedViewFactory Factory(MakeGridTestView);
    const QString Text = QStringLiteral(R"(TControl Form1 {
    TKestDataGrid Grid1 {
        Width = 320
        ViewType = TableView
        View.Options.ZoomFactor = 1.5
        View.Options.GroupsHeader = False
        View.Options.GridLines = LinesHorizontal
        View.Options.GridLineColor = #FF112233
    }
})");
    // The returned form owns the components made from the text, so the grid found below is valid
    // as long as Form is.
    std::unique_ptr<QObject> Form = CreateForm(Text, QStringLiteral("grid.form"));
    auto *Grid = FindFormComponent<TKestDataGrid>(Form.get(), QStringLiteral("Grid1"));
    // Stops the test if the component is missing or has another type, since the lines below read
    // through the pointer.
    ASSERT_NE(Grid, nullptr);
    EXPECT_EQ(Grid->width(), 320);
    EXPECT_EQ(Grid->GetViewType(), TKestCustomDataGrid::TableView);
    ASSERT_NE(Grid->GetRootView(), nullptr);
    const TKestGridViewOptions &Options = *Grid->GetRootView()->GetOptions();
    EXPECT_FLOAT_EQ(Options.GetZoomFactor(), 1.5f);
    EXPECT_FALSE(Options.GetGroupsHeader());
    EXPECT_EQ(Options.GetGridLines(), LinesHorizontal);
    EXPECT_EQ(Options.GetGridLineColor(), 0xFF112233u);
}

TEST(DataGridTest, FormDescriptionNamesAnUnknownViewType)
{
    TScopedViewFactory Factory(MakeGridTestView);
    const QString Text = QStringLiteral("TControl Form1 {\n  TKestDataGrid Grid1 {\n    ViewType = CardView\n  }\n}\n");
    try {
        CreateForm(Text, QStringLiteral("bad.form"));
        // Reached if CreateForm accepts the text. An exception of another type is not caught here
        // and is reported by GoogleTest as a failure.
        FAIL() << "expected an error";
    } catch (const EFormDescriptionError &E) {
        EXPECT_EQ(E.Line(), 3);
        // The message has to quote the unknown name, so that the reader of a form can find the
        // wrong value and not just its line.
        EXPECT_TRUE(E.Message().contains(QStringLiteral("CardView"))) << E.Message().toStdString();
    }
}
