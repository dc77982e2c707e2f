#include "KestGridEditor.h"

#include "KestAssert.h"
#include "KestDeleteManager.h"
#include "KestGridEditorRepository.h"
#include "KestGridEventArgs.h"
#include "KestGridViewBase.h"
#include "KestPainter.h"
#include "KestPasteGuard.h"
#include "KestRounding.h"
#include "KestTextRoutines.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>

TKestGridEditor::TKestGridEditor() = default;

TKestGridEditor::~TKestGridEditor()
{
    if (FEditorRepository)
        FEditorRepository->UnregisterEditor(this);
    FEditorRepository = nullptr;
    FSite = nullptr;
}

void TKestGridEditor::InitEditor(TKestGridEditorRepositoryAbstract *Repository, TKestGridEditorSiteAbstract *Site)
{
    auto *Own = dynamic_cast<TKestGridEditorRepository *>(Repository);
    KEST_ASSERT(Own != nullptr);
    if (FEditorRepository && FEditorRepository != Own)
        FEditorRepository->UnregisterEditor(this);
    FEditorRepository = Own;
    FSite = Site;
    Own->RegisterEditor(this);
    RepositoryUpdated();
}

TKestGridEditorRepositoryAbstract *TKestGridEditor::GetEditorRepository() const
{
    return FEditorRepository;
}

void TKestGridEditor::RepositoryDestroyed()
{
    FEditorRepository = nullptr;
}

void TKestGridEditor::SetEditMode(bool Mode)
{
    if (FEditMode == Mode)
        return;
    SetEditModeFlag(Mode);
    if (Mode)
        CreateEditModeContext();
    else
        DestroyEditModeContext();
}

void TKestGridEditor::UpdateContext(const Variant &Value)
{
    FHasControlBaseline = false;
    FStoredValue = Value;
    FContextValue = Value;
    FContextModified = false;
    FContextValidated = true;
    FContextEditingValue = FEditMode ? Value : Variant();
}

void TKestGridEditor::SetEditingValue(const Variant &Value)
{
    FContextEditingValue = Value;
    FContextValidated = false;
}

void TKestGridEditor::BeginUpdateContext()
{
    ++FUpdateContextCount;
}

void TKestGridEditor::EndUpdateContext()
{
    KEST_ASSERT(FUpdateContextCount > 0);
    --FUpdateContextCount;
}

namespace {

// The control's text as the grid last fed it, kept with the control.
const char *const FedTextProperty = "KestFedText";

// The text of a spin box or line edit control; null for other controls.
QString ControlText(const QWidget *Widget)
{
    if (const auto *Spin = qobject_cast<const QAbstractSpinBox *>(Widget))
        return Spin->text();
    if (const auto *Line = qobject_cast<const QLineEdit *>(Widget))
        return Line->text();
    return QString();
}

} // namespace

void TKestGridEditor::CaptureControlBaseline()
{
    if (QWidget *Widget = GetCellWidget())
        Widget->setProperty(FedTextProperty, ControlText(Widget));
    FControlBaseline = ControlValue();
    FHasControlBaseline = !FControlBaseline.IsEmpty();
}

void TKestGridEditor::SetEditModeFlag(bool Mode)
{
    FHasControlBaseline = false;
    FEditMode = Mode;
    // Each edit starts unmodified: a cancelled change whose cell was not reloaded yet must
    // not pass for the next edit's.
    FContextModified = false;
}

QWidget *TKestGridEditor::ControlParent() const
{
    return FSite ? FSite->GetParent() : nullptr;
}

// --- changes and validation ------------------------------------------------------------

void TKestGridEditor::ControlValueChanged(const Variant &Value, bool UpdateSite)
{
    if (IsContextUpdating() || !FEditorRepository)
        return; // the grid is feeding the control
    if (FHasControlBaseline && Value == FControlBaseline) {
        // Back to what the control showed for the stored value: nothing to write.
        FContextValue = FContextEditingValue = FStoredValue;
        FContextValidated = true;
        FContextModified = false;
        if (UpdateSite && FSite)
            FSite->Update(true);
        return;
    }
    SetEditingValue(Value);
    if (FEditorRepository->GetValidateOnEnter() || Validate())
        SetContextModified(true);
    if (UpdateSite && FSite)
        FSite->Update(true);
}

void TKestGridEditor::SetContextModified(bool Modified)
{
    FContextModified = Modified;
    if (!Modified)
        return;
    if (TKestGridViewBase *View = FEditorRepository ? FEditorRepository->GetView() : nullptr)
        View->DoEditorModify(this);
}

bool TKestGridEditor::Validate()
{
    if (!FEditorRepository || !FEditorRepository->IsValidationEnabled()) {
        FContextValue = FContextEditingValue;
        return true;
    }
    if (FContextValidated)
        return true;

    TKestGridEditorValidationEventArgs Args(this, FContextEditingValue, FContextValue);
    if (!RaiseValidate(Args))
        return false;
    if (!Args.IsHandled()) {
        FContextValue = FContextEditingValue;
        return true;
    }
    if (Args.GetEditingValueModified()) {
        SetEditingValue(Args.GetEditingValue());
        SetValueToControl(Args.GetEditingValue());
    }
    FContextValidated = Args.IsValueValid();
    if (FContextValidated) {
        FContextValue = Args.GetEditingValue();
        return true;
    }
    if (FSite && !Args.GetErrorHint().isEmpty())
        FSite->ShowHint(Args.GetErrorHint());
    return false;
}

bool TKestGridEditor::IsInputAcceptable() const
{
    QWidget *Widget = const_cast<TKestGridEditor *>(this)->GetCellWidget();
    if (const auto *Spin = qobject_cast<const QAbstractSpinBox *>(Widget))
        return Spin->hasAcceptableInput();
    if (const auto *Line = qobject_cast<const QLineEdit *>(Widget))
        return Line->hasAcceptableInput();
    return true;
}

QString TKestGridEditor::GetInputRefusal() const
{
    if (!FEditMode || IsInputAcceptable())
        return QString();
    // A value the control cannot show as it is (1e300 in a whole-number box) is no input:
    // untouched, the editor writes nothing and closes.
    const QWidget *Widget = const_cast<TKestGridEditor *>(this)->GetCellWidget();
    const QVariant Fed = Widget ? Widget->property(FedTextProperty) : QVariant();
    if (Fed.isValid() && Fed.toString() == ControlText(Widget))
        return QString();
    const QString Accepted = AcceptedInputText();
    const QString Message = TKestGridEditorValidationEventArgs::DefaultErrorHint();
    return Accepted.isEmpty() ? Message : Message + u' ' + Accepted;
}

// The application's handler runs inside a control's change signal or a post: what it
// throws refuses the value with the exception's message, as a store that throws does,
// instead of passing into the signal.
bool TKestGridEditor::RaiseValidate(TKestGridEditorValidationEventArgs &Args)
{
    TKestGridViewBase *View = FEditorRepository->GetView();
    if (!View)
        return true;
    QString Refusal;
    try {
        View->DoEditorValidate(Args);
        return true;
    } catch (const std::exception &E) {
        Refusal = QString::fromUtf8(E.what());
    } catch (...) {
        Refusal = Args.GetErrorHint();
    }
    FContextValidated = false;
    if (FSite)
        FSite->ShowHint(Refusal);
    return false;
}

// --- popups ----------------------------------------------------------------------------

void TKestGridEditor::GuardTextPaste(QWidget *Control, TKestPasteGuard::TFilter Filter, const QString &Refusal)
{
    FPasteGuard = TKestPasteGuard::Install(
        Control,
        [this, Refusal](bool HadText) {
            if (FSite)
                FSite->ShowHint(HadText && !Refusal.isEmpty() ? Refusal
                                                              : QStringLiteral("The clipboard holds no text to paste."));
        },
        std::move(Filter));
}

void TKestGridEditor::DestroyEditModeContext()
{
    // A control that outlives edit mode (freed later) no longer reaches the editor.
    delete FPasteGuard.data();
    // A popup that a control opened must not outlive the control's edit mode. Each close
    // takes one popup off Qt's stack; the bound stops a popup that refuses to close.
    for (int Guard = 0; Guard < 16; ++Guard) {
        QWidget *Popup = QApplication::activePopupWidget();
        if (!Popup)
            break;
        Popup->close();
    }
    // A popup window parented to the control that frees itself on close is detached, so
    // that it is not destroyed with the control while it still runs its own close.
    QWidget *Widget = GetCellWidget();
    if (!Widget)
        return;
    for (QObject *Child : Widget->children()) {
        auto *Window = qobject_cast<QWidget *>(Child);
        if (Window && Window->isWindow() && Window->testAttribute(Qt::WA_DeleteOnClose)) {
            Window->setParent(nullptr);
            Window->close();
            break;
        }
    }
}

// --- painting --------------------------------------------------------------------------

TAlphaColor CellTextColor(const TKestGridEditorStyleOption &Option)
{
    TKestPalette Palette = Option.Palette;
    Palette.SetCurrentColorGroup(Option.State.Contains(TKestStyleStateFlag::State_Active) ? 0 : 2);
    const bool Selected = Option.State.Contains(TKestStyleStateFlag::State_Selected);
    return Selected ? Palette.GetHighlightedText() : Palette.GetText();
}

void SetCellTextPen(TKestPainter &Painter, const TKestGridEditorStyleOption &Option)
{
    Painter.SetTextColor(CellTextColor(Option));
    Painter.SetFont(Option.Font);
}

void TKestGridEditor::PaintEvent(TKestPainter &Painter, const TKestGridEditorStyleOption &Option)
{
    DrawCellText(Painter, Option, FEditorRepository ? FEditorRepository->ValueToText(FContextValue) : QString());
}

void TKestGridEditor::DrawCellText(TKestPainter &Painter, const TKestGridEditorStyleOption &Option,
                                   const QString &Text)
{
    SetCellTextPen(Painter, Option);

    const float Scale = Painter.GetScaleFactor();
    const int Inset = RoundHalfEven(4 * Scale);
    TRect R = Option.Rect;
    R.Left += Inset;
    R.Right -= Inset;

    const TKestTextElideMode Elide =
        FEditorRepository ? FEditorRepository->GetTextElideMode() : TKestTextElideMode::ElideRight;
    const TKestIconApperance IconPlace =
        FEditorRepository ? FEditorRepository->GetIconApperance() : TKestIconApperance::IconAlignLeft;
    bool Fits = true;
    DrawIconAndText(Painter, R, Option.Icon, Text, Option.Alignment, Option.VerticalAlignment, Elide, IconPlace,
                    TOrientation::Horizontal, RoundHalfEven(5 * Scale), &Fits);
    // An empty text has nothing to show in a tooltip, whatever the icon took.
    FNeedToolTip = !Fits && !Text.isEmpty();
}

Qt::Alignment ToQtAlignment(TAlignment Alignment, TVerticalAlignment VerticalAlignment)
{
    Qt::Alignment Result;
    switch (Alignment) {
    case taLeftJustify: Result = Qt::AlignLeft; break;
    case taRightJustify: Result = Qt::AlignRight; break;
    case taCenter: Result = Qt::AlignHCenter; break;
    }
    switch (VerticalAlignment) {
    case taAlignTop: Result |= Qt::AlignTop; break;
    case taAlignBottom: Result |= Qt::AlignBottom; break;
    case taVerticalCenter: Result |= Qt::AlignVCenter; break;
    }
    return Result;
}

void FreeControlLater(QWidget *Control)
{
    if (!Control)
        return;
    Control->hide();
    TDeleteManager::DeleteManagerInstance().Queue(Control);
}
