#include "KestGridCheckBoxEditor.h"

#include "KestRounding.h"
#include "KestStyleManager.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

TKestGridCheckBoxEditorRepository::TKestGridCheckBoxEditorRepository()
{
    SetEditorActivationPolicy({eaEatingKeyEvents, eaEatingMouseEvents, eaActivateByAnyEvents});
    SetAlignment(taCenter);
    SetKindDefaultValues(Variant(false), Variant(false));
}

std::unique_ptr<TKestGridEditorAbstract> TKestGridCheckBoxEditorRepository::CreateEditor()
{
    return std::make_unique<TKestGridCheckBoxEditor>();
}

QString TKestGridCheckBoxEditorRepository::ValueToText(const Variant &Value) const
{
    // No value is neither: it reads as any other blank (a group of its own captions so).
    if (Value.IsEmptyOrNull())
        return ModelValueToText(Value);
    return VariantToCheckState(Value) ? QStringLiteral("True") : QStringLiteral("False");
}

void TKestGridCheckBoxEditorRepository::SetTristate(bool Tristate)
{
    FTristate = Tristate;
    Changed();
}

void TKestGridCheckBoxEditorRepository::SetNativeStyle(bool NativeStyle)
{
    FNativeStyle = NativeStyle;
    Changed();
}

bool VariantToCheckState(const Variant &Value)
{
    if (Value.IsEmptyOrNull() || Value.IsBytes())
        return false;
    try {
        return Value.ToBoolean();
    } catch (const std::exception &) {
        return false;
    }
}

// --- control ---------------------------------------------------------------------------

void TKestGridCheckEdit::SetNativeStyle(bool NativeStyle)
{
    if (FNativeStyle == NativeStyle)
        return;
    FNativeStyle = NativeStyle;
    update();
}

void TKestGridCheckEdit::SetAlignment(Qt::Alignment Alignment)
{
    if (FAlignment == Alignment)
        return;
    FAlignment = Alignment;
    update();
}

void TKestGridCheckEdit::SetScale(float Scale)
{
    if (!(Scale > 0) || FScale == Scale)
        return;
    FScale = Scale;
    update();
}

QRect TKestGridCheckEdit::IndicatorRect() const
{
    QStyleOptionButton Option;
    initStyleOption(&Option);
    const QSize Natural = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, this).size();
    if (Natural.isEmpty())
        return QStyle::alignedRect(layoutDirection(), FAlignment, Natural, rect());
    // Scaled as a whole, so a square box stays square in a row too short for it.
    const double Factor =
        std::min({double(FScale), double(width()) / Natural.width(), double(height()) / Natural.height()});
    const QSize Size(RoundHalfEven(Natural.width() * Factor), RoundHalfEven(Natural.height() * Factor));
    return QStyle::alignedRect(layoutDirection(), FAlignment, Size, rect());
}

void TKestGridCheckEdit::paintEvent(QPaintEvent *)
{
    QStyleOptionButton Option;
    initStyleOption(&Option);
    Option.rect = IndicatorRect();
    QStylePainter Painter(this);
    if (FNativeStyle)
        Painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, Option);
    else
        PaintStyledIndicator(Painter, Option.rect);
}

// The box as the style book draws "checkboxstyle" (a plain framed box without one), with
// a check mark when checked.
void TKestGridCheckEdit::PaintStyledIndicator(QPainter &Painter, const QRect &Rect) const
{
    const QRectF Box = QRectF(Rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // A partly checked box shows a cell without a value: a bar, neither a mark nor empty.
    const Qt::CheckState State = checkState();
    TStyleTriggers Triggers;
    if (State == Qt::Checked)
        Triggers.Include(TStyleTrigger::IsChecked);
    if (isDown())
        Triggers.Include(TStyleTrigger::IsPressed);
    Painter.setRenderHint(QPainter::Antialiasing);
    const TStyleBookPtr Book = SceneStyle(this);
    if (const TStyleElement *Element = Book ? Book->Element(QStringLiteral("checkboxstyle")) : nullptr)
        Element->Paint(Painter, Box, Triggers);
    else {
        Painter.setPen(palette().color(QPalette::Dark));
        Painter.setBrush(palette().color(State == Qt::Checked ? QPalette::Highlight : QPalette::Base));
        Painter.drawRoundedRect(Box, 2, 2);
    }
    if (State == Qt::Unchecked)
        return;
    const double W = Box.width();
    const double H = Box.height();
    if (State == Qt::PartiallyChecked) {
        Painter.setPen(QPen(palette().color(QPalette::Dark), std::max(1.5, W / 8), Qt::SolidLine, Qt::RoundCap));
        Painter.drawLine(QPointF(Box.left() + W * 0.28, Box.center().y()), QPointF(Box.right() - W * 0.28, Box.center().y()));
        return;
    }
    QPainterPath Mark;
    Mark.moveTo(Box.left() + W * 0.22, Box.top() + H * 0.52);
    Mark.lineTo(Box.left() + W * 0.42, Box.top() + H * 0.72);
    Mark.lineTo(Box.left() + W * 0.78, Box.top() + H * 0.30);
    Painter.setPen(QPen(palette().color(QPalette::HighlightedText), std::max(1.5, W / 8), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawPath(Mark);
}

bool TKestGridCheckEdit::hitButton(const QPoint &Pos) const
{
    return IndicatorRect().contains(Pos);
}

void TKestGridCheckEdit::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        Event->ignore();
        return;
    default:
        QCheckBox::keyPressEvent(Event);
    }
}

// --- editor ----------------------------------------------------------------------------

TKestGridCheckBoxEditor::~TKestGridCheckBoxEditor()
{
    FCheckEdit.reset();
}

void TKestGridCheckBoxEditor::SetEditMode(bool Mode)
{
    if (IsEditMode() == Mode)
        return;
    // The base would create or free the box; here only the mode changes.
    TKestGridEditor::SetEditModeFlag(Mode);
    UpdateInputTransparency();
}

// Outside edit mode the box only shows the value: presses on it go through to the grid
// under it, which focuses the cell and opens the editor by its policy, and it takes no
// keyboard focus, so the keys and the focus frame stay with the grid.
void TKestGridCheckBoxEditor::UpdateInputTransparency()
{
    if (!FCheckEdit)
        return;
    FCheckEdit->setAttribute(Qt::WA_TransparentForMouseEvents, !IsEditMode());
    FCheckEdit->setFocusPolicy(IsEditMode() ? Qt::StrongFocus : Qt::NoFocus);
}

QWidget *TKestGridCheckBoxEditor::GetCellWidget()
{
    if (!FCheckEdit)
        CreateEditModeContext();
    return FCheckEdit.get();
}

void TKestGridCheckBoxEditor::CreateEditModeContext()
{
    auto *Box = new TKestGridCheckEdit(ControlParent());
    FCheckEdit.reset(Box);
    QObject::connect(Box, &QCheckBox::stateChanged, Box, [this] { CheckChanged(); });
    UpdateInputTransparency();
    RepositoryUpdated();
    SetValueToControl(GetContextValue());
}

void TKestGridCheckBoxEditor::DestroyEditModeContext()
{
    TKestGridEditor::DestroyEditModeContext();
    FCheckEdit.reset();
}

void TKestGridCheckBoxEditor::RepositoryUpdated()
{
    TKestGridCheckEdit *Box = FCheckEdit.get();
    const auto *Settings = static_cast<const TKestGridCheckBoxEditorRepository *>(Repository());
    if (!Box || !Settings)
        return;
    TUpdateBracket Bracket(*this);
    Box->SetNativeStyle(Settings->GetNativeStyle());
    Box->setEnabled(Settings->GetEnabled());
    Box->SetAlignment(ToQtAlignment(Settings->GetAlignment(), Settings->GetVerticalAlignment()));
}

void TKestGridCheckBoxEditor::UpdateContext(const Variant &Value)
{
    TUpdateBracket Bracket(*this);
    SetValueToControl(Value);
    TKestGridEditor::UpdateContext(Value);
}

void TKestGridCheckBoxEditor::SetValueToControl(const Variant &Value)
{
    if (!FCheckEdit)
        return;
    TUpdateBracket Bracket(*this);
    // A cell without a value shows the box's third state, never one a click gives.
    const bool Unset = Value.IsEmptyOrNull();
    FCheckEdit->setTristate(Unset);
    FCheckEdit->setCheckState(Unset ? Qt::PartiallyChecked : VariantToCheckState(Value) ? Qt::Checked : Qt::Unchecked);
}

void TKestGridCheckBoxEditor::CheckChanged()
{
    if (IsContextUpdating())
        return;
    if (IsEditMode()) {
        FCheckEdit->setTristate(false); // a click from no value gives True, then False and True
        ControlValueChanged(Variant(FCheckEdit->checkState() == Qt::Checked), false);
    }
    else
        SetValueToControl(GetContextValue()); // only the view's edit mode may change the value
}
