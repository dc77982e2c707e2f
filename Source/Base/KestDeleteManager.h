#pragma once

// Deferred deletion: code that must get rid of an object from inside one of that
// object's own event handlers queues it with DeleteLater; the object is freed on the
// next idle message of the application (also when that idle comes from a nested
// message loop), never inside the handler that queued it.
//
// The queue owns what is queued; an object queued twice is freed once. Objects still
// queued when the application quits are freed while the application object exists
// (on aboutToQuit and from a post routine), never in static destruction.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class TKestGraphicControl;
class TKestGraphicPrimitive;

class TDeleteManager
{
public:
    ~TDeleteManager();

    TDeleteManager(const TDeleteManager &) = delete;
    TDeleteManager &operator=(const TDeleteManager &) = delete;

    // The process-wide manager, created on first use.
    static TDeleteManager &DeleteManagerInstance();
    // Frees everything still queued (and what their destructors queue), then the
    // manager; the next use creates a new one. Runs when the application quits.
    static void UnInitialize();

    // A QObject is freed only if it is still alive when its turn comes.
    void Queue(QObject *Object);
    // Detaches Primitive from its parent (taking it over) and hides it; the place it
    // took on screen is repainted.
    void Queue(TKestGraphicPrimitive *Primitive);
    template <typename T>
    void Queue(std::unique_ptr<T> Object)
    {
        if (!Object || IsQueued(Object.get()))
            return;
        Add(TOwned(Object.release(), [](void *P) { delete static_cast<T *>(P); }));
    }

    bool IsQueued(const void *Object) const;
    int Count() const { return int(FDeleteLaterObjects.size()); }
    // Frees everything queued now; what their destructors queue waits for the next turn.
    void Flush();
    // Frees now the queued primitives of Control, whose destruction is about to begin:
    // they refer to their host while they are destroyed.
    void FreePrimitivesOf(const TKestGraphicControl *Control);
    // The same on the existing manager; nothing when none was created.
    static void FreeQueuedPrimitivesOf(const TKestGraphicControl *Control);

private:
    using TOwned = std::unique_ptr<void, void (*)(void *)>;
    struct TEntry
    {
        TOwned Owned;
        // When set, the object is freed only while Guard is alive: for a QObject the
        // object itself, for a primitive its host control.
        bool Guarded = false;
        QPointer<QObject> Guard;
        bool IsPrimitive = false;
    };

    TDeleteManager();
    void Add(TOwned Owned, QObject *Guard = nullptr, bool IsPrimitive = false);
    void ScheduleFlush();
    static void FreeEntries(std::vector<TEntry> &Entries);

    int FIdleId = 0;
    std::vector<TEntry> FDeleteLaterObjects;
    QTimer FFlushTimer;
};

void DeleteLater(QObject *Object);
void DeleteLater(TKestGraphicPrimitive *Primitive);
template <typename T>
void DeleteLater(std::unique_ptr<T> Object)
{
    TDeleteManager::DeleteManagerInstance().Queue(std::move(Object));
}
