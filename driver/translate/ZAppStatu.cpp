#include "driver/translate/ZAppStatu.h"

#include "driver/cfg/ZEKConfig.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>

namespace Drv {

namespace {

QMutex g_lock;
std::map<QString, int> g_mapAppBrush;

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
    QMutexLocker lock(&g_lock);
    auto it = g_mapAppBrush.find(key);
    return it == g_mapAppBrush.end() ? kPen : it->second;
}

void ZAppStatu::SwitchBrush(const QString& app, bool ownSettings)
{
    const QString key = AppKey(ownSettings, app);
    QMutexLocker lock(&g_lock);
    auto it = g_mapAppBrush.find(key);
    if (it == g_mapAppBrush.end())
        g_mapAppBrush[key] = kEraser;
    else
        it->second = it->second == kEraser ? kPen : kEraser;
}

void ZAppStatu::SetEraser(const QString& app, bool ownSettings, bool eraser)
{
    const QString key = AppKey(ownSettings, app);
    QMutexLocker lock(&g_lock);
    g_mapAppBrush[key] = eraser ? kEraser : kPen;
}

void ZAppStatu::Clear()
{
    QMutexLocker lock(&g_lock);
    g_mapAppBrush.clear();
}

} // namespace Drv
