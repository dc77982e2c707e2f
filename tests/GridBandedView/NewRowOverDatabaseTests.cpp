// The new-item row over a program's own SQLite table, in the table view and the banded
// view: every table shape, added by the mouse or the keys at the top and at the bottom,
// ended by leaving the row, by Escape, untouched, or by closing the grid's window with the
// editor still open. The file is read afresh after each step: nothing reaches it before a
// value is typed and the row is left; the cells not typed get the column's DEFAULT (or
// NULL); a generated key is read back and shown; a refusal names what failed and keeps
// what was typed.
//
// Then a form built the way a program of one's own builds it (connection, table, data
// source and model as members before the grid), freed in every order such a form may
// free them: an editor still open when it goes has its value stored.

#include "GridTableView/TableTestGrid.h"
#include "Platform/SqliteTestFile.h"
#include "TestSupport.h"

#include "KestDataLink.h"
#include "KestDeleteManager.h"
#include "KestGridDataSourceModel.h"
#include "KestGridEditor.h"
#include "KestGridFilter.h"
#include "KestGridModelDataBinding.h"
#include "KestGridTableNewRow.h"
#include "KestGridTableRowsLayout.h"
#include "KestMessageHook.h"
#include "KestSqlite.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace NewRowOverDatabase {

struct TShape
{
    const char *Name;
    const char *Sql; // makes table t with its rows
    const char *Typed; // the column typed into
    // The row the typed record becomes in the file, or empty when the file refuses it.
    const char *Stored;
    const char *Refusal = ""; // a part of the message of a refusal
};

const TShape Shapes[] = {
    {"rowid table with a DEFAULT", "CREATE TABLE t (name TEXT, qty INTEGER DEFAULT 7, d DATE);"
                                   "INSERT INTO t VALUES ('Comet', 44, '1949-07-27');",
     "name", "text:Hinge|integer:7|null:"},
    {"INTEGER PRIMARY KEY", "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER DEFAULT 7, d DATE);"
                            "INSERT INTO t VALUES (1, 'Comet', 44, '1949-07-27');",
     "name", "integer:2|text:Hinge|integer:7|null:"},
    {"INTEGER PRIMARY KEY AUTOINCREMENT",
     "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, qty INTEGER DEFAULT 7);"
     "INSERT INTO t VALUES (5, 'Comet', 44); DELETE FROM t; INSERT INTO t (name) VALUES ('Viscount');",
     "name", "integer:7|text:Hinge|integer:7"},
    {"composite primary key", "CREATE TABLE t (a TEXT DEFAULT 'x', b INTEGER DEFAULT 1, name TEXT, PRIMARY KEY (a, b));"
                              "INSERT INTO t VALUES ('y', 1, 'Comet');",
     "name", "text:x|integer:1|text:Hinge"},
    {"WITHOUT ROWID, the key typed", "CREATE TABLE t (name TEXT PRIMARY KEY, qty INTEGER DEFAULT 7) WITHOUT ROWID;"
                                     "INSERT INTO t VALUES ('Comet', 44);",
     "name", "text:Hinge|integer:7"},
    {"WITHOUT ROWID, a key left empty",
     "CREATE TABLE t (a TEXT, b INTEGER DEFAULT 1, name TEXT, PRIMARY KEY (a, b)) WITHOUT ROWID;"
     "INSERT INTO t VALUES ('y', 1, 'Comet');",
     "name", "", "Field 'a' must have a value"},
    {"no key, equal rows", "CREATE TABLE t (name TEXT, qty INTEGER);"
                           "INSERT INTO t VALUES ('Comet', 1), ('Comet', 1);",
     "name", "text:Hinge|null:"},
    {"NOT NULL", "CREATE TABLE t (name TEXT NOT NULL, qty INTEGER NOT NULL DEFAULT 7);"
                 "INSERT INTO t VALUES ('Comet', 44);",
     "name", "text:Hinge|integer:7"},
    {"NOT NULL left empty", "CREATE TABLE t (name TEXT NOT NULL, note TEXT);"
                            "INSERT INTO t VALUES ('Comet', NULL);",
     "note", "", "Field 'name' must have a value"},
    {"CHECK", "CREATE TABLE t (name TEXT CHECK (length(name) < 5), qty INTEGER DEFAULT 7);"
              "INSERT INTO t VALUES ('Jet', 1);",
     "name", "", "CHECK constraint failed"},
    {"UNIQUE", "CREATE TABLE t (name TEXT UNIQUE, qty INTEGER DEFAULT 7);"
               "INSERT INTO t VALUES ('Hinge', 1);",
     "name", "", "UNIQUE constraint failed: t.name"},
    {"generated column", "CREATE TABLE t (name TEXT, qty INTEGER DEFAULT 7, twice INTEGER AS (qty * 2));"
                         "INSERT INTO t (name, qty) VALUES ('Comet', 44);",
     "name", "text:Hinge|integer:7|integer:14"},
};

enum TWay { MouseTop, KeysTop, KeysBottom };
enum TArrangement { Plain, Sorted, Grouped, FirstColumnHidden, Filtered };
const char *const ArrangementNames[] = {"plain", "sorted", "grouped", "first column hidden", "filtered"};
enum TEnd { TypedAndLeft, TypedAndEscaped, Untouched, ClosedWithEditorOpen };
const char *const WayNames[] = {"mouse at the top", "keys at the top", "keys at the bottom"};
const char *const EndNames[] = {"typed and left", "typed and escaped", "untouched", "closed with the editor open"};

const char *const Typed = "Hinge";

void Press(TKestGridTableView &View, uint16_t Key)
{
    char16_t Char = 0;
    View.ViewKeyDown(Key, Char, {});
}

// The table's rows as the file holds them, in row order.
QStringList Rows(const TSqliteTestFile &File)
{
    return File.Dump("SELECT * FROM t");
}

// A grid of the given view type over table t of File.
class TDatabaseGrid
{
public:
    TDatabaseGrid(const TSqliteTestFile &File, TKestCustomDataGrid::TKestGridViewType Type)
        : Grid(1, 1, 600, 300, Type)
    {
        Connection.SetDatabase(File.Path());
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("t"));
        Source.SetDataSet(&Table);
        Table.Open();
        View().SetDataSource(&Source);
    }
    ~TDatabaseGrid() { Grid.Grid().SetView(nullptr); }

    TKestGridTableView &View() const { return Grid.View(); }
    TKestModelAbstract &Model() const { return *View().GetModel(); }
    // The cells of model row Row as the file dump writes them ("text:Hinge", "null:").
    QString RowText(int Row) const
    {
        QStringList Cells;
        for (int Column = 0; Column < Model().GetColumnCount(TModelIndex::Null()); ++Column) {
            Variant Value;
            Model().GetData(Model().CreateIndex(Row, Column, TModelIndex::Null()), Value, EditRole);
            Cells.append(Value.IsEmptyOrNull() ? QStringLiteral("null:")
                         : Value.IsInteger()   ? QStringLiteral("integer:") + Value.ToString()
                                               : QStringLiteral("text:") + Value.ToString());
        }
        return Cells.join(QLatin1Char('|'));
    }

    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource Source;
    TTableTestGrid Grid;
};

// The rows of the rows panel that show model row ModelRow as a data row (the new row
// panel's row left out), and the lowest opacity among them.
int DataRowsShowing(TKestGridTableView &View, int ModelRow, double &Opacity)
{
    TKestGridVirtualRowsLayout *Layout = View.GetRowsLayout();
    int Count = 0;
    Opacity = 1.0;
    const auto Note = [&](const TKestGridTableVirtualRow *Row) {
        const PKestGridRow Shown = Row ? Row->GetGridRow() : nullptr;
        if (!Shown || Row->GetType() == NewData || Row->GetType() == Group || Row->GetType() == Summary
            || Shown->GetModelRowIndex() != ModelRow)
            return;
        ++Count;
        Opacity = std::min(Opacity, Row->GetOpacity());
    };
    for (int Index = 0; Index < Layout->PoolSize(); ++Index)
        Note(Layout->PoolRow(Index));
    Note(Layout->GetFocusedRow());
    return Count;
}

// Opens the editor of Column in the focused row and types Text into it.
void TypeInto(TKestGridViewBase &View, const char *Column, const QString &Text)
{
    TKestGridColumnBase *Target = View.GetColumnByModelColumnName(QString::fromUtf8(Column));
    ASSERT_NE(Target, nullptr);
    ASSERT_TRUE(View.SetFocusedColumnIndex(View.GetColumnListIndex(Target), {}, {}));
    ASSERT_TRUE(View.ShowEditor({eaActivateByEnter}));
    ASSERT_TRUE(View.IsEditing());
    auto *Edit = qobject_cast<QLineEdit *>(View.ActiveEditor()->GetCellWidget());
    ASSERT_NE(Edit, nullptr);
    QTest::keyClicks(Edit, Text);
}

// Sorted by the first column, grouped by the last one, without the first one (a key)
// where that is not the one typed into, or filtered by the one typed into.
void Arrange(TKestGridTableView &View, TArrangement Arrangement, const char *Typed)
{
    TKestGridColumnBase *First = View.GetColumn(0);
    TKestGridColumnBase *Last = View.GetColumn(View.GetColumnCount() - 1);
    switch (Arrangement) {
    case Plain: break;
    case Sorted: First->SetSortOrder(SortDescending); break;
    case Grouped: Last->SetGroupIndex(0); break;
    case FirstColumnHidden:
        (First == View.GetColumnByModelColumnName(QString::fromUtf8(Typed)) ? Last : First)->SetVisible(false);
        break;
    case Filtered: { // a filter on the typed column that the typed value passes
        TKestGridFilter *Filter = View.GetModelController()->GetFilter();
        auto Root = std::make_unique<TKestGridFilterGroupCondition>(Filter);
        Root->AddValue(View.GetColumnByModelColumnName(QString::fromUtf8(Typed))->GetDataBinding()->GetColumn(),
                       DisplayRole, Variant(QStringLiteral("no such value")), FilterNotEqual, FilterAnd);
        Filter->SetCondition(std::move(Root), false);
        Filter->SetActive(true);
        break;
    }
    }
}

void AddRow(TDatabaseGrid &Db, TWay Way)
{
    TKestGridTableView &View = Db.View();
    Db.Grid.Options().SetNewRowPlace(Way == KeysBottom ? NewRowBottom : NewRowTop);
    Db.Grid.Layout();
    switch (Way) {
    case MouseTop: {
        const TKestGraphicPrimitive *Panel = View.TableLayout()->NewRowPanel();
        ASSERT_TRUE(Panel->GetVisibility());
        Click(Db.Grid.Grid(), Panel->MapToSite(TPoint(Panel->GetWidth() / 2, Panel->GetHeight() / 2)));
        break;
    }
    case KeysTop:
        View.SetFocusedRowIndex(0, {}, {eaOtherMouseEvents});
        Press(View, KestKeys::vkUp);
        break;
    case KeysBottom:
        View.SetFocusedRowIndex(View.GetRowCount() - 1, {}, {eaOtherMouseEvents});
        Press(View, KestKeys::vkDown);
        break;
    }
}

void LeaveRow(TDatabaseGrid &Db, TWay Way)
{
    TKestGridTableView &View = Db.View();
    if (Way == MouseTop) // a click on another row
        View.SetFocusedRowIndex(View.GetFocusedRowIndex() + 1, {}, {eaOtherMouseEvents});
    else
        Press(View, Way == KeysTop ? KestKeys::vkDown : KestKeys::vkUp);
}

using TViewAndEnd = std::tuple<TKestCustomDataGrid::TKestGridViewType, TEnd>;

class NewRowOverDatabase : public ::testing::TestWithParam<TViewAndEnd>
{
};

TEST_P(NewRowOverDatabase, EveryShapeWayAndEndLeavesTheFileAsTheUserMeantIt)
{
    std::vector<QString> Messages;
    const TKestScopedMessageHook Hook([&](TKestMessageKind, const QString &Text) { Messages.push_back(Text); });
    const auto [Type, End] = GetParam();
    int Case = int(End);
    for (const TShape &Shape : Shapes) {
            const TWay Way = TWay(Case % 3);
            const TArrangement Arrangement = TArrangement(Case++ % 5);
            SCOPED_TRACE(std::string(Shape.Name) + ", " + WayNames[Way] + ", " + EndNames[End] + ", "
                         + ArrangementNames[Arrangement]);
            Messages.clear();
            TSqliteTestFile File(Shape.Sql);
            const QStringList Before = Rows(File);
            TDatabaseGrid Db(File, Type);
            TKestGridTableView &View = Db.View();
            Arrange(View, Arrangement, Shape.Typed);
            if (End == ClosedWithEditorOpen) // a window to close
                Db.Grid.Grid().show();

            AddRow(Db, Way);
            ASSERT_TRUE(View.IsNewRowEditing());
            EXPECT_EQ(Rows(File), Before) << "nothing is stored before a value is typed";
            const int NewRow = View.GetModelController()->GetAddingModelRowIndex();
            EXPECT_EQ(Db.RowText(NewRow).count(QStringLiteral("null:")), Db.Model().GetColumnCount(TModelIndex::Null()))
                << "no editor default shows in the new row";

            const bool Typing = End != Untouched;
            if (Typing) {
                TypeInto(View, Shape.Typed, QString::fromUtf8(Typed));
                if (End != ClosedWithEditorOpen)
                    Press(View, KestKeys::vkReturn);
            }
            Db.Grid.Layout();
            double Opacity = 1.0;
            const int Twins = DataRowsShowing(View, NewRow, Opacity);
            EXPECT_LE(Twins, 1);
            if (Twins == 1) {
                EXPECT_LT(Opacity, 1.0) << "the record being added shows at its place only as the pulse";
            }
            switch (End) {
            case TypedAndLeft:
            case Untouched: LeaveRow(Db, Way); break;
            case TypedAndEscaped:
                Press(View, KestKeys::vkEscape);
                Press(View, KestKeys::vkEscape);
                break;
            case ClosedWithEditorOpen: Db.Grid.Grid().close(); break;
            }

            QStringList Expected = Before;
            const bool Stores = (End == TypedAndLeft || End == ClosedWithEditorOpen) && *Shape.Stored;
            if (Stores)
                Expected.append(QString::fromUtf8(Shape.Stored));
            EXPECT_EQ(Rows(File), Expected);
            const bool Refused = (End == TypedAndLeft || End == ClosedWithEditorOpen) && !*Shape.Stored;
            if (Refused) {
                ASSERT_FALSE(Messages.empty());
                EXPECT_TRUE(Messages.back().contains(QString::fromUtf8(Shape.Refusal))) << Messages.back().toStdString();
                EXPECT_TRUE(View.IsNewRowEditing()) << "the row stays to be completed or cancelled";
                if (End == ClosedWithEditorOpen)
                    EXPECT_TRUE(Db.Grid.Grid().isVisible()) << "a refused close keeps the window";
                if (View.IsEditing())
                    Press(View, KestKeys::vkEscape);
                Variant Shown;
                Db.Model().GetData(Db.Model().CreateIndex(NewRow, Db.Table.FieldByName(Shape.Typed)->Index(),
                                                          TModelIndex::Null()),
                                   Shown, EditRole);
                EXPECT_EQ(Shown.ToString(), QString::fromUtf8(Typed)) << "what was typed stays";
                Press(View, KestKeys::vkEscape);
                EXPECT_FALSE(View.IsNewRowEditing());
                EXPECT_EQ(Rows(File), Before);
            } else {
                EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
                EXPECT_FALSE(View.IsNewRowEditing());
            }
            // The grid shows what the file holds, the stored record's key and defaults included.
            EXPECT_EQ(Db.Model().GetRowCount(TModelIndex::Null()), Before.size() + Stores);
            if (Stores) {
                EXPECT_EQ(Db.RowText(Before.size()), QString::fromUtf8(Shape.Stored));
                Db.Grid.Layout();
                EXPECT_EQ(DataRowsShowing(View, int(Before.size()), Opacity), 1) << "the stored record shows once";
                EXPECT_EQ(Opacity, 1.0);
            }
            EXPECT_EQ(Db.Table.State(), dsBrowse);
            TDeleteManager::DeleteManagerInstance().Flush();
        }
}

std::string CaseName(const ::testing::TestParamInfo<TViewAndEnd> &Info)
{
    static const char *const Ends[] = {"TypedAndLeft", "TypedAndEscaped", "Untouched", "ClosedWithEditorOpen"};
    return std::string(std::get<0>(Info.param) == TKestCustomDataGrid::TableView ? "Table" : "Banded")
           + Ends[std::get<1>(Info.param)];
}

INSTANTIATE_TEST_SUITE_P(Views, NewRowOverDatabase,
                         ::testing::Combine(::testing::Values(TKestCustomDataGrid::TableView,
                                                              TKestCustomDataGrid::BandedTableView),
                                            ::testing::Values(TypedAndLeft, TypedAndEscaped, Untouched,
                                                              ClosedWithEditorOpen)),
                         CaseName);

// A table opens with its first records and fetches the rest while idle: a new row asked
// for before they all came is added after them, and stored there.
TEST(NewRowOverDatabaseForm, ANewRowAskedForWhileRecordsStillArriveGoesAfterThemAll)
{
    TSqliteTestFile File("CREATE TABLE t (name TEXT, qty INTEGER DEFAULT 7);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600)"
                         " INSERT INTO t SELECT 'row ' || i, i FROM n;");
    TDatabaseGrid Db(File, TKestCustomDataGrid::TableView);
    ASSERT_FALSE(Db.Table.AllFetched());
    TKestGridTableView &View = Db.View();
    Db.Grid.Options().SetNewRowPlace(NewRowTop);
    ASSERT_TRUE(View.ShowNewRowEditor());
    EXPECT_EQ(View.GetModelController()->GetAddingModelRowIndex(), 600);
    TypeInto(View, "name", QString::fromUtf8(Typed));
    Press(View, KestKeys::vkReturn);
    Press(View, KestKeys::vkDown);
    EXPECT_FALSE(View.IsNewRowEditing());
    EXPECT_EQ(File.Dump("SELECT count(*), max(rowid) FROM t WHERE name = 'Hinge' AND qty = 7"),
              QStringList({"integer:1|integer:601"}));
    EXPECT_EQ(Db.RowText(600), QStringLiteral("text:Hinge|integer:7"));
}

// A form as a program of one's own writes it: the connection, the table, the data source
// and the model are members before the grid that reads them, and the form ends the grid's
// view (or frees the grid) before they go.
class TOwnForm : public QWidget
{
public:
    enum TEnding { ViewCleared, GridFreed };

    TOwnForm(const QString &File, TKestCustomDataGrid::TKestGridViewType Type, TEnding Ending) : FEnding(Ending)
    {
        FConnection.SetDatabase(File);
        FConnection.Open();
        FTable.SetConnection(&FConnection);
        FTable.SetTableName(QStringLiteral("t"));
        FSource.SetDataSet(&FTable);
        FTable.Open();
        FModel.SetDataSource(&FSource);
        KestGridTableViewInitialization();
        FGrid = new TKestDataGrid;
        FGrid->SetViewType(Type);
        FGrid->GetRootView()->SetModel(&FModel);
        (new QVBoxLayout(this))->addWidget(FGrid);
        resize(600, 300);
    }
    ~TOwnForm() override
    {
        if (FEnding == ViewCleared)
            FGrid->SetView(nullptr);
        else
            delete FGrid;
    }

    TKestGridTableView &View() const { return static_cast<TKestGridTableView &>(*FGrid->GetRootView()); }

private:
    TEnding FEnding;
    TSqliteConnection FConnection;
    TSqliteTable FTable;
    TDataSource FSource;
    TKestGridDataSourceModel FModel;
    TKestDataGrid *FGrid = nullptr; // a child of the form
};

TEST(NewRowOverDatabaseForm, AnEditorOpenWhenTheFormGoesHasItsValueStoredInEveryOrder)
{
    std::vector<QString> Messages;
    const TKestScopedMessageHook Hook([&](TKestMessageKind, const QString &Text) { Messages.push_back(Text); });
    for (const auto Type : {TKestCustomDataGrid::TableView, TKestCustomDataGrid::BandedTableView})
        for (const auto Ending : {TOwnForm::ViewCleared, TOwnForm::GridFreed})
            for (const bool Closed : {true, false})
                for (const bool InNewRow : {false, true}) {
                    SCOPED_TRACE(QString("view %1, %2, %3, %4")
                                     .arg(Type)
                                     .arg(Ending == TOwnForm::ViewCleared ? "view cleared" : "grid freed")
                                     .arg(Closed ? "window closed first" : "freed open")
                                     .arg(InNewRow ? "new row" : "stored row")
                                     .toStdString());
                    Messages.clear();
                    TSqliteTestFile File("CREATE TABLE t (name TEXT, qty INTEGER DEFAULT 16);"
                                         "INSERT INTO t VALUES ('Comet', 44), ('Viscount', 48);");
                    auto Form = std::make_unique<TOwnForm>(File.Path(), Type, Ending);
                    Form->show();
                    TKestGridTableView &View = Form->View();
                    View.TableOptions()->SetNewRowPlace(NewRowTop);
                    if (InNewRow)
                        ASSERT_TRUE(View.ShowNewRowEditor());
                    else
                        View.SetFocusedRowIndex(1, {}, {eaOtherMouseEvents});
                    TypeInto(View, "name", QStringLiteral("Hinge typed"));
                    if (Closed) {
                        EXPECT_TRUE(Form->close());
                        EXPECT_FALSE(View.IsEditing());
                    }
                    Form.reset();
                    EXPECT_EQ(Rows(File), InNewRow ? QStringList({"text:Comet|integer:44", "text:Viscount|integer:48",
                                                                  "text:Hinge typed|integer:16"})
                                                   : QStringList({"text:Comet|integer:44", "text:Hinge typed|integer:48"}));
                    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
                    TDeleteManager::DeleteManagerInstance().Flush();
                }
}

} // namespace NewRowOverDatabase
