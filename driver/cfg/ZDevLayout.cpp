/*
 * Serves device layouts from the settings library's catalogue and places tablet points against
 * them. A lookup by name builds the layout once, cuts the soft-key strip into keys and caches the
 * result; the key search and both hit tests start from that layout. Layouts and eraser keys share
 * one lock and one generation, and a lookup that finds another generation empties both caches. The
 * catalogue itself is read outside the lock.
 */
#include "driver/cfg/ZDevLayout.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/ZGlobal.h"
#include "driver/cfg/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>

namespace Drv {

namespace {

// Layouts and eraser keys of one catalogue generation: read threads of
// several tablets fill them.
QMutex g_layoutLock;
uint64_t g_cacheGeneration = 0;
std::map<QString, sDevLayout> g_devCache;
std::map<int, int> g_eraserCache;

// Empties the caches when the catalogue was loaded again; the caller holds g_layoutLock.
void Refresh(uint64_t generation)
{
    if (g_cacheGeneration == generation)
        return;
    g_devCache.clear();
    g_eraserCache.clear();
    g_cacheGeneration = generation;
}

// Reads "key0" up to "key<count-1>" and skips the numbers that are missing, so a position in `out`
// is not the key's number. With only key0 and key2 present, `out` has two elements whose KeyNum is
// 0 and 2.
void ReadKeys(const Json::Value& keys, int count, bool withCode1, std::vector<sDevKey>& out)
{
    for (int n = 0; n < count; ++n) {
        const std::string name = "key" + std::to_string(n);
        const Json::Value& k = ZJson::Member(keys, name.c_str());
        if (!k.isObject())
            continue;
        out.push_back(IDevLayout::ReadKey(k, withCode1));
        out.back().KeyNum = n;
    }
}

// All four edges count as inside. On an edge that two soft keys share, the hit test takes the
// earlier key.
bool Contains(const ZQX::RECT& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

} // namespace

bool ZDevLayout::LoadConfig(QString* why)
{
    return IDevLayout::LoadDevMarkInfo(ZGlobal::GetAppPath() + "/data.rs", why);
}

bool ZDevLayout::LoadFromMemory(const QByteArray& text) { return IDevLayout::LoadFromMemory(text); }

uint64_t ZDevLayout::Generation() { return IDevLayout::Generation(); }

bool ZDevLayout::GetDevMarkInfo(QString name, sDevLayout& layout)
{
    name = name.toUpper();
    const uint64_t generation = IDevLayout::Generation();
    {
        QMutexLocker lock(&g_layoutLock);
        Refresh(generation);
        auto cached = g_devCache.find(name);
        if (cached != g_devCache.end()) {
            layout = cached->second;
            return true;
        }
    }
    const Json::Value dev = IDevLayout::Entry(name);
    if (!dev.isObject())
        return false;
    sDevLayout l;
    const Json::Value& size = ZJson::Member(dev, "Size");
    l.width = ZJson::Int(size, "width");
    l.height = ZJson::Int(size, "height");
    l.WorkArea = IDevLayout::ReadRect(ZJson::Member(ZJson::Member(dev, "WorkArea"), "Pos"));
    ReadKeys(ZJson::Member(dev, "HKeys"), 50, false, l.HKeys);
    ReadKeys(ZJson::Member(dev, "MKeys"), 10, true, l.MKeys);
    const Json::Value& strip = ZJson::Member(dev, "SKeyArea");
    if (!strip.isNull()) {
        // The strip's keys lie along the top of the work area, as high as the strip.
        const ZQX::RECT s = IDevLayout::ReadRect(ZJson::Member(strip, "Pos"));
        // The number of soft keys comes from the capability catalogue and stays fixed in the
        // cached layout. That catalogue has to be loaded before the first layout lookup, because
        // loading it alone does not empty this cache.
        sDevCfg cfg;
        IDevCfg::GetDevCfgInfo(name, cfg);
        // Only the strip's height is used, not its own position: a work area starting at 100 and a
        // strip from 10 to 40 give a band from 100 to 130.
        const ZQX::RECT band{l.WorkArea.left, l.WorkArea.top, l.WorkArea.right,
                             l.WorkArea.top + (s.bottom - s.top)};
        // The flag asks for columns when the strip is at least as wide as it is high, for rows
        // otherwise.
        for (const ZQX::RECT& part : IDevLayout::Split(band, cfg.skeyNum, s.right - s.left >= s.bottom - s.top)) {
            sDevKey key;
            key.Pos = part;
            key.KeyNum = -1;
            l.SKeys.push_back(key);
        }
    }
    QMutexLocker lock(&g_layoutLock);
    // Another thread may have moved the caches to a different generation while this layout was
    // built. Refreshing with the generation taken at the start keeps layouts of two generations
    // from mixing; the next lookup under a newer one empties them again.
    Refresh(generation);
    g_devCache[name] = l;
    layout = l;
    return true;
}

bool ZDevLayout::GetDevKeyByKeyCode(const QString& name, uint8_t code, sDevKey& key)
{
    sDevLayout l;
    if (!GetDevMarkInfo(name, l))
        return false;
    // Hard keys were read without a second code, so only KeyCode0 is compared here, while a dial
    // key matches on either code.
    for (const sDevKey& k : l.HKeys) {
        if (k.KeyCode0 == code) {
            key = k;
            return true;
        }
    }
    for (const sDevKey& k : l.MKeys) {
        if (k.KeyCode0 == code || k.KeyCode1 == code) {
            key = k;
            return true;
        }
    }
    return false;
}

int ZDevLayout::GetEraserKeyIndex(int pen)
{
    const uint64_t generation = IDevLayout::Generation();
    {
        QMutexLocker lock(&g_layoutLock);
        Refresh(generation);
        auto cached = g_eraserCache.find(pen);
        if (cached != g_eraserCache.end())
            return cached->second;
    }
    const int key = IDevLayout::GetEraserKeyIndex(pen);
    if (key < 0)
        return key;   // not cached: a pen the catalogue does not know
    QMutexLocker lock(&g_layoutLock);
    Refresh(generation);
    g_eraserCache[pen] = key;
    return key;
}

int ZDevLayout::SKeyHitTest(const QString& name, int x, int y, int maxX, int maxY)
{
    sDevLayout l;
    if (!GetDevMarkInfo(name, l))
        return -1;
    return SKeyHitTest(l, x, y, maxX, maxY);
}

// Works on a layout the caller already holds, without a lookup or the lock.
int ZDevLayout::SKeyHitTest(const sDevLayout& l, int x, int y, int maxX, int maxY)
{
    if (maxX <= 0 || maxY <= 0)
        return -1;
    const ZQX::RECT& wa = l.WorkArea;
    // Scales the tablet point into layout units, in 64 bits so that the product does not overflow.
    // With a work area from 100 to 500 and maxX 1000, x = 250 gives 100 + 400 * 250 / 1000 = 200.
    const int px = int(wa.left + int64_t(wa.right - wa.left) * x / maxX);
    const int py = int(wa.top + int64_t(wa.bottom - wa.top) * y / maxY);
    for (size_t i = 0; i < l.SKeys.size(); ++i)
        if (Contains(l.SKeys[i].Pos, px, py))
            return int(i);
    // No key was hit. At or below the first key's bottom edge the point is outside the strip;
    // above it, it counts as between keys.
    if (l.SKeys.empty() || py >= l.SKeys.front().Pos.bottom)
        return -1;
    return -2;
}

bool ZDevLayout::PtInWorkArea(const QString& name, int x, int y, int maxX, int maxY)
{
    sDevLayout l;
    if (!GetDevMarkInfo(name, l))
        return false;
    const int64_t H = l.WorkArea.bottom - l.WorkArea.top;
    // The height of the first soft key stands for the strip's height; without soft keys nothing is
    // left out.
    const int64_t h = l.SKeys.empty() ? 0 : l.SKeys.front().Pos.bottom - l.SKeys.front().Pos.top;
    // A layout without a work-area height has no strip to leave out.
    const int64_t m = H > 0 ? int64_t(maxY) * (H - h) / H : maxY;
    // `m` is the tablet height that remains below the strip. With H = 200, h = 20 and maxY = 1000
    // it is 900, so y = 100 is the first row accepted and 99 is refused.
    return x >= 0 && x <= maxX && y >= maxY - m && y <= maxY;
}

std::vector<ZQX::RECT> ZDevLayout::SplitRect_Column(const ZQX::RECT& r, int n) { return IDevLayout::Split(r, n, true); }
std::vector<ZQX::RECT> ZDevLayout::SplitRect_Row(const ZQX::RECT& r, int n) { return IDevLayout::Split(r, n, false); }

} // namespace Drv
