/*
 * Keeps, per application, whether the pen draws or erases, in one map guarded by a mutex. Writers
 * change the map and then move a change count under the same lock. A reader's Cache compares that
 * count first and goes to the map only when the count, the application or the settings flag
 * differs.
 */
#include "driver/translate/ZAppStatu.h"

#include "driver/cfg/ZEKConfig.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <map>

namespace Drv {

namespace {

QMutex g_brushLock;
std::map<QString, int> g_mapAppBrush;
std::atomic<quint64> g_changes{1};   // moves after every change, under g_brushLock

// Applications with their own settings keep their own brush; all others share one.
QString AppKey(bool ownSettings, const QString& app)
{
    return ownSettings ? app : QStringLiteral("Brush_AllApp");
}

} // namespace

int ZAppStatu::GetBrush(const QString& dev, const QString& app)
{
    return GetBrushOf(app, ZEKConfig::IsExistCfg(dev, app));
}

int ZAppStatu::GetBrushOf(const QString& app, bool ownSettings)
{
    const QString key = AppKey(ownSettings, app);
    QMutexLocker lock(&g_brushLock);
    auto it = g_mapAppBrush.find(key);
    // An unknown application reads as pen, and find adds no entry for it.
    return it == g_mapAppBrush.end() ? kPen : it->second;
}

void ZAppStatu::SwitchBrush(const QString& app, bool ownSettings)
{
    const QString key = AppKey(ownSettings, app);
    QMutexLocker lock(&g_brushLock);
    auto it = g_mapAppBrush.find(key);
    // No entry reads as pen, so the first switch has to store the eraser.
    if (it == g_mapAppBrush.end())
        g_mapAppBrush[key] = kEraser;
    else
        it->second = it->second == kEraser ? kPen : kEraser;
    g_changes.fetch_add(1, std::memory_order_release);
}

void ZAppStatu::SetEraser(const QString& app, bool ownSettings, bool eraser)
{
    const QString key = AppKey(ownSettings, app);
    QMutexLocker lock(&g_brushLock);
    g_mapAppBrush[key] = eraser ? kEraser : kPen;
    g_changes.fetch_add(1, std::memory_order_release);
}

void ZAppStatu::Clear()
{
    QMutexLocker lock(&g_brushLock);
    g_mapAppBrush.clear();
    g_changes.fetch_add(1, std::memory_order_release);
}

int ZAppStatu::Cache::Of(const QString& app, bool ownSettings)
{
    // Taken before the look-up: a change made meanwhile is looked up next time.
    const quint64 changes = g_changes.load(std::memory_order_acquire);
    // The count starts at 1 and m_changes at 0, so a new cache looks up on its first call even for
    // an empty application name.
    if (changes != m_changes || ownSettings != m_own || app != m_app) {
        m_brush = GetBrushOf(app, ownSettings);
        m_app = app;
        m_own = ownSettings;
        m_changes = changes;
    }
    return m_brush;
}

} // namespace Drv
