#pragma once

// The callbacks a model controller makes to its view. The controller never calls a
// view class directly: everything it tells a view, and every question it asks one,
// goes through TKestGridViewInterface. The controller owns the object it is given.

#include "KestSet.h"

#include <QString>

#include <cstdint>
#include <functional>

class TKestGridModelDataBinding;
class TKestGridRelationEventArgs;
class TKestGridSelection;
struct TKestGridModelGroup;
using PKestGridModelGroup = TKestGridModelGroup *;

// What a pipeline run changed; the ordinal is the bit number in the set.
enum TKestGridChangeFlag : uint8_t {
    ccfSortingChanged = 0,
    ccfGroupingChanged = 1,
    ccfRowsChanged = 2,
    ccfDataChanged = 3,
    ccfLayoutChanged = 4, // never set by the controller
    ccfFocusChanged = 5,
    ccfSelectionChanged = 6, // never set by the controller
    ccfModelRowsChanged = 7,
};
using TKestGridChangeFlags = TSet<TKestGridChangeFlag>;

class TKestGridViewInterface
{
public:
    virtual ~TKestGridViewInterface() = default;

    // The last step of every pipeline run whose change set is not empty.
    virtual void ControllerChanged(const TKestGridChangeFlags &Changes) = 0;
    // A binding needs its relation model; the handler may give it one through Args.
    virtual void QueryRelation(TKestGridRelationEventArgs &Args) = 0;
    // Allow enters True; False vetoes.
    virtual void GroupExpanding(PKestGridModelGroup Group, bool &Allow) = 0;
    virtual void GroupExpanded(PKestGridModelGroup Group) = 0;
    virtual void GroupCollapsing(PKestGridModelGroup Group, bool &Allow) = 0;
    virtual void GroupCollapsed(PKestGridModelGroup Group) = 0;
    virtual void FilterActivated() = 0;
    virtual void FilterDeactivated() = 0;
    // OldSelection is freed right after the call: do not keep it.
    virtual void SelectionChanged(TKestGridSelection *Selection, TKestGridSelection *OldSelection) = 0;
    virtual TKestGridModelDataBinding *DataBindingByColumnIndex(int ColumnIndex) = 0;
    virtual int GetFirstColumnIndex() = 0;
    virtual void ModelAboutToBeUpdated(bool ClearAll) = 0;
    virtual void ModelUpdated() = 0;
    virtual void ColumnInserted(int ModelColumn) = 0;
    virtual void ColumnRemoved(TKestGridModelDataBinding *DataBinding) = 0;
    virtual int KeepGroupLevelExpanded() = 0;
    // True makes the pipeline return at once, keeping its flags for a later run.
    virtual bool IsDestroying() = 0;
    // The controller could not write pending edits to the model it is letting go of;
    // the edits stay in that model. Message is the model's own explanation.
    virtual void SubmitFailed(const QString &Message) = 0;
    // The rows are about to be sorted, filtered and grouped anew: the view stores an open
    // edit first. False (the edit stays open) makes the rebuild wait while HasOpenEdit.
    virtual bool PrepareRowsRebuild() = 0;
    virtual bool HasOpenEdit() = 0;
};

// A view interface that forwards every callback to an assignable function. Unassigned
// callbacks answer neutrally: no veto, no binding, column 0, level -1, not destroying,
// no open edit.
class TKestGridViewInterfaceImplemetation : public TKestGridViewInterface
{
public:
    void ControllerChanged(const TKestGridChangeFlags &Changes) override;
    void QueryRelation(TKestGridRelationEventArgs &Args) override;
    void GroupExpanding(PKestGridModelGroup Group, bool &Allow) override;
    void GroupExpanded(PKestGridModelGroup Group) override;
    void GroupCollapsing(PKestGridModelGroup Group, bool &Allow) override;
    void GroupCollapsed(PKestGridModelGroup Group) override;
    void FilterActivated() override;
    void FilterDeactivated() override;
    void SelectionChanged(TKestGridSelection *Selection, TKestGridSelection *OldSelection) override;
    TKestGridModelDataBinding *DataBindingByColumnIndex(int ColumnIndex) override;
    int GetFirstColumnIndex() override;
    void ModelAboutToBeUpdated(bool ClearAll) override;
    void ModelUpdated() override;
    void ColumnInserted(int ModelColumn) override;
    void ColumnRemoved(TKestGridModelDataBinding *DataBinding) override;
    int KeepGroupLevelExpanded() override;
    bool IsDestroying() override;
    void SubmitFailed(const QString &Message) override;
    bool PrepareRowsRebuild() override;
    bool HasOpenEdit() override;

    std::function<void(const TKestGridChangeFlags &Changes)> OnControllerChanged;
    std::function<void(TKestGridRelationEventArgs &Args)> OnQueryRelation;
    std::function<void(PKestGridModelGroup Group, bool &Allow)> OnGroupExpanding;
    std::function<void(PKestGridModelGroup Group)> OnGroupExpanded;
    std::function<void(PKestGridModelGroup Group, bool &Allow)> OnGroupCollapsing;
    std::function<void(PKestGridModelGroup Group)> OnGroupCollapsed;
    std::function<void()> OnFilterActivated;
    std::function<void()> OnFilterDeactivated;
    std::function<void(TKestGridSelection *Selection, TKestGridSelection *OldSelection)> OnSelectionChanged;
    std::function<TKestGridModelDataBinding *(int ColumnIndex)> OnDataBindingByColumnIndex;
    std::function<int()> OnGetFirstColumnIndex;
    std::function<void(bool ClearAll)> OnModelAboutToBeUpdated;
    std::function<void()> OnModelUpdated;
    std::function<void(int ModelColumn)> OnColumnInserted;
    std::function<void(TKestGridModelDataBinding *DataBinding)> OnColumnRemoved;
    std::function<int()> OnKeepGroupLevelExpanded;
    std::function<bool()> OnIsDestroying;
    std::function<void(const QString &Message)> OnSubmitFailed;
    std::function<bool()> OnPrepareRowsRebuild;
    std::function<bool()> OnHasOpenEdit;
};
