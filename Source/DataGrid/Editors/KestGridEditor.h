#pragma once

// The in-place editor of one cell, the base of every editor kind.
//
// Most of its life an editor only paints its cell's value. When the view opens it
// (SetEditMode(true)) it creates its kind's control with the site's parent as owner,
// feeds it the value and follows the user's changes:
//
//   control change -> ControlValueChanged -> SetEditingValue
//     -> modified at once (ValidateOnEnter), or after Validate accepted it
//     -> the view's DoEditorModify (OnEditorModify; posts at once with ImmediatePost)
//   view posts -> Validate -> model -> UpdateContext(stored value) -> not modified
//
// Values fed by the grid run inside an update bracket (BeginUpdateContext /
// EndUpdateContext), so the control's change events they raise are not taken for input.
//
// States: display (no control, editing value empty) and edit (control present); within
// edit, not modified after each UpdateContext, modified after an accepted change.
//
// A control may not be able to show a stored value (a text in a date column, a number
// beyond the control's range) and report something else as soon as it is touched. So
// after each feed the control's own reading of the value is kept as its baseline: a
// change that brings the control back to it is no change, and the stored value stays.

#include "KestAssert.h"
#include "KestGridContracts.h"
#include "KestVariant.h"
#include "KestPasteGuard.h"

#include <QPointer>
#include <QWidget>

class TKestGridEditorRepository;
class TKestGridEditorValidationEventArgs;

// A control an editor owns. It is also a child of the site's parent widget, so it shows
// in the grid; should that parent go first, the pointer clears instead of dangling.
template <class T>
class TKestOwnedControl
{
public:
    TKestOwnedControl() = default;
    ~TKestOwnedControl() { reset(); }
    TKestOwnedControl(const TKestOwnedControl &) = delete;
    TKestOwnedControl &operator=(const TKestOwnedControl &) = delete;

    void reset(T *Control = nullptr)
    {
        T *Old = FControl.data();
        FControl = Control;
        delete Old;
    }
    // Hands the control over without freeing it.
    T *release()
    {
        T *Control = FControl.data();
        FControl = nullptr;
        return Control;
    }
    T *get() const { return FControl.data(); }
    T *operator->() const { return FControl.data(); }
    explicit operator bool() const { return !FControl.isNull(); }

private:
    QPointer<T> FControl;
};

class TKestGridEditor : public TKestGridEditorAbstract
{
public:
    TKestGridEditor();
    ~TKestGridEditor() override;
    TKestGridEditor(const TKestGridEditor &) = delete;
    TKestGridEditor &operator=(const TKestGridEditor &) = delete;

    void InitEditor(TKestGridEditorRepositoryAbstract *Repository, TKestGridEditorSiteAbstract *Site) override;
    TKestGridEditorRepositoryAbstract *GetEditorRepository() const override;
    TKestGridEditorSiteAbstract *GetSite() const override { return FSite; }
    bool IsEditMode() const override { return FEditMode; }
    void SetEditMode(bool Mode) override;
    Variant GetContextValue() const override { return FContextValue; }
    void UpdateContext(const Variant &Value) override;
    bool IsValidated() const override { return FContextValidated; }
    bool IsContextModified() const override { return FEditMode && FContextModified; }
    QWidget *GetCellWidget() override { return nullptr; }
    void RepositoryUpdated() override {}
    bool Validate() override;
    // The grid's error message followed by what the kind accepts, while the control holds
    // a text it does not take (IsInputAcceptable).
    QString GetInputRefusal() const override;
    void PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option) override;
    void MouseMoveEvent(const TPoint &, TShiftState) override {}
    void MousePressEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseClickEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseReleaseEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseDblClickEvent(const TPoint &, TMouseButton, TShiftState) override {}
    void MouseOverEvent(const TPoint &) override {}
    void MouseOutEvent() override {}

    // The repository that made the editor; nullptr before InitEditor or after the
    // repository went away.
    TKestGridEditorRepository *Repository() const { return FEditorRepository; }
    // The last text painted did not fit its cell.
    bool NeedToolTip() const { return FNeedToolTip; }
    Variant GetEditingValue() const { return FContextEditingValue; }
    void SetEditingValue(const Variant &Value);
    void BeginUpdateContext();
    void EndUpdateContext();
    bool IsContextUpdating() const { return FUpdateContextCount > 0; }

    // Called by a repository that is destroyed while the editor lives.
    void RepositoryDestroyed();

protected:
    // A BeginUpdateContext whose EndUpdateContext runs however the scope is left.
    class TUpdateBracket
    {
    public:
        explicit TUpdateBracket(TKestGridEditor &Editor) : FEditor(Editor) { FEditor.BeginUpdateContext(); }
        ~TUpdateBracket() { FEditor.EndUpdateContext(); }
        TUpdateBracket(const TUpdateBracket &) = delete;
        TUpdateBracket &operator=(const TUpdateBracket &) = delete;

    private:
        TKestGridEditor &FEditor;
    };

    virtual void CreateEditModeContext() {}
    // Closes the popups the control may have opened; kinds then free their control.
    virtual void DestroyEditModeContext();
    // Puts a value into the control; nothing without one.
    virtual void SetValueToControl(const Variant &Value) = 0;
    // What the control holds now, as the kind reports it; empty without a control.
    virtual Variant ControlValue() const { return Variant(); }
    // Whether the control's text is one it takes: a spin box's or a line edit's own
    // validator (ranges, date fields, input masks) decides; other controls always take it.
    virtual bool IsInputAcceptable() const;
    // What the column accepts, for the message of a refused text ("Enter a date in the
    // form dd.MM.yyyy."); empty when the kind has nothing to add.
    virtual QString AcceptedInputText() const { return QString(); }
    // Takes the control's reading of the value just fed as the unchanged state.
    void CaptureControlBaseline();

    // The one entry through which every kind reports a change made in its control.
    void ControlValueChanged(const Variant &Value, bool UpdateSite);
    // The base text painting of a cell without a control; sets NeedToolTip.
    void DrawCellText(TKestPainter &Painter, const TKestGridEditorStyleOption &Option, const QString &Text);
    // The owner of new controls: the site's parent widget.
    QWidget *ControlParent() const;
    // Keeps a paste of a clipboard without text away from Control, a text control of the
    // kind, until edit mode ends; the site's hint says why nothing was pasted. Filter
    // judges a text (see TKestPasteGuard); Refusal is the hint when it refuses one.
    void GuardTextPaste(QWidget *Control, TKestPasteGuard::TFilter Filter = {}, const QString &Refusal = {});
    void ClearNeedToolTip() { FNeedToolTip = false; }
    // The mode flag alone (and no modification), for a kind whose control outlives edit mode.
    void SetEditModeFlag(bool Mode);

private:
    void SetContextModified(bool Modified);
    // OnEditorValidate through the view; False (with the reason shown) when it threw.
    bool RaiseValidate(TKestGridEditorValidationEventArgs &Args);

    TKestGridEditorRepository *FEditorRepository = nullptr; // not owned
    bool FEditMode = false;
    bool FNeedToolTip = false;
    Variant FContextValue;
    Variant FContextEditingValue;
    Variant FStoredValue;     // the value of the last UpdateContext
    Variant FControlBaseline; // the control's reading of FStoredValue
    bool FHasControlBaseline = false;
    TKestGridEditorSiteAbstract *FSite = nullptr; // not owned
    QPointer<QObject> FPasteGuard;                // owned by the control it guards
    bool FContextValidated = false;
    bool FContextModified = false;
    int FUpdateContextCount = 0;
};

// The shape every kind but the check box shares: one control of type TControl that exists
// only in edit mode and is fed the value only there. A kind supplies MakeControl (create,
// connect) and its RepositoryUpdated / SetValueToControl.
template <class TControl>
class TKestGridControlEditor : public TKestGridEditor
{
public:
    QWidget *GetCellWidget() override { return FControl.get(); }
    void UpdateContext(const Variant &Value) override
    {
        TUpdateBracket Bracket(*this);
        if (IsEditMode())
            SetValueToControl(Value);
        TKestGridEditor::UpdateContext(Value);
        if (IsEditMode())
            CaptureControlBaseline();
    }
    TControl *Control() const { return FControl.get(); }

protected:
    // A new control parented to Parent, its change events connected to the editor.
    virtual TControl *MakeControl(QWidget *Parent) = 0;

    void CreateEditModeContext() override
    {
        KEST_ASSERT(IsEditMode());
        FControl.reset(MakeControl(ControlParent()));
        RepositoryUpdated();
    }
    void DestroyEditModeContext() override
    {
        TKestGridEditor::DestroyEditModeContext();
        if (TControl *Ended = FControl.release())
            FreeControl(Ended);
    }
    // Frees the control of an edit mode that ends. A kind whose control runs dialogs,
    // menus or popups of its own defers it (FreeControlLater), so that the control is never
    // freed inside one of its own handlers.
    virtual void FreeControl(TControl *Ended) { delete Ended; }

private:
    TKestOwnedControl<TControl> FControl;
};

// The text colour and font of a cell's text: the palette's active group while the option
// is active, else the inactive one; highlighted text when selected.
void SetCellTextPen(TKestPainter &Painter, const TKestGridEditorStyleOption &Option);
// The colour of a cell's text in Option's state (the highlighted text's when selected).
TAlphaColor CellTextColor(const TKestGridEditorStyleOption &Option);

// Qt's text alignment of the repository's two alignment settings.
Qt::Alignment ToQtAlignment(TAlignment Alignment, TVerticalAlignment VerticalAlignment);

// Hides Control and frees it on the application's next idle turn.
void FreeControlLater(QWidget *Control);
