/*
 * Builds a form from a description that mixes controls with a database connection, a table and a
 * data source. One test runs it on a real SQLite file and checks that the properties took effect
 * and the table opened. The other names a file that does not exist and checks the error. Both
 * share the same text, so its line numbers are part of what is tested.
 */
#include "KestAlignLayout.h"
#include "KestDataLink.h"
#include "KestFormDescription.h"
#include "KestSqlite.h"
#include "SqliteTestFile.h"
#include "TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString DataForm(const QString &Database)
{
    return QStringLiteral(R"(TControl Form {
    Width = 400
    Height = 300
    TControl Panel {
        Align = Client
        Hint = "rows"
    }
    TSqliteConnection Connection {
        Database = "%1"
        Connected = True
    }
    TSqliteTable Table {
        Connection = Connection
        TableName = "Flights"
        IndexFieldNames = "Airline"
        Active = True
    }
    TDataSource Source {
        DataSet = Table
    }
})")
        .arg(Database);
}

TEST(PlatformClasses, FormDescriptionBuildsControlsAndOpensItsTable)
{
    // Declared before Form, so the form and its connection are destroyed first and the file after
    // them.
    TSqliteTestFile File("CREATE TABLE Flights (Id INTEGER PRIMARY KEY, Airline TEXT);"
                         "INSERT INTO Flights (Airline) VALUES ('Oak'), ('Ash'), ('Elm');");
    const std::unique_ptr<QObject> Form = CreateForm(DataForm(File.Path()), "flights.form");
    auto *Root = qobject_cast<QWidget *>(Form.get());
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->size(), QSize(400, 300));
    auto *Panel = Root->findChild<QWidget *>("Panel");
    ASSERT_NE(Panel, nullptr);
    EXPECT_EQ(GetAlign(Panel), TAlignLayout::Client);
    EXPECT_EQ(Panel->toolTip(), "rows");

    auto *Table = FindFormComponent<TSqliteTable>(Root, "Table");
    auto *Source = FindFormComponent<TDataSource>(Root, "Source");
    ASSERT_NE(Table, nullptr);
    ASSERT_NE(Source, nullptr);
    EXPECT_TRUE(Table->Active()); // opened after its connection was assigned
    EXPECT_EQ(Table->RecordCount(), 3);
    EXPECT_EQ(Source->DataSet(), Table);
}

TEST(PlatformClasses, MissingDatabaseFailsWithItsPathAndLine)
{
    QTemporaryDir Dir;
    const QString Missing = Dir.filePath("missing.sqlite");
    try {
        CreateForm(DataForm(Missing), "flights.form");
        FAIL() << "a missing database must not load";
    } catch (const EFormDescriptionError &Error) {
        EXPECT_EQ(Error.Line(), 10);
        EXPECT_TRUE(Error.Message().contains(Missing)) << qPrintable(Error.Message());
    }
    EXPECT_FALSE(QFile::exists(Missing)); // never created by opening
}

} // namespace
