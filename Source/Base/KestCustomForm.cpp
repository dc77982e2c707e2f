#include "KestCustomForm.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include "KestAssert.h"
#include "KestMessageLoop.h"
#include "KestRounding.h"

#include <memory>

TKestCustomForm::TKestCustomForm(QWidget *Owner, bool Frameless)
    : QWidget(Owner), FNativeFrameless(Frameless)
{
    setWindowFlags(FormFlags());
}

TKestCustomForm::~TKestCustomForm() = default;

Qt::WindowFlags TKestCustomForm::FormFlags() const
{
    Qt::WindowFlags Flags = Qt::Tool;
    if (FNativeFrameless)
        Flags |= Qt::FramelessWindowHint;
    return Flags;
}

void TKestCustomForm::SetNativeFrameless(bool Value)
{
    if (Value == FNativeFrameless)
        return;
    FNativeFrameless = Value;
    // New flags re-create the native window, which hides it.
    const bool WasVisible = isVisible();
    setWindowFlags(FormFlags());
    if (WasVisible)
        show();
}

float TKestCustomForm::GetScreenScale() const
{
    const qreal Scale = devicePixelRatioF();
    return Scale > 0 ? float(Scale) : 1.0f;
}

TRect TKestCustomForm::GetScaledBounds() const
{
    const float Scale = GetScreenScale();
    const QPoint Pos = pos();
    return TRect(Pos.x(), Pos.y(), Pos.x() + RoundHalfEven(double(width()) * Scale),
                 Pos.y() + RoundHalfEven(double(height()) * Scale));
}

void TKestCustomForm::SetScaledPosition(const TRect &Rect)
{
    const float Scale = GetScreenScale();
    move(Rect.Left, Rect.Top);
    resize(RoundHalfEven(double(Rect.Width()) / Scale), RoundHalfEven(double(Rect.Height()) / Scale));
}

namespace {

// Moves a window with the mouse: on each move the window goes to the mouse's global
// position minus the offset the press had inside it.
class TWindowFollower
{
public:
    TWindowFollower(QWidget *Window, const QPoint &PressPos)
        : FWindow(Window), FOffset(PressPos - Window->pos()),
          FFilter([this](QObject *, QEvent *Event) {
              if (Event->type() == QEvent::MouseMove && FWindow) {
                  const auto *Move = static_cast<const QMouseEvent *>(Event);
                  if (Move->buttons() != Qt::NoButton)
                      FWindow->move(Move->globalPosition().toPoint() - FOffset);
              }
              return false;
          })
    {
    }

private:
    QPointer<QWidget> FWindow;
    QPoint FOffset;
    TKestEventFilter FFilter;
};

bool StartSystemMove(QWidget *Form)
{
    QWindow *Window = Form->windowHandle();
    return Window && Form->isVisible() && Window->startSystemMove();
}

} // namespace

void TKestCustomForm::StartDrag(QWidget *Form, const TPoint &Pos)
{
    KEST_ASSERT(Form);
    // A release already queued ends the drag at once.
    QCoreApplication::processEvents();
    std::unique_ptr<TWindowFollower> Follower;
    if (!StartSystemMove(Form))
        Follower = std::make_unique<TWindowFollower>(Form, Pos.ToQPoint());
    TKestDragWindowMessageLoop Loop;
    Loop.Run();
}

// ---------------------------------------------------------------------------------

TKestPopup::TKestPopup(QWidget *Parent) : QWidget(Parent, Qt::Popup)
{
}

TKestPopup::~TKestPopup() = default;
