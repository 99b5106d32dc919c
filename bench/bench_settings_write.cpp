// Both programs writing the settings file of a tablet whose node holds
// 20 or 20 000 application entries as the application writes them: the
// build's PellanDriver runs with a CUS31_V633 plugged through the simulation
// channel, and this process is the application's settings store (its own
// load and save, its mailbox, as PellanTablet runs them).
//
// BM_DriverWrite: a dial step on the device (its indicator shown) until the
// driver announces that its member landed in the file (mail 263). Counters:
// the driver's processor time ("driver_cpu_ms"), the file's size ("file_mb").
//
// BM_AppSaveWhileTheDriverWrites: the same step, and 100 ms later, while the
// driver works on its write, a change saved by the application's store,
// which reads the file on each announcement as PellanTablet does. Time: the
// application's save, which waits for the store's lock while the driver
// holds it; "landed" the share of saves that landed (a save gives up after
// a wait of 5 s), "save_cpu_ms" this thread's processor time in the save,
// "save_parses" the texts of the file the save parsed, "driver_ms" from the
// step to the driver's announcement, "driver_rereads" the driver's writes
// that read the file again because the application wrote it meanwhile.
//
// BM_QuickTurn: a quick turn of the dial, 18 detents 50 ms apart (on the
// program's clock and in real time), of which the driver takes one each
// 300 ms (3); until the application has read the last step and a mail for
// each landed write is in (a mail more is met in the next turn). Counters:
// "steps" taken, "writes" of the file that landed (seen by polling it),
// "mails" 263 that announced a step, "mails_per_write", "first_mail_ms"
// from the first detent (a step taken) to the first mail's arrival, before
// the application reads the file for it.
#include "bench/BenchDialDevice.h"
#include "bench/BenchProcess.h"
#include "common/base/ZMemery.h"
#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "driver/mail/DrvMailCmd.h"
#include "settings/store/IEKeySetting.h"
#include "simchannel/ZSimClient.h"
#include "simchannel/ZSimCommandLine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPair>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <thread>

namespace {

const QString kBuiltRes = QStringLiteral(PELLAN_BENCH_RES_DIR);
constexpr int kWaitMs = 180000;
// The application's save follows a dial step by this much: the driver is
// at its write then.
constexpr int kSaveAfterStepMs = 100;

// The application's mailbox: how many of each of the driver's mails came
// and were not waited for yet, and the last of each.
class Box : public ILocalMail {
public:
    bool Open(const QString& name)
    {
        return m_box.CreateMail(name, this) == QLatin1String("Success")
            && m_box.StartRecv() == QLatin1String("Success");
    }
    ~Box() { m_box.StopRecv(); }
    // Reads the settings file on each mail 263 before it counts, as
    // PellanTablet does.
    void ReadOnAnnouncements(bool read) { m_read = read; }
    void HandleMail(int type, ZMemery& data) override
    {
        // When it came, before the file is read for it.
        const auto came = std::chrono::steady_clock::now();
        Json::Value mail;
        if (!ZLocalMail::MailToJson(type, data, mail))
            return;
        if (m_read && mail["cmd"].asInt() == DrvMail::ShowSwitchMekMuxFunc)
            IEKeySetting::ReloadConfig();
        QMutexLocker lock(&m_mutex);
        ++m_came[mail["cmd"].asInt()];
        m_last[mail["cmd"].asInt()] = mail;
        m_times[mail["cmd"].asInt()].push_back(came);
        m_arrived.wakeAll();
    }
    // One more mail `cmd` (within the limit); `at` gets when it came, which
    // may be well before it is waited for.
    bool WaitFor(int cmd, Json::Value* mail = nullptr, std::chrono::steady_clock::time_point* at = nullptr)
    {
        QDeadlineTimer limit(kWaitMs);
        QMutexLocker lock(&m_mutex);
        while (m_came[cmd] == 0) {
            if (!m_arrived.wait(&m_mutex, limit))
                return false;
        }
        --m_came[cmd];
        if (mail)
            *mail = m_last[cmd];
        if (at)
            *at = m_times[cmd].front();
        m_times[cmd].pop_front();
        return true;
    }

private:
    ZLocalMail m_box;
    std::atomic<bool> m_read{false};
    QMutex m_mutex;
    QWaitCondition m_arrived;
    std::map<int, int> m_came;
    std::map<int, Json::Value> m_last;
    std::map<int, std::deque<std::chrono::steady_clock::time_point>> m_times;   // of those not waited for
};

// The driver of the build in a bundle of its own, the settings file of the
// application's store beside it, the tablet plugged.
class World {
public:
    explicit World(int entries) { m_ok = Start(entries); }
    ~World()
    {
        if (m_driver.state() != QProcess::NotRunning) {
            Mail(DrvMail::Exit);
            if (!m_driver.waitForFinished(30000))
                m_driver.kill();
        }
        IEKeySetting::SetDataFolder(QString());
        IEKeySetting::Root() = Json::Value();
        ZGlobal::SetAppFilePath(QString());
        AppConfig::Reset();
    }
    bool Ok() const { return m_ok; }
    const QString& Error() const { return m_error; }
    qint64 DriverPid() const { return m_driver.processId(); }
    double FileMb() const { return double(QFileInfo(IEKeySetting::SettingsFilePath()).size()) / 1e6; }

    // A dial step: the driver counts it and writes it.
    bool Step()
    {
        return Sim({"clock", "advance", "300"}) && Sim({"reports", m_device, DialStep(), Keys(0), Keys(0)});
    }
    bool Landed(Json::Value* mail = nullptr, std::chrono::steady_clock::time_point* at = nullptr)
    {
        return m_box.WaitFor(DrvMail::ShowSwitchMekMuxFunc, mail, at);
    }
    void ReadOnAnnouncements(bool read) { m_box.ReadOnAnnouncements(read); }
    // One detent of the dial, `ms` after the one before on the program's clock.
    bool Detent(int ms)
    {
        return Sim({"clock", "advance", QString::number(ms)}) && Sim({"reports", m_device, DialStep(), Keys(0)});
    }
    // The dial's function group in the application's store.
    int DialGroup()
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        return IEKeySetting::Root()[kModel]["KeyGroup"]["0"]["MKeys"]["MKey0"]["CurGroupIndex"].asInt();
    }
    // The driver's writes that read the file again, from its log.
    int Rereads() const
    {
        int n = 0;
        const QDir folder(m_res + "/Pellan/Log");
        for (const QString& name : folder.entryList({QStringLiteral("PellanDriver*.txt")}, QDir::Files)) {
            QFile f(folder.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                n += f.readAll().count("was made, read again");
        }
        return n;
    }

private:
    bool Fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    bool Start(int entries)
    {
        if (!m_root.isValid())
            return Fail(QStringLiteral("no folder"));
        const QString bundle = BenchBundle(m_root.path(), kBuiltRes);
        if (bundle.isEmpty())
            return Fail(QStringLiteral("no bundle: build PellanDriver and pellan_resources"));
        m_res = bundle + "/Resources";
        const QString driver = m_res + "/PellanDriver.app/Contents";
        ZGlobal::SetAppFilePath(bundle + "/MacOS/PellanTablet");
        if (!ZResLoader::SetResZip(m_res + "/Res.rs"))
            return Fail(QStringLiteral("no resources"));
        // The data folder is kept from its first use: without a reset the
        // store would write into an earlier world's folder, whose path this
        // driver refuses.
        AppConfig::Reset();
        AppConfig::Init(ZResLoader::GetJson(QStringLiteral("cfg/AppCfg.json")));
        IEKeySetting::Init();
        IEKeySetting::SetDataFolder(QString());
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root() = Json::Value(Json::objectValue);
            IEKeySetting::Root()[kModel] = BenchDialDeviceNode(entries);
        }
        if (!QDir().mkpath(IEKeySetting::DataFolder()) || !IEKeySetting::Save())
            return Fail(QStringLiteral("the settings file was not written"));
        if (!m_box.Open(AppConfig::GetMail_CfgApp()))
            return Fail(QStringLiteral("no mailbox"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PELLAN_SIM_DISPLAYS", "0,0,1920,1080,A;1920,0,1920,1080,B");
        m_driver.setProcessEnvironment(env);
        m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_driver.start(driver + "/MacOS/PellanDriver", QStringList());
        QElapsedTimer t;
        t.start();
        while (!ZLocalMail::IsExistMail(AppConfig::GetMail_Driver())) {
            if (m_driver.state() == QProcess::NotRunning || t.elapsed() > kWaitMs)
                return Fail(QStringLiteral("the driver did not start"));
            QThread::msleep(10);
        }
        // The settings file, then the heartbeat that names this box: answered
        // once the file is read.
        Json::Value param(Json::objectValue);
        param["EKeyCfgFilePath"] = IEKeySetting::SettingsFilePath().toStdString();
        if (!Mail(DrvMail::SetAppCfg, param) || !Mail(DrvMail::GetTabletNum) || !m_box.WaitFor(DrvMail::TabletNum))
            return Fail(QStringLiteral("the driver did not read the settings"));
        if (!Sim({"clock", "fixed", "1000000"}))
            return Fail(QStringLiteral("no simulation channel"));
        QString wire, error;
        Json::Value request;
        ZSimCommandLine::Parse({"plug-usb", "--model", kModel}, wire, request, error);
        const Json::Value plugged = m_sim.Call(wire, request, 20000);
        m_device = QString::fromStdString(plugged.get("device", "").asString());
        if (m_device.isEmpty())
            return Fail(QStringLiteral("no tablet"));
        // The tablet connected (the heartbeat's answer lists it), then its
        // dial indicator shown.
        for (Json::Value list; !list["param"]["devs"].size(); QThread::msleep(100)) {
            if (t.elapsed() > kWaitMs || !Mail(DrvMail::GetTabletNum) || !m_box.WaitFor(DrvMail::TabletNum, &list))
                return Fail(QStringLiteral("the tablet did not connect"));
        }
        if (!Sim({"reports", m_device, Keys(8), Keys(0)}) || !m_box.WaitFor(DrvMail::ShowSwitchMekMuxFunc))
            return Fail(QStringLiteral("the dial indicator was not shown"));
        return true;
    }

    bool Mail(int cmd, Json::Value param = Json::Value(Json::objectValue))
    {
        Json::Value mail(Json::objectValue);
        mail["cmd"] = cmd;
        mail["SenderMailName"] = AppConfig::GetMail_CfgApp().toStdString();
        param["Brand"] = AppConfig::GetBrandName().toStdString();
        mail["param"] = param;
        const std::string text = mail.toStyledString();
        ZMemery data;
        data.SetData(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()));
        QElapsedTimer t;
        t.start();
        QString answer;
        while ((answer = ZLocalMail_QT::PostMail(AppConfig::GetMail_Driver(), ZLocalMail::kJsonMailType, data))
               == QLatin1String(MailText::Full)) {
            if (t.elapsed() > kWaitMs)
                return false;
            QThread::msleep(10);
        }
        return answer == QLatin1String(MailText::Success);
    }

    bool Sim(const QStringList& args)
    {
        if (!m_sim.IsConnected() && !m_sim.Connect(QString(), 30000))
            return false;
        QString wire, error;
        Json::Value request;
        return ZSimCommandLine::Parse(args, wire, request, error) && ZSimClient::IsOk(m_sim.Call(wire, request, 20000));
    }

    QTemporaryDir m_root;
    QString m_res;
    QProcess m_driver;
    ZSimClient m_sim;
    Box m_box;
    QString m_device;
    bool m_ok = false;
    QString m_error;
};

void BM_DriverWrite(benchmark::State& state)
{
    World world(int(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError(world.Error().toStdString().c_str());
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const double cpu0 = BenchRunMs(world.DriverPid());
        QElapsedTimer t;
        t.start();
        if (!world.Step() || !world.Landed()) {
            state.SkipWithError("the step did not land");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        cpu += BenchRunMs(world.DriverPid()) - cpu0;
    }
    state.counters["driver_cpu_ms"] = cpu / double(state.iterations());
    state.counters["file_mb"] = world.FileMb();
}
BENCHMARK(BM_DriverWrite)->Arg(20)->Arg(20000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AppSaveWhileTheDriverWrites(benchmark::State& state)
{
    World world(int(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError(world.Error().toStdString().c_str());
        return;
    }
    world.ReadOnAnnouncements(true);
    int landed = 0;
    int round = 0;
    double driverMs = 0;
    double saveCpu = 0;
    int parses = 0;
    const int rereads = world.Rereads();
    for (auto _ : state) {
        QElapsedTimer driver;
        driver.start();
        if (!world.Step()) {
            state.SkipWithError("no step");
            return;
        }
        // The user's change, saved while the driver works on its own write.
        QThread::msleep(kSaveAfterStepMs);
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()[kModel]["KeyGroup"]["0"]["Name"] = "round " + std::to_string(++round);
        }
        QElapsedTimer t;
        t.start();
        const double cpu0 = BenchThreadCpuMs();
        const int parses0 = IEKeySetting::SettingsFileParses();
        landed += IEKeySetting::Save() ? 1 : 0;
        parses += IEKeySetting::SettingsFileParses() - parses0;
        saveCpu += BenchThreadCpuMs() - cpu0;
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!world.Landed()) {
            state.SkipWithError("the driver's step did not land");
            return;
        }
        driverMs += double(driver.elapsed());
    }
    const double n = double(state.iterations());
    state.counters["driver_ms"] = driverMs / n;
    state.counters["driver_rereads"] = double(world.Rereads() - rereads) / n;
    state.counters["file_mb"] = world.FileMb();
    state.counters["landed"] = double(landed) / n;
    state.counters["save_cpu_ms"] = saveCpu / n;
    state.counters["save_parses"] = double(parses) / n;
}
BENCHMARK(BM_AppSaveWhileTheDriverWrites)->Arg(20)->Arg(20000)->Iterations(5)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The landings of a file, seen by polling its modification time and size
// every millisecond on a thread of its own (a landing is a new file).
class LandingCount {
public:
    explicit LandingCount(const QString& path) : m_path(path)
    {
        m_thread = std::thread([this] {
            QPair<qint64, qint64> last = Look();
            while (!m_stop) {
                const QPair<qint64, qint64> now = Look();
                if (now != last)
                    ++m_count;
                last = now;
                ++m_looks;
                QThread::msleep(1);
            }
        });
    }
    ~LandingCount()
    {
        m_stop = true;
        m_thread.join();
    }
    int Count() const { return m_count; }
    // The count once the file was looked at after this call.
    int Seen() const
    {
        const int looks = m_looks;
        while (m_looks < looks + 2)
            QThread::yieldCurrentThread();
        return m_count;
    }

private:
    QPair<qint64, qint64> Look() const
    {
        const QFileInfo info(m_path);
        return {info.lastModified().toMSecsSinceEpoch(), info.size()};
    }
    QString m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::atomic<int> m_looks{0};
    std::thread m_thread;
};

void BM_QuickTurn(benchmark::State& state)
{
    World world(int(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError(world.Error().toStdString().c_str());
        return;
    }
    world.ReadOnAnnouncements(true);
    constexpr int kDetents = 18, kApartMs = 50, kTaken = 3;
    double writes = 0, mails = 0, firstMs = 0;
    for (auto _ : state) {
        const int target = (world.DialGroup() + kTaken) % 4;
        LandingCount landings(IEKeySetting::SettingsFilePath());
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kDetents; ++i) {
            if (!world.Detent(i == 0 ? 300 : kApartMs)) {
                state.SkipWithError("no detent");
                return;
            }
            QThread::msleep(kApartMs);
        }
        // Mails until the application has read the turn's last step and
        // each landed write's mail is in: a mail more than that is met in
        // the next turn.
        Json::Value mail;
        int told = 0;
        double first = -1;
        while (told == 0 || world.DialGroup() != target || told < landings.Seen()) {
            std::chrono::steady_clock::time_point at;
            if (!world.Landed(&mail, &at)) {
                state.SkipWithError("the turn did not land");
                return;
            }
            // When it came, not when this loop, done with the turn, took it.
            if (first < 0)
                first = std::chrono::duration<double, std::milli>(at - start).count();
            ++told;
        }
        state.SetIterationTime(first / 1e3);
        firstMs += first;
        mails += told;
        writes += landings.Count();
    }
    const double n = double(state.iterations());
    state.counters["steps"] = kTaken;
    state.counters["writes"] = writes / n;
    state.counters["mails"] = mails / n;
    state.counters["mails_per_write"] = writes > 0 ? mails / writes : 0;
    state.counters["first_mail_ms"] = firstMs / n;
}
BENCHMARK(BM_QuickTurn)->Arg(20)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
