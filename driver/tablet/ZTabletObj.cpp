/*
 * Joins the parts of one tablet and routes what reaches them. A report goes from the link through
 * OnLinkReport to the parser, between a Refresh and a Release of m_ctx, so it works on the
 * settings taken at its start. A settings change goes to the snapshot, and a reload that fails is
 * tried again through a timer and the command bus. Closing keeps a fixed order: stop the link,
 * release what is held, close the transport.
 */
#include "driver/tablet/ZTabletObj.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "driver/sys/AppConfig.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "settings/store/EKApps.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QTimer>

namespace Drv {

namespace {

constexpr int kRedoDelayMs = 500;

QString DevName(const sDevItem& item) { return item.info.strCustomerCode + "_" + item.info.strRDCode; }

} // namespace

// Members are built in declaration order: m_ctx takes the snapshot, modes, held keys and mails,
// and m_parser takes m_ctx. Moving one in the class can hand over a part that is not built yet.
ZTabletObj::ZTabletObj(const sDevItem& item, const QString& uuid)
    : m_strUUID(uuid), m_DevItem(item), m_strName(DevName(item)), m_snapshot(m_strName, m_DevItem.info),
      m_mails(uuid),
      m_ctx(m_strName, m_strUUID, m_DevItem.info, m_snapshot, m_modes, m_penTrack, m_held, m_mails, *this),
      m_parser(m_ctx),
      m_link(item, [this](const quint8* report, int length) { OnLinkReport(report, length); },
             [this] { OnConfigChanged(); })
{
}

ZTabletObj::~ZTabletObj()
{
    // Off the bus before anything else goes: a broadcast on another thread
    // finishes first.
    LeaveBus();
    DoClose(false);
}

ZTranslateContext& ZTabletObj::Context()
{
    m_ctx.Refresh();
    return m_ctx;
}

std::unique_ptr<ZTranslateContext> ZTabletObj::NewContext()
{
    return std::make_unique<ZTranslateContext>(m_strName, m_strUUID, m_DevItem.info, m_snapshot, m_modes,
                                               m_penTrack, m_held, m_mails, *this);
}

void ZTabletObj::SetReportHandler(std::function<void(ZTabletObj&, const quint8*, int)> handler)
{
    // OnLinkReport reads this member without a lock, so set it before StartReadData.
    m_reportHandler = std::move(handler);
}

void ZTabletObj::OnLinkReport(const quint8* report, int length)
{
    if (m_reportHandler)
        m_reportHandler(*this, report, length);
    else
        OnReport(report, length);
}

void ZTabletObj::OnReport(const quint8* report, int length)
{
    m_ctx.Refresh();
    m_parser.OnReport(report, length);
    // A tablet that sends nothing more holds no settings document.
    m_ctx.Release();
}

void ZTabletObj::Close() { DoClose(false); }

void ZTabletObj::OnDisconnected() { DoClose(true); }

void ZTabletObj::DoClose(bool deviceGone)
{
    m_link.Stop();
    // The read thread has ended: nothing else touches the held keys now.
    m_parser.ReleasePenKey();
    m_parser.ReleaseHKey();
    m_parser.ReleaseCombKey();
    ZTranslateTabletEvent::ReleasePen(m_ctx);
    m_link.CloseTransport(deviceGone);
}

void ZTabletObj::OnConfigChanged()
{
    // The displays are not known yet: try again a little later.
    if (!m_snapshot.Reload())
        PostRedo();
}

void ZTabletObj::PostRedo()
{
    // One retry waits at a time, however many reloads fail meanwhile; OnCmd clears the flag.
    if (m_bRedoPending.exchange(true))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The address travels as a plain number that OnCmd compares with its own, so the waiting timer
    // needs no living tablet.
    const qint64 self = qint64(reinterpret_cast<quintptr>(this));
    // Only the bus reaches the object, and only while it is registered.
    QMetaObject::invokeMethod(app, [self] {
        QTimer::singleShot(kRedoDelayMs, [self] { ZCmd::PostCmd(kRedoCfgChanged, sCmdParam(self, 0), true); });
    }, Qt::QueuedConnection);
}

void ZTabletObj::OnCmd(QString name, sCmdParam& param)
{
    if (name == QLatin1String("APM_ResumeAutomatic")) {
        m_link.OnResume();
        return;
    }
    if (param.nParam1 == qint64(reinterpret_cast<quintptr>(this))) {
        // Cleared before the reload: if that fails again, PostRedo must be able to queue the next
        // try.
        m_bRedoPending = false;
        OnConfigChanged();
    }
}

void ZTabletObj::SetCurSelectedApp(const QString& app)
{
    {
        QMutexLocker lock(&m_stateLock);
        m_strCurSelectedApp = app;
    }
    // Raised after the name is stored: ZSnapshotView::App builds its part again when the selection
    // number differs, and with the steps swapped it could keep a part built for the old name.
    ++m_modes.selection;
}

QString ZTabletObj::CurSelectedApp() const
{
    QMutexLocker lock(&m_stateLock);
    return m_strCurSelectedApp;
}

QString ZTabletObj::GetAppPathOfForegroundWindow() const
{
    const QString path = ZSys::GetAppPathOfForegroundWindow().trimmed();
    const QString own = EKApps::Key(AppConfig::GetUIAppPath());
    if (!own.isEmpty() && EKApps::Key(path) == own)
        return CurSelectedApp();
    return path;
}

void ZTabletObj::SetScreenMapArea_PreciseMode(bool on, const sPreciseModeCfg& cfg)
{
    if (on) {
        const ZQX::RECT r = ZTabletSnapshot::GetVScr_WinInk_PreciseMode(m_strName, cfg);
        QMutexLocker lock(&m_modes.preciseLock);
        m_modes.preciseRect = r;
    }
    // Switched on after the rectangle is stored, so whoever sees the mode come on finds its
    // rectangle already there.
    m_modes.precise = on;
}

ZQX::RECT ZTabletObj::GetRect_VScrWinInk() { return m_modes.MapRect(*Settings()); }

int ZTabletObj::ReadPtRate(const QString& path)
{
    Json::Value cfg;
    if (!ZGlobal::JsonObjectFromFile(path, cfg, 1))
        return 0;
    const Json::Value& rate = ZJson::Member(cfg, "PtRate");
    // A value of another type counts as none: {"PtRate": "200"} gives 0.
    return rate.isInt() ? rate.asInt() : 0;
}

int ZTabletObj::GetPtRateFromCfg()
{
    static const int rate = ReadPtRate(ZGlobal::GetResPath() + QStringLiteral("/PtRate.js"));
    return rate;
}

unsigned ZTabletObj::PressConvert(const QString& appPath, int pressure) const
{
    if (!Settings()->bValid)
        return pressure < 0 ? 0u : unsigned(pressure);   // no settings yet
    // CurveFor makes a new curve with an empty table on each call; the curve kept in sAppSettings
    // is the one that reuses its levels.
    return m_snapshot.CurveFor(appPath, m_modes.penId).Convert(pressure);
}

} // namespace Drv
