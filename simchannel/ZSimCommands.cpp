/*
 * Carries out the requests of the simulator's control channel. Run finds the function for "cmd" in
 * Table; that function reads its arguments through the checked getters at the top, acts on the
 * shared simulation (the hub with its tablets, the clock, the event recorder, the simulated
 * windows and displays) and answers with Ok() plus its own members, or with ZSimCommands::Error.
 * Requests name a device by its key, and GetDevice looks it up anew each time, so nothing is kept
 * here from one request to the next.
 */
#include "simchannel/ZSimCommands.h"

#include "common/base/ZJsonRead.h"
#include "platform/events/ZDistNotify.h"
#include "platform/events/ZEventPost.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"
#include "platform/sim/ZSimHub.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

using Args = const Json::Value&;

Json::Value Ok()
{
    Json::Value v(Json::objectValue);
    v["ok"] = true;
    return v;
}

bool GetString(Args a, const char* key, QString& out, int maxLen = 4096)
{
    // The length is in UTF-16 units. A text over the limit is already in `out` when this returns
    // false, which is why error texts that quote it shorten it, as with path.left(256).
    return ZJson::GetText(a, key, out) && out.size() <= maxLen;
}

bool GetInt(Args a, const char* key, qint64& out, qint64 lo, qint64 hi)
{
    // Both limits are allowed values. After a failure `out` can hold the number that was out of
    // range, so callers must test the result before they use it.
    return ZJson::GetInt64(a, key, out) && out >= lo && out <= hi;
}

// True when the member is the flag true.
bool IsSet(Args a, const char* key)
{
    // A member that is missing, false or not a boolean counts as not set, without an error.
    bool on = false;
    return ZJson::GetBool(a, key, on) && on;
}

// Sets `field` from the member when it is a whole number from `lo` to `hi`.
template <typename T>
void ReadRanged(Args a, const char* key, T& field, qint64 lo, qint64 hi)
{
    // Reads into a local, so a missing, mistyped or out of range member leaves `field` as it was.
    // The limits must fit T, since the cast does not check.
    qint64 n = 0;
    if (GetInt(a, key, n, lo, hi))
        field = T(n);
}

// A list of three bytes: each member from 0 to 255 is taken, when the list has three.
void ReadBytes(Args a, const char* key, quint8 (&bytes)[3])
{
    const Json::Value& list = ZJson::Member(a, key);
    if (!list.isArray() || list.size() != 3)
        return;
    // Each byte stands by itself: [1, 300, 3] sets the first and third and leaves the second as it
    // was.
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        qint64 n = 0;
        if (ZJson::GetInt64(list[i], n) && n >= 0 && n <= 255)
            bytes[i] = quint8(n);
    }
}

// The members of a tablet spec that are present and well typed.
void ReadSpec(Args a, sSimTabletSpec& spec)
{
    // Nothing here reports an error: a member that does not fit is passed over and the spec keeps
    // its value, so a plug request with a mistyped "max_x" still succeeds.
    if (!a.isObject())
        return;
    ZJson::GetText(a, "customer", spec.customer);
    ZJson::GetText(a, "rd", spec.rdCode);
    ZJson::GetText(a, "version", spec.version);
    ReadRanged(a, "max_x", spec.maxX, 0, 0xFFFFFF);
    ReadRanged(a, "max_y", spec.maxY, 0, 0xFFFFFF);
    ReadRanged(a, "max_pressure", spec.maxPressure, 0, 0xFFFF);
    ReadRanged(a, "param_word", spec.paramWord, 0, 0xFFFF);
    ReadBytes(a, "param_bytes", spec.paramBytes);
    ReadBytes(a, "flag_bytes", spec.flagBytes);
    ReadRanged(a, "vendor_id", spec.vendorId, 0, 0xFFFF);
    ReadRanged(a, "product_id", spec.productId, 0, 0xFFFF);
    ReadRanged(a, "usage_page", spec.usagePage, 0, 0xFFFF);
    ReadRanged(a, "usage", spec.usage, 0, 0xFFFF);
    ReadRanged(a, "hid_interfaces", spec.hidInterfaces, 1, 8);
}

// A list of request numbers: one number or an array of them, each -1
// (every request) to 255.
bool ReadIndexList(const Json::Value& given, QList<int>& out)
{
    // A lone number is wrapped, so 212 and [212] give the same result, and an empty list is valid.
    // Numbers are added as they are read; on failure `out` holds those before the bad one.
    Json::Value list = given;
    if (!list.isArray()) {
        list = Json::Value(Json::arrayValue);
        list.append(given);
    }
    for (const Json::Value& n : list) {
        qint64 index = 0;
        if (!ZJson::GetInt64(n, index) || index < -1 || index > 255)
            return false;
        out << int(index);
    }
    return true;
}

// Applies a tablet state given by `a`: every member but "cmd", "id" and
// "device" must be a knob the tablet has, with a value it takes; nothing is
// applied when one is not (`err` names it).
bool ApplyState(Args a, ZSimTablet& tablet, QString& err)
{
    // Pointers to members let one loop serve all the integer knobs, so a new one needs only a row
    // with its key, field and limits.
    struct Ranged {
        const char* key;
        int ZSimTablet::sState::*field;
        qint64 lo, hi;
    };
    static const Ranged kRanged[] = {
        {"brightness", &ZSimTablet::sState::brightnessLevel, 1, 5},
        {"sleep", &ZSimTablet::sState::sleepLevel, 0, 4},
        {"battery", &ZSimTablet::sState::batteryValue, 0, 255},
        {"battery_scale", &ZSimTablet::sState::batteryScale, 0, 255},
        {"key_group", &ZSimTablet::sState::keyGroup, 0, 255},
    };
    static const std::pair<const char*, bool ZSimTablet::sState::*> kFlags[] = {
        {"touch", &ZSimTablet::sState::touch},
        {"multimedia", &ZSimTablet::sState::multimedia},
        {"wheel", &ZSimTablet::sState::wheel},
    };
    // Changes are gathered in these copies, and the tablet is touched only after the loop. That is
    // what keeps a request whole: brightness 3 together with sleep 9 fails on sleep, and the old
    // brightness stays.
    ZSimTablet::sState s = tablet.State();
    int delay = tablet.DelayMs();
    QList<int> silent, failing;
    bool newSilent = false, newFailing = false;
    for (const std::string& name : a.getMemberNames()) {
        if (name == "cmd" || name == "id" || name == "device")
            continue;
        // Shortened for the error texts only, since the name comes from the request and can be
        // long; the tests below compare the full `name`.
        const QString key = QString::fromStdString(name).left(64);
        const Json::Value& value = a[name];
        // `known` tells a name the tablet lacks from a value it refuses, so that each gets its own
        // text. Either one ends the request.
        bool known = false, ok = false;
        for (const Ranged& r : kRanged) {
            if (name == r.key) {
                known = true;
                qint64 n = 0;
                ok = GetInt(a, r.key, n, r.lo, r.hi);
                if (ok)
                    s.*r.field = int(n);
                else
                    err = QStringLiteral("\"%1\" must be %2 to %3").arg(key).arg(r.lo).arg(r.hi);
            }
        }
        for (const auto& f : kFlags) {
            if (name == f.first) {
                known = true;
                // Writing straight into the field is fine here, because `s` is thrown away when
                // the read fails.
                ok = ZJson::GetBool(a, f.first, s.*f.second);
                if (!ok)
                    err = QStringLiteral("\"%1\" must be true or false").arg(key);
            }
        }
        if (name == "delay_ms") {
            known = true;
            qint64 n = 0;
            ok = GetInt(a, "delay_ms", n, 0, 60000);
            delay = int(n);
            if (!ok)
                err = QStringLiteral("\"delay_ms\" must be 0 to 60000");
        } else if (name == "silent" || name == "fail") {
            known = true;
            // The flag set below tells an empty list, which clears the old one, from a knob that
            // was not given.
            ok = ReadIndexList(value, name == "silent" ? silent : failing);
            (name == "silent" ? newSilent : newFailing) = true;
            if (!ok)
                err = QStringLiteral("\"%1\" must be a request number from -1 to 255, or a list of them").arg(key);
        }
        if (!known)
            err = QStringLiteral("the tablet has no \"%1\"").arg(key);
        if (!known || !ok)
            return false;
    }
    tablet.SetState(s);
    tablet.SetDelayMs(delay);
    // A new list replaces the old one.
    if (newSilent) {
        // -1 stands for every request. This call has to come before the loop, as afterwards it
        // would take off the new entries too.
        tablet.SetSilent(-1, false);
        for (int index : silent)
            tablet.SetSilent(index, true);
    }
    if (newFailing) {
        tablet.SetFailing(-1, false);
        for (int index : failing)
            tablet.SetFailing(index, true);
    }
    return true;
}

// A device given by "device"; error text when missing or unknown.
bool GetDevice(Args a, sSimDevice& dev, QString& err)
{
    QString key;
    if (!GetString(a, "device", key, 200)) {
        err = QStringLiteral("missing \"device\"");
        return false;
    }
    if (!ZSimHub::Instance().Find(key, dev)) {
        err = QStringLiteral("no such device: %1").arg(key);
        return false;
    }
    return true;
}

// The tablet spec of a plug request; false with `err` when "model" is given
// and is not CUSTOMER_RD.
bool SpecFrom(Args a, sSimTabletSpec& spec, QString& err)
{
    if (a.isMember("model")) {
        QString model;
        const bool text = GetString(a, "model", model, 64);
        // Splits at the first underscore: "AB_C_1" gives customer AB and code C_1. The position is
        // -1 without an underscore, and 0 or the last index when one side is empty; all three are
        // refused.
        const int cut = model.indexOf(QLatin1Char('_'));
        if (!text || cut <= 0 || cut == model.size() - 1) {
            err = QStringLiteral("\"model\" must be CUSTOMER_RD, as \"tabletsim models\" names them, not %1")
                      .arg(text ? model : QStringLiteral("that"));
            return false;
        }
        spec.customer = model.left(cut);
        spec.rdCode = model.mid(cut + 1);
    }
    // Comes after the split, so "customer" and "rd" members in the request override the two halves
    // of "model".
    ReadSpec(a, spec);
    return true;
}

// Sends reports in order, spaced by `intervalMs` (0: at once).
void SendReports(const QString& key, const QVector<QByteArray>& reports, int intervalMs)
{
    if (intervalMs <= 0) {
        for (const QByteArray& r : reports)
            ZSimHub::Instance().SendReport(key, r);
        return;
    }
    // Report i leaves after i * intervalMs: three reports at 10 ms go at 0, 10 and 20. Even the
    // first goes through the event loop, so this function returns before any is sent.
    for (int i = 0; i < reports.size(); ++i) {
        const QByteArray r = reports[i];
        // The report and the key are captured by value, since the locals are gone when the timer
        // fires. Holding the key and not the device means that no tablet pointer has to outlive an
        // unplug.
        QTimer::singleShot(i * intervalMs, QCoreApplication::instance(),
                           [key, r]() { ZSimHub::Instance().SendReport(key, r); });
    }
}

Json::Value CmdHello(Args)
{
    Json::Value v = Ok();
    v["protocol"] = 1;
    v["pid"] = Json::Int64(QCoreApplication::applicationPid());
    return v;
}

Json::Value CmdList(Args)
{
    Json::Value v = Ok();
    Json::Value list(Json::arrayValue);
    for (const QString& key : ZSimHub::Instance().Devices())
        list.append(ZSimHub::Instance().DeviceJson(key));
    v["devices"] = list;
    return v;
}

Json::Value CmdPlugUsb(Args a)
{
    // 0 means that no location was given, which is why a given one starts at 1; the choice of
    // error text below relies on it. The upper limit is the largest quint32, so the later cast
    // loses nothing.
    qint64 loc = 0;
    if (a.isMember("location") && !GetInt(a, "location", loc, 1, 0xFFFFFFFFLL))
        return ZSimCommands::Error(QStringLiteral("\"location\" must be a number from 1 to 4294967295"));
    sSimTabletSpec spec;
    QString err;
    if (!SpecFrom(a, spec, err))
        return ZSimCommands::Error(err);
    const QString key = ZSimHub::Instance().PlugUsb(spec, quint32(loc));
    if (key.isEmpty())
        return ZSimCommands::Error(loc ? QStringLiteral("location already in use") : QStringLiteral("no free location"));
    Json::Value v = Ok();
    v["device"] = key.toStdString();
    v["info"] = ZSimHub::Instance().DeviceJson(key);
    return v;
}

Json::Value CmdPlugBle(Args a)
{
    QString id;
    if (a.isMember("peripheral") && !GetString(a, "peripheral", id, 64))
        return ZSimCommands::Error(QStringLiteral("\"peripheral\" must be a text"));
    // Both are optional and stay true when the request does not mention them.
    bool offers = true;
    bool wwr = true;
    ZJson::GetBool(a, "offers_service", offers);
    ZJson::GetBool(a, "write_without_response", wwr);
    sSimTabletSpec spec;
    QString err;
    if (!SpecFrom(a, spec, err))
        return ZSimCommands::Error(err);
    const QString key = ZSimHub::Instance().PlugBle(spec, id, offers, wwr);
    if (key.isEmpty())
        return ZSimCommands::Error(QStringLiteral("peripheral already connected"));
    Json::Value v = Ok();
    v["device"] = key.toStdString();
    v["info"] = ZSimHub::Instance().DeviceJson(key);
    return v;
}

Json::Value CmdUnplug(Args a)
{
    sSimDevice d;
    QString err;
    if (!GetDevice(a, d, err))
        return ZSimCommands::Error(err);
    ZSimHub::Instance().Unplug(d.key);
    return Ok();
}

// "hex": one report, or a list of reports sent in order.
Json::Value CmdReport(Args a)
{
    sSimDevice d;
    QString err;
    if (!GetDevice(a, d, err))
        return ZSimCommands::Error(err);
    Json::Value list = ZJson::Member(a, "hex");
    // Whatever is not a list, a missing member too, becomes a list of one, so both forms go
    // through the same checks; an entry that is no text is refused in the loop.
    if (!list.isArray()) {
        list = Json::Value(Json::arrayValue);
        list.append(ZJson::Member(a, "hex"));
    }
    if (list.empty() || list.size() > 1000)
        return ZSimCommands::Error(QStringLiteral("give 1 to 1000 reports"));
    static const QRegularExpression hexOnly(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    // All reports are decoded before the first is sent, so a malformed one in the middle means
    // that none goes out.
    QVector<QByteArray> reports;
    for (const Json::Value& item : list) {
        QString hex;
        if (!ZJson::GetText(item, hex) || hex.toUtf8().size() > 1024)
            return ZSimCommands::Error(QStringLiteral("missing or too long \"hex\""));
        hex.remove(QLatin1Char(' '));
        // The pattern wants whole pairs, so "08e" is refused. fromHex alone would not do, as it
        // skips characters it cannot read and would yield a different report.
        if (!hexOnly.match(hex).hasMatch())
            return ZSimCommands::Error(QStringLiteral("\"hex\" is not a sequence of hexadecimal bytes"));
        reports << QByteArray::fromHex(hex.toLatin1());
    }
    // The first report the hub refuses ends the list with its error; those before it have been
    // delivered by then.
    for (const QByteArray& r : reports) {
        if (!ZSimHub::Instance().SendReport(d.key, r, &err))
            return ZSimCommands::Error(err);
    }
    return Ok();
}

bool GetPoint(Args a, const char* key, double& x, double& y)
{
    const Json::Value& p = ZJson::Member(a, key);
    // Exactly two numbers are accepted. `x` may already be set when the second one fails, so
    // neither is to be used after false.
    return p.isArray() && p.size() == 2 && ZJson::GetNumber(p[0], x) && ZJson::GetNumber(p[1], y);
}

// Builds the whole stroke before sending any of it: one report without pressure at the start,
// steps + 1 along the line, one without pressure at the end, and the leave report. The default of
// 20 steps makes 1 + 21 + 1 + 1 = 24, which the reply gives as "reports".
Json::Value CmdStroke(Args a)
{
    sSimDevice d;
    QString err;
    if (!GetDevice(a, d, err))
        return ZSimCommands::Error(err);
    const sSimTabletSpec& spec = d.tablet->Spec();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!GetPoint(a, "from", x0, y0) || !GetPoint(a, "to", x1, y1))
        return ZSimCommands::Error(QStringLiteral("\"from\" and \"to\" must be [x, y] in tablet units"));
    // These hold for members the request leaves out. The pressure defaults to half the tablet's
    // maximum, and pen is -1, outside the 0 to 255 a request may give, so that it can stand for no
    // pen given.
    qint64 steps = 20, pressure = spec.maxPressure / 2, interval = 0, pen = -1, tx = 0, ty = 0;
    if (a.isMember("steps") && !GetInt(a, "steps", steps, 1, ZSimCommands::kMaxStrokeSteps))
        return ZSimCommands::Error(QStringLiteral("\"steps\" must be 1 to %1").arg(ZSimCommands::kMaxStrokeSteps));
    if (a.isMember("pressure") && !GetInt(a, "pressure", pressure, 0, 0xFFFF))
        return ZSimCommands::Error(QStringLiteral("\"pressure\" must be 0 to 65535"));
    if (a.isMember("interval_ms") && !GetInt(a, "interval_ms", interval, 0, 1000))
        return ZSimCommands::Error(QStringLiteral("\"interval_ms\" must be 0 to 1000"));
    if (a.isMember("pen") && !GetInt(a, "pen", pen, 0, 255))
        return ZSimCommands::Error(QStringLiteral("\"pen\" must be 0 to 255"));
    if ((a.isMember("tilt_x") && !GetInt(a, "tilt_x", tx, -128, 127))
        || (a.isMember("tilt_y") && !GetInt(a, "tilt_y", ty, -128, 127)))
        return ZSimCommands::Error(QStringLiteral("tilt must be -128 to 127"));
    // Rounds, then holds the point on the tablet, so a line may begin or end outside it: with maxX
    // 100, -3.2 becomes 0 and 100.6 becomes 100. The lower bound also keeps negative values away
    // from the unsigned cast.
    auto clampX = [&](double v) { return quint32(qBound(0.0, std::round(v), double(spec.maxX))); };
    auto clampY = [&](double v) { return quint32(qBound(0.0, std::round(v), double(spec.maxY))); };
    QVector<QByteArray> reports;
    const int p = int(pen);
    reports << ZSimTablet::PenReport(0x80, clampX(x0), clampY(y0), 0, qint8(tx), qint8(ty), p);
    for (int i = 0; i <= steps; ++i) {
        // The loop includes i == steps, so t runs from 0 to exactly 1 and both ends are sent: from
        // x 10 to 30 in 4 steps gives 10, 15, 20, 25, 30. steps is at least 1, so the division is
        // defined.
        const double t = double(i) / double(steps);
        reports << ZSimTablet::PenReport(0x81, clampX(x0 + (x1 - x0) * t), clampY(y0 + (y1 - y0) * t),
                                         quint16(pressure), qint8(tx), qint8(ty), p);
    }
    reports << ZSimTablet::PenReport(0x80, clampX(x1), clampY(y1), 0, qint8(tx), qint8(ty), p);
    reports << ZSimTablet::LeaveReport();
    // With an interval the reply comes before the stroke is done: 24 reports at 10 ms end 230 ms
    // later.
    SendReports(d.key, reports, int(interval));
    Json::Value v = Ok();
    v["reports"] = reports.size();
    return v;
}

Json::Value CmdKey(Args a)
{
    sSimDevice d;
    QString err;
    if (!GetDevice(a, d, err))
        return ZSimCommands::Error(err);
    qint64 key = 0, hold = 0;
    if (!GetInt(a, "key", key, 0, 31))
        return ZSimCommands::Error(QStringLiteral("\"key\" must be 0 to 31"));
    if (a.isMember("hold_ms") && !GetInt(a, "hold_ms", hold, 0, 10000))
        return ZSimCommands::Error(QStringLiteral("\"hold_ms\" must be 0 to 10000"));
    // Each key is one bit, so key 3 gives 1u << 3 = 8, and 31 is the highest that 32 bits hold.
    // The second report has no bit set and is the release. The hold time serves as the interval
    // between the two; with 0 they are sent one right after the other.
    const QVector<QByteArray> reports{ZSimTablet::KeyReport(1u << key), ZSimTablet::KeyReport(0)};
    SendReports(d.key, reports, int(hold));
    return Ok();
}

Json::Value CmdSet(Args a)
{
    sSimDevice d;
    QString err;
    if (!GetDevice(a, d, err))
        return ZSimCommands::Error(err);
    if (!ApplyState(a, *d.tablet, err))
        return ZSimCommands::Error(err);
    Json::Value v = Ok();
    // Read back after the change, so the reply shows all of the tablet's state and not just the
    // knobs that were given.
    v["state"] = d.tablet->StateJson();
    return v;
}

Json::Value CmdState(Args a)
{
    sSimDevice d;
    QString err;
    if (!GetDevice(a, d, err))
        return ZSimCommands::Error(err);
    Json::Value v = Ok();
    v["info"] = ZSimHub::Instance().DeviceJson(d.key);
    Json::Value reqs(Json::arrayValue);
    for (const sSimRequest& r : d.tablet->Requests()) {
        Json::Value one(Json::objectValue);
        // Commands are shown by their number, any other kind by its bytes in hexadecimal, so a
        // reader tells them apart by which key is there.
        if (r.kind == sSimRequest::Command) {
            one["index"] = r.index;
        } else {
            one["record"] = r.data.toHex().toStdString();
        }
        one["answered"] = r.answered;
        reqs.append(one);
    }
    v["requests"] = reqs;
    // Comes after the list has been copied, so this reply still shows the requests that it clears.
    if (IsSet(a, "clear"))
        d.tablet->ClearRequests();
    return v;
}

Json::Value CmdBlePower(Args a)
{
    bool on = false;
    // The member is required here, so IsSet would not do: it would take a missing "on" for off and
    // cut the power.
    if (!ZJson::GetBool(a, "on", on))
        return ZSimCommands::Error(QStringLiteral("\"on\" must be true or false"));
    ZSimHub::Instance().SetBleState(on ? emBleState::PoweredOn : emBleState::PoweredOff);
    return Ok();
}

Json::Value CmdFrontApp(Args a)
{
    QString path;
    if (!GetString(a, "path", path) || path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return ZSimCommands::Error(QStringLiteral("\"path\" must be an absolute executable path, not %1").arg(path.left(256)));
    Json::Value v = Ok();
    v["pid"] = Platform::Windows::SetFrontApplication(path);
    return v;
}

// The simulated applications: pid, executable path, windows (on screen
// and all) and whether one of them is the application in front.
Json::Value CmdApps(Args)
{
    namespace W = Platform::Windows;
    const std::vector<Platform::SimWindow> windows = W::List(false);
    // The first window on screen in layer 0 decides, which relies on List giving the windows from
    // front to back. Without such a window this stays 0.
    qint32 front = 0;
    for (const Platform::SimWindow& w : windows) {
        if (w.onScreen && w.layer == 0) {
            front = w.ownerPid;
            break;
        }
    }
    Json::Value list(Json::arrayValue);
    for (qint32 pid : W::ProcessIds()) {
        Json::Value one(Json::objectValue);
        one["pid"] = pid;
        one["path"] = W::SimulatedProcessPath(pid).toStdString();
        int all = 0, shown = 0;
        for (const Platform::SimWindow& w : windows) {
            // A comparison adds 1 when it holds: a process with three windows, one of them on
            // screen, gets windows 3 and on_screen 1.
            all += w.ownerPid == pid;
            shown += w.ownerPid == pid && w.onScreen;
        }
        one["windows"] = all;
        one["on_screen"] = shown;
        one["front"] = pid == front;
        list.append(one);
    }
    Json::Value v = Ok();
    v["apps"] = list;
    return v;
}

Json::Value CmdDisplays(Args a)
{
    namespace D = Platform::Displays;
    // "clear" wins when "spec" is given too, and with neither nothing changes. The spec is parsed
    // into a local list first, so a bad one leaves the displays alone. In each successful case the
    // reply lists what Active() then returns.
    if (IsSet(a, "clear")) {
        D::ClearSimulated();
    } else if (a.isMember("spec")) {
        QString spec;
        std::vector<Platform::DisplayDesc> list;
        if (!GetString(a, "spec", spec) || !D::ParseSpec(spec, list))
            return ZSimCommands::Error(
                QStringLiteral("\"spec\" must be \"x,y,width,height[,name];...\", not %1").arg(spec.left(256)));
        D::SetSimulated(list);
    }
    Json::Value v = Ok();
    Json::Value list(Json::arrayValue);
    for (const Platform::DisplayDesc& d : D::Active()) {
        Json::Value one(Json::objectValue);
        one["id"] = d.id;
        one["x"] = d.x;
        one["y"] = d.y;
        one["width"] = d.width;
        one["height"] = d.height;
        one["name"] = d.name.toStdString();
        list.append(one);
    }
    v["displays"] = list;
    return v;
}

Json::Value CmdCursor(Args a)
{
    double x = 0, y = 0;
    const bool hasX = ZJson::GetNumber(a, "x", x), hasY = ZJson::GetNumber(a, "y", y);
    // The first test catches a lone coordinate. The other two catch members that are present but
    // not numbers: with both mistyped, hasX equals hasY, and the request would pass for a plain
    // question.
    if (hasX != hasY || (a.isMember("x") && !hasX) || (a.isMember("y") && !hasY))
        return ZSimCommands::Error(QStringLiteral("give both \"x\" and \"y\" as numbers"));
    if (hasX)
        ZEventPost::SetCursorPos(QPointF(x, y));
    // Asked for after any move, so the reply gives the position as it now is, not the numbers of
    // the request.
    const QPointF p = ZEventPost::CursorPos();
    Json::Value v = Ok();
    v["x"] = p.x();
    v["y"] = p.y();
    return v;
}

// The program's clock: held at a time, moved, or back to the real one.
Json::Value CmdClock(Args a)
{
    qint64 ms = 0;
    // One action per request, tried in the order fixed, advance, real; further members are
    // ignored. With none of them the request only reads the clock.
    if (a.isMember("fixed")) {
        if (!GetInt(a, "fixed", ms, 0, std::numeric_limits<qint64>::max()))
            return ZSimCommands::Error(QStringLiteral("\"fixed\" must be a time in milliseconds"));
        ZPlatClock::SetFixed(ms);
    } else if (a.isMember("advance")) {
        if (!GetInt(a, "advance", ms, 0, 24 * 3600 * 1000))
            return ZSimCommands::Error(QStringLiteral("\"advance\" must be 0 to one day in milliseconds"));
        // Only a held clock can be moved by hand, so a "fixed" request has to come before this
        // one.
        if (!ZPlatClock::IsFixed())
            return ZSimCommands::Error(QStringLiteral("the clock is not held"));
        ZPlatClock::Advance(ms);
    } else if (IsSet(a, "real")) {
        ZPlatClock::UseRealTime();
    }
    Json::Value v = Ok();
    v["now"] = Json::Int64(ZPlatClock::NowMs());
    v["fixed"] = ZPlatClock::IsFixed();
    return v;
}

Json::Value CmdEvents(Args a)
{
    qint64 since = 0, max = 1000;
    if (a.isMember("since") && !GetInt(a, "since", since, 0, std::numeric_limits<qint64>::max()))
        return ZSimCommands::Error(QStringLiteral("\"since\" must be a sequence number"));
    if (a.isMember("max") && !GetInt(a, "max", max, 1, 10000))
        return ZSimCommands::Error(QStringLiteral("\"max\" must be 1 to 10000"));
    Json::Value v = Ok();
    Json::Value list(Json::arrayValue);
    for (const sPostedEvent& r : ZEventRecorder::Since(quint64(since))) {
        // Tested before the append, so the list stops at exactly `max` entries.
        if (list.size() >= max)
            break;
        list.append(r.ToJson());
    }
    v["events"] = list;
    // This is the newest number recorded, not that of the last event in the list: with max 2 and
    // five events waiting, the list has two, and "last" is still the number of the fifth.
    v["last"] = Json::UInt64(ZEventRecorder::LastSeq());
    return v;
}

Json::Value CmdNotify(Args a)
{
    QString name;
    if (!GetString(a, "name", name, 256) || name.isEmpty())
        return ZSimCommands::Error(QStringLiteral("missing \"name\""));
    const Json::Value& given = ZJson::Member(a, "info");
    // "info" is optional: when it is missing or is not an object, the notification goes out with
    // an empty object and no error.
    const Json::Value info = given.isObject() ? given : Json::Value(Json::objectValue);
    ZDistNotify::Post(name, info);
    return Ok();
}

Json::Value CmdReset(Args)
{
    ZSimHub::Instance().Reset();
    return Ok();
}

// The one list of commands: Run looks names up in it and Names() reads it out, sorted because the
// map is. A new command needs its function and an entry here. The map is built on the first call.
const std::map<std::string, std::function<Json::Value(Args)>>& Table()
{
    static const std::map<std::string, std::function<Json::Value(Args)>> table = {
        {"hello", CmdHello}, {"list", CmdList}, {"plug_usb", CmdPlugUsb}, {"plug_ble", CmdPlugBle},
        {"unplug", CmdUnplug}, {"report", CmdReport}, {"stroke", CmdStroke}, {"key", CmdKey},
        {"set", CmdSet}, {"state", CmdState}, {"ble_power", CmdBlePower}, {"front_app", CmdFrontApp},
        {"apps", CmdApps},
        {"displays", CmdDisplays}, {"cursor", CmdCursor}, {"events", CmdEvents}, {"notify", CmdNotify},
        {"reset", CmdReset}, {"clock", CmdClock},
    };
    return table;
}

} // namespace

// The same form that ZSimClient::Failure gives transport errors, so a caller can treat both alike.
Json::Value ZSimCommands::Error(const QString& text)
{
    Json::Value v(Json::objectValue);
    v["ok"] = false;
    v["error"] = text.toStdString();
    return v;
}

QStringList ZSimCommands::Names()
{
    QStringList out;
    for (const auto& kv : Table())
        out << QString::fromStdString(kv.first);
    return out;
}

Json::Value ZSimCommands::Run(const Json::Value& request)
{
    QString cmd;
    if (!ZJson::GetText(request, "cmd", cmd))
        return Error(QStringLiteral("missing \"cmd\""));
    auto it = Table().find(cmd.toStdString());
    if (it == Table().end())
        return Error(QStringLiteral("unknown command: %1").arg(cmd.left(64)));
    // The function gets the whole request, "cmd" and "id" included, which is why ApplyState has to
    // skip those names. Neither Ok nor Error copies "id" into the reply, so whoever calls Run must
    // add it for a client that matches replies by id, as ZSimClient::Call does.
    return it->second(request);
}
