#include "driver/tablet/ZTabletSnapshot.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/ZDisplay.h"
#include "common/sys/ZSys.h"
#include "driver/cfg/ZDevLayout.h"

#include <QFileInfo>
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

unsigned ConvertPressure(const PressTable& table, int pressure)
{
    if (pressure < 0)
        return 0;
    if (!table || size_t(pressure) >= table->size())
        return unsigned(pressure);
    return (*table)[size_t(pressure)];
}

PressTable sTabletSettings::TableFor(int pen, const QString& appPath) const
{
    auto tables = mapPressTable.find(pen);
    if (tables == mapPressTable.end())
        return nullptr;
    auto table = tables->second.find(appPath);
    if (table == tables->second.end()) {
        // The settings name an application by its bundle; the path in front
        // is its executable inside that bundle.
        QString bundle = appPath;
        bundle.replace('\\', '/');
        const int cut = bundle.indexOf(QLatin1String(".app/Contents/"));
        if (cut >= 0)
            table = tables->second.find(bundle.left(cut + 4));
    }
    if (table == tables->second.end())
        table = tables->second.find(QStringLiteral("AllApp"));
    return table == tables->second.end() ? nullptr : table->second;
}

uint64_t DocGeneration()
{
    // Each count only grows, so the sum moves whenever one of them does.
    return ZEKConfig::Generation() + IDevCfg::Generation() + ZDevLayout::Generation();
}

ZTabletSnapshot::ZTabletSnapshot(const QString& name, const sTabletBaiseInfo& info)
    : m_name(name), m_info(info), m_settings(std::make_shared<sTabletSettings>())
{
}

std::shared_ptr<const sTabletSettings> ZTabletSnapshot::Settings() const { return std::atomic_load(&m_settings); }

bool ZTabletSnapshot::Reload(int pen)
{
    auto s = std::make_shared<sTabletSettings>();
    s->rcMapArea = GetVScr_WinInk(m_name, s->rcScreen, s->rcAllScreen);
    if (IsEmptyRect(s->rcMapArea))
        return false;
    // The tables of other pens stay as built before.
    s->mapPressTable = Settings()->mapPressTable;
    const unsigned maxP = unsigned(qMax(0, m_info.nMaxP));
    auto& tables = s->mapPressTable[pen];
    // One table per distinct curve: thousands of applications mostly share a few.
    std::map<std::vector<std::pair<int, int>>, PressTable> built;
    auto tableOf = [&](const std::vector<ZQX::POINT>& pts) {
        std::vector<std::pair<int, int>> key;
        for (const ZQX::POINT& p : pts)
            key.emplace_back(p.x, p.y);
        auto& table = built[key];
        if (!table) {
            auto fresh = std::make_shared<std::vector<uint32_t>>();
            ZEKConfig::PressTableOfCurve(pts, maxP, *fresh);
            table = std::move(fresh);
        }
        return table;
    };
    tables[QStringLiteral("AllApp")] = tableOf(ZEKConfig::GetPressCurve(m_name, pen, QStringLiteral("AllApp"), maxP));
    for (const auto& curve : ZEKConfig::GetAppPressCurves(m_name, pen, maxP))
        tables[curve.first] = tableOf(curve.second);
    ZEKConfig::GetCalibrateParam(m_name, s->vCalibrateParam);
    s->bEnablePressure = ZEKConfig::IsEnablePressure(m_name);
    s->bEnableDipAngle = ZEKConfig::IsEnableDipAngle(m_name);
    s->bDisablePenKey0 = ZEKConfig::IsDisablePenKey0(m_name);
    s->bMouseModle = ZEKConfig::IsMouseModle(m_name);
    s->bGameModle = ZEKConfig::IsGameModle(m_name);
    s->fMouseSpeed = qBound(0.1f, ZEKConfig::GetMouseSpeed(m_name) * 2.0f, 2.0f);
    s->bEnablePressKeyView = ZEKConfig::IsEnablePressKeyView(m_name);
    s->bValid = true;
    std::atomic_store(&m_settings, std::shared_ptr<const sTabletSettings>(std::move(s)));
    return true;
}

std::shared_ptr<const sDocSettings> ZTabletSnapshot::BuildDoc() const
{
    auto d = std::make_shared<sDocSettings>();
    // Taken first: a document replaced while this one is built is read again.
    d->generation = DocGeneration();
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

std::shared_ptr<const sAppSettings> ZTabletSnapshot::BuildApp(const sTabletSettings& cfg, const QString& app,
                                                              int pen) const
{
    auto a = std::make_shared<sAppSettings>();
    a->path = app;
    a->pen = pen;
    a->pressTable = cfg.TableFor(pen, app);
    const QString base = AppBaseName(app);
    a->bSketchbook = base.contains(QLatin1String("sketchbook"));
    a->bPhotoshop = base.contains(QLatin1String("photoshop"));
    a->bOwnSettings = ZEKConfig::IsExistCfg(m_name, app);
    ZEKConfig::GetKeyInfos(ZEKConfig::HKeys, m_name, app, a->hkeys);
    ZEKConfig::GetKeyInfos(ZEKConfig::SKeys, m_name, app, a->skeys);
    ZEKConfig::GetKeyInfos(ZEKConfig::TouchHKeys, m_name, QString(), a->touchKeys);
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

ZSnapshotView::ZSnapshotView(const ZTabletSnapshot& snapshot, std::function<QString()> front)
    : m_snapshot(snapshot), m_front(std::move(front))
{
    Refresh();
}

void ZSnapshotView::Refresh()
{
    m_cfg = m_snapshot.Settings();
    if (!m_doc || m_doc->generation != DocGeneration())
        m_doc = m_snapshot.BuildDoc();
}

const sAppSettings& ZSnapshotView::App(int pen, uint64_t selection)
{
    const quint64 front = ZSys::ForegroundChangeCount();
    if (!m_app || front != m_frontCount || selection != m_selection || pen != m_app->pen || m_appCfg != m_cfg
        || m_appDoc != m_doc->generation) {
        m_frontCount = front;
        m_selection = selection;
        m_appCfg = m_cfg;
        m_appDoc = m_doc->generation;
        m_app = m_snapshot.BuildApp(*m_cfg, m_front(), pen);
    }
    return *m_app;
}

} // namespace Drv
