// A table view over a dataset that cannot be modified (a database the user may not
// write) opens no editor, so nothing is typed that the database refuses later; the same
// view over a writable dataset edits as usual.

#include "KestDataLink.h"
#include "KestGridDataSourceModel.h"
#include "KestGridEditor.h"
#include "KestSqlite.h"
#include "Platform/SqliteTestFile.h"
#include "TableTestGrid.h"

#include <gtest/gtest.h>

namespace {

class TReadOnlyTable : public TSqliteTable
{
public:
    bool CanModify() const override { return false; }
};

} // namespace

TEST(TableViewReadOnlyData, ADatasetThatCannotBeModifiedOpensNoEditor)
{
    for (const bool Writable : {true, false}) {
        SCOPED_TRACE(Writable ? "writable" : "read-only");
        TSqliteTestFile File{"CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
                             "INSERT INTO items VALUES (1, 'apple'), (2, 'pear');"};
        TSqliteConnection Connection;
        Connection.SetDatabase(File.Path());
        Connection.Open();
        TSqliteTable Plain;
        TReadOnlyTable ReadOnly;
        TSqliteTable &Table = Writable ? Plain : static_cast<TSqliteTable &>(ReadOnly);
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("items"));
        TDataSource Source;
        Source.SetDataSet(&Table);
        Table.Open();

        TTableTestGrid Grid(1, 1);
        TKestGridTableView &View = Grid.View();
        View.SetDataSource(&Source);
        Grid.Render();
        const int Name = 1;
        ASSERT_TRUE(View.SetCellFocus(0, Name, {}, {}));

        // Enter, and a request from any other activation: each opens the editor where it may.
        uint16_t Key = KestKeys::vkReturn;
        char16_t Char = 0;
        View.ViewKeyDown(Key, Char, {});
        EXPECT_EQ(View.IsEditing(), Writable) << "Enter";
        if (View.IsEditing())
            View.HideEditor();
        EXPECT_TRUE(View.ShowEditor({eaActivateByKeyPress}));
        EXPECT_EQ(View.IsEditing(), Writable) << "a typed key";
        if (View.IsEditing())
            View.HideEditor();
        EXPECT_EQ(View.GetModel()->CanRemoveRows(TModelIndex::Null()), Writable);
        EXPECT_EQ(Table.State(), dsBrowse);
        View.SetDataSource(nullptr);
    }
}
