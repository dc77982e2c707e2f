// The grid's layout file frame: what is refused on load with the view unchanged, the
// loading flag, deterministic saving, and saves that fail leaving the old file intact.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

#include "../GridModel/MemoryTestModel.h"
#include "GridTestView.h"
#include "KestDataGrid.h"

namespace {

// The test view, with a save that can fail and a load that records the loading flag
// and can throw.
class TProbeView : public TGridTestView
{
public:
    using TGridTestView::TGridTestView;

    // When SaveFails is set, the node already carries an attribute before false is returned, so
    // the saving tests cover a view that gives up halfway with a partly filled node, not just one
    // that wrote nothing.
    bool SaveLayout(TXmlNode &Node) override
    {
        if (SaveFails) {
            Node.SetAttribute(QStringLiteral("Partial"), QStringLiteral("1"));
            return false;
        }
        return TGridTestView::SaveLayout(Node);
    }
    bool LoadLayout(const TXmlNode &Node) override
    {
        // Recorded before the possible throw, so a load that throws is noted too. There is one
        // entry per call, which lets the tests read it as a call count as well: {true} is exactly
        // one load with the flag set, and an empty list means the view was never asked.
        LoadingSeen.push_back(IsLayoutLoading());
        if (LoadThrows)
            throw std::runtime_error("broken layout");
        return TGridTestView::LoadLayout(Node);
    }

    bool SaveFails = false;
    bool LoadThrows = false;
    std::vector<bool> LoadingSeen;
};

// A grid showing a three-column model through a TProbeView (or without a view).
class TLayoutGrid
{
public:
    // Swaps the view factory for one that makes a TProbeView, keeping the earlier factory in
    // FPrevious. The swap happens in the initialiser list, before the body creates the grid and
    // sets its view type, so the table view comes from this factory. With WithView false the grid
    // gets neither a view nor the model.
    explicit TLayoutGrid(bool WithView = true)
        : FModel(3, {{Variant(1), Variant(2), Variant(3)}}),
          FPrevious(TKestCustomDataGrid::SetViewFactory(
              [](TKestCustomDataGrid &Grid, TKestCustomDataGrid::TKestGridViewType Type) -> std::unique_ptr<TKestGridViewBase> {
                  if (Type != TKestCustomDataGrid::TableView)
                      return nullptr;
                  return std::make_unique<TProbeView>(&Grid);
              }))
    {
        FGrid = std::make_unique<TKestCustomDataGrid>();
        if (WithView) {
            FGrid->SetViewType(TKestCustomDataGrid::TableView);
            View().SetModel(&FModel);
        }
    }
    ~TLayoutGrid()
    {
        // The grid goes first, while the model its view points to still exists, and only then is
        // the factory put back. With several of these objects in one test the restoring nests: the
        // last one made is destroyed first and puts back its predecessor's factory, and the first
        // one puts back the original.
        FGrid.reset();
        TKestCustomDataGrid::SetViewFactory(FPrevious);
    }

    TKestCustomDataGrid &Grid() { return *FGrid; }
    // Needs a grid built with a view, since the root view is dereferenced unchecked. The
    // static_cast holds because the installed factory creates no other view class.
    TProbeView &View() { return static_cast<TProbeView &>(*FGrid->GetRootView()); }

    // The view state a layout changes: the column captions.
    std::vector<QString> Captions()
    {
        // Stays empty for a grid without a view, so comparing the captions before and after a load
        // also works in that case.
        std::vector<QString> Result;
        if (FGrid->GetRootView())
            for (int I = 0; I < View().GetColumnCount(); ++I)
                Result.push_back(View().GetColumn(I)->GetCaption());
        return Result;
    }

    QByteArray SaveToBytes()
    {
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        // A failed save marks the test as failed but does not stop it; the caller still gets
        // whatever the buffer holds.
        EXPECT_TRUE(FGrid->SaveLayoutToStream(Buffer));
        return Buffer.data();
    }

private:
    TMemoryTestModel FModel;
    TKestCustomDataGrid::TViewFactory FPrevious;
    std::unique_ptr<TKestCustomDataGrid> FGrid;
};

// Both attribute strings begin with a space so that they can follow an element name or another
// attribute directly. They are QByteArray rather than plain literals so that + can join them with
// the literals around them.
const QByteArray Columns = R"( Column0="X0" Column1="X1" Column2="X2")";
const QByteArray Declared = R"( xmlns:Vorlan="urn:vorlan:grid-storage")";

struct TLoadCase
{
    const char *Name;
    bool WithView;
    QByteArray Content;
    // The expected result of the load. It also selects the captions expected afterwards: X0, X1,
    // X2 when true, the earlier ones when false.
    bool Loads;
};

void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile File(Path);
    // On failure ASSERT_TRUE leaves only this helper, and the caller carries on. Opening for
    // writing truncates, so successive cases can reuse one path, and the file is closed when File
    // goes out of scope, before the caller reads it.
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

QByteArray ReadFile(const QString &Path)
{
    // A file that cannot be opened gives the same empty result as an empty file, so a caller that
    // compares contents has to check first that the expected bytes are not empty.
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Loads Content from a stream, or from a file written at Path when there is one.
bool Load(TKestCustomDataGrid &Grid, const QByteArray &Content, const QString &Path)
{
    if (!Path.isEmpty()) {
        WriteFile(Path, Content);
        return Grid.LoadLayoutFromFile(Path);
    }
    QBuffer Buffer;
    Buffer.setData(Content);
    Buffer.open(QIODevice::ReadOnly);
    return Grid.LoadLayoutFromStream(Buffer);
}

} // namespace

TEST(LayoutFileTest, LoadRefusesWhatIsNoGridLayoutAndLeavesTheViewAsItWas)
{
    // Most refused cases differ from the good one in a single respect, so the refusal can be put
    // down to it. The view-less case has content that would load elsewhere. The entity case also
    // lacks the namespace declaration, but the undeclared prefix case shows that this alone is
    // accepted, and its entities would expand to X0, X1 and X2. Type may be missing, Version may
    // not.
    const std::vector<TLoadCase> Cases = {
        {"no view", false, "<Vorlan:GridStorage" + Declared + R"( Type="layout" Version="1.0")" + Columns + "/>", false},
        {"garbage", true, "this is not <xml", false},
        {"empty", true, "", false},
        {"wrong root", true, R"(<GridStorage Type="layout" Version="1.0")" + Columns + "/>", false},
        {"version 2.0", true, "<Vorlan:GridStorage" + Declared + R"( Type="layout" Version="2.0")" + Columns + "/>", false},
        {"version missing", true, "<Vorlan:GridStorage" + Declared + R"( Type="layout")" + Columns + "/>", false},
        {"content refused by the view", true, "<Vorlan:GridStorage" + Declared + R"( Type="layout" Version="1.0"/>)", false},
        {"entities of a document type", true,
         R"(<!DOCTYPE Vorlan:GridStorage [<!ENTITY x "X">]><Vorlan:GridStorage Type="layout" Version="1.0")"
         R"( Column0="&x;0" Column1="&x;1" Column2="&x;2"/>)", false},
        {"type missing", true, "<Vorlan:GridStorage" + Declared + R"( Version="1.0")" + Columns + "/>", true},
        {"undeclared prefix", true, R"(<Vorlan:GridStorage Type="layout" Version="1.0")" + Columns + "/>", true},
        {"good", true, "<?xml version=\"1.0\"?>\n<Vorlan:GridStorage" + Declared + R"( Type="layout" Version="1.0")" + Columns + "/>", true},
    };
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    for (const TLoadCase &Case : Cases) {
        for (const bool FromFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << Case.Name << (FromFile ? " (file)" : " (stream)"));
            // A new grid for each case and source, so captions changed by one successful load
            // cannot pass for the result of the next.
            TLayoutGrid Test(Case.WithView);
            const std::vector<QString> Before = Test.Captions();
            const QString Path = FromFile ? Dir.filePath(QStringLiteral("layout.xml")) : QString();
            const bool Result = Load(Test.Grid(), Case.Content, Path);
            EXPECT_EQ(Result, Case.Loads);
            const std::vector<QString> Loaded = {QStringLiteral("X0"), QStringLiteral("X1"), QStringLiteral("X2")};
            EXPECT_EQ(Test.Captions(), Case.Loads ? Loaded : Before);
            // The view reads nothing of a frame that was refused, and the grid says why,
            // also when the view refused the content without a reason of its own.
            const bool FrameAccepted = Case.Loads || std::string(Case.Name) == "content refused by the view";
            const QString Error = Test.Grid().GetLayoutError();
            // The error text is empty exactly when the load succeeded, so every refusal has to
            // leave a reason, including the one for a missing view.
            EXPECT_EQ(Error.isEmpty(), Case.Loads) << Error.toStdString();
            // View() may not be called on the grid that was built without one.
            if (Case.WithView) {
                EXPECT_FALSE(Test.View().IsLayoutLoading());
                EXPECT_EQ(Test.View().LoadingSeen, FrameAccepted ? std::vector<bool>{true} : std::vector<bool>{});
            }
        }
    }
}

// A well-formed file no layout can be: 30,000 nested elements (600 KB), one larger than any
// layout, 80,000 attributes on one element (790 KB, which Qt's reader alone would take
// seconds over) or 600,000 flat column elements (13.8 MB), is refused (in a moment,
// however large) and the view is left as it was.
TEST(LayoutFileTest, FilesDeeperOrLargerThanALayoutAreRefused)
{
    // The frame itself is valid and names new captions. If one of these files were accepted after
    // all, the captions would change to X0, X1, X2 and the comparison with Before would show it.
    const QByteArray Frame = "<Vorlan:GridStorage" + Declared + R"( Type="layout" Version="1.0")" + Columns + ">";
    const QByteArray End = "</Vorlan:GridStorage>";
    QByteArray ManyAttributes = "<Vorlan:GridStorage" + Declared + R"( Type="layout" Version="1.0")" + Columns;
    // Each attribute gets its own number, A0 to A79999, because a repeated name would make the XML
    // ill-formed and it could then be refused for that instead.
    for (int Index = 0; Index < 80000; ++Index)
        ManyAttributes += " A" + QByteArray::number(Index) + "=\"\"";
    ManyAttributes += "/>";
    struct TCase
    {
        const char *Name;
        QByteArray Content;
        const char *Reason;
    };
    // Each content is meant to break one limit only. The padding of the large case is 17 * 1024 *
    // 1024 = 17825792 spaces, above 16777216 bytes but harmless as XML. The 600000 columns of 23
    // bytes come to 13.8 million bytes, which stays below the size limit, so it is the element
    // count that has to stop them.
    const TCase Cases[] = {
        {"deep", Frame + QByteArray("<Vorlan:N>").repeated(30000) + QByteArray("</Vorlan:N>").repeated(30000) + End,
         "nested deeper than 16 elements"},
        {"large", Frame + QByteArray(17 * 1024 * 1024, ' ') + End, "larger than 16777216 bytes"},
        {"many attributes", ManyAttributes, "more than 16 attributes"},
        {"many elements",
         Frame + "<Vorlan:Columns>" + QByteArray(R"(<Vorlan:Column ID="1"/>)").repeated(600000) + "</Vorlan:Columns>" + End,
         "more than 32768 elements"},
    };
    QTemporaryDir Dir;
    for (const TCase &Case : Cases) {
        for (const bool FromFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << Case.Name << (FromFile ? " (file)" : " (stream)"));
            TLayoutGrid Test;
            const std::vector<QString> Before = Test.Captions();
            const QString Path = FromFile ? Dir.filePath(QStringLiteral("layout.xml")) : QString();
            EXPECT_FALSE(Load(Test.Grid(), Case.Content, Path));
            const QString Reason = QString::fromLatin1(Case.Reason);
            const QString Error = Test.Grid().GetLayoutError();
            // Checks which limit was hit, as a refusal for some other reason would also return
            // false.
            EXPECT_TRUE(Error.contains(Reason)) << Error.toStdString();
            EXPECT_EQ(Test.Captions(), Before);
            EXPECT_TRUE(Test.View().LoadingSeen.empty());
            EXPECT_FALSE(Test.View().IsLayoutLoading());
        }
    }
}

TEST(LayoutFileTest, MissingFileIsRefused)
{
    TLayoutGrid Test;
    EXPECT_FALSE(Test.Grid().LoadLayoutFromFile(QStringLiteral("/nonexistent/dir/layout.xml")));
    EXPECT_FALSE(Test.View().IsLayoutLoading());
}

TEST(LayoutFileTest, LoadingFlagIsClearedWhenTheViewThrows)
{
    TLayoutGrid Test;
    // The probe throws before it looks at the node, so it does not matter that the frame below has
    // no column attributes.
    Test.View().LoadThrows = true;
    QBuffer Buffer;
    Buffer.setData("<Vorlan:GridStorage" + Declared + R"( Type="layout" Version="1.0"/>)");
    Buffer.open(QIODevice::ReadOnly);
    // The exception has to reach the caller rather than turn into a false result, and the flag
    // must be cleared on that way out too.
    EXPECT_THROW(Test.Grid().LoadLayoutFromStream(Buffer), std::runtime_error);
    EXPECT_FALSE(Test.View().IsLayoutLoading());
}

TEST(LayoutFileTest, SaveWritesTheFrameDeterministically)
{
    TLayoutGrid Test;
    const QByteArray First = Test.SaveToBytes();
    // Pins the attribute order and the default captions c0, c1, c2. Using contains leaves open
    // what surrounds the root element.
    EXPECT_TRUE(First.contains(R"(<Vorlan:GridStorage xmlns:Vorlan="urn:vorlan:grid-storage" Type="layout" Version="1.0" Column0="c0" Column1="c1" Column2="c2"/>)"))
        << First.toStdString();

    QBuffer Buffer;
    Buffer.setData(First);
    Buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(Test.Grid().LoadLayoutFromStream(Buffer));
    EXPECT_EQ(Test.SaveToBytes(), First) << "save, load, save gives the same bytes";

    TLayoutGrid Other;
    EXPECT_EQ(Other.SaveToBytes(), First) << "another grid in the same state writes the same bytes";
}

TEST(LayoutFileTest, SaveToFileAndBack)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("grid.layout"));
    TLayoutGrid Source;
    // Target starts with the default captions, so without a changed one the final comparison would
    // hold even if nothing had been loaded.
    Source.View().GetColumn(1)->SetCaption(QStringLiteral("Price"));
    ASSERT_TRUE(Source.Grid().SaveLayoutToFile(Path));
    TLayoutGrid Target;
    ASSERT_TRUE(Target.Grid().LoadLayoutFromFile(Path));
    EXPECT_EQ(Target.Captions(), Source.Captions());
}

TEST(LayoutFileTest, AFailedSaveLeavesTheOldFileIntact)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("grid.layout"));
    TLayoutGrid Good;
    ASSERT_TRUE(Good.Grid().SaveLayoutToFile(Path));
    const QByteArray Old = ReadFile(Path);
    // ReadFile also returns nothing for a missing file, so without this check the comparisons
    // below could pass with no file there at all.
    ASSERT_FALSE(Old.isEmpty());

    TLayoutGrid Failing;
    // The file at Path exists by now, so a save that opened it for writing before asking the view
    // would have emptied it.
    Failing.View().SaveFails = true;
    EXPECT_FALSE(Failing.Grid().SaveLayoutToFile(Path)) << "the view's failure is the result";
    EXPECT_EQ(ReadFile(Path), Old);

    TLayoutGrid NoView(false);
    EXPECT_FALSE(NoView.Grid().SaveLayoutToFile(Path));
    EXPECT_EQ(ReadFile(Path), Old);

    // Good can save, as shown above, so here only the missing directory makes the save fail.
    EXPECT_FALSE(Good.Grid().SaveLayoutToFile(Dir.filePath(QStringLiteral("missing/dir/grid.layout"))));

    // The stream form writes nothing for a layout the view could not write.
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(Failing.Grid().SaveLayoutToStream(Buffer));
    EXPECT_TRUE(Buffer.data().isEmpty());
}
