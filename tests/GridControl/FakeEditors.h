/*
 * Lets a test play both the user and the model in an editing session and watch what the view does
 * in between. The first GetEditor call on the edit cell makes an editor through the column's
 * repository, ties it to the cell's own site and reports it to the view. After that the view works
 * through the abstract interfaces, while the test sets and reads the public fields directly.
 * Counters and lists record the calls, and fields such as ValidateAnswer and RefuseStore choose
 * how a step ends. The view must outlive a cell that has made an editor, because the cell's
 * destructor calls it.
 */
#pragma once

// Test doubles for in-place editing: an editor whose value a test "types", a repository
// with plain settings, the site the editor sees, an edit cell primitive that the test
// view's rows layout engine hands out, and a model whose cells can be made read-only or
// refuse or throw on a store.
//
//   TFakeEditorRepository Repository;
//   TFakeEditCell Cell(Grid.Grid(), View, View.TestColumn(0));
//   View.TestColumn(0)->Repository = &Repository;
//   View.Engine().EditCells[0] = &Cell;
//   View.ShowEditor({eaActivateByKeyboardFocus});
//   Cell.Editor()->Type(Variant(5));

#include "../GridModel/MemoryTestModel.h"

#include "KestGraphicPrimitive.h"
#include "KestGridColumnBase.h"
#include "KestGridContracts.h"
#include "KestGridModelController.h"
#include "KestGridPrimitiveAccess.h"
#include "KestGridViewBase.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

// Has no parent widget and no place in a model; a test that needs a real index overrides
// GetModelIndex. Updates and Hints only grow, so a test compares them with an earlier reading or
// clears them itself.
class TFakeEditorSite : public TKestGridEditorSiteAbstract
{
public:
    void Update(bool) override { ++Updates; }
    TKestGridModelDataBinding *GetDataBinding() const override { return Binding; }
    TModelIndex GetModelIndex() const override { return TModelIndex::Null(); }
    QWidget *GetParent() const override { return nullptr; }
    TRect GetGeometry() const override { return TRect(); }
    void ShowHint(const QString &Text) override { Hints.push_back(Text); }

    // Null until set from outside; TFakeEditCell fills it in its constructor.
    TKestGridModelDataBinding *Binding = nullptr; // not owned
    std::vector<QString> Hints;
    int Updates = 0;
};

// Modified and Validated move separately: Type sets the first and clears the second, Validate
// touches only Validated, and UpdateContext clears only Modified. After Type(5) and a passing
// Validate, both are true until UpdateContext runs.
class TFakeEditor : public TKestGridEditorAbstract
{
public:
    // Only stores the pointers, so a test may pass a null repository or site.
    void InitEditor(TKestGridEditorRepositoryAbstract *Repository, TKestGridEditorSiteAbstract *Site) override
    {
        FRepository = Repository;
        FSite = Site;
    }
    TKestGridEditorRepositoryAbstract *GetEditorRepository() const override { return FRepository; }
    TKestGridEditorSiteAbstract *GetSite() const override { return FSite; }
    bool IsEditMode() const override { return FEditMode; }
    void SetEditMode(bool Mode) override { FEditMode = Mode; }
    Variant GetContextValue() const override { return Value; }
    // Loading a value counts as unmodified even when it differs from the old one. Validated keeps
    // its state, so text typed before stays unvalidated until Validate passes.
    void UpdateContext(const Variant &NewValue) override
    {
        Value = NewValue;
        Modified = false;
        ++UpdateContextCalls;
    }
    bool IsValidated() const override { return Validated; }
    bool IsContextModified() const override { return Modified; }
    // Two distinct widgets make a mode change visible: the pointer returned, and so the one a cell
    // is asked to host, depends on the mode.
    QWidget *GetCellWidget() override { return FEditMode ? &EditWidget : &DisplayWidget; }
    void RepositoryUpdated() override {}
    // The answer comes from ValidateAnswer alone and the value is not examined. A refusal also
    // clears a Validated flag that was true.
    bool Validate() override
    {
        ++ValidateCalls;
        Validated = ValidateAnswer;
        return ValidateAnswer;
    }
    void PaintEvent(TKestPainter &, const TKestGridEditorStyleOption &) override {}
    void MouseMoveEvent(const TPoint &, TShiftState) override {}
    void MousePressEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseClickEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseReleaseEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseDblClickEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseOverEvent(const TPoint &) override {}
    void MouseOutEvent() override {}

    // What a user typing into the editor does to it.
    void Type(const Variant &NewValue)
    {
        Value = NewValue;
        Modified = true;
        Validated = false;
    }

    Variant Value;
    bool Modified = false;
    bool Validated = true;
    bool ValidateAnswer = true;
    int ValidateCalls = 0;
    int UpdateContextCalls = 0;
    // Members, not heap objects: a widget they are parented to must outlive the editor, since Qt
    // deletes the children of a destroyed parent.
    QWidget EditWidget;
    QWidget DisplayWidget;

private:
    TKestGridEditorRepositoryAbstract *FRepository = nullptr; // not owned
    TKestGridEditorSiteAbstract *FSite = nullptr;             // not owned
    bool FEditMode = false;
};

// Settings backed by a field can be changed and read back. The others, such as auto select and
// hint visibility, answer a constant and their setters do nothing.
class TFakeEditorRepository : public TKestGridEditorRepositoryAbstract
{
public:
    void Initialize(TKestGridViewBase *, TKestGridModelDataBinding *) override {}
    // Must go on making a TFakeEditor, because TFakeEditCell::Editor casts to that type without a
    // check.
    std::unique_ptr<TKestGridEditorAbstract> CreateEditor() override { return std::make_unique<TFakeEditor>(); }
    TKestGridEditorActivationPolicy GetEditorActivationPolicy() const override { return Policy; }
    void SetAlignment(TAlignment Value) override { FAlignment = Value; }
    TAlignment GetAlignment() const override { return FAlignment; }
    void SetVerticalAlignment(TVerticalAlignment Value) override { FVerticalAlignment = Value; }
    TVerticalAlignment GetVerticalAlignment() const override { return FVerticalAlignment; }
    TKestTextElideMode GetTextElideMode() const override { return FElideMode; }
    void SetTextElideMode(TKestTextElideMode Mode) override { FElideMode = Mode; }
    bool GetEnabled() const override { return FEnabled; }
    void SetEnabled(bool Value) override { FEnabled = Value; }
    bool GetEditable() const override { return Editable; }
    void SetEditable(bool Value) override { Editable = Value; }
    void SetEditorActivationPolicy(TKestGridEditorActivationPolicy Value) override { Policy = Value; }
    bool GetAutoSelect() const override { return false; }
    void SetAutoSelect(bool) override {}
    bool GetHintVisible() const override { return true; }
    void SetHintVisible(bool) override {}
    Variant GetDefaultValue(TModelItemDataRole) const override { return Variant(); }
    void SetDefaultValue(const Variant &, TModelItemDataRole) override {}
    void RemoveDefaultValue(TModelItemDataRole) override {}
    QString ValueToText(const Variant &Value) const override { return Value.ToString(); }
    bool GetValidateOnEnter() const override { return false; }
    void SetValidateOnEnter(bool) override {}
    bool IsValidationEnabled() const override { return ValidationEnabled; }
    void SetValidationEnabled(bool Value) override { ValidationEnabled = Value; }
    bool GetImmediatePost() const override { return ImmediatePost; }
    void SetImmediatePost(bool Value) override { ImmediatePost = Value; }
    int HeightHint(int, const Variant &) override { return 0; }
    bool GetAutoGeneratedValue() const override { return false; }
    void SetAutoGeneratedValue(bool) override {}

    TKestGridEditorActivationPolicy Policy{eaActivateByAnyEvents};
    bool Editable = true;
    bool ValidationEnabled = false;
    bool ImmediatePost = false;

private:
    TAlignment FAlignment = taLeftJustify;
    TVerticalAlignment FVerticalAlignment = taVerticalCenter;
    TKestTextElideMode FElideMode = TKestTextElideMode::ElideRight;
    bool FEnabled = true;
};

// The data cell of one column on the focused row; it creates its editor from the
// column's repository on first use and records what the view asks of it.
class TFakeEditCell : public TKestGraphicPrimitive, public TKestGridEditCellAccess
{
public:
    // The binding is looked up once, here, so the column needs its binding before the cell is
    // made.
    TFakeEditCell(TKestGraphicControl &Control, TKestGridViewBase &View, TKestGridColumnBase *Column)
        : TKestGraphicPrimitive(&Control, nullptr), FView(View), FColumn(Column)
    {
        FSite.Binding = View.GetDataBinding(Column);
    }
    // The editor is still alive during this call, because members are destroyed only after the
    // destructor's body. Without an editor the view is told nothing.
    ~TFakeEditCell() override
    {
        if (FEditor)
            FView.DoEditorDestroy(FEditor.get());
    }

    // Asked anew on each call, so the same cell follows the focus from row to row.
    PKestGridRow GetGridRow() const override { return FView.GetModelController()->GetFocusedRow(); }
    int GetCellColumnIndex() const override { return FColumn->GetIndex(); }
    TKestGridColumnBase *GetColumn() const override { return FColumn; }
    // Initialises the editor before announcing it, so the view never receives one without its site
    // and repository. With no repository it returns null and tries again at the next call; once
    // made, the editor stays even if the column's repository changes.
    TKestGridEditorAbstract *GetEditor() override
    {
        if (!FEditor && FColumn->GetEditorRepository()) {
            FEditor = FColumn->GetEditorRepository()->CreateEditor();
            FEditor->InitEditor(FColumn->GetEditorRepository(), &FSite);
            FView.DoEditorCreate(FEditor.get());
        }
        return FEditor.get();
    }
    void HostCellWidget(QWidget *Widget) override { Hosted.push_back(Widget); }
    void SetDataDirty() override { ++DirtyCalls; }
    void UpdateCell() override { ++UpdateCalls; }

    // The editor once created, else nullptr.
    TFakeEditor *Editor() const { return static_cast<TFakeEditor *>(FEditor.get()); }
    TFakeEditorSite &Site() { return FSite; }
    // The widget the cell hosts now.
    QWidget *HostedWidget() const { return Hosted.empty() ? nullptr : Hosted.back(); }

    std::vector<QWidget *> Hosted; // every HostCellWidget argument, in order
    int DirtyCalls = 0;
    int UpdateCalls = 0;

private:
    TKestGridViewBase &FView;
    TKestGridColumnBase *FColumn; // not owned
    // Declared before the editor so that it is destroyed after it, as the editor keeps a pointer
    // to this site.
    TFakeEditorSite FSite;
    std::unique_ptr<TKestGridEditorAbstract> FEditor;
};

// A memory model whose columns can be read-only and whose stores can be refused or throw.
class TEditTestModel : public TMemoryTestModel
{
public:
    using TMemoryTestModel::TMemoryTestModel;

    // A listed column loses every flag but ItemSelectable, in all its rows. SetData does not
    // consult the list, so a direct store still goes through.
    TModelItemFlags GetFlags(const TModelIndex &Index) override
    {
        if (ReadOnlyColumns.count(Index.Column))
            return {ItemSelectable};
        return TMemoryTestModel::GetFlags(Index);
    }
    bool SetData(const TModelIndex &Index, const Variant &Value, TModelItemDataRole Role) override
    {
        // Throwing takes precedence over refusing, and either way the base model is not reached
        // and its data stays as it was.
        if (!StoreThrows.isEmpty())
            throw std::runtime_error(StoreThrows.toStdString());
        if (RefuseStore)
            return false;
        return TMemoryTestModel::SetData(Index, Value, Role);
    }
    bool InsertRow(int Row, const TModelIndex &Parent) override
    {
        // A refusal short-circuits, so no row is added to the base model.
        return !RefuseInsert && TMemoryTestModel::InsertRow(Row, Parent);
    }

    std::set<int> ReadOnlyColumns;
    bool RefuseStore = false;
    QString StoreThrows; // non-empty: SetData throws with this text
    bool RefuseInsert = false;
};
