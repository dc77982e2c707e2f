#pragma once

// What the tests of the database programs share: a column by its field name, the shell
// every database program shows, showing a form painted, and the messages it shows.

#include "DemoDatabase.h"
#include "DemoGridForm.h"
#include "DemoProgram.h"
#include "DemoSettingsFrame.h"
#include "KestDataGrid.h"
#include "KestGridTableColumn.h"
#include "KestGridTableView.h"
#include "KestMessageHook.h"
#include "KestSqlite.h"
#include "SampleRecords.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

inline TKestGridTableColumn &ColumnNamed(TKestGridTableView &View, const char *Name)
{
    auto *Column = dynamic_cast<TKestGridTableColumn *>(View.GetColumnByModelColumnName(QString::fromLatin1(Name)));
    EXPECT_NE(Column, nullptr) << Name;
    return *Column;
}

template <typename TForm>
void ExpectDatabaseProgramShell(const TForm &Form, const QString &Caption)
{
    EXPECT_EQ(Form.windowTitle(), Caption);
    EXPECT_EQ(Form.GetProductTitle(), GridProductTitle());
    ASSERT_NE(Form.GetSettingsFrame(), nullptr);
    EXPECT_EQ(Form.GetSettingsFrame()->GetGrid(), Form.GetGrid());
    EXPECT_EQ(Form.GetSettingsLayout()->width(), TKestGridDemoForm::SettingsWidth);
    ASSERT_NE(Form.GetView(), nullptr);
    EXPECT_EQ(Form.GetView()->GetDataSource(), &Form.GetDatabase()->GetDataSource());
    // One column per field of the table, every record a row.
    EXPECT_EQ(Form.GetView()->GetColumnCount(), 9);
    EXPECT_EQ(Form.GetDatabase()->GetTable().RecordCount(), SampleRowCount);
}

inline void ShowAndPaint(QWidget &Form)
{
    Form.resize(960, 540);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.grab();
    QApplication::processEvents();
}

// Closes Form as a click on the window's close button does; True when it closed.
inline bool CloseForm(QWidget &Form)
{
    return Form.close();
}

// Records the questions asked while it lives and gives each the answer Accept says.
struct TAskedQuestions
{
    QStringList Texts;
    bool Accept = false;
    TKestScopedQuestionHook Hook{[this](const QString &Text, const QString &, const QString &) {
        Texts << Text;
        return Accept;
    }};
};

// Records the messages shown while it lives.
struct TShownMessages
{
    QStringList Texts;
    TKestScopedMessageHook Hook{[this](TKestMessageKind, const QString &Text) { Texts << Text; }};
};

