/*
 * Lists the displays and tells registered callbacks how the list changed. One shared State holds
 * two lists, the backend's own set and the last reading of Qt's screens, and a flag picks the one
 * that callers see. Functions that need the list go through EnsureReady first, which asks the
 * backend for a starting set and gets the watcher of Qt's signals installed. Refreshing, replacing
 * or restoring the list runs Diff under the lock and Notify after it is released, so a callback
 * may call back into these functions.
 */
#include "platform/PlatformDisplays.h"

#include "platform/PlatformBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <utility>

namespace Platform {
namespace Displays {
namespace {

using Registration = std::pair<ChangeCallback, void*>;

// The mutex is not recursive: code that holds it must not call a function here that locks it
// again, or the thread blocks itself.
struct State {
    QMutex mutex;
    bool envRead = false;
    bool replaced = false;
    std::vector<DisplayDesc> own;                      // the backend's set
    // Refreshed while the backend's set is shown too, so that RestoreSystemSet has a current list
    // to go back to.
    std::vector<DisplayDesc> qt;                       // last seen Qt screens
    std::vector<std::pair<QScreen*, quint32>> qtIds;   // stable ids per screen
    // Only grows, so ids are not reused: when screen 2 goes and another one comes, the new one
    // gets 3.
    quint32 nextQtId = 1;
    QPointer<QObject> watcher;
    bool watcherQueued = false;
    std::vector<Registration> callbacks;
};

State& S()
{
    static State s;
    return s;
}

bool OnMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to post to, so the caller counts as the
    // main thread and Notify delivers directly.
    return !app || QThread::currentThread() == app->thread();
}

quint32 QtIdLocked(State& s, QScreen* screen)
{
    for (const auto& p : s.qtIds)
        if (p.first == screen)
            return p.second;
    s.qtIds.emplace_back(screen, s.nextQtId++);
    return s.qtIds.back().second;
}

// Reads Qt's screens, primary first. Called with the lock held.
std::vector<DisplayDesc> ReadQtLocked(State& s)
{
    std::vector<DisplayDesc> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && screens.removeOne(primary))
        screens.prepend(primary);
    // Forget ids of screens that are gone.
    s.qtIds.erase(std::remove_if(s.qtIds.begin(), s.qtIds.end(),
                                 [&](const std::pair<QScreen*, quint32>& p) {
                                     // An entry left behind would hand its old id to a new screen
                                     // that happens to be allocated at the same address.
                                     return !screens.contains(p.first);
                                 }),
                  s.qtIds.end());
    for (QScreen* screen : screens) {
        DisplayDesc d;
        const QRect g = screen->geometry();
        d.id = QtIdLocked(s, screen);
        d.x = g.x();
        d.y = g.y();
        d.width = g.width();
        d.height = g.height();
        d.name = screen->model();
        out.push_back(d);
    }
    return out;
}

// Pairs displays by id alone, so the order of the lists does not matter. Qt's ids and the
// backend's numbering both start at 1: going from Qt screen 1 of 1920x1080 to a backend display 1
// of 1280x720, with the same origin and name, reports kDisplayResized for 1, not a removal and an
// addition. A display that moved and changed size gets one entry with 0x4 | 0x8 = 0xC.
std::vector<std::pair<quint32, quint32>> Diff(const std::vector<DisplayDesc>& before,
                                              const std::vector<DisplayDesc>& after)
{
    std::vector<std::pair<quint32, quint32>> changes;
    for (const DisplayDesc& a : after) {
        auto it = std::find_if(before.begin(), before.end(),
                               [&](const DisplayDesc& b) { return b.id == a.id; });
        if (it == before.end()) {
            changes.emplace_back(a.id, kDisplayAdded);
            continue;
        }
        quint32 flags = 0;
        if (it->x != a.x || it->y != a.y)
            flags |= kDisplayMoved;
        if (it->width != a.width || it->height != a.height)
            flags |= kDisplayResized;
        if (it->name != a.name)
            flags |= kDisplayRenamed;
        if (flags)
            changes.emplace_back(a.id, flags);
    }
    for (const DisplayDesc& b : before) {
        auto it = std::find_if(after.begin(), after.end(),
                               [&](const DisplayDesc& a) { return a.id == b.id; });
        if (it == after.end())
            changes.emplace_back(b.id, kDisplayRemoved);
    }
    return changes;
}

void Deliver(const std::vector<std::pair<quint32, quint32>>& changes)
{
    State& s = S();
    for (const auto& change : changes) {
        std::vector<Registration> regs;
        {
            // Copied anew for each change, so a callback registered during one change already
            // hears of the next in the same batch.
            QMutexLocker lock(&s.mutex);
            regs = s.callbacks;
        }
        for (const Registration& r : regs) {
            {
                // A callback may remove another one; skip those removed.
                QMutexLocker lock(&s.mutex);
                if (std::find(s.callbacks.begin(), s.callbacks.end(), r) == s.callbacks.end())
                    continue;
            }
            r.first(change.first, change.second, r.second);
        }
    }
}

void Notify(const std::vector<std::pair<quint32, quint32>>& changes)
{
    if (changes.empty())
        return;
    if (OnMainThread()) {
        Deliver(changes);
        return;
    }
    // The lambda keeps its own copy of the changes. By the time it runs, Active() may already show
    // a newer list than the one these changes led to.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [changes]() { Deliver(changes); },
                              Qt::QueuedConnection);
}

void RefreshQt();

void WatchScreen(QObject* watcher, QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, watcher, [] { RefreshQt(); });
}

// Main thread only: follows Qt's screen changes.
void InstallWatcher()
{
    State& s = S();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    {
        QMutexLocker lock(&s.mutex);
        // A direct and a queued call can both get here; the later one finds the watcher and
        // leaves, so the signals are not connected twice.
        if (!app || s.watcher)
            return;
        // As a child of the application it is deleted with it, which ends the connections made
        // with it as context and sets the QPointer to null.
        s.watcher = new QObject(app);
    }
    QObject* watcher = s.watcher;
    for (QScreen* screen : QGuiApplication::screens())
        WatchScreen(watcher, screen);
    QObject::connect(app, &QGuiApplication::screenAdded, watcher, [watcher](QScreen* screen) {
        WatchScreen(watcher, screen);
        RefreshQt();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, watcher, [] { RefreshQt(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, watcher, [] { RefreshQt(); });
    // Fills the Qt list for the screens that were there before the signals were connected. It
    // locks the mutex itself, so it has to come after the locked block.
    RefreshQt();
}

void RefreshQt()
{
    State& s = S();
    std::vector<std::pair<quint32, quint32>> changes;
    {
        QMutexLocker lock(&s.mutex);
        std::vector<DisplayDesc> now = ReadQtLocked(s);
        // While the backend's set is shown, changes to Qt's screens are stored but not announced,
        // since callers do not see them.
        if (!s.replaced)
            changes = Diff(s.qt, now);
        s.qt = std::move(now);
    }
    Notify(changes);
}

void Number(std::vector<DisplayDesc>& list)
{
    // The number comes from the position, not from a count of the zeros: ids 0, 7, 0 become 1, 7,
    // 3.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == 0)
            list[i].id = static_cast<quint32>(i + 1);
}

void EnsureReady()
{
    State& s = S();
    bool install = false;
    {
        QMutexLocker lock(&s.mutex);
        // The backend is asked once, with the lock held, so InitialDisplays must not call Active
        // or ReplaceSystemSet: they would wait for this same lock.
        if (!s.envRead) {
            s.envRead = true;
            std::vector<DisplayDesc> list;
            if (Backend::InitialDisplays(list)) {
                Number(list);
                s.replaced = true;
                s.own = std::move(list);
            }
        }
        // Without a GUI application nothing is installed and the next call tries again; until then
        // the Qt list stays empty.
        if (s.watcher || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        if (OnMainThread()) {
            install = true;
        } else {
            // Best effort until the main thread has installed the watcher.
            s.qt = ReadQtLocked(s);
            // One queued installation is enough, however many threads ask before it runs. The
            // reading stored above is also what its first Diff compares with, so screens already
            // seen are not announced as added.
            if (!s.watcherQueued) {
                s.watcherQueued = true;
                QMetaObject::invokeMethod(QCoreApplication::instance(), [] { InstallWatcher(); },
                                          Qt::QueuedConnection);
            }
        }
    }
    // Done after the lock is released, because InstallWatcher takes it.
    if (install)
        InstallWatcher();
}

} // namespace

std::vector<DisplayDesc> Active()
{
    EnsureReady();
    State& s = S();
    QMutexLocker lock(&s.mutex);
    return s.replaced ? s.own : s.qt;
}

QString NameOf(quint32 displayId)
{
    for (const DisplayDesc& d : Active())
        if (d.id == displayId)
            return d.name;
    return QString();
}

bool IsReplaced()
{
    EnsureReady();
    State& s = S();
    QMutexLocker lock(&s.mutex);
    return s.replaced;
}

void ReplaceSystemSet(const std::vector<DisplayDesc>& displays)
{
    // Takes in the backend's starting set first; otherwise a later call would read it and
    // overwrite the list given here.
    EnsureReady();
    std::vector<DisplayDesc> list = displays;
    Number(list);
    State& s = S();
    std::vector<std::pair<quint32, quint32>> changes;
    {
        QMutexLocker lock(&s.mutex);
        changes = Diff(s.replaced ? s.own : s.qt, list);
        s.replaced = true;
        s.own = std::move(list);
    }
    Notify(changes);
}

void RestoreSystemSet()
{
    EnsureReady();
    State& s = S();
    std::vector<std::pair<quint32, quint32>> changes;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.replaced)
            return;
        changes = Diff(s.own, s.qt);
        s.replaced = false;
        s.own.clear();
    }
    Notify(changes);
}

bool RegisterChangeCallback(ChangeCallback callback, void* userInfo)
{
    if (!callback)
        return false;
    // Comes before the callback is stored, so on the main thread the first reading of Qt's screens
    // is not reported to it as additions. A new callback learns the present displays from
    // Active().
    EnsureReady();
    State& s = S();
    QMutexLocker lock(&s.mutex);
    const Registration r(callback, userInfo);
    if (std::find(s.callbacks.begin(), s.callbacks.end(), r) != s.callbacks.end())
        return false;
    s.callbacks.push_back(r);
    return true;
}

bool RemoveChangeCallback(ChangeCallback callback, void* userInfo)
{
    State& s = S();
    QMutexLocker lock(&s.mutex);
    // Both the function and userInfo must match, since one function may be registered with several
    // userInfo values.
    auto it = std::find(s.callbacks.begin(), s.callbacks.end(), Registration(callback, userInfo));
    if (it == s.callbacks.end())
        return false;
    s.callbacks.erase(it);
    return true;
}

} // namespace Displays
} // namespace Platform
