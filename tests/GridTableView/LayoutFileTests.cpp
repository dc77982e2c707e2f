// The grid layout file: deterministic saving, the round trip of order, widths, sorting,
// grouping and visibility into a fresh view, one update for the whole load, and a folder
// of malformed files each refused with the view exactly as it was.

#include "TableTestGrid.h"

#include "CountingTableView.h"
#include "AutoWidthFiles.h"
#include "MalformedLayoutCases.h"

#include "KestGridModelDataBinding.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <numeric>
#include <random>

#include <gtest/gtest.h>

namespace {

// Everything the layout file can change, for comparing a view before and after.
struct TSnapshot
{
    std::vector<int> Visual;
    std::vector<int> Groups;
    std::vector<float> Widths;
    std::vector<int> Sorts;
    std::vector<bool> Visible;
    std::vector<int> Alignments;
    std::vector<int> Icons;
    std::vector<int> SortPriority; // model columns in sort-rule order
    bool GroupsHeader = false;
    bool Footer = false;
    int GroupSummary = 0;
    bool operator==(const TSnapshot &) const = default;
};

template <typename T>
void PrintList(std::ostream &Os, const char *Name, const std::vector<T> &List)
{
    Os << Name << "=[";
    for (const T &Item : List)
        Os << Item << " ";
    Os << "] ";
}

void PrintTo(const TSnapshot &S, std::ostream *Os)
{
    PrintList(*Os, "Visual", S.Visual);
    PrintList(*Os, "Groups", S.Groups);
    PrintList(*Os, "Widths", S.Widths);
    PrintList(*Os, "Sorts", S.Sorts);
    PrintList(*Os, "Visible", S.Visible);
    PrintList(*Os, "Alignments", S.Alignments);
    PrintList(*Os, "Icons", S.Icons);
    PrintList(*Os, "SortPriority", S.SortPriority);
    *Os << "GroupsHeader=" << S.GroupsHeader << " Footer=" << S.Footer << " GroupSummary=" << S.GroupSummary;
}

TSnapshot Snap(const TTableTestGrid &Grid)
{
    TSnapshot S;
    S.Visual = Grid.VisualOrder();
    S.Groups = Grid.GroupOrder();
    for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index) {
        TKestGridTableColumn &Column = Grid.Column(Index);
        S.Widths.push_back(Column.GetWidth());
        S.Sorts.push_back(int(Column.GetSortOrder()));
        S.Visible.push_back(Column.IsVisible());
        S.Alignments.push_back(int(Column.GetTextAlignment()));
        S.Icons.push_back(int(Column.GetIconApperance()));
    }
    const TKestGridSortColumnRules &Rules = Grid.View().GetModelController()->GetSortRules();
    // A grouped column sorts by its group rule: only the others' priority counts.
    for (int Index = 0; Index < Rules.GetSortRulesCount(); ++Index) {
        const int ModelColumn = Rules.GetSortRule(Index)->DataBinding->GetColumn();
        if (Grid.View().GetColumnGroupIndex(Grid.View().GetColumnByModelColumn(ModelColumn)) == -1)
            S.SortPriority.push_back(ModelColumn);
    }
    S.GroupsHeader = Grid.View().GetOptions()->GetGroupsHeader();
    S.Footer = Grid.Options().GetFooterSummaryVisible();
    S.GroupSummary = int(Grid.Options().GetGroupSummaryPlace());
    return S;
}

void Arrange(TTableTestGrid &Grid)
{
    // Visual order [3, 2, 0, 1], two sorted columns (2 before 0), two grouping levels,
    // a hidden column, widths at zoom 1.5 and changed options.
    Grid.Options().SetZoomFactor(1.5f);
    Grid.Column(3).SetVisualIndex(0);
    Grid.Column(2).SetVisualIndex(1);
    Grid.Column(0).SetWidth(120.5f);
    Grid.Column(1).SetWidth(90);
    Grid.Column(2).SetSortOrder(SortDescending);
    Grid.Column(0).SetSortOrder(SortAscending);
    Grid.Column(4).SetGroupIndex(0);
    Grid.Column(1).SetGroupIndex(1);
    Grid.Column(5).SetVisible(false);
    Grid.Column(3).SetTextAlignment(taCenter);
    Grid.Column(3).SetIconApperance(TKestIconApperance::IconOnly);
    Grid.Options().SetFooterSummaryVisible(true);
    Grid.Options().SetGroupSummaryPlace(GroupSummaryFooter);
    Grid.View().GetOptions()->SetGroupsHeader(false);
}

} // namespace

TEST(LayoutFile, RoundTripIntoAFreshViewAndDeterministicBytes)
{
    TTableTestGrid Source(6);
    Arrange(Source);
    const TSnapshot Saved = Snap(Source);
    const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
    EXPECT_TRUE(Bytes.contains("Width=\"120.5\"")); // the shown width at zoom 1.5
    EXPECT_TRUE(Bytes.contains("IconApperance=\"IconOnly\""));

    TTableTestGrid Target(6);
    Target.Options().SetZoomFactor(1.5f);
    Target.Column(5).SetVisualIndex(0); // another order to start from
    Target.Column(0).SetGroupIndex(0);
    Target.Column(1).SetSortOrder(SortAscending);
    Target.Column(0).SetSortOrder(SortAscending); // the saved priority reversed
    Target.Column(2).SetSortOrder(SortAscending);
    ASSERT_TRUE(LoadLayoutBytes(Target.Grid(), Bytes));
    EXPECT_EQ(Snap(Target), Saved);
    EXPECT_EQ(Target.VisualOrder(), (std::vector<int>{3, 2, 0, 1, 4, 5}));
    EXPECT_EQ(Target.GroupOrder(), (std::vector<int>{4, 1}));
    EXPECT_EQ(SaveLayoutBytes(Target.Grid()), Bytes);
    EXPECT_FALSE(Target.View().IsLayoutLoading());
}

TEST(LayoutFile, EveryVisualOrderComesBack)
{
    // Applying positions column by column in ID order would give [3, 0, 2, 1] for the
    // first of these.
    const std::vector<std::vector<int>> Orders = {{3, 2, 0, 1}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 1, 2, 0}};
    for (const std::vector<int> &Order : Orders) {
        TTableTestGrid Source(4);
        for (int Index = 0; Index < 4; ++Index)
            Source.Column(Order[size_t(Index)]).SetVisualIndex(Index);
        ASSERT_EQ(Source.VisualOrder(), Order);
        TTableTestGrid Target(4);
        Target.Column(0).SetVisualIndex(3);
        ASSERT_TRUE(LoadLayoutBytes(Target.Grid(), SaveLayoutBytes(Source.Grid())));
        EXPECT_EQ(Target.VisualOrder(), Order);
    }
}

TEST(LayoutFile, FixedBlocksStayTogether)
{
    // Column 1 is fixed left and column 6 fixed right in the view loading the file; a file
    // saved from a view with other fixed columns (2 left, 0 right) places each column
    // within its own block, in the file's order.
    TTableTestGrid Other(7);
    Other.Column(2).SetFixedKind(FixedLeft);
    Other.Column(0).SetFixedKind(FixedRight);
    ASSERT_EQ(Other.VisualOrder(), (std::vector<int>{2, 1, 3, 4, 5, 6, 0}));
    const QByteArray Head = "<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" Version=\"1.0\">";
    struct TCase
    {
        const char *Name;
        QByteArray File;
        std::vector<int> Expected;
    };
    const TCase Cases[] = {
        {"the right-fixed column first, the left-fixed one in the middle",
         Head + "<Vorlan:Columns><Vorlan:Column ID=\"1\"><Vorlan:TabularData VisualIndex=\"4\"/></Vorlan:Column>"
                "<Vorlan:Column ID=\"6\"><Vorlan:TabularData VisualIndex=\"0\"/></Vorlan:Column></Vorlan:Columns>"
                "</Vorlan:GridStorage>",
         {1, 0, 2, 3, 4, 5, 6}},
        {"saved with other fixed columns", SaveLayoutBytes(Other.Grid()), {1, 2, 3, 4, 5, 0, 6}},
    };
    for (const TCase &Case : Cases) {
        TTableTestGrid Grid(7);
        Grid.Column(1).SetFixedKind(FixedLeft);
        Grid.Column(6).SetFixedKind(FixedRight);
        ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Case.File)) << Grid.Grid().GetLayoutError().toStdString();
        EXPECT_EQ(Grid.VisualOrder(), Case.Expected) << Case.Name;
        Grid.Layout();
        TKestGridTableColumnBase *LastLeft = nullptr, *FirstRight = nullptr;
        Grid.View().GetFixedBoundaryColumns(LastLeft, FirstRight);
        EXPECT_EQ(LastLeft, &Grid.Column(1));
        EXPECT_EQ(FirstRight, &Grid.Column(6));
        EXPECT_EQ(Grid.Cell(1).GetRect().Left, Grid.View().GetQuickButtonIndent()) << Case.Name;
    }
}

TEST(LayoutFile, AutomaticWidthsComeBackAtTheSameSize)
{
    // Random layouts a user makes by moving and sizing columns, saved and loaded by a view
    // of the same size: the widths come back, whatever order the columns are in.
    std::mt19937 Random(20);
    const auto Widths = [](const TTableTestGrid &Grid) {
        std::vector<float> Result;
        for (int Index = 0; Index < Grid.View().GetColumnCount(); ++Index)
            Result.push_back(Grid.Column(Index).GetWidth());
        return Result;
    };
    for (int Round = 0; Round < 20; ++Round) {
        TTableTestGrid Source(6);
        Source.Options().SetColumnAutoWidth(true);
        Source.Layout();
        for (int Step = 0; Step < 8; ++Step) {
            TKestGridTableColumn &Column = Source.Column(int(Random() % 6));
            if (Random() % 2)
                Column.SetVisualIndex(int(Random() % 6));
            else
                Column.SetWidth(float(20 + Random() % 300));
            Source.Layout();
        }
        TTableTestGrid Target(6);
        Target.Options().SetColumnAutoWidth(true);
        Target.Layout();
        ASSERT_TRUE(LoadLayoutBytes(Target.Grid(), SaveLayoutBytes(Source.Grid())));
        Target.Layout();
        EXPECT_EQ(Target.VisualOrder(), Source.VisualOrder()) << "round " << Round;
        EXPECT_EQ(Widths(Target), Widths(Source)) << "round " << Round;
    }
}

namespace {

// A user moves, sizes (whole and fractional widths, some beyond the limits), hides and
// shows columns, then fixes some; the layout is saved and loaded by a view of the same
// size and zoom with the same fixed columns. Saving again gives the same bytes: hidden
// columns keep the file's widths and shown ones get the widths they were saved with. Shown
// again, the columns take the same widths in both views.
// Random steps of a user on Grid.
void UseColumns(TTableTestGrid &Grid, std::mt19937 &Random, int Steps)
{
    const unsigned N = unsigned(Grid.View().GetColumnCount());
    for (int Step = 0; Step < Steps; ++Step) {
        TKestGridTableColumn &Column = Grid.Column(int(Random() % N));
        switch (Random() % 7) {
        case 0:
            Column.SetVisualIndex(int(Random() % N));
            break;
        case 1: {
            const float Width = float(Random() % 2 ? 20 + Random() % 300 : 5 + Random() % 6000);
            Column.SetWidth(Random() % 4 ? Width : Width / 4);
            break;
        }
        case 2:
            if (Column.IsVisible() && Grid.View().ShownColumns().size() > 2)
                Column.SetVisible(false);
            else
                Column.SetVisible(true);
            break;
        case 3:
            Column.SetGroupIndex(Column.GetGroupIndex() == -1 && Random() % 2 ? 0 : -1);
            break;
        case 4:
            Column.SetSortOrder(TKestGridSortOrder(Random() % 3));
            break;
        // The options the file carries change the height of the rows' area, and with it
        // whether the vertical scroll bar narrows the data area.
        case 5:
            Grid.View().GetOptions()->SetGroupsHeader(!Grid.View().GetOptions()->GetGroupsHeader());
            break;
        default:
            Grid.Options().SetFooterSummaryVisible(!Grid.Options().GetFooterSummaryVisible());
        }
        Grid.Layout();
    }
}

bool AutoWidthRoundTrip(const TAutoWidthView &View, std::mt19937 &Random, int Steps)
{
    const int N = View.Columns;
    const std::unique_ptr<TTableTestGrid> Source = AutoWidthGrid(View);
    // Moved first and fixed after, so that each fixed block stays together.
    UseColumns(*Source, Random, Steps);
    Fix(*Source, View);
    const QByteArray Saved = SaveLayoutBytes(Source->Grid());
    const std::unique_ptr<TTableTestGrid> Target = AutoWidthGrid(View);
    UseColumns(*Target, Random, int(Random() % 4));
    Fix(*Target, View);
    if (!LoadLayoutBytes(Target->Grid(), Saved)) {
        ADD_FAILURE() << Target->Grid().GetLayoutError().toStdString();
        return false;
    }
    Target->Layout();
    const QByteArray Again = SaveLayoutBytes(Target->Grid());
    if (Again != Saved) {
        ADD_FAILURE() << testing::PrintToString(View) << "\nsaved:\n" << Saved.toStdString() << "\nsaved again:\n" << Again.toStdString();
        return false;
    }

    for (int Index = 0; Index < N; ++Index) {
        Source->Column(Index).SetVisible(true);
        Target->Column(Index).SetVisible(true);
    }
    Source->Layout();
    Target->Layout();
    const QByteArray SourceShown = SaveLayoutBytes(Source->Grid());
    const QByteArray TargetShown = SaveLayoutBytes(Target->Grid());
    if (TargetShown != SourceShown) {
        ADD_FAILURE() << testing::PrintToString(View) << " all shown\nsource:\n" << SourceShown.toStdString()
                      << "\ntarget:\n" << TargetShown.toStdString();
        return false;
    }
    return true;
}

} // namespace

TEST(LayoutFile, AutomaticWidthsOfHiddenAndFixedColumnsComeBack)
{
    std::mt19937 Random(29);
    const TAutoWidthView View{8, 600, 300, 10, 1, {1}, {5, 6}, false, {}, {}, {}};
    for (int Round = 0; Round < 150; ++Round) {
        EXPECT_TRUE(AutoWidthRoundTrip(View, Random, 10)) << "round " << Round;
    }
}

TEST(LayoutFile, AutomaticWidthsComeBackInEveryViewSizeAndZoom)
{
    // 2,000 round trips over column counts, view sizes (a few narrower than the columns'
    // minimums), zooms and fixed blocks.
    std::mt19937 Random(41);
    int Failed = 0;
    const float Zooms[] = {0.75f, 1, 1.1f, 1.25f, 1.5f, 0.9f, 1.3f, 2};
    for (int Round = 0; Round < 2000; ++Round) {
        TAutoWidthView View;
        View.Columns = 2 + int(Random() % 9);
        View.Width = 100 + int(Random() % 1100);
        View.Height = 80 + int(Random() % 500);
        View.Rows = 1 + int(Random() % 60);
        View.Zoom = Round % 4 < 3 ? Zooms[Round % 4] : Zooms[3 + Random() % 5];
        std::vector<int> Order(size_t(View.Columns));
        std::iota(Order.begin(), Order.end(), 0);
        std::shuffle(Order.begin(), Order.end(), Random);
        const int Left = int(Random() % 3);
        const int Right = int(Random() % 3);
        for (int Index = 0; Index < Left + Right && Index < View.Columns - 1; ++Index)
            (Index < Left ? View.FixedLeft : View.FixedRight).push_back(Order[size_t(Index)]);
        if (!AutoWidthRoundTrip(View, Random, 3 + int(Random() % 8)) && ++Failed == 5)
            break;
    }
    EXPECT_EQ(Failed, 0);
}

TEST(LayoutFile, AutomaticWidthsComeBackFromAnyFile)
{
    EXPECT_EQ(AutoWidthFileRoundTrips(TKestCustomDataGrid::TableView, 47, 1500), 0);
}

TEST(LayoutFile, WidthsUseAPointInAnyLocale)
{
    const QLocale Previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TTableTestGrid Grid(1);
    Grid.Column(0).SetWidth(72.5f);
    const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
    QLocale::setDefault(Previous);
    EXPECT_TRUE(Bytes.contains("Width=\"72.5\""));
    EXPECT_FALSE(Bytes.contains("72,5"));
}

TEST(LayoutFile, SavedThroughATemporaryFile)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("layout.xml"));
    TTableTestGrid Grid(3);
    ASSERT_TRUE(Grid.Grid().SaveLayoutToFile(Path));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), SaveLayoutBytes(Grid.Grid()));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("layout.xml")});
}

TEST(LayoutFile, AViewWithoutColumnsWritesEmptyColumnsAndTheOptions)
{
    TTableTestGrid Grid(2);
    Grid.View().RemoveColumns();
    const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
    EXPECT_TRUE(Bytes.contains("<Vorlan:Columns/>"));
    EXPECT_TRUE(Bytes.contains("<Vorlan:Options"));
}

TEST(LayoutFile, TheWholeLoadIsOneUpdate)
{
    TTableTestGrid Source(6, 50);
    Arrange(Source);
    const QByteArray Bytes = SaveLayoutBytes(Source.Grid());

    auto Previous = TKestCustomDataGrid::SetViewFactory(
        [](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType) -> std::unique_ptr<TKestGridViewBase> {
            return std::make_unique<TCountingTableView>(&Grid);
        });
    TMemoryTestModel Model(6, Source.Model().AllRows());
    TKestCustomDataGrid Grid;
    // Wide enough for the loaded columns and their group indents: no horizontal scroll bar
    // takes the room the focused row and its footers need, so no scroll follows the load.
    Grid.resize(700, 300);
    Grid.SetViewType(TKestCustomDataGrid::TableView);
    TKestCustomDataGrid::SetViewFactory(Previous);
    auto &View = static_cast<TCountingTableView &>(*Grid.GetRootView());
    View.SetModel(&Model);
    View.GetOptions()->SetZoomFactor(1.5f);
    View.Passes = 0;
    ASSERT_TRUE(LoadLayoutBytes(Grid, Bytes));
    EXPECT_EQ(View.Passes, 1);
    EXPECT_EQ(View.GetGroupColumnCount(), 2);
}

TEST(LayoutFile, TolerantParts)
{
    TTableTestGrid Grid(3);
    const TSnapshot Before = Snap(Grid);
    const QByteArray Head = "<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" Version=\"1.0\">";
    const QByteArray Tail = "</Vorlan:GridStorage>";
    // Without Columns only the options apply.
    ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Head + "<Vorlan:Misc><Vorlan:Options FooterSummary=\"true\"/></Vorlan:Misc>" + Tail));
    EXPECT_TRUE(Grid.Options().GetFooterSummaryVisible());
    // An unknown ID is skipped, a width outside the limits ignored, others elements too.
    ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Head +
                                      "<Vorlan:Columns><Vorlan:Column ID=\"17\"/><Other/>"
                                      "<Vorlan:Column ID=\"1\"><Vorlan:TabularData Width=\"5\"/></Vorlan:Column>"
                                      "<Vorlan:Column ID=\"2\"><Vorlan:TabularData Width=\"99\"/></Vorlan:Column>"
                                      "</Vorlan:Columns><Vorlan:Bands/>" +
                                      Tail));
    EXPECT_FLOAT_EQ(Grid.Column(1).GetWidth(), Before.Widths[1]);
    EXPECT_FLOAT_EQ(Grid.Column(2).GetWidth(), 99);
    // A column element without attributes changes nothing.
    const TSnapshot Now = Snap(Grid);
    ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Head + "<Vorlan:Columns><Vorlan:Column ID=\"0\"/></Vorlan:Columns>" + Tail));
    EXPECT_EQ(Snap(Grid), Now);
}

class MalformedLayoutFile : public ::testing::TestWithParam<TMalformedCase>
{
};

TEST_P(MalformedLayoutFile, IsRefusedWithTheViewUnchanged)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QString::fromLatin1(GetParam().Name) + QStringLiteral(".xml"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(GetParam().Content);
    File.close();

    TTableTestGrid Grid(4);
    Grid.Column(2).SetVisualIndex(0);
    Grid.Column(1).SetSortOrder(SortAscending);
    Grid.Column(3).SetGroupIndex(0);
    const TSnapshot Before = Snap(Grid);
    EXPECT_FALSE(Grid.Grid().LoadLayoutFromFile(Path));
    EXPECT_EQ(Snap(Grid), Before);
    const QString Error = Grid.Grid().GetLayoutError();
    EXPECT_TRUE(Error.contains(QString::fromUtf8(GetParam().Error))) << Error.toStdString();
    EXPECT_FALSE(Grid.View().IsLayoutLoading());
}

INSTANTIATE_TEST_SUITE_P(
    Folder, MalformedLayoutFile, ::testing::ValuesIn(MalformedLayoutCases()),
    [](const ::testing::TestParamInfo<TMalformedCase> &Info) { return std::string(Info.param.Name); });

TEST(LayoutFile, ARefusedValueIsQuotedShort)
{
    // A width of 100,000 digits is refused, and the message quotes the value's beginning.
    TTableTestGrid Grid(2);
    const QByteArray File = "<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" Version=\"1.0\">"
                            "<Vorlan:Columns><Vorlan:Column ID=\"0\"><Vorlan:TabularData Width=\"" +
                            QByteArray(100000, '1') + "\"/></Vorlan:Column></Vorlan:Columns></Vorlan:GridStorage>";
    EXPECT_FALSE(LoadLayoutBytes(Grid.Grid(), File));
    const QString Error = Grid.Grid().GetLayoutError();
    EXPECT_TRUE(Error.contains(QStringLiteral("Width=\"") + QString(64, u'1') + QStringLiteral("...\""))) << Error.left(300).toStdString();
    EXPECT_LT(Error.size(), 400);
}

// A width a float's noise past a column's limit (a minimum of 20 at zoom 0.9 written as
// 17.999985) is that limit: the load takes it instead of keeping the width before.
TEST(LayoutFile, AWidthAtALimitButForFloatNoiseLoads)
{
    TTableTestGrid Grid(3);
    Grid.Options().SetZoomFactor(0.9f);
    Grid.Column(1).SetMinWidth(20);
    Grid.Column(1).SetWidth(50);
    Grid.Layout();
    QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
    const QByteArray Wide = QByteArray("Width=\"") + QByteArray::number(Grid.Column(1).GetWidth()) + "\"";
    ASSERT_EQ(Bytes.count(Wide), 1) << Bytes.toStdString();
    Bytes.replace(Wide, "Width=\"17.999985\"");
    ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Grid.Grid().GetLayoutError().toStdString();
    EXPECT_NEAR(Grid.Column(1).GetWidth(), 18.0f, 1e-4f);
}
