// A text field of a declared size (VARCHAR(n)) limits what its editor takes to n characters,
// and a stored text longer than that is still kept whole; a text without a size takes any
// length.

#include "KestDataLink.h"
#include "KestGridDataSourceModel.h"
#include "KestGridEditor.h"
#include "KestSqlite.h"
#include "Platform/SqliteTestFile.h"
#include "TableTestGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(TableViewFieldSize, ATextFieldsSizeLimitsTypingAndKeepsLongerTexts)
{
    TSqliteTestFile File{"CREATE TABLE items(id INTEGER PRIMARY KEY, code VARCHAR(5), note TEXT);"
                         "INSERT INTO items VALUES (1, 'abc', 'n'), (2, 'abcdefgh', 'n');"};
    TSqliteConnection Connection;
    Connection.SetDatabase(File.Path());
    Connection.Open();
    TSqliteTable Table;
    Table.SetConnection(&Connection);
    Table.SetTableName(QStringLiteral("items"));
    TDataSource Source;
    Source.SetDataSet(&Table);
    Table.Open();

    TTableTestGrid Grid(1, 1);
    TKestGridTableView &View = Grid.View();
    View.SetDataSource(&Source);
    Grid.Render();
    const struct
    {
        int Row, Column;
        const char *Typed;
        const char *Stored;
    } Cases[] = {
        {0, 1, "defgh", "abcde"},   // up to the size
        {1, 1, "xyz", "abcdefgh"},  // longer than the size: kept, not grown
        {0, 2, "0123456789", "n0123456789"},
    };
    for (const auto &C : Cases) {
        ASSERT_TRUE(View.SetCellFocus(C.Row, C.Column, {}, {})) << C.Typed;
        ASSERT_TRUE(View.ShowEditor({eaActivateByKeyboardFocus})) << C.Typed;
        auto *Box = qobject_cast<QLineEdit *>(View.ActiveEditor()->GetCellWidget());
        ASSERT_NE(Box, nullptr) << C.Typed;
        Grid.Render(); // a paint pass feeds and shows the editor's control
        QApplication::processEvents();
        Box->deselect();
        Box->end(false);
        QTest::keyClicks(Box, QString::fromUtf8(C.Typed));
        EXPECT_EQ(Box->text().toStdString(), C.Stored) << C.Typed;
        ASSERT_TRUE(View.CloseEditor()) << C.Typed;
        Variant Value;
        ASSERT_TRUE(View.GetModel()->GetData(View.GetModel()->CreateIndex(C.Row, C.Column, TModelIndex::Null()), Value,
                                             DisplayRole));
        EXPECT_EQ(Value.ToString().toStdString(), C.Stored) << C.Typed;
    }
    View.SetDataSource(nullptr);
}
