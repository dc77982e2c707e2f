/*
 * Runs a table dataset over a small SQLite file and checks its cursor, its editing states and the
 * notifications that reach a data link. Calls on the table pass through a data source to a
 * recording link, which turns each notification into a line of text; a test takes the log after an
 * action and compares it with the expected lines, order included. The steps of a test build on
 * each other, so moving or removing one changes the record, state or window that later ones start
 * from.
 */
#include "KestDataLink.h"
#include "KestSqlite.h"

#include "SqliteTestFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records every notification as text, in order.
class TRecordingLink : public TDataLink
{
public:
    // Empties the log as it returns it, so the next call reports just what came after this one.
    QStringList Take()
    {
        QStringList Result = FLog;
        FLog.clear();
        return Result;
    }

protected:
    void ActiveChanged() override { FLog << QStringLiteral("ActiveChanged(%1)").arg(Active()); }
    void CheckBrowseMode() override { FLog << QStringLiteral("CheckBrowseMode"); }
    void DataSetChanged() override { FLog << QStringLiteral("DataSetChanged"); }
    void DataSetScrolled(int Distance) override { FLog << QStringLiteral("DataSetScrolled(%1)").arg(Distance); }
    void EditingChanged() override { FLog << QStringLiteral("EditingChanged(%1)").arg(Editing()); }
    void FocusControl(TField **Field) override { FLog << QStringLiteral("FocusControl(%1)").arg((*Field)->FieldName()); }
    void LayoutChanged() override { FLog << QStringLiteral("LayoutChanged"); }
    void RecordChanged(TField *Field) override
    {
        // A null field stands for the whole record, as after Edit, and is logged as nil.
        FLog << QStringLiteral("RecordChanged(%1)").arg(Field ? Field->FieldName() : QStringLiteral("nil"));
    }
    void UpdateData() override { FLog << QStringLiteral("UpdateData"); }

private:
    QStringList FLog;
};

// One action and the exact notifications it must cause; Name labels a failure in the test output.
struct TStep
{
    const char *Name;
    std::function<void()> Action;
    QStringList Expected;
};

class DataSetTest : public ::testing::Test
{
protected:
    // The link is attached while the table is still closed, so a test's own Open is the first
    // thing it hears. Tests that don't check the opening call Link.Take() to drop it.
    void SetUp() override
    {
        Connection.SetDatabase(File.Path());
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(QStringLiteral("data"));
        Source.SetDataSet(&Table);
        Link.SetDataSource(&Source);
    }

    TField *Field(const char *Name) const { return Table.FieldByName(QString::fromLatin1(Name)); }

    // Does not clear the log first: entries left from before would be counted to the first step.
    void RunSteps(const std::vector<TStep> &Steps)
    {
        for (const TStep &Step : Steps) {
            SCOPED_TRACE(Step.Name);
            Step.Action();
            EXPECT_EQ(Link.Take(), Step.Expected);
        }
    }

    // SQLite numbers the ids 1 to 5, so a record's number, id and qty agree at the start. The file
    // is declared first and therefore destroyed last, after the connection and table that use it.
    TSqliteTestFile File{"CREATE TABLE data (id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER);"
                         "INSERT INTO data (name, qty) VALUES ('a', 1), ('b', 2), ('c', 3), ('d', 4), ('e', 5);"};
    TSqliteConnection Connection;
    TSqliteTable Table;
    TDataSource Source;
    TRecordingLink Link;
};

} // namespace

TEST_F(DataSetTest, OpensMovesAndCloses)
{
    Table.Open();
    EXPECT_EQ(Table.State(), dsBrowse);
    EXPECT_EQ(Table.RecordCount(), 5);
    EXPECT_EQ(Table.FieldCount(), 3);
    // Names are found regardless of case, and field numbers count from 1. For an unknown name
    // FindField returns null where FieldByName throws.
    EXPECT_EQ(Table.FieldByName(QStringLiteral("NAME"))->FieldNo(), 2);
    EXPECT_EQ(Table.FindField(QStringLiteral("nosuch")), nullptr);
    EXPECT_THROW(Table.FieldByName(QStringLiteral("nosuch")), EDatabaseError);

    struct TMove
    {
        const char *Name;
        std::function<int()> Action;
        // Result is the number of records really moved, negative towards the start; moves that
        // return no count give 0.
        int Result, RecNo;
        bool Bof, Eof;
    };
    // Each row starts where the previous one stopped: MoveBy(10) from record 2 reaches 5 and
    // returns 3, then MoveBy(-10) returns -4. Last sets Eof at once, but SetRecNo(99), though it
    // also lands on record 5, sets neither flag.
    const TMove Moves[] = {
        {"open", [] { return 0; }, 0, 1, true, false},
        {"next", [&] { Table.Next(); return 0; }, 0, 2, false, false},
        {"move past the end", [&] { return Table.MoveBy(10); }, 3, 5, false, true},
        {"move before the start", [&] { return Table.MoveBy(-10); }, -4, 1, true, false},
        {"last", [&] { Table.Last(); return 0; }, 0, 5, false, true},
        {"prior", [&] { Table.Prior(); return 0; }, 0, 4, false, false},
        {"first", [&] { Table.First(); return 0; }, 0, 1, true, false},
        {"record number above the count", [&] { Table.SetRecNo(99); return 0; }, 0, 5, false, false},
        {"record number below 1", [&] { Table.SetRecNo(0); return 0; }, 0, 1, false, false},
    };
    for (const TMove &M : Moves) {
        SCOPED_TRACE(M.Name);
        EXPECT_EQ(M.Action(), M.Result);
        EXPECT_EQ(Table.RecNo(), M.RecNo);
        EXPECT_EQ(Table.Bof(), M.Bof);
        EXPECT_EQ(Table.Eof(), M.Eof);
    }
    EXPECT_EQ(Field("name")->AsString(), QStringLiteral("a"));

    Table.Close();
    EXPECT_EQ(Table.State(), dsInactive);
    EXPECT_EQ(Table.RecordCount(), 0);
    EXPECT_EQ(Table.FieldCount(), 0);
    EXPECT_EQ(Table.RecNo(), -1);
    EXPECT_THROW(Table.Next(), EDatabaseError);
    EXPECT_THROW(Table.Edit(), EDatabaseError);

    // An open but empty table differs from a closed one: RecNo is 0 instead of -1, and moving
    // returns 0 instead of throwing.
    File.Exec("DELETE FROM data");
    Table.Open();
    EXPECT_TRUE(Table.IsEmpty());
    EXPECT_TRUE(Table.Bof() && Table.Eof());
    EXPECT_EQ(Table.RecNo(), 0);
    EXPECT_EQ(Table.MoveBy(1), 0);
    EXPECT_TRUE(Field("name")->IsNull());
    EXPECT_THROW(Table.Edit(), EDatabaseError);
    EXPECT_THROW(Table.Delete(), EDatabaseError);
}

TEST_F(DataSetTest, NotifiesLinksInThePlatformOrder)
{
    // Leaving a record in edit first sends UpdateData, so that links can hand over pending input.
    // If the record is modified it is then posted, which sends UpdateData a second time; if not,
    // it is cancelled without the second one. Link.Take() inside an action drops what Edit sent,
    // leaving the part under test. A further Next at the end sends CheckBrowseMode but no scroll.
    // Cancelling the append does not return to record 2, so the two deletes take d and e.
    RunSteps({
        {"open", [&] { Table.Open(); }, {"ActiveChanged(1)"}},
        {"next", [&] { Table.Next(); }, {"CheckBrowseMode", "DataSetScrolled(1)"}},
        {"next past the end", [&] { Table.MoveBy(10); Table.Next(); }, {"CheckBrowseMode", "DataSetScrolled(3)", "CheckBrowseMode"}},
        {"back", [&] { Table.SetRecNo(2); }, {"CheckBrowseMode", "DataSetScrolled(-3)"}},
        {"edit", [&] { Table.Edit(); }, {"CheckBrowseMode", "EditingChanged(1)", "RecordChanged(nil)"}},
        {"set a field", [&] { Field("name")->SetValue("x"); }, {"RecordChanged(name)"}},
        {"post", [&] { Table.Post(); }, {"UpdateData", "CheckBrowseMode", "EditingChanged(0)", "DataSetChanged"}},
        {"edit and set", [&] { Table.Edit(); Field("qty")->SetValue(9); },
         {"CheckBrowseMode", "EditingChanged(1)", "RecordChanged(nil)", "RecordChanged(qty)"}},
        {"leaving a modified record posts it", [&] { Table.Next(); },
         {"CheckBrowseMode", "UpdateData", "UpdateData", "CheckBrowseMode", "EditingChanged(0)", "DataSetChanged",
          "DataSetScrolled(1)"}},
        {"leaving an unmodified record cancels it", [&] { Table.Edit(); Link.Take(); Table.Prior(); },
         {"CheckBrowseMode", "UpdateData", "CheckBrowseMode", "EditingChanged(0)", "DataSetChanged",
          "DataSetScrolled(-1)"}},
        {"append", [&] { Table.Append(); }, {"CheckBrowseMode", "EditingChanged(1)", "DataSetChanged"}},
        {"cancel", [&] { Table.Cancel(); }, {"CheckBrowseMode", "EditingChanged(0)", "DataSetChanged"}},
        {"delete", [&] { Table.Delete(); }, {"CheckBrowseMode", "DataSetChanged"}},
        {"delete while editing", [&] { Table.Edit(); Link.Take(); Table.Delete(); },
         {"CheckBrowseMode", "EditingChanged(0)", "DataSetChanged"}},
        {"focus a field", [&] { Field("qty")->FocusControl(); }, {"FocusControl(qty)"}},
        {"close while editing", [&] { Table.Edit(); Link.Take(); Table.Close(); },
         {"CheckBrowseMode", "EditingChanged(0)", "DataSetChanged", "ActiveChanged(0)"}},
    });
    // Read from the file, not the dataset: both edits of record 2 were stored, the second by
    // moving away without a Post.
    EXPECT_EQ(File.Dump("SELECT name, qty FROM data"),
              QStringList({"text:a|integer:1", "text:x|integer:9", "text:c|integer:3"}));
}

TEST_F(DataSetTest, SourceStateDrivesTheLinks)
{
    Table.Open();
    TSqliteTable Other;
    Other.SetConnection(&Connection);
    Other.SetTableName(QStringLiteral("data"));
    Other.Open();
    Link.Take();
    // To a link, switching datasets looks like a close followed by an open. Detaching reports the
    // deactivation before the end of editing.
    RunSteps({
        {"disable the source", [&] { Source.SetEnabled(false); }, {"ActiveChanged(0)"}},
        {"enable it", [&] { Source.SetEnabled(true); }, {"ActiveChanged(1)"}},
        {"switch datasets", [&] { Source.SetDataSet(&Other); }, {"ActiveChanged(0)", "ActiveChanged(1)"}},
        {"the old dataset is not heard", [&] { Table.Next(); }, {}},
        {"editing through the source", [&] { Other.Edit(); }, {"CheckBrowseMode", "EditingChanged(1)", "RecordChanged(nil)"}},
        {"detach while editing", [&] { Source.SetDataSet(nullptr); }, {"ActiveChanged(0)", "EditingChanged(0)"}},
    });
    EXPECT_EQ(Source.State(), dsInactive);
    EXPECT_EQ(Link.DataSet(), nullptr);
    // Detaching did not end the edit in Other, so attaching it again announces both the activation
    // and the running edit.
    Source.SetDataSet(&Other);
    EXPECT_EQ(Link.Take(), QStringList({"ActiveChanged(1)", "EditingChanged(1)"}));
}

TEST_F(DataSetTest, DisableControlsHoldsNotificationsUntilTheLastEnable)
{
    Table.Open();
    Link.SetBufferCount(2);
    Link.Take();
    Table.DisableControls();
    Table.DisableControls();
    EXPECT_TRUE(Table.ControlsDisabled());
    Table.Next();
    Table.Next();
    Table.Edit();
    Field("qty")->SetValue(30);
    Table.Post();
    Table.Append();
    Table.Cancel();
    // Moving back up to record 3 brings it in at the top of the two-record window, hence index 0
    // below.
    Table.SetRecNo(3);
    EXPECT_EQ(Link.ActiveRecord(), 0); // the window still follows the cursor
    EXPECT_EQ(Link.RecordCount(), 2);
    Table.EnableControls();
    EXPECT_EQ(Link.Take(), QStringList());
    Table.EnableControls();
    EXPECT_FALSE(Table.ControlsDisabled());
    EXPECT_EQ(Link.Take(), QStringList({"DataSetChanged"}));
    // From record 3 to 4 stays inside the window, so the distance is 0 even though the cursor
    // moved.
    Table.Next();
    EXPECT_EQ(Link.Take(), QStringList({"CheckBrowseMode", "DataSetScrolled(0)"})); // nothing held over

    // The last enable compares the state before and after, not the steps between: closed and
    // reopened counts as a new layout, with no ActiveChanged. The reopen also ends the edit begun
    // in the step before, hence its EditingChanged(0).
    RunSteps({
        {"a state change is announced first", [&] { Table.DisableControls(); Table.Edit(); Table.EnableControls(); },
         {"EditingChanged(1)", "DataSetChanged"}},
        {"a reopen is a layout change", [&] { Table.DisableControls(); Table.Close(); Table.Open(); Table.EnableControls(); },
         {"EditingChanged(0)", "LayoutChanged"}},
        {"a close is a deactivation", [&] { Table.DisableControls(); Table.Close(); Table.EnableControls(); },
         {"ActiveChanged(0)"}},
        {"an open is an activation", [&] { Table.DisableControls(); Table.Open(); Table.EnableControls(); },
         {"ActiveChanged(1)"}},
    });
}

TEST_F(DataSetTest, TheLinkWindowFollowsTheCursor)
{
    Table.Open();
    Link.SetBufferCount(3);
    Link.Take();
    struct TCase
    {
        const char *Name;
        std::function<void()> Action;
        const char *Scroll; // the scroll notification, if any
        int ActiveRecord;
    };
    // The scroll distance is how far the window moved, not the cursor. It starts on records 1 to
    // 3; going to record 4 shifts it by 1, to 2 to 4, and Last shifts it to 3 to 5. Index 0 is
    // then record 3, and First moves the window back by 2. At the first record MoveBy(-1) moves
    // nothing and sends no scroll.
    const TCase Cases[] = {
        {"next inside the window", [&] { Table.Next(); }, "DataSetScrolled(0)", 1},
        {"to its last record", [&] { Table.Next(); }, "DataSetScrolled(0)", 2},
        {"past it", [&] { Table.Next(); }, "DataSetScrolled(1)", 2},
        {"last", [&] { Table.Last(); }, "DataSetScrolled(1)", 2},
        {"choose a record of the window", [&] { Link.SetActiveRecord(0); }, "DataSetScrolled(0)", 0},
        {"first", [&] { Table.First(); }, "DataSetScrolled(-2)", 0},
        {"move through the link", [&] { EXPECT_EQ(Link.MoveBy(-1), 0); }, nullptr, 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Action();
        QStringList Scrolls;
        for (const QString &Entry : Link.Take())
            if (Entry.startsWith(QLatin1String("DataSetScrolled")))
                Scrolls << Entry;
        EXPECT_EQ(Scrolls, C.Scroll ? QStringList(QString::fromLatin1(C.Scroll)) : QStringList());
        EXPECT_EQ(Link.ActiveRecord(), C.ActiveRecord);
        EXPECT_EQ(Link.RecordCount(), 3);
    }
    Link.SetActiveRecord(2);
    EXPECT_EQ(Table.RecNo(), 3);
    // A buffer larger than the table holds just the five records there are, and the current one
    // keeps its index.
    Link.SetBufferCount(200);
    EXPECT_EQ(Link.RecordCount(), 5);
    EXPECT_EQ(Link.ActiveRecord(), 2);
    Table.Delete();
    EXPECT_EQ(Link.RecordCount(), 4);
}

TEST_F(DataSetTest, ReadsAnyRecordWithoutMovingTheCursor)
{
    Table.Open();
    Table.SetRecNo(2);
    Link.Take();
    QStringList Names;
    for (int RecNo = 1; RecNo <= Table.RecordCount(); ++RecNo)
        Names << Table.GetFieldValue(RecNo, 1).ToString();
    EXPECT_EQ(Names, QStringList({"a", "b", "c", "d", "e"}));
    // Record numbers count from 1 but field indexes from 0, so (5, 2) is the qty of the fifth
    // record.
    EXPECT_EQ(Table.GetFieldValue(5, 2), Variant(5));
    EXPECT_EQ(Table.RecNo(), 2);
    EXPECT_EQ(Link.Take(), QStringList());

    Table.Edit();
    Field("name")->SetValue("b2");
    EXPECT_EQ(Table.GetFieldValue(2, 1), Variant("b2")); // the edited record shows its edit
    EXPECT_EQ(Table.GetFieldValue(3, 1), Variant("c"));
    Table.Cancel();
    EXPECT_EQ(Table.GetFieldValue(2, 1), Variant("b"));

    // A record being inserted has no number yet: RecNo is -1, and number 5 still means the stored
    // e.
    Table.Append();
    EXPECT_TRUE(Field("name")->Value().IsEmpty()); // not given yet
    EXPECT_EQ(Table.GetFieldValue(5, 1), Variant("e"));
    EXPECT_EQ(Table.RecNo(), -1);
}

TEST_F(DataSetTest, RefusesWritesOutsideEditingAndValuesThatDoNotFit)
{
    Table.Open();
    try {
        Field("name")->SetValue("x");
        FAIL() << "no exception";
    } catch (const EDatabaseError &Error) {
        EXPECT_STREQ(Error.what(), "Dataset not in edit or insert mode");
    }
    Table.Edit();
    try {
        Field("id")->SetValue(7);
        FAIL() << "no exception";
    } catch (const EDatabaseError &Error) {
        EXPECT_STREQ(Error.what(), "Field 'id' cannot be modified");
    }
    // Text that is no number fails in the variant's conversion; 12.5 converts but is refused by
    // the field because it is not whole. "12" and 7.0 fit and are kept as integers.
    EXPECT_THROW(Field("qty")->SetValue("abc"), EVariantError);
    EXPECT_THROW(Field("qty")->SetValue(12.5), EDatabaseError);
    Field("qty")->SetValue("12");
    EXPECT_EQ(Field("qty")->Value().Type(), TVarType::varInteger);
    Field("qty")->SetValue(7.0);
    EXPECT_EQ(Field("qty")->AsInteger(), 7);
    EXPECT_EQ(Table.State(), dsEdit);
    Table.Cancel();

    Table.Append();
    Field("qty")->SetValue(1);
    // The name column is NOT NULL and was not set. A refused Post leaves the dataset in insert
    // state, so the value can still be supplied or the record cancelled.
    try {
        Table.Post();
        FAIL() << "no exception";
    } catch (const EDatabaseError &Error) {
        EXPECT_STREQ(Error.what(), "Field 'name' must have a value (an empty text is none)");
    }
    EXPECT_EQ(Table.State(), dsInsert);
    EXPECT_EQ(Table.RecordCount(), 5);
    Table.Cancel();
    EXPECT_EQ(File.Dump("SELECT count(*) FROM data"), QStringList({"integer:5"}));
}
