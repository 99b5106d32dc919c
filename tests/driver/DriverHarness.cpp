/*
 * Runs the driver program as a child process inside a temporary copy of the app's folder tree and
 * drives it from both ends. Commands go out as JSON mails to the driver's box, and answers come
 * back to a client box, where tests wait for them by command number. The tablet side goes through
 * a simulator socket whose name every started process gets in its environment. A separate watcher
 * process prints events as JSON lines, which are collected, matched and shortened to compact
 * strings for comparison. Folders and client box must be ready before a driver is started or sent
 * mail.
 */
#include "tests/driver/DriverHarness.h"

#include "common/base/ZMemery.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/res/CZipFile.h"
#include "driver/mail/DrvMailCmd.h"
#include "platform/sim/ZEventRecorder.h"
#include "simchannel/ZSimClient.h"
#include "simchannel/ZSimCommandLine.h"
#include "tests/support/IpcLeakCheck.h"
#include "tests/support/SimCall.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTextStream>
#include <algorithm>
#include <unistd.h>

namespace DriverTest {

namespace {

using TestHelper::WriteFile;

const char* const kDriverExe = PELLAN_DRIVER_EXE;
const char* const kBundleRes = PELLAN_BUNDLE_RESOURCES;

// Hard link when the file system allows it (the program must not be a
// symbolic link: it finds its folders from its own path), else a copy.
bool Install(const QString& from, const QString& to)
{
    // Both link() and QFile::copy refuse an existing target, so the old file goes first. A hard
    // link shares its content with the source: replace the installed file, never write into it, or
    // the build's own file changes too.
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

QString Short(const QString& prefix)
{
    return TestHelper::UniqueName(prefix);
}

} // namespace

MailClient::MailClient(const QString& boxName) : m_name(boxName)
{
    // Receiving starts only if the box could be created; m_valid needs both.
    m_valid = m_box.CreateMail(boxName, this) == QLatin1String("Success")
        && m_box.StartRecv() == QLatin1String("Success");
}

MailClient::~MailClient()
{
    // The box was given a pointer to this object, so receiving has to stop before the mail list
    // and mutex are destroyed.
    m_box.StopRecv();
}

void MailClient::HandleMail(int type, ZMemery& data)
{
    Json::Value mail;
    if (!ZLocalMail::MailToJson(type, data, mail))
        return;
    // Parsing is done before the lock, which covers only the shared list. All waiters are woken
    // because each may be waiting for a different command.
    QMutexLocker lock(&m_mutex);
    m_mails.push_back(mail);
    m_arrived.wakeAll();
}

// The caller must hold m_mutex. Removes and returns the oldest mail with this command and leaves
// the others queued, so answers can be awaited in another order than they arrived. A mail whose
// cmd is missing or not an integer never matches.
bool MailClient::Take(int cmd, Json::Value& mail)
{
    for (auto it = m_mails.begin(); it != m_mails.end(); ++it) {
        if ((*it)["cmd"].isInt() && (*it)["cmd"].asInt() == cmd) {
            mail = *it;
            m_mails.erase(it);
            return true;
        }
    }
    return false;
}

bool MailClient::WaitFor(int cmd, Json::Value& mail, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&m_mutex);
    while (!Take(cmd, mail)) {
        // Each wake-up may be for another command, so only the rest of the time is waited. With a
        // timeout of 1000 ms and an unrelated mail after 300 ms, the next wait lasts at most 700
        // ms. A timeout of 0 still checks the queue once.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        m_arrived.wait(&m_mutex, static_cast<unsigned long>(left));
    }
    return true;
}

// Takes the full time when it succeeds. A matching mail that makes it fail is removed from the
// queue, and one queued before the call counts as well.
bool MailClient::NoneWithin(int cmd, int ms)
{
    Json::Value mail;
    return !WaitFor(cmd, mail, ms);
}

void MailClient::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_mails.clear();
}

DriverHarness::DriverHarness(Json::Value cfg, bool withRes, bool withLog)
    : m_root(QStringLiteral(PELLAN_BINARY_DIR "/driver-test-XXXXXX"))
{
    // Leaves m_client unset, so nothing that builds a mail or waits for one may be used after
    // this.
    if (!m_root.isValid())
        return;
    m_appDir = m_root.path() + "/PellanTablet.app/Contents/Resources";
    const QString driverDir = m_appDir + "/PellanDriver.app/Contents";
    // Names the caller did not give are made unique, so that harnesses running side by side do not
    // share boxes. They are put into cfg before it is packed, so the packed configuration and the
    // harness agree on them.
    if (!cfg.isMember("BrandName"))
        cfg["BrandName"] = Short("Brand").toStdString();
    if (!cfg.isMember("Mail_Driver"))
        cfg["Mail_Driver"] = Short("DrvBox").toStdString();
    if (!cfg.isMember("Mail_CfgApp"))
        cfg["Mail_CfgApp"] = Short("AppBox").toStdString();
    m_brand = QString::fromStdString(cfg["BrandName"].asString()).trimmed();
    m_driverBox = QString::fromStdString(cfg["Mail_Driver"].asString()).trimmed();
    m_socket = Short("sim");
    m_qtLog = m_root.path() + "/qt.log";

    // Each step runs only if the ones before it worked; the client box below is created in either
    // case.
    bool ok = Install(QString::fromUtf8(kDriverExe), driverDir + "/MacOS/PellanDriver")
        && QDir().mkpath(driverDir + "/Resources")
        && Install(QString::fromUtf8(kBundleRes) + "/data.rs", m_appDir + "/data.rs");
    if (withRes) {
        const QString src = m_root.path() + "/ressrc";
        ok = ok && WriteFile(src + "/cfg/AppCfg.json", QByteArray::fromStdString(cfg.toStyledString()))
            && CZipFile::ZipDirTo(src, m_appDir + "/Res.rs", QString());
    }
    if (withLog)
        ok = ok && WriteFile(driverDir + "/Resources/LogConfig.txt", "on");
    m_client = std::make_unique<MailClient>(QString::fromStdString(cfg["Mail_CfgApp"].asString()));
    m_valid = ok && m_client->IsValid();
}

DriverHarness::~DriverHarness()
{
    bool killed = false;
    for (auto& proc : m_procs) {
        // Every process has to be down before the segments are cleaned up, hence one call after
        // the loop instead of one per process.
        if (proc->state() != QProcess::NotRunning) {
            proc->kill();
            proc->waitForFinished(10000);
            killed = true;
        }
        // Ended by a signal of a test: it had no time to remove them either.
        killed = killed || proc->exitStatus() == QProcess::CrashExit;
    }
    if (killed)
        TestHelper::RemoveOrphanSegments();
}

QProcess* DriverHarness::Start()
{
    auto proc = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLAN_SIM_SOCKET", m_socket);
    env.insert("PELLAN_QT_LOG", m_qtLog);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // What Qt and the system libraries keep until exit is not the driver's leak.
    const QString suppressions = m_root.path() + "/lsan.supp";
    // Written by the first start and reused by later ones, as all processes share the same root
    // folder.
    if (!QFileInfo::exists(suppressions))
        WriteFile(suppressions, "leak:libQt5Gui\nleak:libQt5Core\nleak:libQt5Widgets\n"
                                "leak:libqoffscreen\nleak:libfontconfig\nleak:libglib\n");
    env.insert("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + suppressions);
    proc->setProcessEnvironment(env);
    proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc->start(m_appDir + "/PellanDriver.app/Contents/MacOS/PellanDriver", QStringList());
    proc->waitForStarted(TestHelper::kWaitMs);
    // The harness owns the process. The returned pointer stays valid when more are started,
    // because the vector moves only the unique_ptr, not the object.
    m_procs.push_back(std::move(proc));
    return m_procs.back().get();
}

bool DriverHarness::StartAndWait()
{
    QProcess* proc = Start();
    // The wait also ends when the process exits, so a driver that fails at startup does not cost
    // the whole timeout. The second state check then tells that case from a box that exists.
    return WaitUntil([&] {
        return ZLocalMail::IsExistMail(m_driverBox) || proc->state() == QProcess::NotRunning;
    }) && proc->state() != QProcess::NotRunning;
}

int DriverHarness::WaitExit(QProcess* proc, int timeoutMs)
{
    // waitForFinished also returns false for a process that had already ended, so only one still
    // running counts as a timeout. A timeout and an end by signal both give -1, which no normal
    // exit code on this platform can be, as those lie between 0 and 255.
    if (!proc->waitForFinished(timeoutMs) && proc->state() != QProcess::NotRunning)
        return -1;
    return proc->exitStatus() == QProcess::NormalExit ? proc->exitCode() : -1;
}

bool DriverHarness::IsRunning(int index) const
{
    return index < int(m_procs.size()) && m_procs[size_t(index)]->state() == QProcess::Running;
}

Json::Value DriverHarness::ParamMail(int cmd, const Json::Value& param) const
{
    Json::Value mail(Json::objectValue);
    mail["cmd"] = cmd;
    mail["SenderMailName"] = m_client->Name().toStdString();
    mail["param"] = param;
    // A Brand set by the caller is kept, so a test can send a mail with a different one.
    if (!mail["param"].isMember("Brand"))
        mail["param"]["Brand"] = m_brand.toStdString();
    return mail;
}

bool DriverHarness::Send(const Json::Value& mail) const
{
    return SendRaw(ZLocalMail::kJsonMailType, QByteArray::fromStdString(mail.toStyledString()));
}

int DriverHarness::Exit(int index)
{
    if (!Send(ParamMail(DrvMail::Exit)))
        return -1;
    return WaitExit(Process(index));
}

bool DriverHarness::SendRaw(int type, const QByteArray& payload) const
{
    ZMemery data;
    data.SetData(reinterpret_cast<const unsigned char*>(payload.constData()), unsigned(payload.size()));
    // The box holds one mail: wait until the driver has taken the previous one.
    QString answer;
    // Only a full box is tried again. Any other answer ends the loop at once, and everything but
    // success is then reported as false.
    WaitUntil([&] {
        answer = ZLocalMail_QT::PostMail(m_driverBox, type, data);
        return answer != QLatin1String(MailText::Full);
    });
    return answer == QLatin1String(MailText::Success);
}

Json::Value DriverHarness::Sim(const QStringList& args) const
{
    // The callback tells SimCall whether at least one started driver is still alive.
    return TestHelper::SimCall(m_sim, m_socket, args, [this] {
        return std::any_of(m_procs.begin(), m_procs.end(),
                           [](const auto& p) { return p->state() != QProcess::NotRunning; });
    });
}

bool DriverHarness::UseSettings(const std::string& json)
{
    if (!WriteFile(SettingsPath(), QByteArray::fromStdString(json)))
        return false;
    Json::Value param(Json::objectValue);
    param["EKeyCfgFilePath"] = SettingsPath().toStdString();
    Json::Value reply;
    // Mails are handled in order: the heartbeat's answer comes after the reading.
    return Send(ParamMail(DrvMail::SetAppCfg, param)) && Send(ParamMail(DrvMail::GetTabletNum))
        && m_client->WaitFor(DrvMail::TabletNum, reply);
}

SimWatch::SimWatch(const QString& socket)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELLAN_SIM_SOCKET", socket);
    m_proc.setProcessEnvironment(env);
    m_proc.start(QStringLiteral(PELLAN_BINARY_DIR "/tools/tabletsim/tabletsim"), {"watch"});
    // tabletsim says on its error output when the driver has taken the watch.
    QByteArray said;
    WaitUntil([&] {
        // The text is gathered across reads because the message may arrive in pieces. If the
        // process ends first, m_watching stays false.
        said += m_proc.readAllStandardError();
        m_watching = said.contains("tabletsim: watching");
        return m_watching || m_proc.state() == QProcess::NotRunning;
    });
}

SimWatch::~SimWatch()
{
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
}

void SimWatch::ReadLines()
{
    m_pending += m_proc.readAllStandardOutput();
    int end = 0;
    // Only complete lines are parsed. If a read ends in the middle of an object, that part stays
    // in m_pending until the rest arrives. Lines that are not valid JSON are dropped.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        Json::Value line;
        if (Json::Reader().parse(m_pending.left(end).toStdString(), line))
            m_lines.push_back(line);
        m_pending.remove(0, end + 1);
    }
}

bool SimWatch::WaitFor(const std::function<bool(const Json::Value&)>& match, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Searches from the first line ever read, including lines TakeUntil has already returned, and
    // does not move m_taken.
    size_t seen = 0;
    for (;;) {
        ReadLines();
        for (; seen < m_lines.size(); ++seen)
            if (match(m_lines[seen]))
                return true;
        if (timer.elapsed() > timeoutMs || m_proc.state() == QProcess::NotRunning)
            return false;
        // Short waits let the loop recheck the deadline and the process state, so the timeout can
        // be overrun by about 50 ms.
        m_proc.waitForReadyRead(50);
    }
}

std::vector<Json::Value> SimWatch::TakeUntil(const std::function<bool(const Json::Value&)>& match, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    size_t seen = m_taken;
    for (;;) {
        ReadLines();
        for (; seen < m_lines.size(); ++seen) {
            if (match(m_lines[seen])) {
                std::vector<Json::Value> out(m_lines.begin() + long(m_taken), m_lines.begin() + long(seen) + 1);
                m_taken = seen + 1;
                return out;
            }
        }
        if (timer.elapsed() > timeoutMs || m_proc.state() == QProcess::NotRunning)
            return {};
        m_proc.waitForReadyRead(50);
    }
}

// Waits for the process to end by itself but does not stop it. The result holds all lines since
// the start, including those already taken.
std::vector<Json::Value> SimWatch::Finish(int timeoutMs)
{
    m_proc.waitForFinished(timeoutMs);
    ReadLines();
    return m_lines;
}

// Gives the event type, followed by the one detail that matters for it: type 10 with key code 8
// becomes "10:k8". The order of the tests counts, since a key code wins over the system-defined
// and scroll forms. Data1 is written in hexadecimal, so 256 appears as "100". Notifications give
// an empty string.
QString Short(const sPostedEvent& r)
{
    if (r.route == sPostedEvent::Notification)
        return QString();
    const ZPlatEvent& e = r.event;
    QString s = QString::number(e.Type());
    if (e.Type() == EvTabletProximity)
        return s + (e.Field(emEvField::EnterProximity) ? ":in" : ":out");
    if (e.HasField(emEvField::KeyCode))
        return s + ":k" + QString::number(int(e.Field(emEvField::KeyCode)));
    if (e.Type() == EvSystemDefined)
        return s + ":d" + QString::number(qint64(e.Field(emEvField::Data1)), 16);
    if (e.Type() == EvScroll)
        return s + ":w" + QString::number(int(e.Field(emEvField::ScrollDelta1)));
    return s;
}

// Rebuilds the event from a watcher line so that both sources share one short form. Any route but
// "notification", even a missing one, counts as an event tap; unknown or non-numeric fields are
// skipped. Lines without a type give an empty string.
QString ShortEvent(const Json::Value& e)
{
    if (!e.isObject() || !e.isMember("type"))
        return QString();
    sPostedEvent r;
    r.route = e["route"].asString() == "notification" ? sPostedEvent::Notification : sPostedEvent::EventTap;
    r.event.SetType(e["type"].asInt());
    const Json::Value& fields = e["fields"];
    for (const std::string& name : fields.getMemberNames()) {
        emEvField f;
        if (ZPlatEvent::FieldFromName(QString::fromStdString(name), f) && fields[name].isNumeric())
            r.event.SetField(f, fields[name].asDouble());
    }
    return Short(r);
}

QStringList DriverHarness::LogLines() const
{
    QStringList lines;
    QDir dir(LogFolder());
    // Files are read in name order, so the lines of one file stay together. A missing folder gives
    // an empty list.
    for (const QString& name : dir.entryList({"*.txt"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The program log is GBK; the lines the tests look for are ASCII or
        // compared through the same codec.
        QTextStream in(&f);
        in.setCodec("GBK");
        while (!in.atEnd())
            lines << in.readLine();
    }
    return lines;
}

QStringList DriverHarness::QtLogLines() const
{
    QFile f(m_qtLog);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, so indexes in the list are not line numbers of the file.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace DriverTest
