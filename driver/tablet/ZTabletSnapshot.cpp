#include "driver/tablet/ZTabletSnapshot.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/ZDisplay.h"
#include "common/sys/ZPublicFuncs.h"
#include "common/sys/ZSys.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZDevLayout.h"
#include "settings/catalog/IDevLayout.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace Drv {

namespace {

bool IsEmptyRect(const ZQX::RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

ZQX::RECT DisplayRect(int n)
{
    DSPDEV dev;
    if (!(n > 0 && n < ZDisplay::GetCount() && ZDisplay::GetDspDev(n, dev)))
        ZDisplay::GetDspDev(0, dev);
    return ZQX::RECT(dev.x, dev.y, dev.x + dev.width, dev.y + dev.height);
}

// Bounding rectangle of all displays, right and bottom exclusive.
ZQX::RECT AllScreens()
{
    const std::vector<DSPDEV> screens = ZDisplay::Screens();
    if (screens.empty())
        return ZQX::RECT(0, 0, 0, 0);
    ZQX::RECT r(screens[0].x, screens[0].y, screens[0].x + screens[0].width, screens[0].y + screens[0].height);
    for (const DSPDEV& d : screens) {
        r.left = qMin(r.left, d.x);
        r.top = qMin(r.top, d.y);
        r.right = qMax(r.right, d.x + d.width);
        r.bottom = qMax(r.bottom, d.y + d.height);
    }
    return r;
}

// `from` plus `fraction` of `length`, truncated toward zero and held within
// the int range.
int Offset(int from, float fraction, float length)
{
    const double v = std::trunc(double(fraction * length));
    if (std::isnan(v))
        return from;
    const double limit = double(std::numeric_limits<int>::max());
    return int(qBound(-limit, double(from) + v, limit));
}

ZQX::RECT Part(const ZQX::RECT& base, float l, float t, float r, float b)
{
    const float w = float(double(base.right) - double(base.left));
    const float h = float(double(base.bottom) - double(base.top));
    return ZQX::RECT(Offset(base.left, l, w), Offset(base.top, t, h), Offset(base.left, r, w), Offset(base.top, b, h));
}

} // namespace

QString AppBaseName(const QString& path)
{
    QString p = path;
    p.replace('\\', '/');
    return QFileInfo(p).completeBaseName().toLower();
}

// The levels in blocks, each made when a level in it is first converted:
// an application coming to the front costs no more than before, and a table
// holds only the blocks its pen reached.
struct PressCurve::Table {
    static constexpr int kBlock = 256;
    using Slot = std::atomic<uint32_t>;   // the level's value plus one; 0: not evaluated yet

    explicit Table(int levels) : blocks(size_t(levels + kBlock - 1) / kBlock) {}
    ~Table()
    {
        for (std::atomic<Slot*>& b : blocks)
            delete[] b.load();
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    Slot& At(int level)
    {
        std::atomic<Slot*>& block = blocks[size_t(level / kBlock)];
        Slot* b = block.load(std::memory_order_acquire);
        if (!b) {
            Slot* made = new Slot[kBlock]();
            if (block.compare_exchange_strong(b, made, std::memory_order_acq_rel, std::memory_order_acquire))
                b = made;
            else
                delete[] made;   // another thread's went in first
        }
        return b[level % kBlock];
    }

    std::vector<std::atomic<Slot*>> blocks;
};

PressCurve::PressCurve(std::vector<ZQX::POINT> points, unsigned maxP)
    : m_points(std::move(points)), m_top(int(std::min<unsigned>(maxP, 0x7fffffff)))
{
    // Devices report at most 16 bits of pressure.
    if (m_top <= 0xFFFF)
        m_table = std::make_shared<Table>(m_top + 1);
}

unsigned PressCurve::Convert(int pressure) const
{
    if (pressure < 0)
        return 0;
    if (pressure > m_top)
        return unsigned(pressure);
    if (!m_table)
        return ZEKConfig::PressureOnCurve(m_points, pressure, m_top);
    // A level evaluated twice at once gives the same value twice.
    Table::Slot& slot = m_table->At(pressure);
    const uint32_t known = slot.load(std::memory_order_relaxed);
    if (known != 0)
        return known - 1;
    const unsigned v = ZEKConfig::PressureOnCurve(m_points, pressure, m_top);
    slot.store(v + 1, std::memory_order_relaxed);
    return v;
}

uint64_t CatalogueGeneration()
{
    // Each count only grows, so the sum moves whenever one of them does.
    return IDevCfg::Generation() + ZDevLayout::Generation();
}

ZTabletSnapshot::ZTabletSnapshot(const QString& name, const sTabletBaiseInfo& info)
    : m_name(name), m_info(info), m_settings(std::make_shared<sTabletSettings>())
{
}

std::shared_ptr<const sTabletSettings> ZTabletSnapshot::Settings() const { return std::atomic_load(&m_settings); }

bool ZTabletSnapshot::Reload()
{
    std::shared_ptr<const sTabletSettings> part = Build();
    if (!part)
        return false;
    // A part refused is older than the one in force: nothing to try again.
    Store(std::move(part));
    return true;
}

std::shared_ptr<const sTabletSettings> ZTabletSnapshot::Build()
{
    auto s = std::make_shared<sTabletSettings>();
    // Taken before anything is read: of two reloads of one document, the
    // one begun later read the later displays.
    s->order = ++m_reloads;
    const ZEKConfig::DocRef doc = ZEKConfig::Hold();
    s->generation = ZEKConfig::GenerationOf(doc);
    const ZEKConfig::Reading reading(doc);
    s->rcMapArea = GetVScr_WinInk(m_name, s->rcScreen, s->rcAllScreen);
    if (IsEmptyRect(s->rcMapArea))
        return nullptr;
    ZEKConfig::GetCalibrateParam(m_name, s->vCalibrateParam);
    s->bEnablePressure = ZEKConfig::IsEnablePressure(m_name);
    s->bEnableDipAngle = ZEKConfig::IsEnableDipAngle(m_name);
    s->bDisablePenKey0 = ZEKConfig::IsDisablePenKey0(m_name);
    s->bMouseModle = ZEKConfig::IsMouseModle(m_name);
    s->bGameModle = ZEKConfig::IsGameModle(m_name);
    s->fMouseSpeed = qBound(0.1f, ZEKConfig::GetMouseSpeed(m_name) * 2.0f, 2.0f);
    s->bEnablePressKeyView = ZEKConfig::IsEnablePressKeyView(m_name);
    s->bValid = true;
    return s;
}

bool ZTabletSnapshot::Store(std::shared_ptr<const sTabletSettings> part)
{
    if (!part || !part->bValid)
        return false;
    QMutexLocker lock(&m_swapLock);
    const std::shared_ptr<const sTabletSettings> now = Settings();
    if (now->bValid
        && (part->generation < now->generation || (part->generation == now->generation && part->order < now->order)))
        return false;
    std::atomic_store(&m_settings, std::move(part));
    m_stores.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

PressCurve ZTabletSnapshot::CurveFor(const QString& app, int pen) const
{
    const unsigned maxP = unsigned(qMax(0, m_info.nMaxP));
    return PressCurve(ZEKConfig::GetPressCurve(m_name, pen, app, maxP), maxP);
}

std::shared_ptr<const sDocSettings> ZTabletSnapshot::BuildDoc() const
{
    auto d = std::make_shared<sDocSettings>();
    // Taken first: a catalogue replaced while this part is built is read again.
    d->catalogues = CatalogueGeneration();
    const ZEKConfig::DocRef doc = ZEKConfig::Hold();
    d->generation = ZEKConfig::GenerationOf(doc);
    const ZEKConfig::Reading reading(doc);
    d->bEnableHKeys = ZEKConfig::IsEnableKey(m_name, ZEKConfig::HKeys);
    d->bEnableSKeys = ZEKConfig::IsEnableKey(m_name, ZEKConfig::SKeys);
    d->bEnableMKeys = ZEKConfig::IsEnableKey(m_name, ZEKConfig::MKeys);
    d->bEnableMultimedia = ZEKConfig::IsEnableMultimedia(m_name);
    d->bEnableHKeyTouch = ZEKConfig::IsEnableHKeyTouch(m_name);
    sRectF w;
    ZEKConfig::GetWorkArea(m_name, w);
    d->workLeft = w.left;
    d->workTop = w.top;
    d->workRight = w.right;
    d->workBottom = w.bottom;
    d->rotateAngle = ZEKConfig::GetRotateAngle(m_name);
    d->bLayout = ZDevLayout::GetDevMarkInfo(m_name, d->layout);
    if (d->bEnableSKeys && d->bLayout) {
        const sDevLayout& l = d->layout;
        d->bStripBand = true;
        d->layoutHeight = l.WorkArea.bottom - l.WorkArea.top;
        if (d->layoutHeight == 0)
            d->layoutHeight = 1;
        d->stripBottom = l.SKeys.empty() ? 0 : int64_t(l.SKeys.front().Pos.bottom) - l.WorkArea.top;
    }
    d->bInCatalogue = IDevCfg::GetDevCfgInfo(m_name, d->catalogue);
    d->ownPen = IDevLayout::OwnPenID(d->catalogue.penModel);
    const int count = ZJson::Int(d->catalogue.Multimedia, "KeyCount");
    for (int i = 0; i < count; ++i) {
        const std::string key = "Key" + std::to_string(i);
        const Json::Value& entry = ZJson::Member(d->catalogue.Multimedia, key.c_str());
        if (!entry.isObject())
            continue;
        sEKInfo e;
        e.InitWithJson(ZJson::Member(entry, "EKInfo"));
        d->mediaKeys.emplace(ZJson::Int(entry, "KeyCode", -1), e);   // the first entry of a code counts
    }
    return d;
}

std::shared_ptr<const sAppSettings> ZTabletSnapshot::BuildApp(const QString& app, int pen) const
{
    auto a = std::make_shared<sAppSettings>();
    const ZEKConfig::DocRef doc = ZEKConfig::Hold();
    a->generation = ZEKConfig::GenerationOf(doc);
    const ZEKConfig::Reading reading(doc);
    a->path = app;
    a->pen = pen;
    a->pressCurve = CurveFor(app, pen);
    const QString base = AppBaseName(app);
    a->bSketchbook = base.contains(QLatin1String("sketchbook"));
    a->bPhotoshop = base.contains(QLatin1String("photoshop"));
    a->bOwnSettings = ZEKConfig::IsExistCfg(m_name, app);
    ZEKConfig::GetKeyInfos(ZEKConfig::HKeys, m_name, app, a->hkeys);
    ZEKConfig::GetKeyInfos(ZEKConfig::SKeys, m_name, app, a->skeys);
    ZEKConfig::GetKeyInfos(ZEKConfig::TouchHKeys, m_name, QString(), a->touchKeys);
    ZEKConfig::GetPenKeyInfos(m_name, pen, app, a->penKeys);
    ZEKConfig::GetCombKeyInfos(m_name, app, a->combKeys);
    ZEKConfig::GetMKeyInfos(m_name, app, a->dials);
    return a;
}

ZQX::RECT ZTabletSnapshot::GetVScr_WinInk(const QString& name, ZQX::RECT& screen, ZQX::RECT& allScreens)
{
    allScreens = AllScreens();
    const int n = ZEKConfig::GetScreenNum(name);
    const ZQX::RECT base = n == -1 ? allScreens : DisplayRect(n);
    screen = base;
    sRectF f;
    ZEKConfig::GetScreenArea(name, f);
    return Part(base, f.left, f.top, f.right, f.bottom);
}

ZQX::RECT ZTabletSnapshot::GetVScr_WinInk_PreciseMode(const QString& name, const sPreciseModeCfg& cfg)
{
    const int n = ZEKConfig::GetScreenNum(name);
    ZQX::RECT base;
    if (n == -1) {
        base = AllScreens();
        const QString wanted = cfg.ScreenName.trimmed().toLower();
        const int count = ZDisplay::GetCount();
        for (int i = 0; i < count; ++i) {
            if (QString::number(i) == wanted) {
                base = DisplayRect(i);
                break;
            }
        }
    } else {
        base = DisplayRect(n);
    }
    return Part(base, cfg.fScreenMapAreaLeft, cfg.fScreenMapAreaTop, cfg.fScreenMapAreaRight,
                cfg.fScreenMapAreaBottom);
}

void ZTabletSnapshot::CalibratePoint(const sTabletSettings& cfg, const sTabletBaiseInfo& info, ZQX::POINT& pt)
{
    const std::vector<int64_t>& a = cfg.vCalibrateParam;
    if (a.size() != 7 || !info.strRDCode.startsWith('M', Qt::CaseInsensitive) || a[6] == 0)
        return;
    // Stored numbers reach the 64-bit range: products and sums in 128 bits,
    // the result held where differences of two points still fit an int.
    using Wide = __int128;
    const Wide x = pt.x, y = pt.y, h = a[6] / 2;
    const Wide limit = Wide(1) << 30;
    const auto coordinate = [&](int64_t c0, int64_t c1, int64_t c2) {
        const Wide v = (Wide(c0) * x + Wide(c1) * y + Wide(c2) + h) / Wide(a[6]);
        return v > limit ? limit : (v < -limit ? -limit : v);
    };
    Wide nx = coordinate(a[0], a[1], a[2]);
    Wide ny = coordinate(a[3], a[4], a[5]);
    if (x == info.nMaxX)
        nx = x;
    if (y == info.nMaxY)
        ny = y;
    if (x == 0)
        nx = 0;
    if (y == 0)
        ny = 0;
    pt.x = int(nx);
    pt.y = int(ny);
}

ZSnapshotView::ZSnapshotView(ZTabletSnapshot& snapshot, std::function<QString()> front)
    : m_snapshot(snapshot), m_front(std::move(front))
{
    Refresh();
    Release();
}

void ZSnapshotView::Refresh()
{
    m_retired.clear();
    m_appTaken = false;
    m_reading.reset();
    // The tablet's part, taken again only once another was stored (counted
    // once it is in: a count read first never misses a part).
    const uint64_t stores = m_snapshot.Stores();
    if (!m_cfg || stores != m_cfgStores) {
        m_cfgStores = stores;
        m_cfg = m_snapshot.Settings();
    }
    const uint64_t latest = ZEKConfig::Generation();
    const bool cfgFollows = !m_cfg->bValid || m_cfg->generation == latest || m_reloadTried == latest;
    if (cfgFollows && m_doc && m_doc->generation == latest && m_doc->catalogues == CatalogueGeneration()) {
        // The parts are of the document in force: held for this report
        // (gone only once another was taken).
        m_reading = m_partsDoc.lock();
        if (m_reading) {
            m_reportFront = ZSys::ForegroundChangeCount();
            return;
        }
    }
    for (;;) {
        ZEKConfig::DocRef doc = ZEKConfig::Hold();
        const uint64_t inForce = ZEKConfig::GenerationOf(doc);
        if (m_cfg->bValid && m_cfg->generation != inForce && m_reloadTried != inForce) {
            // A document came without a reload of the tablet: it counts from
            // this report on (tried once: while the displays are unknown it
            // cannot, and the parts stay with the tablet's).
            m_reloadTried = inForce;
            m_snapshot.Reload();
            m_cfgStores = m_snapshot.Stores();
            m_cfg = m_snapshot.Settings();
            continue;
        }
        m_reading = std::move(doc);
        break;
    }
    m_reportFront = ZSys::ForegroundChangeCount();
    // The other parts follow the report's document, the tablet part's own
    // unless that could not follow (displays unknown).
    if (!m_doc || m_doc->generation != ZEKConfig::GenerationOf(m_reading)
        || m_doc->catalogues != CatalogueGeneration()) {
        const ZEKConfig::Reading reading(m_reading);
        m_doc = m_snapshot.BuildDoc();
    }
    m_partsDoc = m_reading;
}

const sAppSettings& ZSnapshotView::App(int pen, uint64_t selection)
{
    // Within a report the part stays, whatever other threads change; the
    // report's own pen change builds another.
    if (m_app && m_appTaken && pen == m_app->pen)
        return *m_app;
    if (!m_app || m_reportFront != m_appFront || selection != m_selection || pen != m_app->pen || m_appCfg != m_cfg
        || m_app->generation != m_doc->generation) {
        if (m_app && m_appTaken)
            m_retired.push_back(std::move(m_app));
        m_appFront = m_reportFront;
        m_selection = selection;
        m_appCfg = m_cfg;
        const ZEKConfig::Reading reading(m_reading);
        m_app = m_snapshot.BuildApp(m_front(), pen);
    }
    m_appTaken = true;
    return *m_app;
}

} // namespace Drv
