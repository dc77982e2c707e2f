#pragma once

// TKestPopupBase: a drop-down window with one central widget that fills it, a row of Ok,
// Cancel and Close buttons under it and a bottom strip with a size grip, so that the user
// can resize it. It is the base of the combo edits' popups and of the filter popups.
//
// It is a frameless tool window over its owner's window, not a Qt::Popup: a Qt popup grabs
// mouse and keyboard and is closed when a modal dialog opens, and a picture loaded through
// a file dialog from inside the popup must keep it open. So it closes itself:
//
//   Popup(point)     shows it with its top-left corner at the screen point (moved inside
//                    the screen) and activates it
//   it closes by     the buttons (OkClick, CancelClick, CloseClick; Escape is Cancel),
//                    ClosePopup from its owner, its owner's or its own destruction, and,
//                    while auto-hiding, a mouse press outside it or its window losing the
//                    activation to another application (Deactivated, which closes)
//   Closed()         runs once for each closing of an open popup, never for a closed one,
//                    and not from the destructor (a subclass is gone by then)
//
// A press outside that closed the popup still reaches its target; the target can tell by
// ClosedByThisPress, so that a toggle button does not open the popup again at once.
// Windows opened from inside the popup (its context menus, a file dialog parented to a
// widget inside it) count as inside.

#include "KestPalette.h"

#include <QFrame>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QSizeGrip;
class TKestSpeedButton;

class TKestPopupBase : public QFrame
{
    Q_OBJECT

public:
    // Owner: the widget the popup drops down from (its window is the popup's transient
    // parent); not owned. The buttons are made in the order Ok, Cancel, Close, each shown
    // as its flag says.
    TKestPopupBase(QWidget *Owner, bool ShowOk, bool ShowCancel, bool ShowClose);
    ~TKestPopupBase() override;

    QWidget *GetOwner() const { return FOwner; }
    QWidget *GetCentralWidget() const { return FCentralWidget; }
    // The popup takes Widget over as a child filling the space above the buttons; the
    // previous central widget is freed.
    void SetCentralWidget(QWidget *Widget);
    const TKestPalette &GetPalette() const { return FPalette; }
    void SetPalette(const TKestPalette &Palette);
    bool GetAutoHiding() const { return FAutoHiding; }
    void SetAutoHiding(bool AutoHiding) { FAutoHiding = AutoHiding; }
    // The style element that paints the background; without one in the style book the
    // palette's window colour is filled inside a frame of its dark colour.
    QString GetStyleLookup() const { return FStyleLookup; }
    void SetStyleLookup(const QString &Name);

    // Shows or hides the button row and the grip strip under the central widget; hidden,
    // the central widget takes the whole popup (a list that closes by its own clicks).
    void SetButtonAreaVisible(bool Visible);
    bool IsButtonAreaVisible() const;

    QAbstractButton *GetOkButton() const;
    QAbstractButton *GetCancelButton() const;
    QAbstractButton *GetCloseButton() const;

    void Popup(const QPoint &ScreenTopLeft);
    bool IsOpen() const { return FOpen; }
    // Hides the popup; Closed follows when it was open.
    void ClosePopup();
    // The mouse press being delivered is the one that closed the popup.
    bool ClosedByThisPress() const { return FClosingPress; }

    // Each closes the popup; subclasses add what the button means.
    virtual void OkClick();
    virtual void CancelClick();
    virtual void CloseClick();

protected:
    // After an open popup closed.
    virtual void Closed() {}
    // The user went elsewhere (see above): closes while auto-hiding.
    virtual void Deactivated();

    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    // The window system closing the popup (Alt+F4) is a Cancel.
    void closeEvent(QCloseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    TKestSpeedButton *MakeButton(const QString &Caption, bool Visible, void (TKestPopupBase::*Click)());
    bool IsInside(const QWidget *Widget) const;
    void PlaceOnScreen(const QPoint &ScreenTopLeft);
    void WatchApplication(bool On);

    QPointer<QWidget> FOwner;
    QBoxLayout *FLayout = nullptr;          // owned by the popup (Qt parent)
    QWidget *FButtonRow = nullptr;          // child of the popup
    TKestSpeedButton *FOkButton = nullptr;  // children of the button row
    TKestSpeedButton *FCancelButton = nullptr;
    TKestSpeedButton *FCloseButton = nullptr;
    QWidget *FCentralWidget = nullptr;      // child of the popup
    QWidget *FPanel = nullptr;              // the grip strip, child of the popup
    QSizeGrip *FGrip = nullptr;             // child of the strip
    TKestPalette FPalette;
    QString FStyleLookup;
    bool FAutoHiding = true;
    bool FOpen = false;
    bool FWatching = false;
    bool FClosingPress = false;
    bool FActivated = false; // the popup has had the activation since it opened
};
