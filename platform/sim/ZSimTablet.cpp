/*
 * Plays a tablet in memory: a command index comes in, the state is stepped or read, and an answer
 * payload goes out. Command has RunCommand do the work and log the request under the tablet's own
 * mutex, then tells the one listener shared by all tablets under a second lock. Record logs
 * written data in the same list. The static report builders use no state.
 */
#include "platform/sim/ZSimTablet.h"

#include <QMutexLocker>
#include <algorithm>

namespace {

const int kMaxRequests = 10000;
const int kBrightCodes[5] = {1, 2, 4, 8, 16};
const int kSleepCodes[5] = {15, 30, 60, 90, 120};

// Low byte first, so 50800 (0xC670) becomes 70 C6 00. Bits above the 24th are dropped, and b must
// already reach to at + 2.
void Put24(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
    b[at + 2] = char((v >> 16) & 0xFF);
}

// Fixed-width text field, cut or padded with zeros.
QByteArray Field8(const QString& s, int width)
{
    QByteArray b = s.toLatin1().left(width);
    b.append(QByteArray(width - b.size(), '\0'));
    return b;
}

} // namespace

Json::Value sSimTabletSpec::ToJson() const
{
    Json::Value v(Json::objectValue);
    v["customer"] = customer.toStdString();
    v["rd"] = rdCode.toStdString();
    v["version"] = version.toStdString();
    v["max_x"] = maxX;
    v["max_y"] = maxY;
    v["max_pressure"] = maxPressure;
    v["vendor_id"] = vendorId;
    v["product_id"] = productId;
    return v;
}

ZSimTablet::ZSimTablet(const sSimTabletSpec& spec) : m_spec(spec) {}

int ZSimTablet::BrightnessCode(int level) { return kBrightCodes[qBound(1, level, 5) - 1]; }

int ZSimTablet::SleepCode(int level) { return kSleepCodes[qBound(0, level, 4)]; }

// Both forms hold 18 characters, 6 + 1 + 4 + 1 + 6, but the wide one fills gaps with spaces and
// takes 36 bytes, while the 8-bit one fills them with zeros and takes 18.
QByteArray ZSimTablet::IdentityPayload(bool wide) const
{
    if (wide) {
        // Characters 0-5 customer, 7-10 RD code, 12-17 version.
        QString text = m_spec.customer.left(6).leftJustified(6, QChar(' ')) + QChar(' ')
            + m_spec.rdCode.left(4).leftJustified(4, QChar(' ')) + QChar(' ')
            + m_spec.version.left(6).leftJustified(6, QChar(' '));
        QByteArray b;
        for (QChar c : text) {
            b.append(char(c.unicode() & 0xFF));
            b.append(char(c.unicode() >> 8));
        }
        return b;
    }
    // After the two header bytes: customer at 2-7, RD code at 9-12, version at 14-19.
    return Field8(m_spec.customer, 6) + QByteArray(1, '\0') + Field8(m_spec.rdCode, 4)
        + QByteArray(1, '\0') + Field8(m_spec.version, 6);
}

// Fixed 16 bytes, low bytes first: maxX at 0-2, maxY at 3-5, pressure at 6-7, paramWord at 8-9,
// paramBytes at 10-12, flagBytes at 13-15. A pressure of 16383 (0x3FFF) is stored as FF 3F.
QByteArray ZSimTablet::InfoPayload() const
{
    QByteArray b(16, '\0');
    Put24(b, 0, m_spec.maxX);
    Put24(b, 3, m_spec.maxY);
    b[6] = char(m_spec.maxPressure & 0xFF);
    b[7] = char(m_spec.maxPressure >> 8);
    b[8] = char(m_spec.paramWord & 0xFF);
    b[9] = char(m_spec.paramWord >> 8);
    for (int i = 0; i < 3; ++i) {
        b[10 + i] = char(m_spec.paramBytes[i]);
        b[13 + i] = char(m_spec.flagBytes[i]);
    }
    return b;
}

namespace {
// Held while the listener runs, so a listener must not call SetCommandListener or Command itself:
// QMutex is not recursive and the thread would wait for itself.
QMutex g_listenerLock;
std::function<void(const QString&, int)> g_commandListener;
} // namespace

void ZSimTablet::SetCommandListener(std::function<void(const QString&, int)> listener)
{
    QMutexLocker lock(&g_listenerLock);
    g_commandListener = std::move(listener);
}

void ZSimTablet::SetKey(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_key = key;
}

QString ZSimTablet::Key() const
{
    QMutexLocker lock(&m_mutex);
    return m_key;
}

// The listener hears of unanswered commands too. Key() locks m_mutex, so RunCommand must have
// released it by then.
bool ZSimTablet::Command(int index, bool wide, QByteArray& payload)
{
    const bool answered = RunCommand(index, wide, payload);
    // Outside the tablet's lock; a listener being removed waits for this call.
    QMutexLocker lock(&g_listenerLock);
    if (g_commandListener)
        g_commandListener(Key(), index);
    return answered;
}

bool ZSimTablet::RunCommand(int index, bool wide, QByteArray& payload)
{
    QMutexLocker lock(&m_mutex);
    payload.clear();
    sSimRequest req;
    req.kind = sSimRequest::Command;
    req.index = index;
    // Makes room before appending: at 10000 entries the oldest one goes, leaving 9999, and the new
    // one brings the log back to 10000.
    if (m_requests.size() >= kMaxRequests)
        m_requests.remove(0, m_requests.size() - kMaxRequests + 1);
    m_requests.append(req);
    // The sets are searched directly because IsFailing and IsSilent would lock m_mutex again.
    // Returning here leaves the state unchanged and the logged request marked unanswered.
    const bool failing = m_failing.contains(index) || m_failing.contains(-1);
    const bool silent = m_silent.contains(index) || m_silent.contains(-1);
    if (failing || silent)
        return false;

    auto bytes = [](std::initializer_list<int> l) {
        QByteArray b;
        for (int x : l)
            b.append(char(x));
        return b;
    };
    sState& s = m_state;
    switch (index) {
    case IdxInfo: payload = InfoPayload(); break;
    case IdxIdentity: payload = IdentityPayload(wide); break;
    case IdxClose: ++s.closeCount; payload = bytes({1, 0}); break;
    case IdxBattery: payload = bytes({s.batteryValue, s.batteryScale}); break;
    case IdxWheelOn: case IdxWheelOnAlt: s.wheel = true; payload = bytes({1, 0}); break;
    case IdxWheelOff: case IdxWheelOffAlt: s.wheel = false; payload = bytes({1, 0}); break;
    case IdxMultimedia:
        // Flipped first, so the answer's third byte carries the new value: from the initial true,
        // the first command answers 1, 0, 0, 0.
        s.multimedia = !s.multimedia;
        payload = bytes({1, 0, s.multimedia ? 1 : 0, 0});
        break;
    case IdxTouchToggle: s.touch = !s.touch; payload = bytes({1, 0}); break;
    case IdxTouchState: payload = bytes({1, 0, s.touch ? 1 : 0, 0}); break;
    case IdxBrightUp: case IdxBrightDown: {
        // The first answer byte tells whether the level moved, so it is worked out before the
        // level is stored. Up from 3 gives 4 and answers 1, 0; up from 5 stays at 5 and answers 0,
        // 0.
        const int next = qBound(1, s.brightnessLevel + (index == IdxBrightUp ? 1 : -1), 5);
        payload = bytes({next != s.brightnessLevel ? 1 : 0, 0});
        s.brightnessLevel = next;
        break;
    }
    case IdxBrightState: payload = bytes({BrightnessCode(s.brightnessLevel), 0}); break;
    case IdxSleepUp: case IdxSleepDown: {
        const int next = qBound(0, s.sleepLevel + (index == IdxSleepUp ? 1 : -1), 4);
        payload = bytes({next != s.sleepLevel ? 1 : 0, 0});
        s.sleepLevel = next;
        break;
    }
    case IdxSleepState: payload = bytes({SleepCode(s.sleepLevel), 0}); break;
    case IdxKeyGroup: payload = bytes({s.keyGroup, 0}); break;
    default: return false;
    }
    // Still the entry appended above, since the lock has been held throughout.
    m_requests.last().answered = true;
    return true;
}

// Only the every-index failure, -1, refuses a record; silence and failures set for single commands
// have no effect here. A refused record is logged as well.
bool ZSimTablet::Record(const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    sSimRequest req;
    req.kind = sSimRequest::Record;
    req.data = data;
    const bool failing = m_failing.contains(-1);
    req.answered = !failing;
    if (m_requests.size() >= kMaxRequests)
        m_requests.remove(0, m_requests.size() - kMaxRequests + 1);
    m_requests.append(req);
    return !failing;
}

void ZSimTablet::SetDelayMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = qBound(0, ms, 60000);
}

int ZSimTablet::DelayMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_delayMs;
}

// Clearing -1 empties the whole set, single indices included. Clearing a single index while -1 is
// set leaves it silent, because -1 still matches.
void ZSimTablet::SetSilent(int index, bool silent)
{
    QMutexLocker lock(&m_mutex);
    if (silent)
        m_silent.insert(index);
    else if (index == -1)
        m_silent.clear();
    else
        m_silent.remove(index);
}

void ZSimTablet::SetFailing(int index, bool failing)
{
    QMutexLocker lock(&m_mutex);
    if (failing)
        m_failing.insert(index);
    else if (index == -1)
        m_failing.clear();
    else
        m_failing.remove(index);
}

bool ZSimTablet::IsSilent(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_silent.contains(index) || m_silent.contains(-1);
}

bool ZSimTablet::IsFailing(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_failing.contains(index) || m_failing.contains(-1);
}

ZSimTablet::sState ZSimTablet::State() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

// Brightness and sleep are held to the ranges the code tables cover; battery and keyGroup are held
// to 255 because each is answered as one byte. closeCount is taken as given.
void ZSimTablet::SetState(const sState& s)
{
    QMutexLocker lock(&m_mutex);
    m_state = s;
    m_state.brightnessLevel = qBound(1, m_state.brightnessLevel, 5);
    m_state.sleepLevel = qBound(0, m_state.sleepLevel, 4);
    m_state.batteryValue = qBound(0, m_state.batteryValue, 255);
    m_state.batteryScale = qBound(0, m_state.batteryScale, 255);
    m_state.keyGroup = qBound(0, m_state.keyGroup, 255);
}

Json::Value ZSimTablet::StateJson() const
{
    // State() locks m_mutex itself, so it has to finish before the lock further down is taken.
    const sState s = State();
    Json::Value v(Json::objectValue);
    v["brightness"] = s.brightnessLevel;
    v["sleep"] = s.sleepLevel;
    v["touch"] = s.touch;
    v["multimedia"] = s.multimedia;
    v["wheel"] = s.wheel;
    v["battery"] = s.batteryValue;
    v["battery_scale"] = s.batteryScale;
    v["key_group"] = s.keyGroup;
    v["close_count"] = s.closeCount;
    QMutexLocker lock(&m_mutex);
    v["delay_ms"] = m_delayMs;
    for (const auto& set : {std::make_pair("silent", &m_silent), std::make_pair("fail", &m_failing)}) {
        QList<int> sorted = set.second->values();
        std::sort(sorted.begin(), sorted.end());
        Json::Value list(Json::arrayValue);
        for (int i : sorted)
            list.append(i);
        v[set.first] = list;
    }
    return v;
}

QVector<sSimRequest> ZSimTablet::Requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void ZSimTablet::ClearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// The coordinates are split: their low 16 bits sit at 2-5 and their third bytes at 8 and 9. An x
// of 70000 (0x11170) puts 70 11 at 2-3 and 01 at 8. A negative penId leaves out the last byte,
// giving 12 bytes in place of 13.
QByteArray ZSimTablet::PenReport(int type, quint32 x, quint32 y, quint16 pressure, qint8 tiltX,
                                 qint8 tiltY, int penId)
{
    QByteArray r(penId >= 0 ? 13 : 12, '\0');
    r[0] = 8;
    r[1] = char(type);
    r[2] = char(x & 0xFF);
    r[3] = char((x >> 8) & 0xFF);
    r[4] = char(y & 0xFF);
    r[5] = char((y >> 8) & 0xFF);
    r[6] = char(pressure & 0xFF);
    r[7] = char(pressure >> 8);
    r[8] = char((x >> 16) & 0xFF);
    r[9] = char((y >> 16) & 0xFF);
    r[10] = char(tiltX);
    r[11] = char(tiltY);
    if (penId >= 0)
        r[12] = char(penId);
    return r;
}

QByteArray ZSimTablet::KeyReport(quint32 bitmap)
{
    QByteArray r(12, '\0');
    r[0] = 8;
    r[1] = char(0xE0);
    for (int i = 0; i < 4; ++i)
        r[4 + i] = char((bitmap >> (8 * i)) & 0xFF);
    return r;
}

QByteArray ZSimTablet::LeaveReport()
{
    QByteArray r(12, '\0');
    r[0] = 8;
    return r;
}
