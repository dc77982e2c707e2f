#pragma once

// TKestGlassButton: an ordinary button widget with the grid's glass look, for use outside
// the primitive tree. It shows an icon centred; while hovered or pressed a glass face is
// drawn behind it, and while pressed the face is darkened.

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

#include <functional>

class QAction;

class TKestGlassButton : public QAbstractButton
{
public:
    explicit TKestGlassButton(QWidget *AOwner = nullptr);

    const QImage &GetIcon() const { return FIcon; }
    bool IsMouseOver() const { return FMouseOver; }
    void SetIcon(const QImage &Icon);
    // Loads the named grid image and copies it into the icon.
    void SetIconFromResource(const QString &ResourceName);

    // Clicking triggers Action; the button follows its enabled and visible states.
    void SetAction(QAction *Action);
    QAction *GetAction() const { return FAction; }

    std::function<void(TKestGlassButton *Sender)> OnClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    void ActionChanged();

    QImage FIcon;
    QImage FBGGlass;
    QPointer<QAction> FAction; // not owned
    bool FMouseOver = false;
};
