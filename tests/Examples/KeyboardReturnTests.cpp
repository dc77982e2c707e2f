// After every dialog, popup and menu the grid opens, with an editor open and without, the
// keyboard is back in the grid: in the row auto-height program (the style buttons and the
// settings come before the grid in the window's tab order), keys typed next reach the
// grid, not the first control of the window.

#include "rowheight_showcase/MainForm.h"

#include "DatabaseFolder.h"
#include "DatabaseShowcaseSupport.h"
#include "KestGridFilterColumnPopup.h"
#include "KestGridFilterValueModel.h"
#include "KestGridModelController.h"
#include "KestGridTableHeader.h"
#include "KestGridTableQuickButton.h"
#include "TestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace {

using RowHeightShowcase::TMainForm;

// How long the window system may take to show or activate a window, on a busy machine.
constexpr int WaitLimitMs = 30000;

// Where a key typed now goes.
QWidget *KeyTarget()
{
    if (QWidget *Popup = QApplication::activePopupWidget())
        return Popup->focusWidget() ? Popup->focusWidget() : Popup;
    return QApplication::focusWidget();
}

// Runs Act on the next menu the program opens, once it shows.
void OnNextMenu(std::function<void(QMenu *)> Act)
{
    auto *Poll = new QTimer;
    Poll->setInterval(5);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Act = std::move(Act)] {
        auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!Menu || !Menu->isVisible())
            return;
        Poll->stop();
        Poll->deleteLater();
        Act(Menu);
    });
    Poll->start();
}

QAction *MenuAction(QMenu *Menu, const QString &Text)
{
    for (QAction *Action : Menu->actions())
        if (Action->text() == Text)
            return Action;
    return nullptr;
}

class KeyboardReturn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.resize(1200, 700);
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form, WaitLimitMs));
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form, WaitLimitMs));
        View().GetModelController()->GetModel()->FetchAll();
        Grid().setFocus();
        Form.grab();
    }

    TKestCustomDataGrid &Grid() { return *Form.GetGrid(); }
    TKestGridTableView &View() { return *Form.GetView(); }
    int Airline() { return ColumnNamed(View(), "Airline").GetIndex(); }

    // An editor on the Airline cell of row 1 with a typed text, as Return and typing open it.
    void OpenEditor()
    {
        View().SetCellFocus(1, Airline(), {}, {eaOtherMouseEvents});
        Form.grab();
        QTest::keyClick(KeyTarget(), Qt::Key_Return);
        ASSERT_TRUE(View().IsEditing());
        Form.grab(); // the editor's widget shows and takes the focus after a paint
        QApplication::processEvents();
        QTest::keyClicks(KeyTarget(), QStringLiteral("Zq"));
    }

    // Back in the event loop with the window active again: the keyboard is in the grid
    // (the grid or its editor), and Down there moves the focus one row down.
    void ExpectKeyboardInTheGrid(const char *What)
    {
        SCOPED_TRACE(What);
        // What the window system still has to say about the closed window comes first.
        QApplication::processEvents();
        // The window system gives the activation back to the form, as a window manager
        // does once a menu or dialog has closed. The offscreen platform makes each menu,
        // popup and dialog window it shows the active one: once that window is freed no
        // window is active, and while a hidden popup is kept it stays the active one
        // (which counts the form as active, its transient parent). So the form is
        // activated through its window, and the wait is for its own window to be the
        // active one.
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return QGuiApplication::focusWindow() == Form.windowHandle() && QApplication::activeWindow() == &Form; },
            WaitLimitMs));
        QWidget *Target = KeyTarget();
        ASSERT_NE(Target, nullptr);
        EXPECT_TRUE(Target == &Grid() || Grid().isAncestorOf(Target)) << Target->metaObject()->className() << " "
                                                                       << Target->objectName().toStdString();
        if (View().IsEditing())
            View().CloseEditor();
        Form.grab();
        const int Row = View().GetFocusedRowIndex();
        QTest::keyClick(KeyTarget(), Qt::Key_Down);
        EXPECT_EQ(View().GetFocusedRowIndex(), Row + 1);
    }

    // The filter dialog by Ctrl+F: "Fjellby Aviation" typed and confirmed, or cancelled.
    void FilterDialog(bool Confirm)
    {
        OnNextModalDialog<QDialog>([Confirm](QDialog *Dialog) {
            QWidget *Edit = Dialog->focusWidget() ? Dialog->focusWidget() : Dialog;
            QTest::keyClicks(Edit, QStringLiteral("Fjellby Aviation"));
            QTest::keyClick(Edit, Confirm ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTest::keyClick(KeyTarget(), Qt::Key_F, Qt::ControlModifier);
    }

    void ContextMenuSort()
    {
        OnNextMenu([](QMenu *Menu) {
            QAction *Sort = MenuAction(Menu, QStringLiteral("Sort Ascending"));
            EXPECT_NE(Sort, nullptr);
            if (!Sort) {
                Menu->close();
                return;
            }
            Menu->setActiveAction(Sort);
            QTest::keyClick(Menu, Qt::Key_Return);
            if (Menu->isVisible())
                Menu->close();
        });
        const TPoint Cell = ColumnNamed(View(), "Registration").HeaderCell()->MapToSite(TPoint(5, 5));
        const QPoint Screen = Grid().mapToGlobal(QPoint(Cell.X, Cell.Y + 60));
        View().ShowContextMenu(TPoint(Screen.x(), Screen.y()));
    }

    // The Airline column's value filter: two values checked and confirmed.
    void ColumnFilterPopup()
    {
        TKestGridTableColumn &Column = ColumnNamed(View(), "Airline");
        TKestGraphicPrimitive *Button = Column.HeaderCell()->FilterButton();
        ASSERT_NE(Button, nullptr);
        const TPoint At = Button->MapToSite(TPoint(Button->GetWidth() / 2, Button->GetHeight() / 2));
        QTest::mousePress(&Grid(), Qt::LeftButton, {}, QPoint(At.X, At.Y));
        QTest::mouseRelease(&Grid(), Qt::LeftButton, {}, QPoint(At.X, At.Y));
        auto *Popup = dynamic_cast<TKestGridFilterColumnPopup *>(Column.GetFilterPopup());
        ASSERT_NE(Popup, nullptr);
        ASSERT_TRUE(Popup->IsOpen());
        QApplication::processEvents();
        auto &Items = Popup->PopupWidget()->ValueModel()->Items();
        ASSERT_GT(Items.size(), 3u);
        Items[1].active = Items[2].active = true;
        Popup->OkClick();
    }

    // The header's quick customization popup: the Airline column hidden by its box.
    void QuickCustomizationHidesTheColumn()
    {
        TKestGridTableColumnQuickButtonGraphic *Quick = View().TableHeader()->QuickColumnButton();
        ASSERT_NE(Quick, nullptr);
        TKestGridQuickCustomizationPopup &Popup = *Quick->Popup();
        Popup.UpdateCheckBoxes();
        Popup.show();
        ASSERT_EQ(QApplication::activePopupWidget(), &Popup);
        for (TKestGridColumnCheckBox *Box : Popup.CheckBoxes())
            if (Box->text() == QStringLiteral("Airline"))
                Box->click();
        if (Popup.isVisible())
            QTest::keyClick(KeyTarget(), Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    // The Date cell's calendar, dropped down and closed by Return on a day.
    void DateDropDown()
    {
        View().SetCellFocus(1, ColumnNamed(View(), "Date").GetIndex(), {}, {eaOtherMouseEvents});
        Form.grab();
        QTest::keyClick(KeyTarget(), Qt::Key_Return);
        ASSERT_TRUE(View().IsEditing());
        Form.grab(); // the editor's widget shows and takes the focus after a paint
        QApplication::processEvents();
        QDateTimeEdit *Edit = nullptr;
        for (QWidget *W = KeyTarget(); W && !Edit; W = W->parentWidget())
            Edit = qobject_cast<QDateTimeEdit *>(W);
        ASSERT_NE(Edit, nullptr);
        ASSERT_TRUE(Edit->calendarPopup());
        QWidget *Calendar = Edit->calendarWidget()->window();
        Calendar->show();
        ASSERT_EQ(QApplication::activePopupWidget(), Calendar);
        QTest::keyClick(KeyTarget(), Qt::Key_Return);
        EXPECT_FALSE(Calendar->isVisible());
    }

    // A data error shown while an editor is open, confirmed.
    void ErrorMessage()
    {
        OnNextModalDialog<QDialog>([](QDialog *Box) { QTest::keyClick(Box, Qt::Key_Return); });
        View().ShowError(QStringLiteral("Data Error."), QStringLiteral("Can't remove the row."));
    }

    // The settings' Save Layout or Load Layout button clicked (taking the keyboard, as a
    // click does), its file dialog given FileName and accepted, or cancelled when empty.
    // Before the dialog, an open editor has ended with its value stored.
    void LayoutDialog(bool Save, const QString &FileName)
    {
        OnNextModalDialog<QFileDialog>([this, FileName](QFileDialog *Dialog) {
            EXPECT_FALSE(View().IsEditing());
            if (FileName.isEmpty()) {
                QTest::keyClick(Dialog, Qt::Key_Escape);
                return;
            }
            Dialog->selectFile(FileName);
            QMetaObject::invokeMethod(Dialog, "accept");
        });
        auto *Button = Form.GetSettingsFrame()->findChild<QPushButton *>(Save ? QStringLiteral("SaveLayoutButton")
                                                                              : QStringLiteral("LoadLayoutButton"));
        ASSERT_NE(Button, nullptr);
        Button->setFocus(Qt::MouseFocusReason);
        Button->click();
    }

    TSampleDatabaseFolder Database;
    TMainForm Form;
};

} // namespace

TEST_F(KeyboardReturn, AfterTheFilterDialog)
{
    for (const bool Confirm : {true, false})
        for (const bool FromEditor : {true, false}) {
            SCOPED_TRACE(testing::Message() << (Confirm ? "confirmed" : "cancelled") << (FromEditor ? ", from an editor" : ""));
            if (FromEditor)
                OpenEditor();
            FilterDialog(Confirm);
            ExpectKeyboardInTheGrid("filter dialog");
            View().HideFilterPanel();
        }
}

TEST_F(KeyboardReturn, AfterTheContextMenu)
{
    for (const bool FromEditor : {true, false}) {
        SCOPED_TRACE(FromEditor ? "from an editor" : "");
        if (FromEditor)
            OpenEditor();
        ContextMenuSort();
        ExpectKeyboardInTheGrid("context menu");
    }
}

TEST_F(KeyboardReturn, AfterTheColumnFilterPopup)
{
    for (const bool FromEditor : {true, false}) {
        SCOPED_TRACE(FromEditor ? "from an editor" : "");
        if (FromEditor)
            OpenEditor();
        ColumnFilterPopup();
        ExpectKeyboardInTheGrid("column filter popup");
        View().HideFilterPanel();
    }
}

TEST_F(KeyboardReturn, AfterTheQuickCustomizationPopupHidesTheEditedColumn)
{
    OpenEditor();
    QuickCustomizationHidesTheColumn();
    ExpectKeyboardInTheGrid("quick customization popup");
}

TEST_F(KeyboardReturn, AfterAnEditorsDropDownAndAnErrorMessage)
{
    DateDropDown();
    ExpectKeyboardInTheGrid("the date editor's calendar");
    for (const bool FromEditor : {true, false}) {
        SCOPED_TRACE(FromEditor ? "from an editor" : "");
        if (FromEditor)
            OpenEditor();
        ErrorMessage();
        ExpectKeyboardInTheGrid("error message");
    }
}

TEST_F(KeyboardReturn, AfterTheLayoutFileDialogs)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    int Saved = 0;
    for (const bool Save : {true, false})
        for (const bool Accept : {true, false})
            for (const bool FromEditor : {true, false}) {
                SCOPED_TRACE(testing::Message() << (Save ? "save" : "load") << (Accept ? ", a file" : ", cancelled")
                                                << (FromEditor ? ", from an editor" : ""));
                if (FromEditor)
                    OpenEditor();
                const QString File =
                    !Accept ? QString() : Folder.filePath(QStringLiteral("layout%1.xml").arg(Save ? ++Saved : 1));
                LayoutDialog(Save, File);
                if (FromEditor) {
                    const PKestGridRow Row = View().GetRow(1);
                    ASSERT_NE(Row, nullptr);
                    Variant Value;
                    View().GetDataBinding(&ColumnNamed(View(), "Airline"))->GetValue(Row->GetModelRowIndex(), DisplayRole, Value);
                    EXPECT_TRUE(Value.ToString().endsWith(QStringLiteral("Zq"))) << Value.ToString().toStdString();
                }
                ExpectKeyboardInTheGrid("layout file dialog");
            }
}
