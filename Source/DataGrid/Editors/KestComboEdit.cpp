/*
 * Implements a combo-like cell editor whose value, a picture or a memo text, is edited in a popup.
 * A change in the content calls SetModified(true), which enables the OK button; when the popup has
 * closed, DoDataChange reports a modified value once through OnDataChange and clears the flag.
 * Clearing the flag also saves the current content as the state that Cancel goes back to. The base
 * class handles the popup, keys, mouse and painting, while the picture and memo classes supply the
 * content and its SaveState and RestoreState.
 */
#include "KestComboEdit.h"

#include "KestDropDownKeys.h"
#include "KestPictureEdit.h"
#include "KestResources.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

const QString ComboPopupStyle = QStringLiteral("combopopupstyle");
constexpr QSize DefaultComboEditSize(100, 22);
constexpr QSize DefaultPopupSize(290, 170);

} // namespace

// --- popups ----------------------------------------------------------------------------

TKestCustomComboEditPopup::TKestCustomComboEditPopup(TKestCustomComboEdit *ComboEdit, bool ShowOk, bool ShowCancel,
                                                     bool ShowClose)
    : TKestPopupBase(ComboEdit, ShowOk, ShowCancel, ShowClose), FComboEdit(ComboEdit)
{
}

void TKestCustomComboEditPopup::CancelClick()
{
    // The order matters: restoring can raise the content's change notification and set FModified
    // again, so the flag is cleared afterwards. Both come before the inherited click, so that
    // Closed then finds nothing to report.
    FComboEdit->RestoreState();
    FComboEdit->SetModified(false);
    TKestPopupBase::CancelClick();
}

void TKestCustomComboEditPopup::Closed()
{
    FComboEdit->DoDataChange();
}

TKestMemoComboEditPopup::TKestMemoComboEditPopup(TKestCustomComboEdit *ComboEdit)
    : TKestCustomComboEditPopup(ComboEdit, true, true, true)
{
    SetStyleLookup(ComboPopupStyle);
}

TKestPictureComboEditPopup::TKestPictureComboEditPopup(TKestCustomComboEdit *ComboEdit)
    : TKestCustomComboEditPopup(ComboEdit, true, true, true)
{
    SetStyleLookup(ComboPopupStyle);
}

// --- the base --------------------------------------------------------------------------

TKestCustomComboEdit::TKestCustomComboEdit(QWidget *Parent) : QWidget(Parent)
{
    // A plain QWidget takes no focus by default, and without focus the drop-down keys would not
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

TKestCustomComboEdit::~TKestCustomComboEdit()
{
    // Dropped before the popup is destroyed, so a closing during destruction can't call the
    // handler.
    OnDataChange = nullptr;
    FPopup.reset();
}

void TKestCustomComboEdit::SetPopup(std::unique_ptr<TKestCustomComboEditPopup> Popup)
{
    // Popup must not be null, as it is used right away. The edit owns it from here on, and a
    // previous popup is destroyed.
    FPopup = std::move(Popup);
    FPopup->resize(DefaultPopupSize);
}

QSize TKestCustomComboEdit::sizeHint() const
{
    return DefaultComboEditSize;
}

void TKestCustomComboEdit::ShowPopup()
{
    if (!FPopup)
        return;
    UpdateOkButton();
    // Done once: the width follows the edit within the two limits, and later openings keep
    // whatever size the popup has by then.
    if (FInitPopupSize) {
        FPopup->resize(std::clamp(width(), MinPopupWidth, MaxPopupWidth), FirstPopupHeight);
        FInitPopupSize = false;
    }
    // The content sees the keys first (a picture scrolls on Down, with Alt as well).
    if (QWidget *Content = GetPopupContent())
        Content->installEventFilter(FPopup.get());
    FPopup->Popup(mapToGlobal(QPoint(0, height())));
}

void TKestCustomComboEdit::ClosePopup()
{
    if (FPopup)
        FPopup->ClosePopup();
}

void TKestCustomComboEdit::SetModified(bool Modified)
{
    FModified = Modified;
    // An unmodified value is the new starting point for Cancel. With true nothing is saved, so the
    // state from before the first change survives further edits.
    if (!Modified)
        SaveState();
    UpdateOkButton();
}

void TKestCustomComboEdit::UpdateOkButton()
{
    if (FPopup)
        FPopup->GetOkButton()->setEnabled(FModified);
}

void TKestCustomComboEdit::DoDataChange()
{
    if (!FModified)
        return;
    // The handler may load a new value through SetBitmap or SetText, which already clears
    // FModified and saves the state; hence the second check below.
    if (OnDataChange)
        OnDataChange(this);
    // Taken over: the next closing has nothing new to report.
    if (FModified)
        SetModified(false);
}

bool TKestCustomComboEdit::IsOkButtonVisible() const
{
    // isHidden tells the button's own setting; isVisible would also be false whenever the popup is
    // closed.
    return FPopup && !FPopup->GetOkButton()->isHidden();
}

void TKestCustomComboEdit::SetOkButtonVisible(bool Visible)
{
    if (FPopup)
        FPopup->GetOkButton()->setVisible(Visible);
}

bool TKestCustomComboEdit::IsCancelButtonVisible() const
{
    return FPopup && !FPopup->GetCancelButton()->isHidden();
}

void TKestCustomComboEdit::SetCancelButtonVisible(bool Visible)
{
    if (FPopup)
        FPopup->GetCancelButton()->setVisible(Visible);
}

bool TKestCustomComboEdit::IsCrossButtonVisible() const
{
    return FPopup && !FPopup->GetCloseButton()->isHidden();
}

void TKestCustomComboEdit::SetCrossButtonVisible(bool Visible)
{
    if (FPopup)
        FPopup->GetCloseButton()->setVisible(Visible);
}

void TKestCustomComboEdit::SetIcon(const QImage &Icon)
{
    FIcon = Icon;
    update();
}

void TKestCustomComboEdit::SetShowClearButton(bool Show)
{
    if (Show == FShowClearButton)
        return;
    FShowClearButton = Show;
    update();
}

void TKestCustomComboEdit::ArrowClick()
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (!FPopup)
        return;
    // A second click on the arrow closes the popup. The press itself may have closed it already,
    // and without the check below the same click would open it again.
    if (FPopup->IsOpen())
        ClosePopup();
    else if (!FPopup->ClosedByThisPress()) // that press already closed it
        DropDown();
}

// --- parts -----------------------------------------------------------------------------

namespace {

// Painting and the rectangle queries share this option, so the arrow that is drawn is also the
// area that mousePressEvent tests.
QStyleOptionComboBox ComboOption(const QWidget &Widget)
{
    QStyleOptionComboBox Option;
    Option.initFrom(&Widget);
    Option.editable = false;
    Option.frame = true;
    Option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxArrow | QStyle::SC_ComboBoxEditField;
    return Option;
}

} // namespace

QRect TKestCustomComboEdit::ArrowRect() const
{
    const QStyleOptionComboBox Option = ComboOption(*this);
    return style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxArrow, this);
}

QRect TKestCustomComboEdit::ContentRect() const
{
    const QStyleOptionComboBox Option = ComboOption(*this);
    QRect R = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    // QRect's right edge is inclusive, so the content ends one pixel before the clear button.
    if (FShowClearButton)
        R.setRight(ClearButtonRect().left() - 1);
    return R;
}

QRect TKestCustomComboEdit::ClearButtonRect() const
{
    const QStyleOptionComboBox Option = ComboOption(*this);
    const QRect Field = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    // A square of at most 16 pixels, flush with the field's right edge: with right() at 79 and a
    // side of 16 it spans 64 to 79, and ContentRect then ends at 63.
    const int Side = std::min(Field.height(), 16);
    return QRect(Field.right() + 1 - Side, Field.center().y() - Side / 2, Side, Side);
}

void TKestCustomComboEdit::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const QStyleOptionComboBox Option = ComboOption(*this);
    style()->drawComplexControl(QStyle::CC_ComboBox, &Option, &Painter, this);
    if (!FIcon.isNull()) {
        // Centred in the space left of the clear button, so the icon shifts when that button is
        // shown.
        const QRect Content = ContentRect();
        const QPoint TopLeft(Content.left() + (Content.width() - FIcon.width()) / 2,
                             Content.top() + (Content.height() - FIcon.height()) / 2);
        Painter.drawImage(TopLeft, FIcon);
    }
    if (FShowClearButton) {
        const QRect Clear = ClearButtonRect().adjusted(4, 4, -4, -4);
        Painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        Painter.drawLine(Clear.topLeft(), Clear.bottomRight());
        Painter.drawLine(Clear.topRight(), Clear.bottomLeft());
    }
}

void TKestCustomComboEdit::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && ArrowRect().contains(Event->position().toPoint())) {
        Event->accept();
        ArrowClick();
        return;
    }
    QWidget::mousePressEvent(Event);
}

void TKestCustomComboEditPopup::keyPressEvent(QKeyEvent *Event)
{
    if (IsCloseUpKey(Event)) {
        Event->accept();
        FComboEdit->ClosePopup();
        return;
    }
    TKestPopupBase::keyPressEvent(Event);
}

bool TKestCustomComboEditPopup::eventFilter(QObject *Watched, QEvent *Event)
{
    // The type check makes the cast valid, since a filter can also be given objects that are not
    // widgets.
    const auto *Target = Watched->isWidgetType() ? static_cast<QWidget *>(Watched) : nullptr;
    // Only keys sent to the combo edit or to widgets inside the open popup count. Returning true
    // keeps the key from the content, which would otherwise act on it too.
    if (Event->type() == QEvent::KeyPress && IsOpen() && Target && (isAncestorOf(Target) || Target == FComboEdit) &&
        IsCloseUpKey(static_cast<QKeyEvent *>(Event))) {
        FComboEdit->ClosePopup();
        return true;
    }
    return TKestPopupBase::eventFilter(Watched, Event);
}

void TKestCustomComboEdit::keyPressEvent(QKeyEvent *Event)
{
    if (IsDropDownKey(Event)) {
        Event->accept();
        ArrowClick();
        return;
    }
    Event->ignore(); // Enter, Escape and the rest belong to the grid
}

// --- picture ---------------------------------------------------------------------------

TKestPictureComboEdit::TKestPictureComboEdit(QWidget *Parent)
    : TKestCustomComboEdit(Parent), FPictureEdit(new TKestPictureEdit)
{
    SetIcon(LoadDataGridBitmap(QStringLiteral("grid_cbimageicon_png")));
    FPictureEdit->OnDataChange = [this](QObject *) { SetModified(true); };
    auto Popup = std::make_unique<TKestPictureComboEditPopup>(this);
    Popup->SetCentralWidget(FPictureEdit);
    SetPopup(std::move(Popup));
}

TKestPictureComboEdit::~TKestPictureComboEdit()
{
    // The popup with the picture edit lives until the base destructor, when this class's part is
    // gone; a late notification must not reach it.
    FPictureEdit->OnDataChange = nullptr;
}

void TKestPictureComboEdit::ShowPopup()
{
    TKestCustomComboEdit::ShowPopup();
    FPictureEdit->setFocus(Qt::PopupFocusReason);
}

QWidget *TKestPictureComboEdit::GetPopupContent() const
{
    return FPictureEdit;
}

void TKestPictureComboEdit::SetBitmap(const QByteArray &Data)
{
    FPictureEdit->SetData(Data);
    // Comes after SetData, whose change notification may have marked the value as modified. A
    // loaded value counts as unmodified and becomes the state for Cancel.
    SetModified(false);
}

QByteArray TKestPictureComboEdit::GetBitmap() const
{
    return FPictureEdit->GetData();
}

void TKestPictureComboEdit::PastePicture()
{
    FPictureEdit->PasteEvent();
    // Reported at once, since no popup closing follows to do it. If the paste changed nothing and
    // no edit is pending, DoDataChange returns without a report.
    DoDataChange();
}

void TKestPictureComboEdit::SaveState()
{
    FStateBitmap = FPictureEdit->GetData();
}

void TKestPictureComboEdit::RestoreState()
{
    FPictureEdit->SetData(FStateBitmap);
    FPictureEdit->ActualSizeEvent();
}

// --- memo ------------------------------------------------------------------------------

TKestMemoComboEdit::TKestMemoComboEdit(QWidget *Parent) : TKestCustomComboEdit(Parent), FMemo(new TKestMemoEdit)
{
    SetIcon(LoadDataGridBitmap(QStringLiteral("grid_cbtexticon_png")));
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { SetModified(true); });
    auto Popup = std::make_unique<TKestMemoComboEditPopup>(this);
    Popup->SetCentralWidget(FMemo);
    SetPopup(std::move(Popup));
}

TKestMemoComboEdit::~TKestMemoComboEdit()
{
    // Removes the textChanged connection for the same reason as in the picture edit: the memo
    // outlives this part of the object.
    FMemo->disconnect(this);
}

void TKestMemoComboEdit::ShowPopup()
{
    TKestCustomComboEdit::ShowPopup();
    FMemo->setFocus(Qt::PopupFocusReason);
}

QWidget *TKestMemoComboEdit::GetPopupContent() const
{
    return FMemo;
}

void TKestMemoComboEdit::SetText(const QString &Text)
{
    // Equal text is not written again, yet the flag is cleared and the state saved in both cases.
    if (GetText() != Text)
        FMemo->SetStoredText(Text);
    SetModified(false);
}

QString TKestMemoComboEdit::GetText() const
{
    return FMemo->StoredText();
}

void TKestMemoComboEdit::SaveState()
{
    FStateText = GetText();
}

void TKestMemoComboEdit::RestoreState()
{
    // With nothing to undo the memo is left untouched, so no needless textChanged is raised.
    if (GetText() == FStateText)
        return;
    FMemo->SetStoredText(FStateText);
}
