#pragma once

// A controller over an in-memory model with a view interface that records what the
// controller tells it, and helpers that describe the grid as short texts.

#include "KestGridModelController.h"
#include "MemoryTestModel.h"
#include "ModelTester.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class TRecordingView : public TKestGridViewInterfaceImplemetation
{
public:
    void ControllerChanged(const TKestGridChangeFlags &Changes) override
    {
        Calls.push_back(Changes.Bits());
        TKestGridViewInterfaceImplemetation::ControllerChanged(Changes);
    }
    void ModelUpdated() override
    {
        Calls.push_back(0x100); // marks the reset's place among the calls
    }
    void SubmitFailed(const QString &Message) override { Errors.push_back(Message); }

    std::vector<uint64_t> Calls;
    std::vector<QString> Errors;
    bool Destroying = false;
    bool IsDestroying() override { return Destroying; }
};

constexpr uint64_t Flag(TKestGridChangeFlag F)
{
    return uint64_t(1) << F;
}
constexpr uint64_t ResortFlags = Flag(ccfSortingChanged) | Flag(ccfGroupingChanged) | Flag(ccfRowsChanged);

class ControllerFixture : public ::testing::Test
{
public:
    // Columns: 0 group letter, 1 number, 2 text.
    void Build(std::vector<TMemoryTestModel::TRow> Rows, int Columns = 3)
    {
        BuildWith(std::make_unique<TMemoryTestModel>(Columns, std::move(Rows)));
    }
    void BuildWith(std::unique_ptr<TMemoryTestModel> NewModel)
    {
        Release();
        Model = std::move(NewModel);
        const int Columns = Model->GetColumnCount(TModelIndex::Null());
        auto ViewHost = std::make_unique<TRecordingView>();
        View = ViewHost.get();
        Controller = std::make_unique<TKestGridModelController>(std::move(ViewHost));
        for (int C = 0; C < Columns; ++C)
            Bindings.push_back(std::make_unique<TKestGridModelDataBinding>(Controller.get(), C));
        View->OnDataBindingByColumnIndex = [this](int Index) { return Bindings.at(size_t(Index)).get(); };
        Controller->SetShowWaitCursor(false);
        Controller->SetModel(Model.get());
        // Hooked after the controller, the tester checks every event and passes it on.
        Tester = std::make_unique<TModelTester>(Model.get());
        View->Calls.clear();
    }
    void TearDown() override { Release(); }
    void Release()
    {
        if (Tester) {
            Tester->Check();
            EXPECT_TRUE(Tester->Failures().empty());
        }
        Tester.reset();
        if (Controller)
            View->Destroying = true; // as a view answers while it frees its controller
        Controller.reset();
        View = nullptr;
        Bindings.clear();
    }
    TKestGridModelDataBinding *B(int Column) { return Bindings[size_t(Column)].get(); }

    void Group(const std::vector<int> &Columns)
    {
        Controller->BeginUpdate();
        Controller->ClearGrouping();
        for (int C : Columns)
            Controller->SetGroupOrder(B(C), -1, SortAscending);
        Controller->Refresh();
        Controller->EndUpdate();
    }
    void Sort(int Column, TKestGridSortOrder Order)
    {
        Controller->BeginUpdate();
        Controller->SetSortOrder(B(Column), -1, Order);
        Controller->Refresh();
        Controller->EndUpdate();
    }

    // One token per grid row: "[v]" / "[v+]" for a group header (collapsed, expanded)
    // with indentation by depth, the model row number for a data row, "*" marking the
    // focused row.
    std::string Rows()
    {
        std::string Text;
        for (int I = 0; I < Controller->GetGridRowCount(); ++I) {
            const PKestGridRow Row = Controller->GetGridRow(I);
            if (!Text.empty())
                Text += ' ';
            if (Row->GetType() == GroupRow) {
                Variant V;
                Row->GetGroupValue(V);
                Text += std::string(size_t(Row->GetDepth()), '.') + "[" + V.ToString().toStdString()
                        + (Row->IsExpanded() ? "+" : "") + "]";
            } else {
                Text += std::to_string(Row->GetModelRowIndex());
            }
            if (Controller->IsRowFocused(Row))
                Text += '*';
        }
        return Text;
    }
    std::vector<int> Records() const { return Controller->GetRecordsMap(); }

    std::unique_ptr<TMemoryTestModel> Model;
    std::unique_ptr<TModelTester> Tester;
    TRecordingView *View = nullptr; // owned by the controller
    std::vector<std::unique_ptr<TKestGridModelDataBinding>> Bindings;
    std::unique_ptr<TKestGridModelController> Controller;
};
