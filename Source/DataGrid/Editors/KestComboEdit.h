#pragma once

// Combo edits: a small control that shows an icon and an arrow; pressing the arrow (or
// Alt+Down, F4) drops down a resizable popup that holds the real editing control.
//
//   TKestCustomComboEdit     the base: icon, arrow, popup, modified flag, saved state
//   TKestPictureComboEdit    drops down a picture edit
//   TKestMemoComboEdit       drops down a memo
//
// The popup edits a copy of the state:
//   drop down        shows the content as it was last saved; Ok stays disabled until it
//                    changes
//   a change         modified, Ok enabled
//   Ok, Close, the arrow, a press outside (auto-hiding)
//                    closes and raises OnDataChange once when modified; the content then
//                    becomes the saved state, so closing again raises nothing
//   Cancel, Escape   restores the saved state and closes without an event
// SetBitmap / SetText put a new value in without an event. A popup that was not open
// reports nothing when it is closed, and destroying a combo edit closes its popup
// silently: OnDataChange is never raised from a destructor.
//
// First showing: the popup is as wide as the control within 150 .. 550 and 200 high;
// later showings keep the size the user gave it with the grip.

#include "KestMemoEdit.h"
#include "KestPopupBase.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class TKestCustomComboEdit;
class TKestPictureEdit;

// The popup of a combo edit: its closing reports the content, its Cancel restores it.
class TKestCustomComboEditPopup : public TKestPopupBase
{
    Q_OBJECT

public:
    TKestCustomComboEditPopup(TKestCustomComboEdit *ComboEdit, bool ShowOk, bool ShowCancel, bool ShowClose);

    TKestCustomComboEdit *GetComboEdit() const { return FComboEdit; }
    void CancelClick() override;

protected:
    void Closed() override;
    // Alt+Down, F4 and Alt+Up close the popup as the arrow does, also from within
    // its content.
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TKestCustomComboEdit *FComboEdit; // owns the popup
};

// The two leaf popups: all three buttons, the combo popup look.
class TKestMemoComboEditPopup : public TKestCustomComboEditPopup
{
    Q_OBJECT

public:
    explicit TKestMemoComboEditPopup(TKestCustomComboEdit *ComboEdit);
};

class TKestPictureComboEditPopup : public TKestCustomComboEditPopup
{
    Q_OBJECT

public:
    explicit TKestPictureComboEditPopup(TKestCustomComboEdit *ComboEdit);
};

class TKestCustomComboEdit : public QWidget
{
    Q_OBJECT
    friend class TKestCustomComboEditPopup;

public:
    static constexpr int MinPopupWidth = 150;
    static constexpr int MaxPopupWidth = 550;
    static constexpr int FirstPopupHeight = 200;

    explicit TKestCustomComboEdit(QWidget *Parent = nullptr);
    ~TKestCustomComboEdit() override;

    QSize sizeHint() const override;

    virtual void ShowPopup();
    void DropDown() { ShowPopup(); }
    void ClosePopup();
    virtual QWidget *GetPopupContent() const = 0;
    TKestPopupBase *GetPopup() const { return FPopup.get(); }

    bool IsModified() const { return FModified; }
    // False also saves the state.
    void SetModified(bool Modified);
    void UpdateOkButton();
    bool IsOkButtonVisible() const;
    void SetOkButtonVisible(bool Visible);
    bool IsCancelButtonVisible() const;
    void SetCancelButtonVisible(bool Visible);
    bool IsCrossButtonVisible() const;
    void SetCrossButtonVisible(bool Visible);
    const QImage &GetIcon() const { return FIcon; }
    void SetIcon(const QImage &Icon);
    // The clear button part (shown disabled: clearing is not offered).
    bool GetShowClearButton() const { return FShowClearButton; }
    void SetShowClearButton(bool Show);

    // The arrow: closes an open popup, drops a closed one down.
    void ArrowClick();
    // The arrow's rectangle in the control.
    QRect ArrowRect() const;
    QRect ContentRect() const;

    std::function<void(QObject *Sender)> OnDataChange;

protected:
    virtual void RestoreState() = 0;
    virtual void SaveState() {}
    // OnDataChange when modified; the content then counts as saved.
    virtual void DoDataChange();
    // Subclasses make their popup in their constructor.
    void SetPopup(std::unique_ptr<TKestCustomComboEditPopup> Popup);

    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    QRect ClearButtonRect() const;

    std::unique_ptr<TKestCustomComboEditPopup> FPopup;
    QImage FIcon;
    bool FShowClearButton = false;
    bool FModified = false;
    bool FInitPopupSize = true;
};

class TKestPictureComboEdit : public TKestCustomComboEdit
{
    Q_OBJECT

public:
    explicit TKestPictureComboEdit(QWidget *Parent = nullptr);
    ~TKestPictureComboEdit() override;

    void ShowPopup() override;
    QWidget *GetPopupContent() const override;
    TKestPictureEdit *GetPictureEdit() const { return FPictureEdit; }
    // The picture as its encoded bytes. SetBitmap clears the modified flag.
    void SetBitmap(const QByteArray &Data);
    QByteArray GetBitmap() const;
    // The clipboard's picture, taken as the popup's Paste takes it and reported at once
    // (the paste key on a closed combo edit's cell); a clipboard without one changes
    // nothing.
    void PastePicture();

protected:
    void SaveState() override;
    void RestoreState() override;

private:
    TKestPictureEdit *FPictureEdit; // the popup's central widget
    QByteArray FStateBitmap;
};

class TKestMemoComboEdit : public TKestCustomComboEdit
{
    Q_OBJECT

public:
    explicit TKestMemoComboEdit(QWidget *Parent = nullptr);
    ~TKestMemoComboEdit() override;

    void ShowPopup() override;
    QWidget *GetPopupContent() const override;
    TKestMemoEdit *GetMemo() const { return FMemo; }
    // SetText clears the modified flag.
    void SetText(const QString &Text);
    QString GetText() const;
    bool IsHTML() const { return FHTML; }
    void SetHTML(bool HTML) { FHTML = HTML; }

protected:
    void SaveState() override;
    void RestoreState() override;

private:
    TKestMemoEdit *FMemo; // the popup's central widget
    bool FHTML = false;
    QString FStateText;
};
