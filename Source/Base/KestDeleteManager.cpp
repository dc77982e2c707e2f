#include "KestDeleteManager.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>

#include "KestAssert.h"
#include "KestGraphicControl.h"
#include "KestGraphicPrimitive.h"
#include "KestMessageManager.h"

namespace {

std::unique_ptr<TDeleteManager> &ManagerHolder()
{
    // The message manager is created first so that it outlives the holder: the
    // delete manager unsubscribes from it when it goes.
    TMessageManager::DefaultManager();
    static std::unique_ptr<TDeleteManager> Holder;
    return Holder;
}

// Runs while the application object still exists, after its event loop ended.
void FreeAtApplicationEnd()
{
    TDeleteManager::UnInitialize();
}

} // namespace

TDeleteManager::TDeleteManager()
{
    FIdleId = TMessageManager::DefaultManager().SubscribeToMessage(TMessageKind::Idle,
                                                                   [this](const TMessage &) { Flush(); });
    // Idle is sent when the event loop is about to wait; the zero timer also frees the
    // queue when events keep arriving, as in a nested loop that is never idle.
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(0);
    QObject::connect(&FFlushTimer, &QTimer::timeout, [this] { Flush(); });
    if (QCoreApplication *App = QCoreApplication::instance())
        QObject::connect(App, &QCoreApplication::aboutToQuit, &FFlushTimer, [this] { Flush(); });
    static bool PostRoutineAdded = false;
    if (!PostRoutineAdded) {
        qAddPostRoutine(FreeAtApplicationEnd);
        PostRoutineAdded = true;
    }
}

TDeleteManager::~TDeleteManager()
{
    TMessageManager::DefaultManager().Unsubscribe(TMessageKind::Idle, FIdleId);
    // Objects freed here may queue more; free until nothing is left.
    while (!FDeleteLaterObjects.empty())
        Flush();
}

TDeleteManager &TDeleteManager::DeleteManagerInstance()
{
    std::unique_ptr<TDeleteManager> &Holder = ManagerHolder();
    if (!Holder)
        Holder.reset(new TDeleteManager());
    return *Holder;
}

void TDeleteManager::UnInitialize()
{
    std::unique_ptr<TDeleteManager> &Holder = ManagerHolder();
    if (!Holder)
        return;
    // What the freed objects queue in their destructors is freed here as well.
    while (Holder->Count() > 0)
        Holder->Flush();
    Holder.reset();
}

bool TDeleteManager::IsQueued(const void *Object) const
{
    return std::any_of(FDeleteLaterObjects.begin(), FDeleteLaterObjects.end(), [Object](const TEntry &E) {
        // A QObject freed elsewhere may have left its address to a new object.
        return E.Owned.get() == Object && (!E.Guarded || E.Guard || E.IsPrimitive);
    });
}

void TDeleteManager::Add(TOwned Owned, QObject *Guard, bool IsPrimitive)
{
    FDeleteLaterObjects.push_back(TEntry{std::move(Owned), Guard != nullptr, Guard, IsPrimitive});
    ScheduleFlush();
}

void TDeleteManager::ScheduleFlush()
{
    if (QCoreApplication::instance() && !FFlushTimer.isActive())
        FFlushTimer.start();
}

void TDeleteManager::Queue(QObject *Object)
{
    if (!Object || IsQueued(Object))
        return;
    Add(TOwned(Object, [](void *P) { delete static_cast<QObject *>(P); }), Object);
}

void TDeleteManager::Queue(TKestGraphicPrimitive *Primitive)
{
    if (!Primitive || IsQueued(Primitive))
        return;
    TKestGraphicControl *Host = Primitive->GraphicControl();
    // The root belongs to its host; it is replaced through the host, not queued.
    KEST_ASSERT(!Host || Host->RootGP() != Primitive);
    // The place it took is repainted: hiding and detaching it invalidate nothing.
    if (Primitive->GetVisibility())
        Primitive->Update(TRect(0, 0, Primitive->GetWidth(), Primitive->GetHeight()));
    Primitive->SetVisibility(false);
    Primitive->SetParentGP(nullptr);
    Add(TOwned(Primitive, [](void *P) { delete static_cast<TKestGraphicPrimitive *>(P); }), Host, true);
}

void TDeleteManager::FreeEntries(std::vector<TEntry> &Entries)
{
    // One at a time: freeing a QObject may free a later entry with it (a child), which
    // its guard then shows.
    for (TEntry &Entry : Entries) {
        if (!Entry.Guarded || Entry.Guard) {
            Entry.Owned.reset();
            continue;
        }
        // A QObject already freed elsewhere; a primitive whose host is gone cannot be
        // destroyed safely, since it tells its host on destruction.
        if (Entry.IsPrimitive)
            qWarning("A primitive queued for deletion outlived its host control and is not freed");
        (void)Entry.Owned.release();
    }
    Entries.clear();
}

void TDeleteManager::Flush()
{
    std::vector<TEntry> Entries;
    Entries.swap(FDeleteLaterObjects);
    FreeEntries(Entries);
}

void TDeleteManager::FreeQueuedPrimitivesOf(const TKestGraphicControl *Control)
{
    if (std::unique_ptr<TDeleteManager> &Holder = ManagerHolder())
        Holder->FreePrimitivesOf(Control);
}

void TDeleteManager::FreePrimitivesOf(const TKestGraphicControl *Control)
{
    std::vector<TEntry> Freed;
    std::vector<TEntry> Kept;
    for (TEntry &Entry : FDeleteLaterObjects) {
        const bool OfControl = Entry.IsPrimitive && Entry.Guarded && Entry.Guard.data() == Control;
        (OfControl ? Freed : Kept).push_back(std::move(Entry));
    }
    FDeleteLaterObjects.swap(Kept);
    FreeEntries(Freed);
}

void DeleteLater(QObject *Object)
{
    TDeleteManager::DeleteManagerInstance().Queue(Object);
}

void DeleteLater(TKestGraphicPrimitive *Primitive)
{
    TDeleteManager::DeleteManagerInstance().Queue(Primitive);
}
