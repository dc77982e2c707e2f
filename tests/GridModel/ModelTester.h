#pragma once

// Checks a TKestModelAbstract live: it takes over the model's six events (passing each
// on to the handler that was set before) and verifies the event protocol as it
// happens, and on Check() the model's structure and reads.
//
// Event protocol: a reset is OnAboutToBeReset then OnReset with nothing in between;
// inserted and removed rows lie within the rows announced so far; changed cells are
// valid indexes of this model; every parent argument is the null index.
// Structure (Check): the rows announced so far (initial count, plus inserts, minus
// removals, or the count after the last reset) equal GetRowCount; HasIndex agrees
// with the counts; CreateIndex gives valid indexes of this model whose parent is the
// null index; the model is flat; reading a cell twice gives the same value and reading
// changes neither count.
//
// Failures are collected (Failures()) rather than reported at once, so that a test can
// also show that a broken model is caught.

#include "KestGridModel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

class TModelTester
{
public:
    explicit TModelTester(TKestModelAbstract *Model) : FModel(Model)
    {
        Hook();
        FRowCount = Model->GetRowCount(TModelIndex::Null());
        Check();
    }
    ~TModelTester()
    {
        FModel->OnAboutToBeReset = FPrevious.OnAboutToBeReset;
        FModel->OnReset = FPrevious.OnReset;
        FModel->OnLayoutChange = FPrevious.OnLayoutChange;
        FModel->OnDataChange = FPrevious.OnDataChange;
        FModel->OnRowInsert = FPrevious.OnRowInsert;
        FModel->OnRowsInsert = FPrevious.OnRowsInsert;
        FModel->OnRowsRemove = FPrevious.OnRowsRemove;
    }
    TModelTester(const TModelTester &) = delete;
    TModelTester &operator=(const TModelTester &) = delete;

    const std::vector<std::string> &Failures() const { return FFailures; }
    // Rows announced so far.
    int AnnouncedRowCount() const { return FRowCount; }

    // The structural checks; call when the model has delivered all its events.
    void Check(int MaxRows = 200)
    {
        const TModelIndex Null = TModelIndex::Null();
        const int Rows = FModel->GetRowCount(Null);
        const int Columns = FModel->GetColumnCount(Null);
        Expect(!FInReset, "check inside a reset");
        Expect(Rows == FRowCount, "row count " + std::to_string(Rows) + ", announced " + std::to_string(FRowCount));
        Expect(Rows >= 0 && Columns >= 0, "negative counts");
        Expect(!FModel->HasChildren(Null), "a flat model has no child rows");
        Expect(!FModel->HasIndex(-1, 0, Null) && !FModel->HasIndex(0, -1, Null), "index with -1 exists");
        Expect(!FModel->HasIndex(Rows, 0, Null) && !FModel->HasIndex(0, Columns, Null), "index past the end exists");
        for (int Row = 0; Row < std::min(Rows, MaxRows); ++Row)
            for (int Column = 0; Column < Columns; ++Column)
                CheckCell(Row, Column);
        Expect(FModel->GetRowCount(Null) == Rows && FModel->GetColumnCount(Null) == Columns,
               "reading cells changed the counts");
    }

private:
    void Hook()
    {
        FPrevious.OnAboutToBeReset = FModel->OnAboutToBeReset;
        FPrevious.OnReset = FModel->OnReset;
        FPrevious.OnLayoutChange = FModel->OnLayoutChange;
        FPrevious.OnDataChange = FModel->OnDataChange;
        FPrevious.OnRowInsert = FModel->OnRowInsert;
        FPrevious.OnRowsInsert = FModel->OnRowsInsert;
        FPrevious.OnRowsRemove = FModel->OnRowsRemove;
        FModel->OnAboutToBeReset = [this](TKestModelAbstract *Sender) {
            CheckSender(Sender);
            Expect(!FInReset, "about-to-be-reset twice");
            FInReset = true;
            Pass(FPrevious.OnAboutToBeReset, Sender);
        };
        FModel->OnReset = [this](TKestModelAbstract *Sender) {
            CheckSender(Sender);
            Expect(FInReset, "reset without about-to-be-reset");
            FInReset = false;
            FRowCount = FModel->GetRowCount(TModelIndex::Null());
            Pass(FPrevious.OnReset, Sender);
        };
        FModel->OnLayoutChange = [this](TKestModelAbstract *Sender) {
            CheckSender(Sender);
            OutsideReset("layout change");
            Pass(FPrevious.OnLayoutChange, Sender);
        };
        FModel->OnDataChange = [this](TKestModelAbstract *Sender, const TModelIndex &Index) {
            CheckSender(Sender);
            OutsideReset("data change");
            Expect(Index.IsValid() && Index.M == FModel, "changed cell is not a valid index of the model");
            Expect(Index.Row >= 0 && Index.Row < FRowCount, "changed row " + std::to_string(Index.Row) + " not announced");
            Expect(Index.Column >= 0 && Index.Column < FModel->GetColumnCount(TModelIndex::Null()),
                   "changed column out of range");
            Pass(FPrevious.OnDataChange, Sender, Index);
        };
        FModel->OnRowInsert = [this](TKestModelAbstract *Sender, const TModelIndex &Parent, int Row) {
            CheckSender(Sender);
            OutsideReset("row insert");
            Expect(Parent == TModelIndex::Null(), "insert under a parent");
            Expect(Row >= 0 && Row <= FRowCount, "inserted row " + std::to_string(Row) + " outside 0.." + std::to_string(FRowCount));
            ++FRowCount;
            Pass(FPrevious.OnRowInsert, Sender, Parent, Row);
        };
        FModel->OnRowsInsert = [this](TKestModelAbstract *Sender, const TModelIndex &Parent, int First, int Last) {
            CheckSender(Sender);
            OutsideReset("rows insert");
            Expect(Parent == TModelIndex::Null(), "insert under a parent");
            Expect(First >= 0 && First <= Last && First <= FRowCount, "inserted rows " + std::to_string(First) + ".."
                                                                          + std::to_string(Last) + " outside 0.."
                                                                          + std::to_string(FRowCount));
            FRowCount += Last - First + 1;
            Pass(FPrevious.OnRowsInsert, Sender, Parent, First, Last);
        };
        FModel->OnRowsRemove = [this](TKestModelAbstract *Sender, const TModelIndex &Parent, int First, int Last) {
            CheckSender(Sender);
            OutsideReset("rows remove");
            Expect(Parent == TModelIndex::Null(), "removal under a parent");
            Expect(First >= 0 && First <= Last && Last < FRowCount, "removed rows " + std::to_string(First) + ".."
                                                                        + std::to_string(Last) + " not announced");
            FRowCount -= Last - First + 1;
            Pass(FPrevious.OnRowsRemove, Sender, Parent, First, Last);
        };
    }

    void CheckCell(int Row, int Column)
    {
        const TModelIndex Null = TModelIndex::Null();
        const std::string Where = " at " + std::to_string(Row) + "," + std::to_string(Column);
        Expect(FModel->HasIndex(Row, Column, Null), "HasIndex false" + Where);
        const TModelIndex Index = FModel->CreateIndex(Row, Column, Null);
        Expect(Index.IsValid() && Index.M == FModel && Index.Row == Row && Index.Column == Column,
               "CreateIndex" + Where);
        Expect(Index.GetParent() == Null, "parent not null" + Where);
        for (TModelItemDataRole Role : {DisplayRole, EditRole}) {
            Variant First, Second;
            const bool Got = FModel->GetData(Index, First, Role);
            Expect(Got == FModel->GetData(Index, Second, Role) && (!Got || First == Second), "unstable read" + Where);
        }
    }

    void CheckSender(TKestModelAbstract *Sender) { Expect(Sender == FModel, "sender is not the model"); }
    void OutsideReset(const char *What) { Expect(!FInReset, std::string(What) + " inside a reset"); }
    void Expect(bool Condition, const std::string &What)
    {
        if (!Condition)
            FFailures.push_back(What);
    }
    template <typename TEvent, typename... TArgs>
    static void Pass(const TEvent &Event, TArgs &&...Args)
    {
        if (Event)
            Event(std::forward<TArgs>(Args)...);
    }

    struct THandlers
    {
        TKestModelNotifyEvent OnAboutToBeReset, OnReset, OnLayoutChange;
        TKestModelDataChangeNotifyEvent OnDataChange;
        TKestModelInsertRowNotifyEvent OnRowInsert;
        TKestModelInsertRowsNotifyEvent OnRowsInsert;
        TKestModelRemoveRowsNotifyEvent OnRowsRemove;
    };

    TKestModelAbstract *FModel; // not owned
    THandlers FPrevious;
    int FRowCount = 0;
    bool FInReset = false;
    std::vector<std::string> FFailures;
};

// Prints the failures in a gtest message.
inline ::testing::AssertionResult ModelIsSound(const TModelTester &Tester)
{
    if (Tester.Failures().empty())
        return ::testing::AssertionSuccess();
    std::ostringstream Text;
    for (const std::string &Failure : Tester.Failures())
        Text << "\n  " << Failure;
    return ::testing::AssertionFailure() << "model invariant failures:" << Text.str();
}
