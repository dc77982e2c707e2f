// The grid settings frame: binding, the change handlers and the layout file buttons.

#include "DemoSettingsFrame.h"

#include "../GridControl/GridTestView.h"
#include "DemoTestSupport.h"
#include "KestAssert.h"
#include "KestDataGrid.h"
#include "KestGridTableView.h"
#include "KestMessageHook.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>

namespace {

// The tests work the settings frame through its child widgets, found by object name, and read the
// effect back from the options of the grid's view. What Initialize reads is set up before that
// call, and what the handlers write is checked after it. Later fixtures build on the same pattern:
// one puts a real table view under the frame, another answers file dialogs and collects messages.
// The last tests place the frame in a small host window and measure its layout. In this fixture
// the frame is declared last, so it is destroyed before the grid, and the grid before its model.
class SettingsFrameTest : public ::testing::Test
{
protected:
    TMemoryTestModel Model{3, NumberRows(4, 3)};
    TGridTestGrid Grid{&Model};
    TKestDataGridSettingsFrame Frame;

    TKestGridViewOptions &Options() { return *Grid.View().GetOptions(); }
    template <typename T>
    T *Control(const char *Name)
    {
        // findChild searches the whole child tree and matches both type and name, so a widget of
        // another type under this name counts as not found. The check is non-fatal because gtest's
        // ASSERT macros work only in functions that return void.
        T *Found = Frame.findChild<T *>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
};

} // namespace

TEST_F(SettingsFrameTest, InitializeNeedsAGrid)
{
    EXPECT_THROW(Frame.Initialize(nullptr), EAssertionFailure);
    // The refused call must leave the frame without a grid.
    EXPECT_EQ(Frame.GetGrid(), nullptr);
}

TEST_F(SettingsFrameTest, InitializeHidesTwoRowsAndTakesTheOptionsValues)
{
    // Set before Initialize, so the control states checked below can be traced to these values.
    Options().SetTransparentBackground(true);
    Options().SetZoomEnabled(false);
    Options().SetZoomIndicatorActive(false);
    Options().SetNewRowHighlightEffect(RowAlphaEffect);
    Options().SetSelectionPolicy(MultiRowSelection);
    Frame.Initialize(&Grid.Grid());

    EXPECT_EQ(Frame.GetGrid(), &Grid.Grid());
    // isHidden reports a widget's own hidden flag. isVisible would be no use here: the frame is
    // never shown, so it would be false for every row.
    EXPECT_TRUE(Control<QWidget>("NewRowPlaceLayout")->isHidden());
    EXPECT_TRUE(Control<QWidget>("SelectionPolicyLayout")->isHidden());
    EXPECT_FALSE(Control<QWidget>("LineStyleLayout")->isHidden());
    EXPECT_TRUE(Control<QCheckBox>("TransparentBackgroundCheckBox")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("ZoomCheckBox")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("ZoomIndicatorCheckBox")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("NewRowFlashingCheckBox")->isChecked());
    // Item 3 stands for MultiRowSelection, the same pairing the combo box test uses when writing.
    EXPECT_EQ(Control<QComboBox>("SelectionPolicyComboBox")->currentIndex(), 3);
    // The designed states stay, and writing the values back changed nothing.
    EXPECT_EQ(Control<QComboBox>("GridLineStyleComboBox")->currentIndex(), 2);
    EXPECT_EQ(Control<QComboBox>("NewRowPlaceComboBox")->currentIndex(), 1);
    // The slider rests at its minimum, which would mean a factor of 0.25 if it were applied. The
    // stored factor is still 1.0 below, so Initialize neither moves the slider to the grid's zoom
    // nor writes the slider's position to the grid.
    EXPECT_EQ(Control<QSlider>("ZoomTrackBar")->value(), 25);
    EXPECT_TRUE(Options().GetTransparentBackground());
    EXPECT_EQ(Options().GetSelectionPolicy(), MultiRowSelection);
    EXPECT_EQ(Options().GetGridLines(), LinesBoth2D);
    EXPECT_FLOAT_EQ(Options().GetStoredZoomFactor(), 1.0f);

    Frame.EnableNewRowPositionSetting(true);
    Frame.EnableSelectionPolicySetting(true);
    EXPECT_FALSE(Control<QWidget>("NewRowPlaceLayout")->isHidden());
    EXPECT_FALSE(Control<QWidget>("SelectionPolicyLayout")->isHidden());
}

TEST_F(SettingsFrameTest, CheckBoxesWriteTheirOptions)
{
    Frame.Initialize(&Grid.Grid());
    TKestGridViewOptions &O = Options();
    // The option is read as an int so that enums and booleans fit one table. Unchecked and Checked
    // are the values expected for each state of the box.
    struct Case { const char *Box; std::function<int()> Option; int Unchecked; int Checked; };
    const std::vector<Case> Cases = {
        {"DottedGridLineCheckBox", [&] { return int(O.GetGridLineStrokeDash()); }, int(TStrokeDash::Solid), int(TStrokeDash::Dot)},
        {"VerScrollingByPixelsCheckBox", [&] { return int(O.GetScrollRowStyle()); }, ScrollByItem, ScrollByPixel},
        {"TransparentBackgroundCheckBox", [&] { return int(O.GetTransparentBackground()); }, 0, 1},
        {"NewRowFlashingCheckBox", [&] { return int(O.GetNewRowHighlightEffect()); }, RowAlphaEffect, RowFlashEffect},
        {"ZoomCheckBox", [&] { return int(O.GetZoomEnabled()); }, 0, 1},
        {"ZoomIndicatorCheckBox", [&] { return int(O.GetZoomIndicatorActive()); }, 0, 1},
    };
    // The expected value follows the state the box has after the click, so a case needs no known
    // starting state. Two clicks cover both directions and leave the box as it was found.
    for (const Case &C : Cases) {
        QCheckBox *Box = Control<QCheckBox>(C.Box);
        Box->click();
        EXPECT_EQ(C.Option(), Box->isChecked() ? C.Checked : C.Unchecked) << C.Box;
        Box->click();
        EXPECT_EQ(C.Option(), Box->isChecked() ? C.Checked : C.Unchecked) << C.Box;
    }
}

TEST_F(SettingsFrameTest, NewRowFlashingStartsCheckedForTheFlashEffect)
{
    // The rest of the test needs this default: the box must start checked, because
    // setChecked(false) on an unchecked box changes nothing and emits no signal.
    ASSERT_EQ(Options().GetNewRowHighlightEffect(), RowFlashEffect);
    Frame.Initialize(&Grid.Grid());
    QCheckBox *Box = Control<QCheckBox>("NewRowFlashingCheckBox");
    EXPECT_TRUE(Box->isChecked());
    EXPECT_EQ(Options().GetNewRowHighlightEffect(), RowFlashEffect);
    // setChecked emits toggled but not clicked, so the handler is shown to follow the box's state
    // and not just a user's click.
    Box->setChecked(false);
    EXPECT_EQ(Options().GetNewRowHighlightEffect(), RowAlphaEffect);
}

TEST_F(SettingsFrameTest, ComboBoxesMapTheirItemsAndNoSelection)
{
    Frame.Initialize(&Grid.Grid());
    QComboBox *Lines = Control<QComboBox>("GridLineStyleComboBox");
    // A combo box signals only when its index changes. It starts at item 2, so that item is tried
    // late, after item 5 has moved the index away. Index -1 means no selection and falls back to
    // LinesBoth; coming straight after LinesBoth2D, the fallback shows as a real change.
    const std::pair<int, TKestGridLinesStyle> LineCases[] = {
        {0, LinesNone}, {1, LinesBoth}, {3, LinesHorizontal}, {4, LinesHorizontal2D},
        {5, LinesVertical}, {2, LinesBoth2D}, {-1, LinesBoth}};
    for (const auto &[Index, Style] : LineCases) {
        Lines->setCurrentIndex(Index);
        EXPECT_EQ(Options().GetGridLines(), Style) << "item " << Index;
    }
    QComboBox *Policies = Control<QComboBox>("SelectionPolicyComboBox");
    // The same scheme for the policies: no entry repeats the index before it, and -1 must turn the
    // CellSelection just written into IgnoreSelection.
    const std::pair<int, TKestGridSelectionPolicy> PolicyCases[] = {
        {0, IgnoreSelection}, {1, RowSelection}, {3, MultiRowSelection},
        {4, MultiCellSelection}, {2, CellSelection}, {-1, IgnoreSelection}};
    for (const auto &[Index, Policy] : PolicyCases) {
        Policies->setCurrentIndex(Index);
        EXPECT_EQ(Options().GetSelectionPolicy(), Policy) << "item " << Index;
    }
}

TEST_F(SettingsFrameTest, TheSliderZoomsInQuarterSteps)
{
    Frame.Initialize(&Grid.Grid());
    QSlider *Slider = Control<QSlider>("ZoomTrackBar");
    EXPECT_EQ(Slider->minimum(), 25);
    EXPECT_EQ(Slider->maximum(), 500);
    // Values are rounded to the nearest multiple of 25 and read as percent: 37 / 25 = 1.48 gives
    // one step, 0.25, while 38 / 25 = 1.52 gives two, 0.5. The pair 62 and 63 checks the next
    // boundary. The minimum, 25, comes last because the slider already starts there and setting it
    // first would emit no change.
    const std::pair<int, float> Cases[] = {{37, 0.25f}, {38, 0.5f}, {62, 0.5f}, {63, 0.75f},
                                           {100, 1.0f}, {500, 5.0f}, {25, 0.25f}};
    for (const auto &[Value, Factor] : Cases) {
        Slider->setValue(Value);
        EXPECT_FLOAT_EQ(Options().GetStoredZoomFactor(), Factor) << "slider " << Value;
        // The static function must agree with what the handler stored, without needing a frame.
        EXPECT_FLOAT_EQ(TKestDataGridSettingsFrame::ZoomFactorOfSlider(Value), Factor);
    }
}

TEST(SettingsFrameTableOptionsTest, TableOptionRowsNeedATableView)
{
    TMemoryTestModel Model(2, NumberRows(2, 2));
    TGridTestGrid Plain(&Model);
    TKestDataGridSettingsFrame Frame;
    // This grid's view is not a table view, so Initialize has to succeed while the rows for table
    // options are disabled.
    Frame.Initialize(&Plain.Grid());
    for (const char *Name : {"AutoWidthCheckBox", "FastScrollCheckBox", "FrozenRowsCheckBox", "RowsQuickSelection",
                             "NewRowPlaceLayout"})
        EXPECT_FALSE(Frame.findChild<QWidget *>(QString::fromLatin1(Name))->isEnabled()) << Name;
    // The dotted line is an option of the general view options, so its box stays usable with this
    // view.
    EXPECT_TRUE(Frame.findChild<QWidget *>(QStringLiteral("DottedGridLineCheckBox"))->isEnabled());
}

// Fixture for the options only a table view has. SetUp runs the table view's initialization before
// asking for that view type, and fetches the root view after the switch, so the model goes to the
// view the tests then use. The model is declared first and so outlives the grid and the frame.
class SettingsFrameTableViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KestGridTableViewInitialization();
        Grid.SetViewType(TKestCustomDataGrid::TableView);
        Grid.GetRootView()->SetModel(&Model);
    }
    // The cast is to a reference, so a root view of another type throws std::bad_cast here instead
    // of yielding a null pointer.
    TKestGridTableViewOptions &Options() { return *dynamic_cast<TKestGridTableView &>(*Grid.GetRootView()).TableOptions(); }
    QCheckBox *Box(const char *Name) { return Frame.findChild<QCheckBox *>(QString::fromLatin1(Name)); }
    QComboBox *Place() { return Frame.findChild<QComboBox *>(QStringLiteral("NewRowPlaceComboBox")); }

    TMemoryTestModel Model{2, NumberRows(2, 2)};
    TKestCustomDataGrid Grid;
    TKestDataGridSettingsFrame Frame;
};

TEST_F(SettingsFrameTableViewTest, InitializeReadsTheTableOptions)
{
    // Against the designed states (boxes unchecked, "Top Position") and the defaults.
    struct Case { bool AutoWidth; bool FastScroll; bool Frozen; TKestGridNewRowPlace Place; };
    // The first two cases move every box and the place in opposite directions. The third sets fast
    // scrolling apart from the other two boxes, so a mix-up with either of them would show.
    const Case Cases[] = {{true, true, true, NewRowBottom}, {false, false, false, NewRowNone}, {true, false, true, NewRowTop}};
    for (const Case &C : Cases) {
        // A new frame for each case starts from the designed states again. The grid is shared and
        // keeps its options from case to case, which is why each of them is set anew below.
        TKestDataGridSettingsFrame CaseFrame;
        Options().SetColumnAutoWidth(C.AutoWidth);
        Options().SetFastScrollEffect(C.FastScroll);
        Options().SetRowFrozenButtonVisible(C.Frozen);
        // Cleared in each case, so that a true value found at the end can only have come from
        // Initialize.
        Options().SetFrozenPlaceQuickSelection(false);
        Options().SetNewRowPlace(C.Place);
        CaseFrame.Initialize(&Grid);
        const auto Checked = [&](const char *Name) { return CaseFrame.findChild<QCheckBox *>(QString::fromLatin1(Name))->isChecked(); };
        EXPECT_EQ(Checked("AutoWidthCheckBox"), C.AutoWidth);
        EXPECT_EQ(Checked("FastScrollCheckBox"), C.FastScroll);
        EXPECT_EQ(Checked("FrozenRowsCheckBox"), C.Frozen);
        EXPECT_FALSE(Checked("RowsQuickSelection")) << "keeps its designed state";
        // The items stand in the order of the enum: none is 0, top is 1 and bottom is 2, so the
        // value serves as the index.
        EXPECT_EQ(CaseFrame.findChild<QComboBox *>(QStringLiteral("NewRowPlaceComboBox"))->currentIndex(), int(C.Place));
        // Read values are written back unchanged; a checked frozen-rows box also turns
        // on the quick selection of the frozen place, as its handler does.
        EXPECT_EQ(Options().GetColumnAutoWidth(), C.AutoWidth);
        EXPECT_EQ(Options().GetFastScrollEffect(), C.FastScroll);
        EXPECT_EQ(Options().GetNewRowPlace(), C.Place);
        EXPECT_EQ(Options().GetFrozenPlaceQuickSelection(), C.Frozen);
    }
}

TEST_F(SettingsFrameTableViewTest, TableOptionRowsWriteTheirOptions)
{
    Frame.Initialize(&Grid);
    for (const char *Name : {"AutoWidthCheckBox", "FastScrollCheckBox", "FrozenRowsCheckBox", "RowsQuickSelection"})
        EXPECT_TRUE(Box(Name)->isEnabled()) << Name;
    struct Case { const char *Box; std::function<bool()> Option; };
    // The frozen rows box is listed twice because it drives two options, the button's visibility
    // and the quick selection of the frozen place. Each entry reads one of them.
    const Case Cases[] = {
        {"AutoWidthCheckBox", [&] { return Options().GetColumnAutoWidth(); }},
        {"FastScrollCheckBox", [&] { return Options().GetFastScrollEffect(); }},
        {"FrozenRowsCheckBox", [&] { return Options().IsRowFrozenButtonVisible(); }},
        {"FrozenRowsCheckBox", [&] { return Options().GetFrozenPlaceQuickSelection(); }},
        {"RowsQuickSelection", [&] { return Options().GetRowsQuickSelection(); }},
    };
    for (const Case &C : Cases)
        for (int Click = 0; Click < 2; ++Click) {
            // click() does nothing on a disabled button, so the enabled check above is a
            // precondition for this loop.
            Box(C.Box)->click();
            EXPECT_EQ(C.Option(), Box(C.Box)->isChecked()) << C.Box << " click " << Click;
        }
    // Each index differs from the one before it, so every step emits a change. With no selection
    // the place falls back to NewRowNone, which differs from the NewRowTop written just before.
    const std::pair<int, TKestGridNewRowPlace> PlaceCases[] = {
        {2, NewRowBottom}, {0, NewRowNone}, {1, NewRowTop}, {-1, NewRowNone}};
    for (const auto &[Index, Place] : PlaceCases) {
        // The structured binding Place hides the fixture's method of that name, hence the explicit
        // this.
        this->Place()->setCurrentIndex(Index);
        EXPECT_EQ(Options().GetNewRowPlace(), Place) << "item " << Index;
    }
}

// ---------------------------------------------------------------------------------
// Layout files

class SettingsFrameLayoutTest : public SettingsFrameTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without a folder to write to.
        ASSERT_TRUE(Folder.isValid());
        Frame.Initialize(&Grid.Grid());
    }
    QString Caption(int Column) { return Grid.View().GetColumn(Column)->GetCaption(); }
    // Presses a button that opens a modal file dialog and answers it. The answer object must exist
    // before the click: click() returns only once the dialog has closed, and the object's timer
    // fires inside the dialog's own event loop. The count then proves that the button really
    // opened a dialog, without which Answer would never have run.
    void Click(const char *Button, std::function<void(QFileDialog &)> Answer)
    {
        TFileDialogAnswer Dialog(std::move(Answer));
        Control<QPushButton>(Button)->click();
        EXPECT_EQ(Dialog.Dialogs, 1) << Button;
    }

    QTemporaryDir Folder;
    // Declared before the hook that appends to it, so it is constructed first and still exists
    // when the hook is removed.
    std::vector<QString> Messages;
    TKestScopedMessageHook Hook{[this](TKestMessageKind, const QString &Text) { Messages.push_back(Text); }};
};

TEST_F(SettingsFrameLayoutTest, SavedLayoutLoadsBack)
{
    const QString Path = Folder.filePath(QStringLiteral("layout.xml"));
    const QString Saved = Caption(0);
    Click("SaveLayoutButton", ChooseFile(Path));
    ASSERT_TRUE(QFile::exists(Path));
    // Renamed after saving, so the old caption can return only from the file.
    Grid.View().GetColumn(0)->SetCaption(QStringLiteral("Renamed"));
    Click("LoadLayoutButton", ChooseFile(Path));
    EXPECT_EQ(Caption(0), Saved);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(SettingsFrameLayoutTest, AMissingFileIsReportedAndChangesNothing)
{
    // A caption of the test's own makes any change by the failed load visible.
    Grid.View().GetColumn(0)->SetCaption(QStringLiteral("Mine"));
    Click("LoadLayoutButton", ChooseFile(Folder.filePath(QStringLiteral("missing.xml"))));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QStringLiteral("File does not exist."));
    EXPECT_EQ(Caption(0), QStringLiteral("Mine"));
}

TEST_F(SettingsFrameLayoutTest, CancellingEitherDialogChangesNothing)
{
    const QString Existing = Folder.filePath(QStringLiteral("kept.xml"));
    // Saved directly through the grid, before the caption changes. From here on the file and the
    // grid differ, so a load in spite of the cancel would alter the caption, and a save would
    // alter the file's bytes.
    ASSERT_TRUE(Grid.Grid().SaveLayoutToFile(Existing));
    Grid.View().GetColumn(0)->SetCaption(QStringLiteral("Mine"));
    const QByteArray Before = [&] { QFile F(Existing); F.open(QIODevice::ReadOnly); return F.readAll(); }();
    Click("SaveLayoutButton", CancelDialog);
    Click("LoadLayoutButton", CancelDialog);
    EXPECT_EQ(Caption(0), QStringLiteral("Mine"));
    EXPECT_TRUE(Messages.empty());
    QFile After(Existing);
    ASSERT_TRUE(After.open(QIODevice::ReadOnly));
    EXPECT_EQ(After.readAll(), Before);
    // Also rules out that the cancelled save wrote a file under another name.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.xml")});
}

TEST_F(SettingsFrameLayoutTest, ARefusedFileIsReportedAndChangesNothing)
{
    const QString Path = Folder.filePath(QStringLiteral("foreign.xml"));
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    // Well-formed XML with a foreign root element, so the refusal comes from the check of the root
    // and not from a parse error.
    File.write("<Other/>");
    // Closing flushes the buffered text to disk before the frame reads the file.
    File.close();
    Grid.View().GetColumn(0)->SetCaption(QStringLiteral("Mine"));
    Click("LoadLayoutButton", ChooseFile(Path));
    EXPECT_EQ(Caption(0), QStringLiteral("Mine"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QStringLiteral("The layout could not be loaded. The file is no grid layout: its root "
                                          "element is \"Other\"."));
}

TEST_F(SettingsFrameLayoutTest, BothDialogsOfferTheLayoutFilter)
{
    QStringList Filters;
    // The filters are copied while the dialog is open, and rejecting it ends the click without
    // touching the grid or a file.
    Click("LoadLayoutButton", [&](QFileDialog &Dialog) { Filters = Dialog.nameFilters(); Dialog.reject(); });
    EXPECT_EQ(Filters, (QStringList{QStringLiteral("XML files (*.xml)"), QStringLiteral("Any file (*)")}));
    Click("SaveLayoutButton", [&](QFileDialog &Dialog) {
        EXPECT_EQ(Dialog.acceptMode(), QFileDialog::AcceptSave);
        Filters = Dialog.nameFilters();
        Dialog.reject();
    });
    EXPECT_EQ(Filters, (QStringList{QStringLiteral("XML files (*.xml)"), QStringLiteral("Any file (*)")}));
}

// ---------------------------------------------------------------------------------
// Fitting a low form

TEST(SettingsFrameScrollTest, EveryRowIsReachableAndNoneIsCutAtTheRight)
{
    // The frame's place in a grid program's form at half of a 1920 x 1080 screen.
    QWidget Host;
    Host.resize(250, 360);
    auto *Frame = new TKestDataGridSettingsFrame(&Host);
    Host.show();
    // Positions and sizes are measured only once the window is up and its layouts have been
    // applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    auto *Scroll = Frame->findChild<QScrollArea *>(QStringLiteral("SettingsScrollBox"));
    ASSERT_NE(Scroll, nullptr);
    QWidget *Viewport = Scroll->viewport();
    // True only if the whole widget lies inside the viewport; a row cut at any edge counts as out
    // of view.
    const auto InView = [&](const char *Name) {
        const auto *Widget = Frame->findChild<QWidget *>(QString::fromLatin1(Name));
        return Viewport->rect().contains(QRect(Widget->mapTo(Viewport, QPoint(0, 0)), Widget->size()));
    };
    ASSERT_TRUE(Scroll->verticalScrollBar()->isVisible());
    // The rows are as wide as the view beside the scroll bar.
    for (const char *Name : {"AutoWidthCheckBox", "GridLineStyleComboBox", "ZoomTrackBar", "LoadLayoutButton"}) {
        const auto *Widget = Frame->findChild<QWidget *>(QString::fromLatin1(Name));
        // Compares only the right edge, in viewport coordinates, so it also holds for rows that
        // are still scrolled out below.
        EXPECT_LE(Widget->mapTo(Viewport, QPoint(Widget->width(), 0)).x(), Viewport->width()) << Name;
    }
    EXPECT_TRUE(InView("AutoWidthCheckBox"));
    // The last row must start out of view, or finding it after scrolling would prove nothing.
    EXPECT_FALSE(InView("SaveLayoutButton"));
    Scroll->verticalScrollBar()->setValue(Scroll->verticalScrollBar()->maximum());
    for (const char *Name : {"ZoomTrackBar", "SaveLayoutButton", "LoadLayoutButton"})
        EXPECT_TRUE(InView(Name)) << Name;
}

TEST(SettingsFrameScrollTest, TheLineStyleBoxShowsItsItemBesideTheScrollBar)
{
    TMemoryTestModel Model{3, NumberRows(4, 3)};
    TGridTestGrid Grid{&Model};
    QWidget Host;
    Host.resize(250, 360);
    auto *Frame = new TKestDataGridSettingsFrame(&Host);
    // Initialize hides the new row and selection policy rows before the window is shown, so the
    // first layout is made without them.
    Frame->Initialize(&Grid.Grid());
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    ASSERT_TRUE(Frame->findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
    // The hidden rows' longer labels leave the shown row's box its room; shown again,
    // the labels line up once more.
    auto *Box = Frame->findChild<QComboBox *>(QStringLiteral("GridLineStyleComboBox"));
    ASSERT_EQ(Box->currentText(), QStringLiteral("GridLineBoth2D"));
    // QComboBox's own initStyleOption is protected, so the option is filled by hand. The style
    // then returns the rectangle left for the text, without the arrow, and the current item's text
    // must fit into it.
    QStyleOptionComboBox Option;
    Option.initFrom(Box);
    Option.editable = false;
    const QRect Field = Box->style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, Box);
    EXPECT_GE(Field.width(), Box->fontMetrics().horizontalAdvance(Box->currentText()));

    // Showing the policy row brings its longer label back. Both labels must then have the same
    // width, at least what the longer one asks for, so neither text is cut.
    Frame->EnableSelectionPolicySetting(true);
    const auto *Shown = Frame->findChild<QLabel *>(QStringLiteral("GridLineStyleLabel"));
    const auto *Policy = Frame->findChild<QLabel *>(QStringLiteral("SelectionPolicyLabel"));
    EXPECT_EQ(Shown->width(), Policy->width());
    EXPECT_GE(Policy->width(), Policy->sizeHint().width());
}
