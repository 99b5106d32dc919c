#include "driver/cfg/ZDevLayout.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "driver/cfg/IDevCfg.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <map>

namespace Drv {

namespace {

// The catalogue and both caches: read threads of several tablets fill them.
QMutex g_lock;
Json::Value g_layouts;
std::map<QString, sDevLayout> g_devCache;
std::map<int, int> g_eraserCache;
std::atomic<uint64_t> g_generation{0};

ZQX::RECT ReadRect(const Json::Value& pos)
{
    ZQX::RECT r;
    r.left = ZJson::Int(pos, "left");
    r.top = ZJson::Int(pos, "top");
    r.right = ZJson::Int(pos, "right");
    r.bottom = ZJson::Int(pos, "bottom");
    return r;
}

void ReadKeys(const Json::Value& keys, int count, bool withCode1, std::vector<sDevKey>& out)
{
    for (int n = 0; n < count; ++n) {
        const std::string name = "key" + std::to_string(n);
        const Json::Value& k = ZJson::Member(keys, name.c_str());
        if (!k.isObject())
            continue;
        sDevKey key;
        key.Pos = ReadRect(ZJson::Member(k, "Pos"));
        key.KeyNum = n;
        key.KeyCode0 = uint8_t(ZJson::Int(k, "KeyCode0"));
        key.KeyCode1 = withCode1 ? uint8_t(ZJson::Int(k, "KeyCode1")) : 0;
        key.FuncType = ZJson::Int(k, "FuncType");
        key.Name = ZJson::String(k, "Name", QStringLiteral(""));
        out.push_back(key);
    }
}

std::vector<ZQX::RECT> Split(const ZQX::RECT& r, int n, bool columns)
{
    if (n < 2)
        n = 1;
    const int whole = columns ? r.right - r.left : r.bottom - r.top;
    const int q = whole / n;
    const int m = whole % n;
    std::vector<ZQX::RECT> parts;
    int at = columns ? r.left : r.top;
    for (int i = 0; i < n; ++i) {
        const int size = q + (i < m ? 1 : 0);
        ZQX::RECT p = r;
        if (columns) {
            p.left = at;
            p.right = at + size;
        } else {
            p.top = at;
            p.bottom = at + size;
        }
        at += size;
        parts.push_back(p);
    }
    return parts;
}

bool Contains(const ZQX::RECT& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

} // namespace

bool ZDevLayout::LoadConfig()
{
    ZUnZip zip;
    QByteArray text;
    if (zip.OpenZip(ZGlobal::GetAppPath() + "/data.rs"))
        text = zip.GetZipItemData("TabletLayout.dt");
    return LoadFromMemory(text);
}

bool ZDevLayout::LoadFromMemory(const QByteArray& text)
{
    Json::Value cfg;
    const bool ok = !text.isEmpty() && ZGlobal::JsonFromMemory(text, cfg, 1) && cfg.isObject();
    QMutexLocker lock(&g_lock);
    g_layouts = ok ? cfg : Json::Value();
    g_devCache.clear();
    g_eraserCache.clear();
    ++g_generation;
    return ok;
}

uint64_t ZDevLayout::Generation() { return g_generation.load(); }

bool ZDevLayout::GetDevMarkInfo(QString name, sDevLayout& layout)
{
    name = name.toUpper();
    {
        QMutexLocker lock(&g_lock);
        auto cached = g_devCache.find(name);
        if (cached != g_devCache.end()) {
            layout = cached->second;
            return true;
        }
    }
    Json::Value dev;
    {
        QMutexLocker lock(&g_lock);
        const std::string key = name.toStdString();
        dev = ZJson::Member(g_layouts, key.c_str());
    }
    if (!dev.isObject())
        return false;
    sDevLayout l;
    const Json::Value& size = ZJson::Member(dev, "Size");
    l.width = ZJson::Int(size, "width");
    l.height = ZJson::Int(size, "height");
    l.WorkArea = ReadRect(ZJson::Member(ZJson::Member(dev, "WorkArea"), "Pos"));
    ReadKeys(ZJson::Member(dev, "HKeys"), 50, false, l.HKeys);
    ReadKeys(ZJson::Member(dev, "MKeys"), 10, true, l.MKeys);
    const Json::Value& strip = ZJson::Member(dev, "SKeyArea");
    if (!strip.isNull()) {
        const ZQX::RECT s = ReadRect(ZJson::Member(strip, "Pos"));
        sDevCfg cfg;
        IDevCfg::GetDevCfgInfo(name, cfg);
        const ZQX::RECT band{l.WorkArea.left, l.WorkArea.top, l.WorkArea.right,
                             l.WorkArea.top + (s.bottom - s.top)};
        const int count = cfg.skeyNum < 1 ? 1 : cfg.skeyNum;
        const bool wide = (s.right - s.left) >= (s.bottom - s.top);
        for (const ZQX::RECT& part : wide ? SplitRect_Column(band, count) : SplitRect_Row(band, count)) {
            sDevKey key;
            key.Pos = part;
            key.KeyNum = -1;
            l.SKeys.push_back(key);
        }
    }
    QMutexLocker lock(&g_lock);
    g_devCache[name] = l;
    layout = l;
    return true;
}

bool ZDevLayout::GetDevKeyByKeyCode(const QString& name, uint8_t code, sDevKey& key)
{
    sDevLayout l;
    if (!GetDevMarkInfo(name, l))
        return false;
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
    QMutexLocker lock(&g_lock);
    auto cached = g_eraserCache.find(pen);
    if (cached != g_eraserCache.end())
        return cached->second;
    if (!g_layouts.isObject())
        return -1;
    for (const std::string& member : g_layouts.getMemberNames()) {   // sorted by name
        const Json::Value& entry = g_layouts[member];
        if (!entry.isObject() || !entry.isMember("PenID") || ZJson::Int(entry, "PenID", -1) != pen)
            continue;
        const Json::Value& keys = ZJson::Member(entry, "HKeys");
        if (!keys.isObject())
            continue;
        for (int n = 0; n < 50; ++n) {
            const std::string k = "key" + std::to_string(n);
            if (ZJson::Int(ZJson::Member(keys, k.c_str()), "FuncType") == 3) {
                g_eraserCache[pen] = n;
                return n;
            }
        }
    }
    return -1;
}

int ZDevLayout::SKeyHitTest(const QString& name, int x, int y, int maxX, int maxY)
{
    sDevLayout l;
    if (!GetDevMarkInfo(name, l))
        return -1;
    return SKeyHitTest(l, x, y, maxX, maxY);
}

int ZDevLayout::SKeyHitTest(const sDevLayout& l, int x, int y, int maxX, int maxY)
{
    if (maxX <= 0 || maxY <= 0)
        return -1;
    const ZQX::RECT& wa = l.WorkArea;
    const int px = int(wa.left + int64_t(wa.right - wa.left) * x / maxX);
    const int py = int(wa.top + int64_t(wa.bottom - wa.top) * y / maxY);
    for (size_t i = 0; i < l.SKeys.size(); ++i)
        if (Contains(l.SKeys[i].Pos, px, py))
            return int(i);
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
    const int64_t h = l.SKeys.empty() ? 0 : l.SKeys.front().Pos.bottom - l.SKeys.front().Pos.top;
    // A layout without a work-area height has no strip to leave out.
    const int64_t m = H > 0 ? int64_t(maxY) * (H - h) / H : maxY;
    return x >= 0 && x <= maxX && y >= maxY - m && y <= maxY;
}

std::vector<ZQX::RECT> ZDevLayout::SplitRect_Column(const ZQX::RECT& r, int n) { return Split(r, n, true); }
std::vector<ZQX::RECT> ZDevLayout::SplitRect_Row(const ZQX::RECT& r, int n) { return Split(r, n, false); }

} // namespace Drv
