/*
 * Keeps an action's own text, icon and checkable flag and passes them on to QAction, so menus show
 * the same state. Triggering runs OnExecute, if set, with the action as sender. An icon can be
 * made late: a stored source waits until GetIcon runs it.
 */
#include "KestGridAction.h"

#include <QIcon>
#include <QPixmap>

#include <exception>
#include <utility>

#include "KestMessageHook.h"

TKestAction::TKestAction(QObject *AOwner) : QAction(AOwner)
{
    setVisible(true);
    setEnabled(true);
    setCheckable(false);
    setChecked(false);
    // Triggered from a shortcut or menu event: an exception must not unwind into Qt's
    // event loop, so it is shown as the event loop shows errors.
    connect(this, &QAction::triggered, this, [this] {
        if (!OnExecute)
            return;
        try {
            OnExecute(this);
        } catch (const std::exception &E) {
            ShowMessage(TKestMessageKind::mkError, QString::fromUtf8(E.what()));
        }
    });
}

TKestAction::~TKestAction() = default;

std::unique_ptr<TKestAction> TKestAction::CreateAction(int ID, const QString &Text, const QKeySequence &ShortCut,
                                                       TExecuteEvent OnExecute)
{
    auto Action = std::make_unique<TKestAction>();
    Action->SetText(Text);
    Action->setShortcut(ShortCut);
    Action->OnExecute = std::move(OnExecute);
    Action->SetID(ID);
    return Action;
}

void TKestAction::SetText(const QString &Value)
{
    FText = Value;
    setText(Value);
}

const QImage &TKestAction::GetIcon()
{
    // SetIcon clears the source, so it runs once and later calls return the stored image.
    if (FIconSource)
        SetIcon(FIconSource());
    return FIcon;
}

void TKestAction::SetIcon(const QImage &Icon)
{
    // Also drops a source still waiting, which would otherwise replace this image at the next
    // GetIcon.
    FIconSource = nullptr;
    FIcon = Icon.isNull() ? QImage() : Icon.copy();
    setIcon(FIcon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(FIcon)));
}

void TKestAction::SetIconSource(TIconSource Source)
{
    // The old icon stays until GetIcon runs the new source.
    FIconSource = std::move(Source);
}

void TKestAction::SetCheckable(bool Value)
{
    FCheckable = Value;
    setCheckable(Value);
}
