// The banded part of the grid layout file: the reference file byte for byte, save -> load
// into a fresh view -> save byte for byte in any locale, files of the other view kind, and
// hostile values refused with the view exactly as it was.

#include "BandedTestGrid.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

QByteArray Save(TKestCustomDataGrid &Grid)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Grid.SaveLayoutToStream(Buffer));
    return Buffer.data();
}

bool Load(TKestCustomDataGrid &Grid, const QByteArray &Bytes)
{
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    return Grid.LoadLayoutFromStream(Buffer);
}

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
    EXPECT_EQ(QString::fromUtf8(Save(Grid.Grid())),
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
        const QByteArray Bytes = Save(Source.Grid());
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
        ASSERT_TRUE(Load(Target.Grid(), Bytes));
        Target.Layout();
        EXPECT_EQ(Target.Tree(), Tree);
        EXPECT_EQ(Target.TreeFault(), QString());
        EXPECT_EQ(Save(Target.Grid()), Bytes) << Locale.name().toStdString();
        EXPECT_FALSE(Target.View().IsLayoutLoading());
    }
    QLocale::setDefault(Previous);
}

TEST(BandedLayoutFile, BandWidthsAreShownWidths)
{
    TBandedTestGrid Source(2);
    Source.Options().SetZoomFactor(2);
    Source.Layout();
    const QByteArray Bytes = Save(Source.Grid());
    EXPECT_TRUE(Bytes.contains("<Vorlan:Band ID=\"0\" BID=\"-1\" Width=\"260\""));
    TBandedTestGrid Target(2);
    ASSERT_TRUE(Load(Target.Grid(), Bytes));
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
    const QByteArray TableBytes = Save(Table.Grid());
    TBandedTestGrid Banded(4);
    TKestGridTableBand *B = Banded.View().AddBand(QStringLiteral("B"));
    Banded.Column(2).SetBandIndex(1);
    Banded.Column(3).SetBandIndex(1);
    ASSERT_TRUE(Load(Banded.Grid(), TableBytes));
    EXPECT_EQ(Banded.Tree(), QStringLiteral("Band 1(C0 [C1]) B(C3 C2)"));
    EXPECT_EQ(Banded.View().GetRootBands().back(), B);
    EXPECT_FALSE(Banded.View().GetOptions()->GetGroupsHeader());

    // A banded view's file in a table view: the bands are passed over.
    Banded.Column(0).SetWidth(90);
    Banded.Layout();
    TTableTestGrid Other(4);
    ASSERT_TRUE(Load(Other.Grid(), Save(Banded.Grid())));
    EXPECT_FLOAT_EQ(Other.Column(0).GetWidth(), 90);
    EXPECT_FALSE(Other.Column(1).IsVisible());
}

namespace {

struct THostileCase
{
    const char *Name;
    const char *Bands;   // the content of "Vorlan:Bands"
    const char *Column2; // the "Vorlan:BandedData" attributes of column 2
};

void PrintTo(const THostileCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

class HostileBandedLayout : public ::testing::TestWithParam<THostileCase>
{
};

} // namespace

TEST_P(HostileBandedLayout, IsRefusedWithTheViewUnchanged)
{
    TBandedTestGrid Grid(4);
    AddBands(Grid);
    Grid.View().GetBand(2)->SetBandIndex(1);
    Grid.Column(2).SetBandIndex(2);
    Grid.Column(3).SetRowIndex(1);
    Grid.Layout();
    const QByteArray Before = Save(Grid.Grid());
    const QByteArray File = QByteArray("<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" "
                                       "Version=\"1.0\"><Vorlan:Bands>") +
                            GetParam().Bands +
                            "</Vorlan:Bands><Vorlan:Columns><Vorlan:Column ID=\"2\"><Vorlan:TabularData Width=\"99\"/>"
                            "<Vorlan:BandedData " +
                            GetParam().Column2 + "/></Vorlan:Column></Vorlan:Columns></Vorlan:GridStorage>";
    EXPECT_FALSE(Load(Grid.Grid(), File));
    Grid.Layout();
    EXPECT_EQ(Save(Grid.Grid()), Before);
    EXPECT_FALSE(Grid.View().IsLayoutLoading());
}

#define BAND(Attrs) "<Vorlan:Band " Attrs "/>"

INSTANTIATE_TEST_SUITE_P(
    Values, HostileBandedLayout,
    ::testing::Values(
        THostileCase{"VisualIndexBeyondTheSiblings", BAND("ID=\"1\" VisualIndex=\"4\""), "BID=\"2\""},
        THostileCase{"NegativeVisualIndex", BAND("ID=\"1\" VisualIndex=\"-1\""), "BID=\"2\""},
        THostileCase{"ABandItsOwnParent", BAND("ID=\"3\" BID=\"3\""), "BID=\"2\""},
        THostileCase{"ABandCycle", BAND("ID=\"1\" BID=\"3\"") BAND("ID=\"3\" BID=\"1\""), "BID=\"2\""},
        THostileCase{"ACycleThroughABandNotInTheFile", BAND("ID=\"1\" BID=\"2\""), "BID=\"2\""},
        THostileCase{"DuplicateBandID", BAND("ID=\"1\"") BAND("ID=\"1\""), "BID=\"2\""},
        THostileCase{"NonNumericBandID", BAND("ID=\"one\""), "BID=\"2\""},
        THostileCase{"ParentBelowMinusOne", BAND("ID=\"1\" BID=\"-2\""), "BID=\"2\""},
        THostileCase{"NaNBandWidth", BAND("ID=\"1\" Width=\"nan\""), "BID=\"2\""},
        THostileCase{"HugeBandWidth", BAND("ID=\"1\" Width=\"1e400\""), "BID=\"2\""},
        THostileCase{"NegativeBandWidth", BAND("ID=\"1\" Width=\"-20\""), "BID=\"2\""},
        THostileCase{"BadBandAttribute", BAND("ID=\"1\" TextAlignment=\"9\""), "BID=\"2\""},
        THostileCase{"RowSpanZero", BAND("ID=\"1\""), "RowSpan=\"0\""},
        THostileCase{"RowSpanNegative", BAND("ID=\"1\""), "RowSpan=\"-5\""},
        THostileCase{"RowSpanHuge", BAND("ID=\"1\""), "RowSpan=\"1000000\""},
        THostileCase{"RowIndexMinusOne", BAND("ID=\"1\""), "RowIndex=\"-1\""},
        THostileCase{"RowIndexHuge", BAND("ID=\"1\""), "RowIndex=\"1000000000\""},
        THostileCase{"ColumnParentBelowMinusOne", BAND("ID=\"1\""), "BID=\"-7\""},
        THostileCase{"NonNumericRow", BAND("ID=\"1\""), "RowIndex=\"top\""}),
    [](const ::testing::TestParamInfo<THostileCase> &Info) { return std::string(Info.param.Name); });

TEST(BandedLayoutFile, AColumnPlaceBeyondItsBandIsRefused)
{
    TBandedTestGrid Grid(4);
    AddBands(Grid);
    Grid.Column(3).SetBandIndex(1); // B holds one column
    Grid.Layout();
    const QByteArray Before = Save(Grid.Grid());
    const QByteArray File = "<?xml version=\"1.0\"?><Vorlan:GridStorage xmlns:Vorlan=\"urn:x\" Type=\"layout\" "
                            "Version=\"1.0\"><Vorlan:Bands/><Vorlan:Columns><Vorlan:Column ID=\"3\">"
                            "<Vorlan:TabularData VisualIndex=\"1\"/><Vorlan:BandedData BID=\"1\"/></Vorlan:Column>"
                            "</Vorlan:Columns></Vorlan:GridStorage>";
    EXPECT_FALSE(Load(Grid.Grid(), File));
    EXPECT_EQ(Save(Grid.Grid()), Before);
    // Moved into "Band 1" with the file, the same place is one of that band's.
    const QByteArray Moving = QByteArray(File).replace("BID=\"1\"", "BID=\"0\"");
    EXPECT_TRUE(Load(Grid.Grid(), Moving));
    EXPECT_EQ(Grid.Tree(), QStringLiteral("Band 1(C0 C3 C1 C2) B() C() D() E()"));
}
