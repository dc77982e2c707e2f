// The banded part of the grid layout file: the reference file byte for byte, save -> load
// into a fresh view -> save byte for byte in any locale, files of the other view kind, and
// the table view's malformed files and hostile band values refused with a reason and the
// view exactly as it was.

#include "BandedTestGrid.h"
#include "GridTableView/AutoWidthFiles.h"
#include "GridTableView/MalformedLayoutCases.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QLocale>
#include <QtGlobal>

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Bands B, C, D and E after "Band 1", the same in every grid of these tests.
void AddBands(TBandedTestGrid &Grid)
{
    for (const char *Caption : {"B", "C", "D", "E"})
        Grid.View().AddBand(QString::fromLatin1(Caption));
}

// Band 1(C0 C2/1 spanning two lines) B(C(C1 C3) D(C4 [C5]/1)) [E] at zoom 1.5, with widths,
// a sort, a group and changed column base attributes.
void Arrange(TBandedTestGrid &Grid)
{
    TKestGridBandedTableView &View = Grid.View();
    Grid.Options().SetZoomFactor(1.5f);
    View.GetBand(2)->SetBandIndex(1);
    View.GetBand(3)->SetBandIndex(1);
    Grid.Column(1).SetBandIndex(2);
    Grid.Column(3).SetBandIndex(2);
    Grid.Column(4).SetBandIndex(3);
    Grid.Column(5).SetBandIndex(3);
    Grid.Column(2).SetRowIndex(1);
    Grid.Column(2).SetRowSpan(2);
    Grid.Column(5).SetRowIndex(1);
    Grid.Column(5).SetVisible(false);
    View.GetBand(4)->SetVisible(false);
    View.GetBand(4)->SetTextAlignment(taCenter);
    Grid.Column(3).SetVisualIndex(0);
    Grid.Column(0).SetWidth(120.5f);
    View.GetBand(2)->SetWidth(250);
    Grid.Column(4).SetSortOrder(SortDescending);
    Grid.Column(3).SetGroupIndex(0);
    Grid.Layout();
}

const char *const Reference =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Vorlan:GridStorage xmlns:Vorlan=\"%1\" Type=\"layout\" Version=\"1.0\">\n"
    "    <Vorlan:Bands>\n"
    "        <Vorlan:Band ID=\"0\" BID=\"-1\" Width=\"325\" VisualIndex=\"0\" IconApperance=\"IconAlignLeft\" "
    "TextAlignment=\"0\" TextElideMode=\"3\" Visible=\"True\"/>\n"
    "    </Vorlan:Bands>\n"
    "    <Vorlan:Columns>\n"
    "%2"
    "    </Vorlan:Columns>\n"
    "    <Vorlan:Misc>\n"
    "        <Vorlan:Options GroupsHeader=\"True\" FooterSummary=\"False\" GroupSummary=\"0\"/>\n"
    "    </Vorlan:Misc>\n"
    "</Vorlan:GridStorage>\n";

} // namespace

TEST(BandedLayoutFile, TheReferenceFileByteForByte)
{
    TBandedTestGrid Grid(5);
    QString Columns;
    for (int Index = 0; Index < 5; ++Index)
        Columns += QStringLiteral("        <Vorlan:Column ID=\"%1\" IconApperance=\"IconAlignLeft\" TextAlignment=\"0\" "
                                  "TextElideMode=\"3\" Visible=\"True\">\n"
                                  "            <Vorlan:TabularData VisualIndex=\"%1\" Width=\"65\" SortOrder=\"0\" GroupIndex=\"-1\"/>\n"
                                  "            <Vorlan:BandedData BID=\"0\" RowIndex=\"0\" RowSpan=\"1\"/>\n"
                                  "        </Vorlan:Column>\n")
                       .arg(Index);
    EXPECT_EQ(QString::fromUtf8(SaveLayoutBytes(Grid.Grid())),
              QString::fromLatin1(Reference).arg(TKestCustomDataGrid::LayoutNamespace, Columns));
}

TEST(BandedLayoutFile, SaveLoadIntoAFreshViewAndSaveAgainIsByteIdenticalInAnyLocale)
{
    const QLocale Previous;
    for (const QLocale &Locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(Locale);
        TBandedTestGrid Source(6, 20);
        AddBands(Source);
        Arrange(Source);
        const QString Tree = Source.Tree();
        const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
        EXPECT_TRUE(Bytes.contains("Width=\"120.5\"")) << Locale.name().toStdString();
        EXPECT_TRUE(Bytes.contains("RowSpan=\"2\""));

        // Another arrangement to start from, the same bands.
        TBandedTestGrid Target(6, 20);
        AddBands(Target);
        Target.Options().SetZoomFactor(1.5f);
        Target.View().GetBand(1)->SetBandIndex(4);
        Target.Column(0).SetBandIndex(1);
        Target.Column(2).SetRowIndex(1);
        Target.Column(4).SetVisualIndex(0);
        Target.Layout();
        ASSERT_TRUE(LoadLayoutBytes(Target.Grid(), Bytes));
        Target.Layout();
        EXPECT_EQ(Target.Tree(), Tree);
        EXPECT_EQ(Target.TreeFault(), QString());
        EXPECT_EQ(SaveLayoutBytes(Target.Grid()), Bytes) << Locale.name().toStdString();
        EXPECT_FALSE(Target.View().IsLayoutLoading());
    }
    QLocale::setDefault(Previous);
}

// A column that leaves its band, or enters an empty one, takes a row the band has: the file
// the view saves after the other columns went loads back and saves the same again.
TEST(BandedLayoutFile, TheViewLoadsItsOwnFileAfterColumnsChangedBands)
{
    const std::vector<std::pair<const char *, int>> Cases = {{"out of every band", -1}, {"into an empty band", 1}};
    for (const auto &[Name, Target] : Cases) {
        SCOPED_TRACE(Name);
        TBandedTestGrid Grid(3);
        Grid.View().AddBand(QStringLiteral("B"));
        Grid.Column(1).SetRowIndex(1);
        Grid.Column(1).SetBandIndex(Target);
        ASSERT_TRUE(Grid.View().RemoveColumn(2));
        ASSERT_TRUE(Grid.View().RemoveColumn(0));
        Grid.Layout();
        EXPECT_EQ(Grid.RowGap(), QString());
        const QString Tree = Grid.Tree();
        const QByteArray Bytes = SaveLayoutBytes(Grid.Grid());
        ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), Bytes)) << Grid.Grid().GetLayoutError().toStdString();
        EXPECT_EQ(Grid.Tree(), Tree);
        EXPECT_EQ(SaveLayoutBytes(Grid.Grid()), Bytes);
    }
}

// A file written by hand may leave rows empty: they close on load.
TEST(BandedLayoutFile, RowsLeftEmptyByAFileClose)
{
    TBandedTestGrid Source(4);
    Source.Column(1).SetRowIndex(1);
    Source.Column(2).SetRowIndex(1);
    QByteArray Bytes = SaveLayoutBytes(Source.Grid());
    ASSERT_EQ(Bytes.count("RowIndex=\"1\""), 2);
    Bytes.replace("RowIndex=\"1\"", "RowIndex=\"3\"");
    TBandedTestGrid Target(4);
    ASSERT_TRUE(LoadLayoutBytes(Target.Grid(), Bytes)) << Target.Grid().GetLayoutError().toStdString();
    EXPECT_EQ(Target.Tree(), Source.Tree());
    EXPECT_EQ(Target.RowGap(), QString());
}

// The file loads; its columns find no band, so none shows whatever its "Visible".
TEST(BandedLayoutFile, IntoAViewWithoutBandsNoColumnFindsABand)
{
    TBandedTestGrid Source(3);
    Source.Column(1).SetRowIndex(1);
    const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
    TBandedTestGrid Target(3);
    Target.View().RemoveBand(0);
    ASSERT_TRUE(LoadLayoutBytes(Target.Grid(), Bytes)) << Target.Grid().GetLayoutError().toStdString();
    EXPECT_EQ(Target.View().GetBandCount(), 0);
    for (int Index = 0; Index < 3; ++Index) {
        EXPECT_EQ(Target.Column(Index).GetBandIndex(), -1);
        EXPECT_FALSE(Target.View().IsColumnVisible(&Target.Column(Index)));
    }
}

namespace {

// A banded view that counts the passes in which its changes reach the rows.
class TCountingBandedView : public TKestGridBandedTableViewEx
{
public:
    using TKestGridBandedTableViewEx::TKestGridBandedTableViewEx;
    void UpdateRows(bool ForceUpdateLayout) override
    {
        ++Passes;
        TKestGridBandedTableView::UpdateRows(ForceUpdateLayout);
    }
    int Passes = 0;
};

} // namespace

TEST(BandedLayoutFile, ALoadOfWhatTheViewShowsChangesNothing)
{
    auto Previous = TKestCustomDataGrid::SetViewFactory(
        [](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType) -> std::unique_ptr<TKestGridViewBase> {
            return std::make_unique<TCountingBandedView>(&Grid);
        });
    TMemoryTestModel Model(6, TextRows(20, 6));
    TKestCustomDataGrid Grid;
    Grid.resize(600, 300);
    Grid.SetViewType(TKestCustomDataGrid::BandedTableView);
    TKestCustomDataGrid::SetViewFactory(Previous);
    auto &View = static_cast<TCountingBandedView &>(*Grid.GetRootView());
    View.SetModel(&Model);
    TKestGridTableBand *B = View.AddBand(QStringLiteral("B"));
    TKestGridTableBand *C = View.AddBand(QStringLiteral("C"));
    C->SetBandIndex(View.IndexOfBand(B));
    static_cast<TKestGridBandedTableColumn *>(View.GetColumn(2))->SetBandIndex(View.IndexOfBand(C));
    static_cast<TKestGridBandedTableColumn *>(View.GetColumn(1))->SetRowIndex(1);
    static_cast<TKestGridBandedTableColumn *>(View.GetColumn(0))->SetRowSpan(2);
    Grid.FitRootPrimitive();
    Grid.UpdateLayout();
    const QByteArray Bytes = SaveLayoutBytes(Grid);
    View.Passes = 0;
    ASSERT_TRUE(LoadLayoutBytes(Grid, Bytes));
    EXPECT_EQ(View.Passes, 0);
    EXPECT_EQ(SaveLayoutBytes(Grid), Bytes);
}

TEST(BandedLayoutFile, BandWidthsAreShownWidths)
{
    TBandedTestGrid Source(2);
    Source.Options().SetZoomFactor(2);
    Source.Layout();
    const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
    EXPECT_TRUE(Bytes.contains("<Vorlan:Band ID=\"0\" BID=\"-1\" Width=\"260\""));
    TBandedTestGrid Target(2);
    ASSERT_TRUE(LoadLayoutBytes(Target.Grid(), Bytes));
    EXPECT_FLOAT_EQ(Target.Band(0).GetWidth(), 260);
}

TEST(BandedLayoutFile, FilesOfTheOtherViewKind)
{
    // A table view's file: no band changes, the columns and options apply, each column's
    // place kept within its band.
    TTableTestGrid Table(4);
    Table.Column(3).SetVisualIndex(0);
    Table.Column(1).SetVisible(false);
    Table.View().GetOptions()->SetGroupsHeader(false);
    const QByteArray TableBytes = SaveLayoutBytes(Table.Grid());
    TBandedTestGrid Banded(4);
    TKestGridTableBand *B = Banded.View().AddBand(QStringLiteral("B"));
    Banded.Column(2).SetBandIndex(1);
    Banded.Column(3).SetBandIndex(1);
    ASSERT_TRUE(LoadLayoutBytes(Banded.Grid(), TableBytes));
    EXPECT_EQ(Banded.Tree(), QStringLiteral("Band 1(C0 [C1]) B(C3 C2)"));
    EXPECT_EQ(Banded.View().GetRootBands().back(), B);
    EXPECT_FALSE(Banded.View().GetOptions()->GetGroupsHeader());

    // A banded view's file in a table view: the bands are passed over.
    Banded.Column(0).SetWidth(90);
    Banded.Layout();
    TTableTestGrid Other(4);
    ASSERT_TRUE(LoadLayoutBytes(Other.Grid(), SaveLayoutBytes(Banded.Grid())));
    EXPECT_FLOAT_EQ(Other.Column(0).GetWidth(), 90);
    EXPECT_FALSE(Other.Column(1).IsVisible());
}

// A file of band elements Bands and column 2's "Vorlan:BandedData" attributes Column2.
#define BANDED(Bands, Column2)                                                                                    \
    KEST_LAYOUT_HEAD "<Vorlan:Bands>" Bands "</Vorlan:Bands><Vorlan:Columns><Vorlan:Column ID=\"2\">"              \
                     "<Vorlan:TabularData Width=\"99\"/><Vorlan:BandedData " Column2 "/></Vorlan:Column>"          \
                     "</Vorlan:Columns>" KEST_LAYOUT_TAIL
#define BAND(Attrs) "<Vorlan:Band " Attrs "/>"

namespace {

// The table view's malformed files and those of the banded part: bands at a place beyond
// their siblings, in cycles or under themselves, widths and rows that are no such values.
std::vector<TMalformedCase> BandedMalformedCases()
{
    std::vector<TMalformedCase> Cases = MalformedLayoutCases();
    const std::vector<TMalformedCase> Banded = {
        {"VisualIndexBeyondTheSiblings", BANDED(BAND("ID=\"1\" VisualIndex=\"4\""), "BID=\"2\""),
         "\"Vorlan:Band\" 1 has VisualIndex=\"4\": it must be a whole number from 0 to 3"},
        {"BandVisualIndexNegative", BANDED(BAND("ID=\"1\" VisualIndex=\"-1\""), "BID=\"2\""),
         "\"Vorlan:Band\" 1 has VisualIndex=\"-1\""},
        {"ABandItsOwnParent", BANDED(BAND("ID=\"3\" BID=\"3\""), "BID=\"2\""), "\"Vorlan:Band\" 3 names itself as its parent"},
        {"ABandCycle", BANDED(BAND("ID=\"1\" BID=\"3\"") BAND("ID=\"3\" BID=\"1\""), "BID=\"2\""), "inside itself"},
        {"ACycleThroughABandNotInTheFile", BANDED(BAND("ID=\"1\" BID=\"2\""), "BID=\"2\""), "nests band 1 inside itself"},
        {"DuplicateBandID", BANDED(BAND("ID=\"1\"") BAND("ID=\"1\""), "BID=\"2\""),
         "\"Vorlan:Band\" number 2 repeats the \"ID\" 1 of an earlier band"},
        {"NonNumericBandID", BANDED(BAND("ID=\"one\""), "BID=\"2\""), "\"Vorlan:Band\" number 1 has ID=\"one\""},
        {"ParentBelowMinusOne", BANDED(BAND("ID=\"1\" BID=\"-2\""), "BID=\"2\""),
         "\"Vorlan:Band\" 1 has BID=\"-2\": it must be a whole number from -1"},
        {"NaNBandWidth", BANDED(BAND("ID=\"1\" Width=\"nan\""), "BID=\"2\""), "Width=\"nan\": it must be a finite number"},
        {"HugeBandWidth", BANDED(BAND("ID=\"1\" Width=\"1e400\""), "BID=\"2\""), "\"Vorlan:Band\" 1 has Width=\"1e400\""},
        {"NegativeBandWidth", BANDED(BAND("ID=\"1\" Width=\"-20\""), "BID=\"2\""), "Width=\"-20\": it must be a number from 0 on"},
        {"BadBandAttribute", BANDED(BAND("ID=\"1\" TextAlignment=\"9\""), "BID=\"2\""),
         "\"Vorlan:Band\" 1 has TextAlignment=\"9\""},
        {"RowSpanZero", BANDED(BAND("ID=\"1\""), "RowSpan=\"0\""),
         "\"Vorlan:BandedData\" of column 2 has RowSpan=\"0\": it must be a whole number from 1 to 100"},
        {"RowSpanNegative", BANDED(BAND("ID=\"1\""), "RowSpan=\"-5\""), "RowSpan=\"-5\""},
        {"RowSpanHuge", BANDED(BAND("ID=\"1\""), "RowSpan=\"1000000\""), "RowSpan=\"1000000\""},
        {"RowIndexMinusOne", BANDED(BAND("ID=\"1\""), "RowIndex=\"-1\""), "RowIndex=\"-1\": it must be a whole number from 0 to 3"},
        {"RowIndexHuge", BANDED(BAND("ID=\"1\""), "RowIndex=\"1000000000\""), "RowIndex=\"1000000000\""},
        {"ColumnParentBelowMinusOne", BANDED(BAND("ID=\"1\""), "BID=\"-7\""), "BID=\"-7\""},
        {"NonNumericRow", BANDED(BAND("ID=\"1\""), "RowIndex=\"top\""), "RowIndex=\"top\""}};
    Cases.insert(Cases.end(), Banded.begin(), Banded.end());
    return Cases;
}

class MalformedBandedLayout : public ::testing::TestWithParam<TMalformedCase>
{
};

} // namespace

TEST_P(MalformedBandedLayout, IsRefusedWithAReasonAndTheViewUnchanged)
{
    TBandedTestGrid Grid(4);
    AddBands(Grid);
    Grid.View().GetBand(2)->SetBandIndex(1);
    Grid.Column(2).SetBandIndex(2);
    Grid.Column(3).SetRowIndex(1);
    Grid.Column(1).SetSortOrder(SortAscending);
    Grid.Layout();
    const QByteArray Before = SaveLayoutBytes(Grid.Grid());
    EXPECT_FALSE(LoadLayoutBytes(Grid.Grid(), GetParam().Content));
    const QString Error = Grid.Grid().GetLayoutError();
    EXPECT_TRUE(Error.contains(QString::fromUtf8(GetParam().Error))) << Error.toStdString();
    Grid.Layout();
    EXPECT_EQ(SaveLayoutBytes(Grid.Grid()), Before);
    EXPECT_EQ(Grid.TreeFault(), QString());
    EXPECT_FALSE(Grid.View().IsLayoutLoading());
}

INSTANTIATE_TEST_SUITE_P(
    Values, MalformedBandedLayout, ::testing::ValuesIn(BandedMalformedCases()),
    [](const ::testing::TestParamInfo<TMalformedCase> &Info) { return std::string(Info.param.Name); });

TEST(BandedLayoutFile, AColumnPlaceBeyondItsBandIsRefused)
{
    TBandedTestGrid Grid(4);
    AddBands(Grid);
    Grid.Column(3).SetBandIndex(1); // B holds one column
    Grid.Layout();
    const QByteArray Before = SaveLayoutBytes(Grid.Grid());
    const QByteArray File = "<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" "
                            "Version=\"1.0\"><Vorlan:Bands/><Vorlan:Columns><Vorlan:Column ID=\"3\">"
                            "<Vorlan:TabularData VisualIndex=\"1\"/><Vorlan:BandedData BID=\"1\"/></Vorlan:Column>"
                            "</Vorlan:Columns></Vorlan:GridStorage>";
    EXPECT_FALSE(LoadLayoutBytes(Grid.Grid(), File));
    EXPECT_TRUE(Grid.Grid().GetLayoutError().contains(QStringLiteral("VisualIndex=\"1\": it must be a whole number from 0 to 0")))
        << Grid.Grid().GetLayoutError().toStdString();
    EXPECT_EQ(SaveLayoutBytes(Grid.Grid()), Before);
    // Moved into "Band 1" with the file, the same place is one of that band's.
    const QByteArray Moving = QByteArray(File).replace("BID=\"1\"", "BID=\"0\"");
    EXPECT_TRUE(LoadLayoutBytes(Grid.Grid(), Moving));
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 C3 C1 C2) B() C() D() E()"));
}

namespace {

// A random band tree reached through the API: bands nested, moved, hidden, sized and
// removed, columns moved between bands and rows, hidden, sized and spanned.
void RandomTree(TBandedTestGrid &Grid, std::mt19937 &Random)
{
    TKestGridBandedTableView &View = Grid.View();
    const auto Pick = [&](int Count) { return int(Random() % unsigned(std::max(1, Count))); };
    for (int Band = Pick(5); Band >= 0; --Band)
        View.AddBand(QStringLiteral("B%1").arg(View.GetBandCount()));
    for (int Step = 0; Step < 24; ++Step) {
        const int Bands = View.GetBandCount();
        TKestGridTableBand *Band = View.GetBand(Pick(Bands));
        TKestGridBandedTableColumn &Column = Grid.Column(Pick(View.GetColumnCount()));
        switch (Pick(10)) {
        case 0:
            if (Band)
                Band->SetBandIndex(Pick(Bands + 1) - 1);
            break;
        case 1:
            Column.SetBandIndex(Pick(Bands + 1) - 1);
            Column.SetVisible(true);
            break;
        case 2:
            if (Column.GetParentBand())
                Column.SetRowIndex(Pick(3));
            break;
        case 3:
            if (Band && Pick(3) == 0)
                Band->SetVisible(!Band->IsVisible());
            break;
        case 4:
            if (Pick(3) == 0)
                Column.SetVisible(!Column.IsVisible());
            break;
        case 5:
            if (Band)
                Band->SetWidth(float(40 + Pick(300)));
            break;
        case 6:
            Column.SetWidth(float(20 + Pick(120)));
            break;
        case 7:
            if (Bands > 1 && Pick(4) == 0)
                View.RemoveBand(Pick(Bands));
            break;
        case 8:
            if (Column.GetParentBand())
                Column.SetRowSpan(1 + Pick(2));
            break;
        default:
            if (Column.GetParentBand())
                Column.SetVisualIndex(Pick(View.GetMaxVisualIndex(&Column) + 1));
            break;
        }
        if (Pick(4) == 0)
            Grid.Layout();
    }
    Grid.Layout();
}

} // namespace

// Whatever the view saves it loads: into itself and into a fresh view with as many bands,
// and both save the same bytes again; the rows and nested bands fill their bands, and a
// second layout changes nothing. Under ColumnAutoWidth the fresh view's header may
// grow in the load and bring the vertical scroll bar, so that the load lays out at two data
// area widths; about one tree in 150 then rounds a column the other way unless each pass
// fits from the file's widths.
TEST(BandedLayoutFile, RandomTreesRoundTripIntoTheSameAndAFreshView)
{
    for (const bool AutoWidth : {false, true}) {
        for (unsigned Seed = 1; Seed <= (AutoWidth ? 160u : 100u); ++Seed) {
            std::mt19937 Random(Seed);
            TBandedTestGrid Source(6, 5, 900);
            Source.View().TableOptions()->SetColumnAutoWidth(AutoWidth);
            RandomTree(Source, Random);
            const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
            const std::string Case =
                QStringLiteral("seed %1%2, tree %3").arg(Seed).arg(AutoWidth ? " auto width" : "").arg(Source.Tree()).toStdString();

            EXPECT_EQ(Source.FillFault(), QString()) << Case;
            // Laying out again changes nothing.
            Source.Layout();
            EXPECT_EQ(SaveLayoutBytes(Source.Grid()).toStdString(), Bytes.toStdString()) << Case;

            ASSERT_TRUE(LoadLayoutBytes(Source.Grid(), Bytes)) << Case;
            Source.Layout();
            EXPECT_EQ(SaveLayoutBytes(Source.Grid()).toStdString(), Bytes.toStdString()) << Case;

            TBandedTestGrid Fresh(6, 5, 900);
            Fresh.View().TableOptions()->SetColumnAutoWidth(AutoWidth);
            while (Fresh.View().GetBandCount() < Source.View().GetBandCount())
                Fresh.View().AddBand(QStringLiteral("F"));
            Fresh.Layout();
            ASSERT_TRUE(LoadLayoutBytes(Fresh.Grid(), Bytes)) << Case;
            Fresh.Layout();
            EXPECT_EQ(Fresh.TreeFault(), QString());
            for (int Index = 0; Index < Source.View().GetBandCount(); ++Index)
                EXPECT_FLOAT_EQ(Fresh.Band(Index).GetWidth(), Source.Band(Index).GetWidth()) << "band " << Index << ", " << Case;
            EXPECT_EQ(SaveLayoutBytes(Fresh.Grid()).toStdString(), Bytes.toStdString()) << Case;
            if (HasFailure())
                return;
        }
    }
}

// A band zoomed to a width on a half pixel rounds the same way when it comes back from the
// file (stored and zoomed again, it is off by float noise), and so do the nested band and
// the columns fitted to it: the fresh view saves the same bytes.
TEST(BandedLayoutFile, HalfPixelWidthsAtOddZoomsRoundTrip)
{
    for (const float Zoom : {0.9f, 1.1f, 1.3f, 1.5f})
        for (const float Width : {55.f, 65.f, 115.f}) {
            SCOPED_TRACE(testing::Message() << "width " << Width << " at zoom " << Zoom);
            const auto Arrange = [Zoom](TBandedTestGrid &Grid) {
                TKestGridTableBand *B = Grid.View().AddBand(QStringLiteral("B"));
                B->SetBandIndex(0);
                Grid.Column(0).SetBandIndex(Grid.View().IndexOfBand(B));
                Grid.Column(1).SetBandIndex(Grid.View().IndexOfBand(B));
                Grid.Column(2).SetRowIndex(1);
                Grid.Options().SetZoomFactor(Zoom);
            };
            TBandedTestGrid Source(3);
            Arrange(Source);
            Source.Options().SetZoomFactor(1);
            Source.Band(0).SetWidth(Width);
            Source.Options().SetZoomFactor(Zoom);
            Source.Layout();
            const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
            TBandedTestGrid Fresh(3);
            Arrange(Fresh);
            Fresh.Layout();
            ASSERT_TRUE(LoadLayoutBytes(Fresh.Grid(), Bytes)) << Fresh.Grid().GetLayoutError().toStdString();
            Fresh.Layout();
            EXPECT_EQ(SaveLayoutBytes(Fresh.Grid()).toStdString(), Bytes.toStdString());
            EXPECT_EQ(Fresh.Band(0).HeaderCell()->GetWidth(), Source.Band(0).HeaderCell()->GetWidth());
        }
}

// Random table layout files (every column in "Band 1") under ColumnAutoWidth: what they
// give comes back byte for byte, with fractional limits, maximums below minimums and the
// vertical scroll bar coming or going in the load.
TEST(BandedLayoutFile, AutomaticWidthsComeBackFromAnyFile)
{
    EXPECT_EQ(AutoWidthFileRoundTrips(TKestCustomDataGrid::BandedTableView, 53, 800), 0);
}

// Band counts beyond the limit are refused before anything of the file is applied; a view
// with more bands than the limit still reads its own file.
TEST(BandedLayoutFile, BandCountsBeyondTheLimitAreRefused)
{
    const int Limit = TKestGridBandedTableView::MaxLayoutBands;
    const auto File = [](int Bands) {
        QByteArray Elements;
        for (int Index = 0; Index < Bands; ++Index)
            Elements += "<Vorlan:Band ID=\"" + QByteArray::number(Index) + "\" BID=\"-1\" Width=\"90\"/>";
        return QByteArray("<Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" Version=\"1.0\"><Vorlan:Bands>") + Elements +
               "</Vorlan:Bands><Vorlan:Columns/></Vorlan:GridStorage>";
    };
    TBandedTestGrid Grid(3);
    Grid.Layout();
    const QByteArray Before = SaveLayoutBytes(Grid.Grid());
    EXPECT_FALSE(LoadLayoutBytes(Grid.Grid(), File(Limit + 1)));
    EXPECT_TRUE(Grid.Grid().GetLayoutError().contains(QStringLiteral("more than %1 \"Vorlan:Band\" elements").arg(Limit)))
        << Grid.Grid().GetLayoutError().toStdString();
    EXPECT_EQ(SaveLayoutBytes(Grid.Grid()), Before);
    // At the limit the file loads: band 0 takes its width, the others name no band.
    ASSERT_TRUE(LoadLayoutBytes(Grid.Grid(), File(Limit))) << Grid.Grid().GetLayoutError().toStdString();
    EXPECT_FLOAT_EQ(Grid.Band(0).GetWidth(), 90);

    TBandedTestGrid Many(3);
    InViewUpdate(Many.View(), [&] {
        for (int Index = 0; Index < Limit; ++Index)
            Many.View().AddBand(QStringLiteral("B"));
    });
    Many.Layout();
    const QByteArray Own = SaveLayoutBytes(Many.Grid());
    ASSERT_TRUE(LoadLayoutBytes(Many.Grid(), Own)) << Many.Grid().GetLayoutError().toStdString();
    EXPECT_EQ(SaveLayoutBytes(Many.Grid()), Own);
}

namespace {

// The right edge of the last shown root band: where the header's content ends.
int LastBandRight(const TBandedTestGrid &Grid)
{
    int Right = 0;
    for (const TKestGridTableBand *Root : Grid.View().GetRootBands())
        if (Grid.View().IsColumnVisible(Root))
            Right = std::max(Right, Root->HeaderCell()->GetRect().Right);
    return Right;
}

} // namespace

// Random trees at odd zooms, with and without automatic widths and a fixed left root band:
// a fresh view at the same zoom loads the file to the same bytes and the same fixed block
// at once, and in both views the scroll range ends at the last band's right edge, however
// the fractional band widths round.
class BandedRandomTreesAtZoom : public ::testing::TestWithParam<float>
{
};

TEST_P(BandedRandomTreesAtZoom, RoundTripIntoAFreshViewWithTheFixedBlockAndTheScrollRange)
{
    const float Zoom = GetParam();
    // KEST_BANDED_TREE_SEEDS runs more trees (a long sweep offline). The later seeds once
    // rounded a nested band a pixel short of its band, or left a band a float's noise
    // below its minimum, which the file did not give back.
    std::vector<unsigned> Seeds;
    for (unsigned Seed = 1; Seed <= unsigned(std::max(30, qEnvironmentVariableIntValue("KEST_BANDED_TREE_SEEDS"))); ++Seed)
        Seeds.push_back(Seed);
    Seeds.insert(Seeds.end(), {141u, 383u, 982u, 1357u});
    for (const bool AutoWidth : {false, true})
        for (const unsigned Seed : Seeds) {
            std::mt19937 Random(Seed);
            const auto Arrange = [&](TBandedTestGrid &Grid) {
                Grid.View().TableOptions()->SetColumnAutoWidth(AutoWidth);
                Grid.Options().SetZoomFactor(Zoom);
            };
            TBandedTestGrid Source(6, 5, 900);
            Arrange(Source);
            RandomTree(Source, Random);
            int FixedBand = -1;
            if (Random() % 2 && Source.View().GetRootBands().size() > 1) {
                FixedBand = Source.View().IndexOfBand(Source.View().GetRootBands().front());
                Source.Band(FixedBand).SetFixedKind(FixedLeft);
            }
            Source.Layout();
            const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
            SCOPED_TRACE(QStringLiteral("seed %1%2, tree %3").arg(Seed).arg(AutoWidth ? " auto width" : "").arg(Source.Tree()).toStdString());

            TBandedTestGrid Fresh(6, 5, 900);
            Arrange(Fresh);
            while (Fresh.View().GetBandCount() < Source.View().GetBandCount())
                Fresh.View().AddBand(QStringLiteral("F"));
            if (FixedBand >= 0)
                Fresh.Band(FixedBand).SetFixedKind(FixedLeft);
            Fresh.Layout();
            ASSERT_TRUE(LoadLayoutBytes(Fresh.Grid(), Bytes)) << Fresh.Grid().GetLayoutError().toStdString();
            EXPECT_EQ(Fresh.Header().LeftFixedIndent(), Source.Header().LeftFixedIndent());
            Fresh.Layout();
            EXPECT_EQ(Fresh.Header().LeftFixedIndent(), Source.Header().LeftFixedIndent());
            EXPECT_EQ(SaveLayoutBytes(Fresh.Grid()).toStdString(), Bytes.toStdString());
            for (const TBandedTestGrid *Grid : {&Source, &Fresh}) {
                const TKestGraphicScrollBar *Bar = Grid->View().GetLayout()->ScrollHor();
                if (Bar->Max() > 0) {
                    EXPECT_EQ(Bar->Max() + Bar->ViewportSize(), LastBandRight(*Grid)) << (Grid == &Source ? "source" : "fresh");
                }
            }
            if (HasFailure())
                return;
        }
}

INSTANTIATE_TEST_SUITE_P(OddZooms, BandedRandomTreesAtZoom, testing::Values(0.9f, 1.1f, 1.3f, 1.5f));

// A root band whose zoomed width lies a float's noise below its whole pixels (660 logical
// at zoom 1.3 is 857.99994 for a cell of 858) gives its nested bands all of those pixels
// under automatic widths: they fill it after every layout, the last one is not cut back
// by a pixel, and the file loads back to the same widths in a fresh view.
TEST(BandedLayoutFile, NestedBandsFillARootZoomedJustBelowItsWholePixels)
{
    const auto Arrange = [](TBandedTestGrid &Grid) {
        Grid.Options().SetColumnAutoWidth(true);
        Grid.Options().SetZoomFactor(1.3f);
        TKestGridBandedTableView &View = Grid.View();
        View.AddBand(QStringLiteral("Root"));
        View.AddBand(QStringLiteral("Inner"));
        Grid.Band(0).SetBandIndex(1);
        Grid.Band(2).SetBandIndex(1);
        for (const int Column : {0, 3, 1})
            Grid.Column(Column).SetBandIndex(2);
        for (const int Column : {2, 4, 5})
            Grid.Column(Column).SetVisible(false);
        Grid.Layout();
        // The data area 858 pixels wide: the root band's stored 660 zooms to 857.99994.
        Grid.Grid().resize(Grid.Grid().width() + 858 - Grid.View().GetDataAreaWidth(), Grid.Grid().height());
        Grid.Layout();
    };
    TBandedTestGrid Source(6, 5, 900);
    Arrange(Source);
    ASSERT_EQ(Source.Band(1).HeaderCell()->GetWidth(), 858);
    ASSERT_LT(Source.Band(1).GetPixelWidth(), 858.0f);
    for (int Pass = 0; Pass < 3; ++Pass) {
        Source.Band(2).SetWidth(330.0f + 7 * Pass);
        Source.Layout();
        SCOPED_TRACE(testing::Message() << "pass " << Pass << ", tree " << Source.Tree().toStdString());
        EXPECT_EQ(Source.Band(2).HeaderCell()->GetWidth() + Source.Band(0).HeaderCell()->GetWidth(), 858);
        EXPECT_EQ(Source.FillFault(), QString());
        const QByteArray Bytes = SaveLayoutBytes(Source.Grid());
        Source.Layout();
        EXPECT_EQ(SaveLayoutBytes(Source.Grid()).toStdString(), Bytes.toStdString());
        TBandedTestGrid Fresh(6, 5, 900);
        Arrange(Fresh);
        ASSERT_TRUE(LoadLayoutBytes(Fresh.Grid(), Bytes)) << Fresh.Grid().GetLayoutError().toStdString();
        Fresh.Layout();
        EXPECT_EQ(SaveLayoutBytes(Fresh.Grid()).toStdString(), Bytes.toStdString());
    }
}
