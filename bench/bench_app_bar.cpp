// The configuration application and its real driver, with a tablet whose
// settings hold 20, 1 000 or 20 000 application entries as the application
// writes them: a connect (the tablet plugged through the simulation channel,
// until both programs are idle again) and the application bar rebuilt after
// a change of the tablet's configuration (until both are idle again).
//
// This process is the application (its own start-up on the built resources,
// the window shown on the offscreen platform, a private home); it starts
// the driver of the build itself. Each benchmark case has a world of its
// own: a bundle, a settings file and a driver, the process's cached folders
// forgotten in between, so a case run after others measures what it does
// alone. Time: from the action to the end of the last moment either program
// was busy (a tenth of a core or more over 100 ms). Counters, per action:
// "writes" of the settings file, "reloads" the driver handled (mail 4, from
// its log), each program's processor time ("app_cpu_ms", "driver_cpu_ms",
// every thread, ended ones included, from the scheduler; the application's
// without the benchmark's own samples, "sampling_cpu_ms"), and those of the
// first connect of the case ("first_*"), which makes what the factory
// settings of the model lack. Between samples the application's event loop
// sleeps until something comes, as it does in the real program.
//
// `bench_app_bar --write-settings ENTRIES EXE` only writes the settings a
// case starts with into the data folder of the bundle of EXE (a real
// PellanTablet, for bench/app_connect.sh) and prints the settings file's
// path.
#include "app/MainWindow.h"
#include "bench/BenchEntries.h"
#include "bench/BenchProcess.h"
#include "app/shell/ZAppStart.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/ipc/ZLocalMail.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "model/DevInterface.h"
#include "model/ZSystemSetting.h"
#include "model/ZVirtualDevice.h"
#include "platform/ProcessIdentity.h"
#include "settings/store/IEKeySetting.h"
#include "simchannel/ZSimClient.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

const char* const kModel = "CUS31_V633";
const QString kBuiltRes = QStringLiteral(PELLAN_BENCH_RES_DIR);
constexpr int kSampleMs = 100;
constexpr double kBusyMs = 10.0;       // of a sample: a tenth of a core
constexpr int kQuietMs = 1500;         // idle this long: the action is over
constexpr int kGiveUpMs = 180000;
constexpr int kLookMs = 10;            // how often a wait looks at its condition

// The application's event loop for `ms`: asleep until something comes.
void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        RunEvents(kLookMs);
    }
    return true;
}

double Ms(const timespec& ts)
{
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double ThreadMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return Ms(ts);
}

// Both programs' run time now; the application's less what the samples
// themselves cost it so far (`sampling`, which this one adds to).
struct sSample {
    double app = 0, driver = 0;
};
sSample Sample(qint64 driverPid, double& sampling)
{
    const double before = ThreadMs();
    sSample s;
    s.app = BenchRunMs(0);
    s.driver = BenchRunMs(driverPid);
    sampling += ThreadMs() - before;
    s.app -= sampling;
    return s;
}

// Entry `a` of the settings file.
Json::Value Entry(int a)
{
    return BenchAppEntry("/Applications/Tool " + std::to_string(a) + ".app", a);
}

struct sCost {
    double ms = 0, appCpuMs = 0, driverCpuMs = 0, samplingCpuMs = 0;
    int writes = 0, reloads = 0;
};

// The settings of the bundle whose program is `exe`, past the first start, in
// the tray's look, with `entries` application entries of the model: the
// data folder of this bundle, not one an earlier world cached.
bool WriteSettings(const QString& exe, int entries, QString& error)
{
    ZGlobal::SetAppFilePath(exe);
    if (!ZResLoader::SetResZip(ZGlobal::GetResPath() + "/Res.rs")) {
        error = QStringLiteral("no resources");
        return false;
    }
    AppConfig::Reset();
    AppConfig::Init(ZResLoader::GetJson(QStringLiteral("cfg/AppCfg.json")));
    QFile setting(AppConfig::GetDataPath() + "/Setting.json");
    QDir().mkpath(AppConfig::GetDataPath());
    bool ok = setting.open(QIODevice::WriteOnly) && setting.write(R"({"Skin": 1, "FirstInstall": false})") > 0;
    setting.close();
    ZSystemSetting::SetFilePath(QString());
    ZAppStart::PrepareServices();
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        Json::Value& apps = IEKeySetting::Root()[kModel]["Apps"];
        apps = Json::Value(Json::arrayValue);
        for (int a = 0; a < entries; ++a)
            apps.append(Entry(a));
    }
    ok = ok && IEKeySetting::Save();
    if (!ok)
        error = QStringLiteral("the settings file was not written");
    return ok;
}

// The application and its driver in a bundle of their own.
class World {
public:
    explicit World(int entries)
    {
        m_ok = Start(entries);
        if (!m_ok)
            Stop();
    }
    ~World() { Stop(); }
    bool Ok() const { return m_ok; }
    const QString& Error() const { return m_error; }

    // From the action until both programs are idle again.
    sCost Measure(const std::function<bool()>& act, const std::function<bool()>& done)
    {
        sCost cost;
        const int writes = IEKeySetting::SettingsFileWrites();
        const int reloads = Mails(4);
        double sampling = 0;
        const sSample start = Sample(m_driverPid, sampling);
        QElapsedTimer t;
        t.start();
        if (!act()) {
            m_error = QStringLiteral("the action failed: ") + m_error;
            return cost;
        }
        if (!WaitFor(done)) {
            m_error = QStringLiteral("the application did not take the action (current tablet '%1')")
                          .arg(DevInterface::GetCurTabletInfo().UUID);
            return cost;
        }
        sSample last = Sample(m_driverPid, sampling), atBusy = last;
        qint64 busyUntil = t.elapsed(), sampled = t.elapsed();
        while (t.elapsed() - busyUntil < kQuietMs && t.elapsed() < kGiveUpMs) {
            RunEvents(int(std::max<qint64>(1, kSampleMs - (t.elapsed() - sampled))));
            if (t.elapsed() - sampled < kSampleMs)
                continue;
            sampled = t.elapsed();
            const sSample now = Sample(m_driverPid, sampling);
            if (now.app - last.app >= kBusyMs || now.driver - last.driver >= kBusyMs) {
                busyUntil = sampled;
                atBusy = now;
            }
            last = now;
        }
        cost.ms = double(busyUntil);
        cost.appCpuMs = atBusy.app - start.app;
        cost.driverCpuMs = atBusy.driver - start.driver;
        cost.samplingCpuMs = sampling;
        cost.writes = IEKeySetting::SettingsFileWrites() - writes;
        cost.reloads = Mails(4) - reloads;
        return cost;
    }

    sCost Connect()
    {
        return Measure([this] { return Plug(); },
                       [this] { return DevInterface::GetCurTabletInfo().UUID.startsWith("V633"); });
    }
    sCost Disconnect()
    {
        return Measure([this] { return Sim("unplug", m_device); },
                       [] { return DevInterface::GetCurTabletInfo().UUID.isEmpty(); });
    }

private:
    bool Start(int entries)
    {
        m_bundle = BenchBundle(m_root.path(), kBuiltRes);
        const bool ok = !m_bundle.isEmpty();
        if (!ok) {
            m_error = QStringLiteral("no bundle: build PellanDriver and pellan_resources");
            return false;
        }
        if (!WriteSettings(m_bundle + "/MacOS/PellanTablet", entries, m_error))
            return false;

        ZCmd::InitCmdObj();
        m_window = std::make_unique<MainWindow>(nullptr);
        m_window->InitDlg();
        m_window->show();
        if (!WaitFor([] { return ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()); }, 60000)) {
            m_error = QStringLiteral("the driver did not start");
            return false;
        }
        m_driverPid = ZVirtualDevice::DriverPid();
        // Its start-up over: the first heartbeat's mail 1 (up to 2 s after
        // the box opens) has had the settings read, the first answers given.
        if (!WaitFor([this] { return Mails(1) > 0; })) {
            m_error = QStringLiteral("the driver was not told to open");
            return false;
        }
        Measure([] { return true; }, [] { return true; });
        return true;
    }

    void Stop()
    {
        m_sim.reset();
        m_window.reset();
        DevInterface::ReleaseInstance();
        DevInterface::Clear();
        WaitFor([this] { return !ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()); }, 30000);
        // The driver writes its members on its way out, after its box has
        // gone: its folder goes only when it has ended.
        const qint64 driver = m_driverPid;
        WaitFor([driver] { return driver <= 0 || !Platform::ProcessStartTime(driver); }, 60000);
        g_Mail.Flush(2000);
        g_Mail.CloseMail();
        IEKeySetting::Root() = Json::Value();
        AppConfig::Reset();
        ZGlobal::SetAppFilePath(QString());
    }

    bool Sim(const QString& cmd, const QString& device, Json::Value* reply = nullptr)
    {
        if (!m_sim) {
            m_sim = std::make_unique<ZSimClient>();
            if (!WaitFor([this] { return m_sim->Connect(m_socket, 1000); }, 30000)) {
                m_error = QStringLiteral("no simulation channel ") + m_socket;
                return false;
            }
        }
        Json::Value args(Json::objectValue);
        if (!device.isEmpty())
            args["device"] = device.toStdString();
        if (cmd == QLatin1String("plug_usb"))
            args["model"] = kModel;
        const Json::Value answer = m_sim->Call(cmd, args, 20000);
        if (reply)
            *reply = answer;
        if (!ZSimClient::IsOk(answer))
            m_error = cmd + ": " + QString::fromStdString(answer.toStyledString());
        return ZSimClient::IsOk(answer);
    }
    bool Plug()
    {
        Json::Value reply;
        if (!Sim(QStringLiteral("plug_usb"), QString(), &reply))
            return false;
        m_device = QString::fromStdString(reply.get("device", "").asString());
        return !m_device.isEmpty();
    }

    // The mails `cmd` the driver handled so far (4: reloads).
    int Mails(int cmd) const
    {
        static const QRegularExpression mail(QStringLiteral("Driver recv JSReq:\\{[^}]*?\"cmd\" : (\\d+)"));
        int n = 0;
        const QDir folder(m_bundle + "/Resources/Pellan/Log");
        for (const QString& name : folder.entryList({QStringLiteral("PellanDriver*.txt")}, QDir::Files)) {
            QFile f(folder.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (auto it = mail.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext();)
                n += it.next().captured(1).toInt() == cmd;
        }
        return n;
    }

    QTemporaryDir m_root;
    QString m_bundle;
    QString m_socket = QStringLiteral("bench%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ZSimClient> m_sim;
    QString m_device;
    qint64 m_driverPid = 0;
    bool m_ok = false;
    QString m_error;
};

void Report(benchmark::State& state, const sCost& sum, const sCost& first)
{
    const double n = double(state.iterations());
    state.counters["writes"] = sum.writes / n;
    state.counters["reloads"] = sum.reloads / n;
    state.counters["app_cpu_ms"] = sum.appCpuMs / n;
    state.counters["driver_cpu_ms"] = sum.driverCpuMs / n;
    state.counters["sampling_cpu_ms"] = sum.samplingCpuMs / n;
    state.counters["first_ms"] = first.ms;
    state.counters["first_writes"] = first.writes;
    state.counters["first_reloads"] = first.reloads;
    state.counters["first_app_cpu_ms"] = first.appCpuMs;
    state.counters["first_driver_cpu_ms"] = first.driverCpuMs;
}

void Add(sCost& sum, const sCost& c)
{
    sum.writes += c.writes;
    sum.reloads += c.reloads;
    sum.appCpuMs += c.appCpuMs;
    sum.driverCpuMs += c.driverCpuMs;
    sum.samplingCpuMs += c.samplingCpuMs;
}

// From the tablet's plug to both programs idle again.
void BM_ConnectTablet(benchmark::State& state)
{
    World world(int(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError(world.Error().toStdString().c_str());
        return;
    }
    const sCost first = world.Connect();
    world.Disconnect();
    sCost sum;
    for (auto _ : state) {
        const sCost c = world.Connect();
        state.SetIterationTime(c.ms / 1000.0);
        Add(sum, c);
        world.Disconnect();
    }
    if (!world.Error().isEmpty())
        state.SkipWithError(world.Error().toStdString().c_str());
    Report(state, sum, first);
}
BENCHMARK(BM_ConnectTablet)->Arg(20)->Arg(1000)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A change of the tablet's configuration announced, as a page does after a
// repair: the bar rebuilt, every page told; to both programs idle again.
void BM_RebuildAppBar(benchmark::State& state)
{
    World world(int(state.range(0)));
    if (!world.Ok()) {
        state.SkipWithError(world.Error().toStdString().c_str());
        return;
    }
    const sCost first = world.Connect();
    sCost sum;
    for (auto _ : state) {
        const sCost c = world.Measure(
            [] {
                ZCmd::PostCmd(ZMsg::DevConfigChanged);
                return true;
            },
            [] { return true; });
        state.SetIterationTime(c.ms / 1000.0);
        Add(sum, c);
    }
    world.Disconnect();
    if (!world.Error().isEmpty())
        state.SkipWithError(world.Error().toStdString().c_str());
    Report(state, sum, first);
}
BENCHMARK(BM_RebuildAppBar)->Arg(20)->Arg(1000)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A home of its own; the programs as users run them otherwise.
    BenchHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The settings a case starts with, for the bundle of a real
    // PellanTablet (bench/app_connect.sh): prints the settings file's path.
    if (argc == 4 && QByteArray(argv[1]) == "--write-settings") {
        bool number = false;
        const int entries = QByteArray(argv[2]).toInt(&number);
        QString error = number && entries >= 0 ? QString() : QStringLiteral("ENTRIES is not a count");
        if (error.isEmpty() && WriteSettings(QFile::decodeName(argv[3]), entries, error)) {
            std::printf("%s\n", qPrintable(IEKeySetting::SettingsFilePath()));
            return 0;
        }
        std::fprintf(stderr, "usage: %s --write-settings ENTRIES PELLANTABLET_EXECUTABLE: %s\n", argv[0],
                     qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
