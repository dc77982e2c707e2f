// The database programs made in-process over a private copy of the sample database:
// their forms as the programs set them up, edits that reach the file, and what a user
// meets when the database is missing or locked.

#include "frozencols_showcase/MainForm.h"
#include "rowheight_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"
#include "DemoDatabase.h"
#include "DemoProgram.h"
#include "DemoSettingsFrame.h"
#include "KestDataGrid.h"
#include "KestField.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridModelController.h"
#include "../GridEditors/PictureTestSupport.h"
#include "KestGridEditor.h"
#include "KestGridMemoEditor.h"
#include "KestGridPictureEditor.h"
#include "KestPictureEdit.h"
#include "KestGridRows.h"
#include "KestGridTableCellButtons.h"
#include "KestGridTableCells.h"
#include "KestGridTableColumn.h"
#include "KestGridTableHeader.h"
#include "KestGridTableRowsLayout.h"
#include "KestGridTableView.h"
#include "KestGridTableViewGraphic.h"
#include "KestMessageHook.h"
#include "KestScrollable.h"
#include "KestSqlite.h"
#include "KestSqliteStatement.h"
#include "KestStyleManager.h"
#include "SampleDatabase.h"
#include "SampleRecords.h"
#include "TestSupport.h"

#include <QCloseEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <set>

namespace {

class DatabaseShowcase : public ::testing::Test
{
protected:
    TSampleDatabaseFolder Database;
};

} // namespace

TEST_F(DatabaseShowcase, RowHeightFormShowsTheTableWithItsColumnsSetUp)
{
    RowHeightShowcase::TMainForm Form;
    ExpectDatabaseProgramShell(Form, QStringLiteral("Row Auto-Height Demo"));
    TKestGridTableView &View = *Form.GetView();
    const TKestGridTableViewOptions &Options = *View.TableOptions();
    EXPECT_TRUE(Options.GetRowAutoHeight());
    EXPECT_TRUE(Options.GetColumnAutoWidth());
    EXPECT_EQ(Options.GetGridLineColor(), TAlphaColor(0xFFF0F0F0));
    EXPECT_EQ(Options.GetGroupsHeaderHeight(), 51);
    EXPECT_FLOAT_EQ(Options.GetNewRowOpacity(), 0.3f);

    struct Case
    {
        const char *Column;
        int EditorType;
        bool Visible;
    };
    const Case Cases[] = {
        {"Photo", PictureEditorType, true},
        {"History", MemoEditorType, false},
        {"Info", MemoEditorType, true},
        {"Registration", StringEditorType, true},
        {"Airline", AutoEditorType, true},
    };
    for (const Case &C : Cases) {
        TKestGridTableColumn &Column = ColumnNamed(View, C.Column);
        EXPECT_EQ(Column.GetEditorType(), C.EditorType) << C.Column;
        EXPECT_EQ(Column.IsVisible(), C.Visible) << C.Column;
    }
    auto *Pictures = dynamic_cast<TKestGridPictureEditorRepository *>(ColumnNamed(View, "Photo").GetEditorRepository());
    ASSERT_NE(Pictures, nullptr);
    EXPECT_EQ(Pictures->GetTransformMode(), TKestTransformationMode::SmoothTransformation);
    EXPECT_NE(dynamic_cast<TKestGridMemoEditorRepository *>(ColumnNamed(View, "Info").GetEditorRepository()), nullptr);
}

// The picture and memo height hints make the rows grow: a photo row is as tall as its
// photo scaled to the column's width, so photos of other shapes give other heights; the
// photo is drawn at that scaled width from the cell's left side.
TEST_F(DatabaseShowcase, RowsWithAPhotoOrLongInfoAreTallerThanRowsWithout)
{
    RowHeightShowcase::TMainForm Form;
    ShowAndPaint(Form);
    TKestGridTableView &View = *Form.GetView();
    TKestGridVirtualRowsLayout &Layout = *View.GetRowsLayout();
    TKestGridModelController &Controller = *View.GetModelController();
    TSqliteTable &Table = Form.GetDatabase()->GetTable();
    const int PhotoField = Table.FieldByName(QStringLiteral("Photo"))->Index();
    const int InfoField = Table.FieldByName(QStringLiteral("Info"))->Index();
    // The row is as tall as the photo scaled to the whole width of its cell.
    const int PhotoWidth = int(ColumnNamed(View, "Photo").GetWidth());
    const auto PhotoOf = [&](const PKestGridRow GridRow) {
        const Variant Value = Table.GetFieldValue(GridRow->GetModelRowIndex() + 1, PhotoField);
        return Value.IsEmptyOrNull() ? QImage() : QImage::fromData(Value.ToBytes());
    };
    int Plain = -1, LongInfo = -1;
    std::set<int> PhotoHeights;
    for (int Row = 0; Row < Controller.GetGridRowCount(); ++Row) {
        const PKestGridRow GridRow = Controller.GetGridRow(Row);
        const QImage Photo = PhotoOf(GridRow);
        const QString Info = Table.GetFieldValue(GridRow->GetModelRowIndex() + 1, InfoField).ToString();
        const int Height = Layout.GetGridRowHeight(GridRow, Layout.DefaultDataRowHeight(), Layout.DefaultGroupRowHeight(),
                                                   Layout.DefaultSummaryHeight(), false);
        if (!Photo.isNull()) {
            EXPECT_GE(Height, PhotoWidth * Photo.height() / Photo.width() - 1) << "row " << Row;
            PhotoHeights.insert(Height);
        } else if (Info.size() < 30 && (Plain < 0 || Height < Plain)) {
            // The lowest: a remark with a word wider than the narrow Info column is broken
            // over more lines.
            Plain = Height;
        } else if (Info.size() > 400 && LongInfo < 0) {
            LongInfo = Height;
        }
    }
    ASSERT_GT(Plain, 0);
    EXPECT_GT(LongInfo, Plain);
    EXPECT_GT(*PhotoHeights.begin(), Plain);
    EXPECT_GE(PhotoHeights.size(), size_t(5));

    // The first row on screen with a photo: the picture is drawn at the width it was measured
    // for, up to the cell's right edge.
    const QImage Image = Form.grab().toImage();
    for (int Row = 0; Row < 10; ++Row) {
        const PKestGridRow GridRow = Controller.GetGridRow(Row);
        const QImage Photo = PhotoOf(GridRow);
        const TKestGraphicPrimitive *Cell = Layout.GetCellGraphic(GridRow, ColumnNamed(View, "Photo").GetIndex());
        if (Photo.isNull() || !Cell)
            continue;
        const TPoint TopLeft = Cell->MapToSite(TPoint(0, 0));
        const QPoint At = Form.GetGrid()->mapTo(&Form, QPoint(TopLeft.X, TopLeft.Y));
        const auto Near = [](QRgb A, QRgb B) {
            return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) + std::abs(qBlue(A) - qBlue(B)) < 60;
        };
        // The picture is centred in the row; its middle line runs through the background.
        const int Middle = Cell->GetHeight() / 2;
        EXPECT_TRUE(Near(Image.pixel(At + QPoint(3, Middle)), Photo.pixel(2, Photo.height() / 2))) << "row " << Row;
        EXPECT_TRUE(Near(Image.pixel(At + QPoint(PhotoWidth - 4, Middle)),
                         Photo.pixel(Photo.width() - 3, Photo.height() / 2)))
            << "row " << Row;
        SaveTestImage(Image, QStringLiteral("rowheight_showcase_photos"));
        return;
    }
    ADD_FAILURE() << "no photo among the first rows";
}

TEST_F(DatabaseShowcase, FrozenColsFormFixesPinsGroupsAndStartsInStyleOne)
{
    FrozenColsShowcase::TMainForm Form;
    ExpectDatabaseProgramShell(Form, QStringLiteral("Fixed Columns Demo"));
    TKestGridTableView &View = *Form.GetView();
    const TKestGridTableViewOptions &Options = *View.TableOptions();
    EXPECT_TRUE(Options.GetFrozenPlaceQuickSelection());
    EXPECT_TRUE(Options.IsRowFrozenButtonVisible());
    EXPECT_FALSE(Options.GetColumnAutoWidth());
    EXPECT_EQ(WindowStyleBook(&Form), Form.GetStyleBook(FrozenColsShowcase::TMainForm::StartStyle));

    struct Case
    {
        const char *Column;
        int EditorType;
        TKestGridColumnFixedKind Fixed;
        std::vector<std::pair<TKestGridCellButtonKind, TKestGridCellButtonPosition>> Buttons;
    };
    const Case Cases[] = {
        {"Airline", StringEditorType, FixedNone, {{TextButton, RightPosition}, {ChoiceButton, RightPosition}}},
        {"Registration", StringEditorType, FixedNone, {}},
        {"Aircraft", StringEditorType, FixedNone, {}},
        {"Location", StringEditorType, FixedNone, {}},
        {"Photo", ComboBoxPictureEditorType, FixedLeft, {{ChoiceButton, LeftPosition}}},
        {"History", ComboBoxMemoEditorType, FixedRight, {{ChoiceButton, LeftPosition}}},
        {"Info", ComboBoxMemoEditorType, FixedRight, {{ClearButton, RightPosition}}},
    };
    for (const Case &C : Cases) {
        TKestGridTableColumn &Column = ColumnNamed(View, C.Column);
        EXPECT_EQ(Column.GetEditorType(), C.EditorType) << C.Column;
        EXPECT_EQ(Column.GetFixedKind(), C.Fixed) << C.Column;
        ASSERT_EQ(Column.GetButtonCount(), int(C.Buttons.size())) << C.Column;
        for (int I = 0; I < Column.GetButtonCount(); ++I) {
            EXPECT_EQ(Column.GetButton(I).Kind, C.Buttons[size_t(I)].first) << C.Column;
            EXPECT_EQ(Column.GetButton(I).Position, C.Buttons[size_t(I)].second) << C.Column;
        }
    }

    // Grouped by location, every group expanded, three rows pinned.
    TKestGridModelController &Controller = *View.GetModelController();
    EXPECT_EQ(ColumnNamed(View, "Location").GetGroupIndex(), 0);
    ASSERT_GT(Controller.ModelGroupCount(), 3);
    for (int Group = 0; Group < Controller.ModelGroupCount(); ++Group)
        EXPECT_TRUE(Controller.ModelGroup(Group)->Expanded) << Group;
    int Pinned = 0;
    for (int Row = 0; Row < Controller.GetGridRowCount(); ++Row)
        Pinned += Controller.GetGridRow(Row)->IsFrozen() ? 1 : 0;
    EXPECT_EQ(Pinned, FrozenColsShowcase::TMainForm::PinnedRowCount);
}

TEST_F(DatabaseShowcase, FixedColumnsStayAtTheirEdgesWhileScrollingHorizontally)
{
    FrozenColsShowcase::TMainForm Form;
    ShowAndPaint(Form);
    TKestGridTableView &View = *Form.GetView();
    // Narrow enough that the columns between the fixed ones scroll.
    Form.resize(760, 540);
    QApplication::processEvents();
    Form.grab();
    const auto HeaderLeft = [&](const char *Name) { return ColumnNamed(View, Name).HeaderCell()->MapToSite(TPoint(0, 0)).X; };
    const int Photo = HeaderLeft("Photo"), History = HeaderLeft("History"), Info = HeaderLeft("Info");
    const int Airline = HeaderLeft("Airline");
    TKestGraphicScrollBar &Bar = *View.TableLayout()->ScrollHor();
    ASSERT_GT(Bar.Max(), 0);
    Bar.SetValue(Bar.Max());
    QApplication::processEvents();
    Form.grab();
    EXPECT_LT(HeaderLeft("Airline"), Airline) << "the middle columns scroll";
    EXPECT_EQ(HeaderLeft("Photo"), Photo);
    EXPECT_EQ(HeaderLeft("History"), History);
    EXPECT_EQ(HeaderLeft("Info"), Info);
    EXPECT_LT(Photo, Airline);
    EXPECT_GT(History, HeaderLeft("Aircraft"));
}

// The first click into an inactive window comes with no move before it: the mouse-over
// button at the cell's right edge opens for that press and takes it. Then a click on the
// text button, reached by moves as usual.
TEST_F(DatabaseShowcase, ACellButtonClickNamesRowColumnAndButtonInThatOrder)
{
    FrozenColsShowcase::TMainForm Form;
    ShowAndPaint(Form);
    TKestGridTableView &View = *Form.GetView();
    TKestGridTableColumn &Airline = ColumnNamed(View, "Airline");
    // The buttons of the first data row below the first group row.
    const int Row = FrozenColsShowcase::TMainForm::PinnedRowCount + 1;
    auto *Cell = dynamic_cast<TKestGridTableCellGraphic *>(
        View.GetRowsLayout()->GetCellGraphic(View.GetRow(Row), Airline.GetIndex()));
    ASSERT_NE(Cell, nullptr);
    ASSERT_EQ(Cell->Buttons().size(), 2u);
    ASSERT_FALSE(Cell->Buttons()[1]->IsActivate());
    TKestDataGrid &Grid = *Form.GetGrid();
    const auto Click = [&](const TPoint &At) {
        Grid.MouseDown(TMouseButton::mbLeft, {}, float(At.X), float(At.Y));
        Grid.MouseUp(TMouseButton::mbLeft, {}, float(At.X), float(At.Y));
    };
    TShownMessages Shown;
    Click(Cell->MapToSite(TPoint(Cell->GetWidth() - 4, Cell->GetHeight() / 2)));

    // Over the cell the mouse-over button opens beside the text button, which moves left.
    const TPoint InCell = Cell->MapToSite(TPoint(4, 4));
    Grid.MouseMove({}, float(InCell.X), float(InCell.Y));
    const TKestGridTableCellButtonGraphic &Button = *Cell->Buttons()[0];
    const TPoint At = Button.MapToSite(TPoint(Button.GetWidth() / 2, Button.GetHeight() / 2));
    Grid.MouseMove({}, float(At.X), float(At.Y));
    Click(At);
    const QString Message = QStringLiteral("Row is :%1, Column is: %2, Button is: %3");
    EXPECT_EQ(Shown.Texts, (QStringList{Message.arg(Row).arg(Airline.GetIndex()).arg(1),
                                        Message.arg(Row).arg(Airline.GetIndex()).arg(0)}));
}

// A user types into a cell and leaves the row: the value is in the file for any other
// program; one typed last and left in the cell is stored when the window closes.
TEST_F(DatabaseShowcase, EditsAreStoredInTheDatabaseFile)
{
    {
        RowHeightShowcase::TMainForm Form;
        ShowAndPaint(Form);
        TKestGridTableView &View = *Form.GetView();
        const int Airline = ColumnNamed(View, "Airline").GetIndex();
        const auto TypeInto = [&](int Row, const QString &Text) {
            ASSERT_TRUE(View.SetCellFocus(Row, Airline, {}, {}));
            ASSERT_TRUE(View.ShowEditor({}));
            ASSERT_NE(View.ActiveEditor(), nullptr);
            auto *Edit = qobject_cast<QLineEdit *>(View.ActiveEditor()->GetCellWidget());
            ASSERT_NE(Edit, nullptr);
            Edit->selectAll();
            QTest::keyClicks(Edit, Text);
            ASSERT_TRUE(View.CloseEditor());
        };
        TypeInto(0, QStringLiteral("Edited Airways"));
        ASSERT_TRUE(View.SetFocusedRowIndex(3, {}, {}));
        EXPECT_EQ(Database.ReadCell(QStringLiteral("Airline"), 1).ToString(), QStringLiteral("Edited Airways"));
        TypeInto(3, QStringLiteral("Last Typed"));
        EXPECT_TRUE(CloseForm(Form));
    }
    EXPECT_EQ(Database.ReadCell(QStringLiteral("Airline"), 4).ToString(), QStringLiteral("Last Typed"));
    // Started again, the program shows both.
    RowHeightShowcase::TMainForm Again;
    TKestGridModelController &Controller = *Again.GetView()->GetModelController();
    Variant Value;
    ASSERT_TRUE(Controller.GetModelValue(ColumnNamed(*Again.GetView(), "Airline").GetDataBinding()->GetColumn(), 0,
                                         DisplayRole, Value));
    EXPECT_EQ(Value.ToString(), QStringLiteral("Edited Airways"));
}

// Delete removes the focused record from the file, and the focus stays where it was: on
// the record that now has its place, in the same column; on the new last row after the
// last one. Both database programs, a few places.
TEST_F(DatabaseShowcase, DeleteRemovesTheFocusedRecordAndTheFocusStaysInPlace)
{
    const auto Check = [&](TKestGridDemoForm &Form) {
        ShowAndPaint(Form);
        QApplication::setActiveWindow(&Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        TKestGridTableView &View = *Form.GetView();
        TKestCustomDataGrid &Grid = *Form.GetGrid();
        Grid.setFocus();
        const int Airline = ColumnNamed(View, "Airline").GetIndex();
        const int Id = ColumnNamed(View, "id").GetDataBinding()->GetColumn();
        TKestGridModelController &Controller = *View.GetModelController();
        const auto IdAt = [&](int Row) {
            Variant Value;
            const PKestGridRow GridRow = Controller.GetGridRow(Row);
            if (!GridRow || !Controller.GetModelValue(Id, GridRow->GetModelRowIndex(), DisplayRole, Value))
                return -1;
            return int(Value.ToInt64());
        };
        for (const int Place : {5, 0, 17, -1}) {
            // The frozen columns program groups its rows: the first data row from there.
            int Row = Place < 0 ? View.GetRowCount() - 1 : Place;
            while (Controller.GetGridRow(Row)->GetType() != DataRow)
                Row += Place < 0 ? -1 : 1;
            SCOPED_TRACE(Row);
            ASSERT_TRUE(View.SetCellFocus(Row, Airline, {}, {eaOtherMouseEvents}));
            const int Removed = IdAt(Row);
            const int Next = IdAt(Row + 1);
            const int Count = View.GetRowCount();
            QTest::keyClick(&Grid, Qt::Key_Delete);
            QApplication::processEvents();
            ASSERT_EQ(View.GetRowCount(), Count - 1);
            EXPECT_TRUE(Database.ReadCell(QStringLiteral("id"), Removed).IsEmpty()) << "record " << Removed;
            const int Want = std::min(Row, Count - 2);
            EXPECT_EQ(View.GetFocusedRowIndex(), Want);
            EXPECT_EQ(View.GetFocusedColumnIndex(), Airline);
            if (Place >= 0) {
                EXPECT_EQ(IdAt(View.GetFocusedRowIndex()), Next);
            }
        }
    };
    {
        RowHeightShowcase::TMainForm Form;
        Check(Form);
    }
    FrozenColsShowcase::TMainForm Form;
    Check(Form);
}

// A picture loaded from a file or pasted in the photo's editor is stored in the file as
// those bytes (a paste of a plain image as PNG).
TEST_F(DatabaseShowcase, APictureLoadedOrPastedIsStoredInTheDatabaseFile)
{
    TScriptedDialogsInstall Dialogs;
    const QByteArray Loaded = EncodedPicture(40, 30, "JPEG");
    QTemporaryDir Files;
    const QString File = Files.filePath(QStringLiteral("aircraft.jpg"));
    {
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Loaded);
    }
    RowHeightShowcase::TMainForm Form;
    ShowAndPaint(Form);
    TKestGridTableView &View = *Form.GetView();
    const int Photo = ColumnNamed(View, "Photo").GetIndex();
    const auto EditPicture = [&](int Row, const std::function<void(TKestPictureEdit &)> &Change) {
        ASSERT_TRUE(View.SetCellFocus(Row, Photo, {}, {}));
        ASSERT_TRUE(View.ShowEditor({}));
        ASSERT_NE(View.ActiveEditor(), nullptr);
        auto *Edit = dynamic_cast<TKestPictureEdit *>(View.ActiveEditor()->GetCellWidget());
        ASSERT_NE(Edit, nullptr);
        Change(*Edit);
        ASSERT_TRUE(View.CloseEditor());
    };
    Dialogs.Dialogs()->OpenAnswers = {File};
    EditPicture(1, [](TKestPictureEdit &Edit) { Edit.LoadEvent(); });
    Dialogs.Dialogs()->Clipboard = std::make_unique<QMimeData>();
    Dialogs.Dialogs()->Clipboard->setImageData(QImage(24, 12, QImage::Format_RGB32));
    EditPicture(2, [](TKestPictureEdit &Edit) { Edit.PasteEvent(); });
    EXPECT_TRUE(CloseForm(Form));

    EXPECT_EQ(Database.ReadCell(QStringLiteral("Photo"), 2).ToBytes(), Loaded);
    const QImage Pasted = QImage::fromData(Database.ReadCell(QStringLiteral("Photo"), 3).ToBytes(), "PNG");
    EXPECT_EQ(Pasted.size(), QSize(24, 12));
}

// Another program holds the write lock: the post fails with a message, the window stays
// open with the typed value, and once the lock is gone the value is stored.
TEST_F(DatabaseShowcase, ALockedDatabaseReportsTheFailedPostAndLosesNothing)
{
    RowHeightShowcase::TMainForm Form;
    ShowAndPaint(Form);
    sqlite3_busy_timeout(Form.GetDatabase()->GetConnection().Handle(), 20);
    TKestGridTableView &View = *Form.GetView();
    TKestGridModelController &Controller = *View.GetModelController();
    const int Registration = ColumnNamed(View, "Registration").GetDataBinding()->GetColumn();
    ASSERT_TRUE(Controller.SetModelValue(Registration, 2, EditRole, Variant(QStringLiteral("QX-LCK"))));

    TSqliteConnection Other;
    Other.SetDatabase(Database.Path());
    Other.Open();
    ExecSql(Other.Handle(), QStringLiteral("BEGIN EXCLUSIVE"));
    TAskedQuestions Asked; // keep the window open
    EXPECT_FALSE(CloseForm(Form));
    EXPECT_TRUE(Form.isVisible());
    ASSERT_EQ(Asked.Texts.size(), 1);
    EXPECT_TRUE(Asked.Texts[0].contains(QStringLiteral("locked"))) << Asked.Texts[0].toStdString();
    Variant Shown2;
    ASSERT_TRUE(Controller.GetModelValue(Registration, 2, DisplayRole, Shown2));
    EXPECT_EQ(Shown2.ToString(), QStringLiteral("QX-LCK"));

    ExecSql(Other.Handle(), QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(CloseForm(Form));
    EXPECT_EQ(Database.ReadCell(QStringLiteral("Registration"), 3).ToString(), QStringLiteral("QX-LCK"));
}

// The database refuses the edit for good (here: another program deleted the row): closing
// says why and offers to discard the edit; keeping the window open keeps the edit.
TEST_F(DatabaseShowcase, AnEditTheDatabaseRefusesCanBeDiscardedOnClosing)
{
    RowHeightShowcase::TMainForm Form;
    ShowAndPaint(Form);
    TKestGridTableView &View = *Form.GetView();
    TKestGridModelController &Controller = *View.GetModelController();
    const int Registration = ColumnNamed(View, "Registration").GetDataBinding()->GetColumn();
    ASSERT_TRUE(Controller.SetModelValue(Registration, 2, EditRole, Variant(QStringLiteral("QX-GONE"))));
    TSqliteConnection Other;
    Other.SetDatabase(Database.Path());
    Other.Open();
    ExecSql(Other.Handle(), QStringLiteral(R"(DELETE FROM "data" WHERE "id" = 3)"));

    TShownMessages Shown; // nothing else may block the test
    TAskedQuestions Asked;
    for (int Attempt = 0; Attempt < 2; ++Attempt) { // every try asks again
        EXPECT_FALSE(CloseForm(Form));
        EXPECT_TRUE(Form.isVisible());
    }
    ASSERT_EQ(Asked.Texts.size(), 2);
    EXPECT_TRUE(Asked.Texts[0].contains(QStringLiteral("no longer exists"))) << Asked.Texts[0].toStdString();
    Variant Kept;
    ASSERT_TRUE(Controller.GetModelValue(Registration, 2, DisplayRole, Kept));
    EXPECT_EQ(Kept.ToString(), QStringLiteral("QX-GONE"));

    Asked.Accept = true; // discard
    EXPECT_TRUE(CloseForm(Form));
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.GetDatabase()->GetTable().State(), dsBrowse);
    TSqliteStatement Rows(Other.Handle(), QStringLiteral(R"(SELECT count(*) FROM "data" WHERE "Registration" = 'QX-GONE')"));
    ASSERT_TRUE(Rows.Step());
    EXPECT_EQ(Rows.ColumnInt64(0), 0);
}

// The "Discard / Keep Open" question is a real message box parented to the closing form;
// the program frees the form while the question is open. The box goes with the form,
// freed once, the question answers "Keep Open" and nothing reaches the database.
TEST_F(DatabaseShowcase, AFormFreedWhileItsCloseQuestionIsOpenTakesTheQuestionAlong)
{
    auto *Form = new RowHeightShowcase::TMainForm;
    const QPointer<QWidget> FormAlive(Form);
    ShowAndPaint(*Form);
    QApplication::setActiveWindow(Form);
    TKestGridTableView &View = *Form->GetView();
    const int Registration = ColumnNamed(View, "Registration").GetDataBinding()->GetColumn();
    ASSERT_TRUE(View.GetModelController()->SetModelValue(Registration, 2, EditRole, Variant(QStringLiteral("QX-GONE"))));
    TSqliteConnection Other;
    Other.SetDatabase(Database.Path());
    Other.Open();
    ExecSql(Other.Handle(), QStringLiteral(R"(DELETE FROM "data" WHERE "id" = 3)"));

    TShownMessages Shown; // only the question is a real box
    ASSERT_FALSE(SetQuestionHook({}));
    QPointer<QMessageBox> Question;
    OnNextModalDialog<QMessageBox>([&](QMessageBox *Box) {
        Question = Box;
        EXPECT_TRUE(Box->text().contains(QStringLiteral("no longer exists"))) << Box->text().toStdString();
        EXPECT_EQ(Box->parentWidget(), Form);
        delete Form;
    });
    Form->close();
    EXPECT_TRUE(FormAlive.isNull());
    EXPECT_TRUE(Question.isNull()) << "the box went with the form, once";
    TSqliteStatement Rows(Other.Handle(), QStringLiteral(R"(SELECT count(*) FROM "data" WHERE "Registration" = 'QX-GONE')"));
    ASSERT_TRUE(Rows.Step());
    EXPECT_EQ(Rows.ColumnInt64(0), 0);
}

// Without the database the form is not made: the error names the full path and how to
// have the build make the file, and nothing is left half made.
TEST(DatabaseShowcaseErrors, AMissingOrUnreadableDatabaseNamesThePathAndTheBuild)
{
    struct Case
    {
        const char *What;
        QByteArray Content; // empty: no file at all
        const char *Advice; // what the message tells the user to do
    };
    const Case Cases[] = {{"missing", {}, "The build makes it"},
                          {"not a database", "this is not a database file, just text",
                           "The build keeps it as \"database.sqlite.old\" and writes a fresh one"}};
    for (const Case &C : Cases) {
        TSampleDatabaseFolder Folder(TSampleDatabaseFolder::Empty);
        if (!C.Content.isEmpty()) {
            QFile File(Folder.Path());
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write(C.Content);
        }
        try {
            RowHeightShowcase::TMainForm Form;
            ADD_FAILURE() << C.What << ": the form was made";
        } catch (const EDatabaseError &Error) {
            const QString Message = QString::fromUtf8(Error.what());
            EXPECT_TRUE(Message.contains(Folder.Path())) << C.What << ": " << Message.toStdString();
            EXPECT_TRUE(Message.contains(QStringLiteral("KestSampleDatabase"))) << C.What << ": " << Message.toStdString();
            EXPECT_TRUE(Message.contains(QLatin1String(C.Advice))) << C.What << ": " << Message.toStdString();
        }
    }
}

TEST_F(DatabaseShowcase, ALargeTableGrowsUnderTheFocusedRowAndEndReachesItsLastRecord)
{
    const auto WriteLarge = [](const QString &Path) {
        QFile::remove(Path);
        WriteSampleDatabase(Path, 1000);
    };
    WriteLarge(Database.Path());
    RowHeightShowcase::TMainForm Form;
    TKestGridTableView &View = *Form.GetView();
    TSqliteTable &Table = Form.GetDatabase()->GetTable();
    ASSERT_LT(Table.RecordCount(), 1000) << "the table opens with its first records";
    ASSERT_TRUE(View.SetFocusedRowIndex(100, {}, {}));
    ShowAndPaint(Form);
    // A user who opened the filter panel while the records arrive keeps it.
    View.ShowFilterPanel();
    ASSERT_FALSE(Table.AllFetched());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Table.AllFetched(); }, 10000));
    QTest::qWait(50); // the grid takes the last records in
    EXPECT_EQ(View.GetModelController()->GetGridRowCount(), 1000);
    EXPECT_EQ(View.GetFocusedRowIndex(), 100);
    EXPECT_TRUE(View.GetFilter()->IsActive());

    TSampleDatabaseFolder Again;
    WriteLarge(Again.Path());
    RowHeightShowcase::TMainForm Fresh; // not shown: no event loop runs the fetch
    ASSERT_FALSE(Fresh.GetDatabase()->GetTable().AllFetched());
    uint16_t Key = KestKeys::vkEnd;
    char16_t Char = 0;
    Fresh.GetView()->ViewKeyDown(Key, Char, {});
    EXPECT_EQ(Fresh.GetView()->GetFocusedRowIndex(), 999) << "End waits for the records still to come";
}

// The table is dropped by another program while its records still arrive: the program
// says that they stopped, rather than show a partial table as if it were all.
TEST_F(DatabaseShowcase, ATableThatStopsArrivingIsReported)
{
    QFile::remove(Database.Path());
    WriteSampleDatabase(Database.Path(), 1000);
    RowHeightShowcase::TMainForm Form;
    ASSERT_FALSE(Form.GetDatabase()->GetTable().AllFetched());
    TSqliteConnection Other;
    Other.SetDatabase(Database.Path());
    Other.Open();
    ExecSql(Other.Handle(), QStringLiteral("DROP TABLE data"));
    TShownMessages Shown;
    ShowAndPaint(Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown.Texts.isEmpty(); }, 5000));
    EXPECT_TRUE(Shown.Texts[0].contains(QStringLiteral("no such table"))) << Shown.Texts[0].toStdString();
    EXPECT_TRUE(Shown.Texts[0].contains(QStringLiteral("stopped"))) << Shown.Texts[0].toStdString();
}
