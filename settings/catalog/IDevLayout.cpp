/*
 * Answers questions about device and pen drawings from one JSON tree: key positions, pictures, pen
 * ids and strip hits. LoadFromMemory replaces the tree and clears both caches, which hold values
 * derived from it. BuildLayout turns an entry into an sDevLayout on first use and keeps it. Key
 * counts come from IDevCfg and stay in that cached layout, so load the IDevCfg catalogue before
 * asking for layouts. The tree and the caches are used under one recursive mutex.
 */
#include "settings/catalog/IDevLayout.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"
#include "settings/catalog/IDevCfg.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// More strip keys than this come only from a damaged catalogue.
constexpr int kMaxStripKeys = 1024;
// Upper bound for probing "key0" to "key49"; a key with a higher number is not seen.
constexpr int kMaxHKeys = 50;

using Guard = std::lock_guard<std::recursive_mutex>;

std::recursive_mutex& LayoutMutex()
{
    static std::recursive_mutex m;
    return m;
}

Json::Value& Root()
{
    static Json::Value root;
    return root;
}

std::map<QString, sDevLayout>& LayoutCache()
{
    static std::map<QString, sDevLayout> cache;
    return cache;
}

std::atomic<uint64_t> g_generation{0};

std::map<int, QString>& PenCache()
{
    static std::map<int, QString> cache;
    return cache;
}

const Json::Value& Member(const Json::Value& obj, const QString& name)
{
    return ZJson::Member(obj, ZStrCoding::QStringToUTF8(name).c_str());
}

std::string KeyMember(int index) { return "key" + std::to_string(index); }

bool HasPenId(const Json::Value& e, int penId)
{
    const Json::Value& id = ZJson::Member(e, "PenID");
    // The number test comes first, so an entry without a numeric PenID is not taken for a pen.
    return ZJson::IsNumeric(id) && ZJson::ToInt(id) == penId;
}

// Layout of NAME; the caller holds the mutex.
bool BuildLayout(const QString& name, sDevLayout& layout)
{
    // Tree and cache are both asked in upper case, so "ab1" and "AB1" share one record.
    const QString NAME = name.toUpper();
    auto it = LayoutCache().find(NAME);
    if (it != LayoutCache().end()) {
        layout = it->second;
        return true;
    }
    const Json::Value& e = Member(Root(), NAME);
    if (!e.isObject())
        return false;

    layout.DevName = NAME;
    const Json::Value& size = ZJson::Member(e, "Size");
    layout.height = ZJson::Int(size, "height");
    layout.width = ZJson::Int(size, "width");
    layout.WorkArea = IDevLayout::ReadRect(ZJson::Member(ZJson::Member(e, "WorkArea"), "Pos"));
    layout.DevPicPath = IDevLayout::DevPic(NAME);

    const Json::Value& hkeys = ZJson::Member(e, "HKeys");
    for (int i = 0; i < kMaxHKeys; ++i) {
        const Json::Value& k = ZJson::Member(hkeys, KeyMember(i).c_str());
        // Numbers may have gaps. With only key0 and key2 present the list has two items, named by
        // 0 and 2, so a key's name and not its place in the list tells its number.
        if (!k.isNull()) {
            layout.HKeys.push_back(IDevLayout::ReadKey(k, false));
            layout.HKeys.back().KeyName = sDevLayout::HKeyName(i);
        }
    }

    sDevCfg_ForClient caps;
    // This takes the IDevCfg mutex while the layout mutex is held. IDevCfg never calls back into
    // this class, so the order of the two locks stays the same.
    IDevCfg::GetDevCfgInfo(NAME, caps);

    const Json::Value& mkeys = ZJson::Member(e, "MKeys");
    for (int i = 0; i < caps.mkeyNum; ++i) {
        const Json::Value& k = ZJson::Member(mkeys, KeyMember(i).c_str());
        if (!k.isNull()) {
            layout.MKeys.push_back(IDevLayout::ReadKey(k, true));
            layout.MKeys.back().KeyName = sDevLayout::MKeyName(i);
        }
    }

    const Json::Value& strip = ZJson::Member(e, "SKeyArea");
    if (!strip.isNull()) {
        const ZQX::RECT a = IDevLayout::ReadRect(ZJson::Member(strip, "Pos"));
        // The strip is cut along its longer side; a square one is cut into columns. A skeyNum of 0
        // still gives one band, because Split raises the count to 1.
        std::vector<ZQX::RECT> bands = IDevLayout::Split(a, caps.skeyNum, a.right - a.left >= a.bottom - a.top);
        for (size_t i = 0; i < bands.size(); ++i) {
            sDevKey key;
            key.KeyName = sDevLayout::SKeyName(static_cast<int>(i));
            key.Pos = bands[i];
            layout.SKeys.push_back(key);
        }
    }

    // Stored only when complete; an unknown name is not remembered and is looked up again next
    // time.
    LayoutCache()[NAME] = layout;
    return true;
}

QString RDCodeByPenID(int penId)
{
    auto it = PenCache().find(penId);
    if (it != PenCache().end())
        return it->second;
    QString result;
    if (Root().isObject()) {
        for (const std::string& member : Root().getMemberNames()) {
            // No break here, so the last member with this pen id gives the code.
            if (HasPenId(Root()[member], penId))
                result = ZStrCoding::Utf8ToQString(member);
        }
    }
    // Only hits are cached; an unknown id scans the whole tree on each call.
    if (!result.isEmpty())
        PenCache()[penId] = result;
    return result;
}

} // namespace

bool IDevLayout::LoadDevMarkInfo(QString* why) { return LoadDevMarkInfo(ZGlobal::GetResPath() + "/data.rs", why); }

bool IDevLayout::LoadDevMarkInfo(const QString& archive, QString* why)
{
    const QString entry = QStringLiteral("TabletLayout.dt");
    QString wrong;
    const bool ok = LoadFromMemory(ZUnZip::ReadEntry(archive, entry, &wrong), &wrong);
    if (!ok && why)
        *why = QStringLiteral("%1: %2: %3").arg(archive, entry, wrong);
    return ok;
}

bool IDevLayout::LoadFromMemory(const QByteArray& text, QString* why)
{
    Json::Value root;
    QString wrong;
    const bool ok = ZGlobal::JsonObjectFromMemory(text, root, 1, &wrong); // anything else leaves it null
    if (!ok && why && why->isEmpty())
        *why = wrong;
    Guard lock(LayoutMutex());
    Root().swap(root);
    // Both caches were derived from the old tree and would outlive it otherwise. They go even
    // after a failed load, which leaves the tree null.
    LayoutCache().clear();
    PenCache().clear();
    ++g_generation;
    return ok;
}

uint64_t IDevLayout::Generation() { return g_generation.load(); }

bool IDevLayout::GetDevMarkInfo(QString name, sDevLayout& layout)
{
    Guard lock(LayoutMutex());
    return BuildLayout(name, layout);
}

bool IDevLayout::GetPenMarkInfo(int penId, sDevLayout& layout)
{
    Guard lock(LayoutMutex());
    // One lock spans both steps, so a reload cannot slip in between finding the code and building
    // its layout.
    return BuildLayout(RDCodeByPenID(penId), layout);
}

QString IDevLayout::GetRDCodeByPenID(int penId)
{
    Guard lock(LayoutMutex());
    return RDCodeByPenID(penId);
}

int IDevLayout::GetPenIDByRDCode(QString rdCode)
{
    Guard lock(LayoutMutex());
    if (!Root().isObject())
        return 0;
    for (const std::string& member : Root().getMemberNames()) {
        if (ZStrCoding::Utf8ToQString(member).compare(rdCode, Qt::CaseInsensitive) != 0)
            continue;
        const Json::Value& id = ZJson::Member(Root()[member], "PenID");
        // A matching member without a PenID does not end the search; another spelling of the same
        // code may still have one.
        if (!id.isNull())
            return ZJson::ToInt(id);
    }
    return 0;
}

int IDevLayout::GetEraserKeyIndex(int penId)
{
    Guard lock(LayoutMutex());
    if (!Root().isObject())
        return -1;
    for (const std::string& member : Root().getMemberNames()) {
        const Json::Value& e = Root()[member];
        if (!HasPenId(e, penId))
            continue;
        const Json::Value& keys = ZJson::Member(e, "HKeys");
        for (int i = 0; i < kMaxHKeys; ++i) {
            const Json::Value& k = ZJson::Member(keys, KeyMember(i).c_str());
            // The first key with FuncType 3 counts. The result is the number in its member name,
            // not a position in sDevLayout::HKeys: with key0 absent and key1 matching it is 1.
            if (!k.isNull() && ZJson::Int(k, "FuncType") == 3)
                return i;
        }
    }
    return -1;
}

QString IDevLayout::DevPic(QString name)
{
    const QString NAME = name.toUpper();
    // "ab1" gives "DevImg/AB1/AB1.png".
    return "DevImg/" + NAME + "/" + NAME + ".png";
}

QString IDevLayout::FindStatuImg(QString name, emKeyType type, int index)
{
    Guard lock(LayoutMutex());
    // The name is used as given, here and in the path below, so pass the catalogue's own spelling.
    const Json::Value& e = Member(Root(), name);
    if (e.isNull())
        return QString();
    const Json::Value* holder = nullptr;
    switch (type) {
    case KeyType_SKey:
        // The strip has one picture for its whole area, so index plays no part.
        holder = &ZJson::Member(e, "SKeyArea");
        break;
    case KeyType_MKey:
        holder = &ZJson::Member(ZJson::Member(e, "MKeys"), KeyMember(index).c_str());
        break;
    case KeyType_HKey:
        holder = &ZJson::Member(ZJson::Member(e, "HKeys"), KeyMember(index).c_str());
        break;
    default:
        return QString();
    }
    return "DevImg/" + name + "/" + ZJson::String(*holder, "StatuImg");
}

bool IDevLayout::GetEKeyView(QString name, Json::Value& view)
{
    if (view.isArray() || view.isObject())
        view.clear();
    else
        view = Json::Value();  // clear() throws on a scalar
    Guard lock(LayoutMutex());
    const Json::Value& v = Member(ZJson::Member(Root(), "EKeyView"), name);
    if (v.isNull())
        return false;
    view = v;
    return true;
}

bool IDevLayout::FindEKeyVItem(const Json::Value& view, int type, int num, Json::Value& item)
{
    if (!view.isArray())
        return false;
    for (const Json::Value& it : view) {
        // A missing member reads as -1, which a search for type or number -1 would match; the two
        // null tests rule that out.
        if (ZJson::Int(it, "EKeyType", -1) == type && ZJson::Int(it, "nNum", -1) == num
            && !ZJson::Member(it, "EKeyType").isNull() && !ZJson::Member(it, "nNum").isNull()) {
            item = it;
            return true;
        }
    }
    return false;
}

int IDevLayout::SKeyHitTest(QString name, unsigned x, unsigned y, unsigned w, unsigned h)
{
    // Both sizes are divisors below.
    if (w == 0 || h == 0)
        return -1;
    sDevLayout layout;
    {
        // The layout is copied out under the lock, and the hit test then works on the copy without
        // it.
        Guard lock(LayoutMutex());
        if (!BuildLayout(name, layout))
            return -1;
    }
    const ZQX::RECT& a = layout.WorkArea;
    // Scales a point of a w by h view to the work area, in 64 bits because the product can exceed
    // 32. With left 100, right 1100, w 200 and x 50 it gives 100 + 50 * 1000 / 200 = 350.
    const int64_t px = a.left + static_cast<int64_t>(x) * (static_cast<int64_t>(a.right) - a.left) / static_cast<int64_t>(w);
    const int64_t py = a.top + static_cast<int64_t>(y) * (static_cast<int64_t>(a.bottom) - a.top) / static_cast<int64_t>(h);
    for (size_t i = 0; i < layout.SKeys.size(); ++i) {
        const ZQX::RECT& r = layout.SKeys[i].Pos;
        // Right and bottom edges are excluded, so a point on the border of two bands belongs to
        // the later one alone.
        if (r.left <= px && px < r.right && r.top <= py && py < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

Json::Value IDevLayout::Entry(QString name)
{
    Guard lock(LayoutMutex());
    return Member(Root(), name.toUpper());
}

ZQX::RECT IDevLayout::ReadRect(const Json::Value& pos)
{
    ZQX::RECT rc;
    rc.left = ZJson::Int(pos, "left");
    rc.right = ZJson::Int(pos, "right");
    rc.top = ZJson::Int(pos, "top");
    rc.bottom = ZJson::Int(pos, "bottom");
    return rc;
}

sDevKey IDevLayout::ReadKey(const Json::Value& k, bool withCode1)
{
    sDevKey key;
    key.Pos = ReadRect(ZJson::Member(k, "Pos"));
    // Only the low byte is kept: 0x1FF becomes 0xFF.
    key.KeyCode0 = static_cast<uint8_t>(ZJson::Int(k, "KeyCode0") & 0xFF);
    if (withCode1)
        key.KeyCode1 = static_cast<uint8_t>(ZJson::Int(k, "KeyCode1") & 0xFF);
    key.FuncType = ZJson::Int(k, "FuncType");
    key.Name = ZJson::String(k, "Name");
    return key;
}

std::vector<ZQX::RECT> IDevLayout::Split(const ZQX::RECT& r, int count, bool columns)
{
    // The lower limit keeps n from being 0 in the divisions below; the upper one bounds the list.
    const int n = std::min(std::max(count, 1), kMaxStripKeys);
    const int extent = columns ? r.right - r.left : r.bottom - r.top;
    const int q = extent / n;
    const int m = extent % n;
    std::vector<ZQX::RECT> parts;
    int at = columns ? r.left : r.top;
    for (int i = 0; i < n; ++i) {
        // The first m parts take one unit more, so the lengths add up to the extent: 10 in 3 parts
        // gives 4, 3 and 3.
        const int len = q + (i < m ? 1 : 0);
        // Starts as the whole rectangle, so the edges across the cut stay unchanged.
        ZQX::RECT p = r;
        if (columns) {
            p.left = at;
            p.right = at + len;
        } else {
            p.top = at;
            p.bottom = at + len;
        }
        // Each part begins where the one before ended, leaving no gap or overlap.
        at += len;
        parts.push_back(p);
    }
    return parts;
}

Json::Value IDevLayout::Catalogue()
{
    Guard lock(LayoutMutex());
    // The whole tree is copied while the lock is held, so a later reload does not touch the
    // caller's copy.
    return Root();
}
