// The settings a pen report needs (work area, rotation, screen, screen area,
// pen options, mouse speed) looked up from the driver's settings reader, and
// read from the tablet's snapshots as a report reads them, each alone and
// while another thread reloads; the whole reload of a file with many
// application entries (the file, then the tablet), and the reload of one
// saved again with a few members changed; the first report after
// another application came to the front; and what a report waits for after
// a reload, a dial step or a display switch.
#include "bench/BenchEntries.h"
#include "bench/BenchTablet.h"
#include "common/bus/ZCmd.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/cfg/ZEKDocument.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/tablet/ZTabletSnapshot.h"
#include "platform/PlatformDisplays.h"
#include "platform/sim/SimDisplays.h"

#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/ZPlatClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <thread>
#include <malloc.h>

namespace {

const QString kDev = "CUS31_V633";

QString WriteStore(const QTemporaryDir& dir)
{
    Json::Value root(Json::objectValue);
    for (int d = 0; d < 10; ++d) {
        Json::Value dev(Json::objectValue);
        dev["TabFuncOpts"] = 3;
        dev["PenFuncOpt"] = 3;
        dev["ScreenNum"] = 0;
        dev["AreaModel"] = 2;
        dev["Left"] = 0.1;
        dev["Right"] = 0.9;
        dev["RotateAngle"] = 0;
        dev["MouseSpeed"] = 1.5;
        for (int a = 0; a < 20; ++a) {
            Json::Value app(Json::objectValue);
            app["AppPath"] = "/Applications/App" + std::to_string(a) + ".app";
            for (int k = 0; k < 8; ++k)
                app["KeyGroup"]["0"]["HKeys"]["key" + std::to_string(k)]["EKFunc"] = 1;
            dev["Apps"].append(app);
        }
        root[d == 0 ? kDev.toStdString() : "DEV_" + std::to_string(d)] = dev;
    }
    const QString path = dir.path() + "/EKeySetting.dt";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(root.toStyledString()));
    return path;
}

void Lookups(benchmark::State& state)
{
    Drv::sRectF work, screen;
    for (auto _ : state) {
        Drv::ZEKConfig::GetWorkArea(kDev, work);
        benchmark::DoNotOptimize(Drv::ZEKConfig::GetRotateAngle(kDev));
        benchmark::DoNotOptimize(Drv::ZEKConfig::GetScreenNum(kDev));
        Drv::ZEKConfig::GetScreenArea(kDev, screen);
        benchmark::DoNotOptimize(Drv::ZEKConfig::IsMouseModle(kDev));
        benchmark::DoNotOptimize(Drv::ZEKConfig::IsEnablePressure(kDev));
        benchmark::DoNotOptimize(Drv::ZEKConfig::IsEnableDipAngle(kDev));
        benchmark::DoNotOptimize(Drv::ZEKConfig::IsDisablePenKey0(kDev));
        benchmark::DoNotOptimize(Drv::ZEKConfig::GetMouseSpeed(kDev));
    }
}

void BM_PenReportLookups(benchmark::State& state)
{
    QTemporaryDir dir;
    Drv::ZEKConfig::Init();
    Drv::ZEKConfig::LoadConfig(WriteStore(dir));
    Lookups(state);
    Drv::ZEKConfig::Clear();
}
BENCHMARK(BM_PenReportLookups);

void BM_PenReportLookupsDuringReload(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteStore(dir);
    Drv::ZEKConfig::Init();
    Drv::ZEKConfig::LoadConfig(path);
    std::atomic<bool> stop{false};
    std::atomic<long> reloads{0};
    std::thread reloader([&] {
        while (!stop) {
            Drv::ZEKConfig::LoadConfig(path);
            ++reloads;
        }
    });
    Lookups(state);
    stop = true;
    reloader.join();
    state.counters["reloads"] = double(reloads);
    Drv::ZEKConfig::Clear();
}
BENCHMARK(BM_PenReportLookupsDuringReload);

// The same settings as a report reads them now: from the tablet's
// snapshots, taken at the start of the report; alone and while another
// thread reloads the file and the tablet's snapshot.
void SnapshotLookups(benchmark::State& state, Drv::ZTabletSnapshot& snapshot)
{
    Drv::ZSnapshotView view(snapshot, [] { return QStringLiteral("/Applications/App3.app/Contents/MacOS/App3"); });
    for (auto _ : state) {
        view.Refresh();
        const Drv::sDocSettings& doc = view.Doc();
        const Drv::sTabletSettings& cfg = view.Cfg();
        const Drv::sAppSettings& app = view.App(0, 0);
        benchmark::DoNotOptimize(doc.workLeft + doc.workRight + float(doc.rotateAngle));
        benchmark::DoNotOptimize(cfg.rcMapArea);
        benchmark::DoNotOptimize(cfg.bMouseModle && cfg.bEnablePressure && cfg.bEnableDipAngle && !cfg.bDisablePenKey0);
        benchmark::DoNotOptimize(cfg.fMouseSpeed);
        benchmark::DoNotOptimize(app.pressCurve.Points().data());
    }
}

void BM_PenReportSnapshotLookups(benchmark::State& state)
{
    QTemporaryDir dir;
    Drv::ZEKConfig::Init();
    Drv::ZEKConfig::LoadConfig(WriteStore(dir));
    Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}});
    Drv::ZTabletSnapshot snapshot(kDev, BenchTabletItem().info);
    snapshot.Reload();
    SnapshotLookups(state, snapshot);
    Platform::Displays::ClearSimulated();
    Drv::ZEKConfig::Clear();
}
BENCHMARK(BM_PenReportSnapshotLookups);

void BM_PenReportSnapshotLookupsDuringReload(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteStore(dir);
    Drv::ZEKConfig::Init();
    Drv::ZEKConfig::LoadConfig(path);
    Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}});
    Drv::ZTabletSnapshot snapshot(kDev, BenchTabletItem().info);
    snapshot.Reload();
    std::atomic<bool> stop{false};
    std::atomic<long> reloads{0};
    // As mail 4 does: the file, then the tablet.
    std::thread reloader([&] {
        while (!stop) {
            Drv::ZEKConfig::LoadConfig(path);
            snapshot.Reload();
            ++reloads;
        }
    });
    SnapshotLookups(state, snapshot);
    stop = true;
    reloader.join();
    state.counters["reloads"] = double(reloads);
    Platform::Displays::ClearSimulated();
    Drv::ZEKConfig::Clear();
}
BENCHMARK(BM_PenReportSnapshotLookupsDuringReload);

// A settings file whose device has `count` application entries as the
// configuration application writes them (a curve, eight express keys, four
// soft keys and two dials with two function groups each); `curves` distinct
// curves between them, 0 for a curve of its own each.
QString WriteEntries(const QTemporaryDir& dir, int count, int curves)
{
    Json::Value dev(Json::objectValue);
    dev["ScreenNum"] = 0;
    dev["TabFuncOpts"] = 7;
    // The device's own: express key 0 switches the display, dial 0 has
    // function groups.
    dev["KeyCfgGroupNum"] = 0;
    Json::Value& own = dev["KeyGroup"]["0"];
    own["HKeys"]["key0"]["EKFunc"] = 4;
    own["HKeys"]["key0"]["ToolFun"] = 0;
    own["MKeys"]["MKey0"]["CurGroupIndex"] = 0;
    for (int a = 0; a < count; ++a) {
        const int c = curves > 0 ? a % curves : a;
        dev["Apps"].append(BenchAppEntry("/Applications/App" + std::to_string(a) + ".app", c));
    }
    Json::Value root(Json::objectValue);
    root[kDev.toStdString()] = dev;
    const QString path = dir.path() + "/EKeySetting.dt";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(Json::FastWriter().write(root)));
    f.close();
    return path;
}

// The heap in use (small and mapped blocks), in MB.
double HeapInUseMB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The reload mail 4 asks for: the settings file read into a new document,
// then the tablet's settings built from it. Each reload reads `texts` in
// turn (written before it, untimed). Counters: the two steps' shares, and
// how much more heap the process holds after a reload than before the
// first (the document and what the tablet keeps): at its most, right after
// a reload, while the document it replaced may not be freed yet, and once
// that is freed after the last one.
void Reloads(benchmark::State& state, const QString& path, const QByteArray (&texts)[2])
{
    ZCmd::InitCmdObj();
    Drv::AppConfig::SetEKeyCfgFilePath(path);
    Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}});
    const double before = HeapInUseMB();
    double fileMs = 0, tabletMs = 0, peak = before, settled = before;
    {
        Drv::ZTabletObj tablet(BenchTabletItem(), "V633_1");
        Drv::ZEKConfig::LoadConfig(path);
        size_t n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(texts[++n % 2]);
            f.close();
            state.ResumeTiming();
            QElapsedTimer t;
            t.start();
            Drv::ZEKConfig::LoadConfig(path);
            const qint64 read = t.nsecsElapsed();
            tablet.OnConfigChanged();
            fileMs += double(read) / 1e6;
            tabletMs += double(t.nsecsElapsed() - read) / 1e6;
            peak = std::max(peak, HeapInUseMB());
        }
        // The document let go of is freed on a thread of its own.
        Drv::ZEKDocument::WaitReleased();
        settled = HeapInUseMB();
    }
    const double n = double(state.iterations());
    state.counters["file_ms"] = fileMs / n;
    state.counters["tablet_ms"] = tabletMs / n;
    state.counters["growth_MB"] = peak - before;
    state.counters["settled_MB"] = settled - before;
    Platform::Displays::ClearSimulated();
    Drv::ZEKConfig::Clear();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The whole file read each time: the two texts differ from their first
// byte on.
void WholeReload(benchmark::State& state, int curves)
{
    QTemporaryDir dir;
    const QString path = WriteEntries(dir, int(state.range(0)), curves);
    const QByteArray text = ReadAll(path);
    const QByteArray texts[2] = {text, " " + text};
    Reloads(state, path, texts);
}

// `range(0)` entries with three curves between them.
void BM_TabletReload_ApplicationEntries(benchmark::State& state) { WholeReload(state, 3); }
BENCHMARK(BM_TabletReload_ApplicationEntries)->Arg(20)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// What a save of the configuration application asks of the driver: a file
// saved again with a few members changed, `range(1)` 0: of the device after
// its entries (as the save of a tablet's first connect changes them), 1:
// those and one entry's path.
void BM_TabletReload_FewChanges(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = WriteEntries(dir, int(state.range(0)), 3);
    const QByteArray text = ReadAll(path);
    QByteArray other = text;
    other.replace("\"ScreenNum\":0", "\"ScreenNum\":1,\"PenFuncOpt\":8");
    other.replace("\"TabFuncOpts\":7", "\"TabFuncOpts\":5");
    if (state.range(1) == 1)
        other.replace("\"/Applications/App1.app\"", "\"/Applications/App1b.app\"");
    if (other.size() != text.size() + 15 + int(state.range(1))) {
        state.SkipWithError("the members to change are not in the file");
        return;
    }
    const QByteArray texts[2] = {text, other};
    Reloads(state, path, texts);
}
BENCHMARK(BM_TabletReload_FewChanges)->ArgsProduct({{20, 1000, 20000}, {0, 1}})->Unit(benchmark::kMillisecond);

// `range(0)` entries, each with a curve of its own.
void BM_TabletReload_DistinctCurves(benchmark::State& state) { WholeReload(state, 0); }
BENCHMARK(BM_TabletReload_DistinctCurves)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first pen report after another application came to the front, each
// of `range(0)` entries with a curve of its own: the report's own time
// (from the queue's bytes to the posted event), the application changed
// between two reports.
void BM_Report_NewFrontApplication(benchmark::State& state)
{
    QTemporaryDir dir;
    const int count = int(state.range(0));
    const QString path = WriteEntries(dir, count, 0);
    ZCmd::InitCmdObj();
    Drv::AppConfig::SetEKeyCfgFilePath(path);
    Drv::ZEKConfig::LoadConfig(path);
    Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}});
    Drv::TlKeyboard::Init();
    {
        Drv::ZTabletObj tablet(BenchTabletItem(), "V633_1");
        tablet.OnConfigChanged();
        int i = 0;
        for (auto _ : state) {
            const QString app = QStringLiteral("/Applications/App%1.app/Contents/MacOS/App%1").arg(i % count);
            Platform::Windows::SetFrontApplication(app);
            const int x = 10000 + (i & 1023) * 16;
            const quint8 r[12] = {8, 0x81, quint8(x & 0xFF), quint8(x >> 8), 0x10, 0x27, 0xF4, 1, 0, 0, 5, 0};
            ++i;
            const auto start = std::chrono::steady_clock::now();
            tablet.OnReport(r, 12);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    Drv::TlKeyboard::Release();
    Platform::Displays::ClearSimulated();
    Drv::ZEKConfig::Clear();
}
BENCHMARK(BM_Report_NewFrontApplication)->Arg(20)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

double ThreadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// What one report waits for settings work, for a device with `range(0)`
// application entries as the configuration application writes them: the
// first report after a reload (as mail 4 does it, on a thread of its own:
// the file, then the tablet), the report that steps a dial's function group
// (the dial indicator shown) and the report whose key switches the display
// (two displays); each with the pen report after it. Manual time: those two
// reports (wall); counters: each alone, the reading thread's CPU (mean and
// longest) and the longest wall time, in µs. What is done between two
// iterations (the reload, the writer's writing of the file) is not timed.
enum class emChange { Reload, DialStep, DisplaySwitch };

void SettingsChange(benchmark::State& state, emChange change)
{
    QTemporaryDir dir;
    QString path;
    ZCmd::InitCmdObj();
    Drv::ZEKConfig::Init();
    // Written and read on another thread, as the driver reads: the reports'
    // thread neither holds nor has freed the documents' memory.
    std::thread([&] {
        path = WriteEntries(dir, int(state.range(0)), 3);
        Drv::ZEKConfig::LoadConfig(path);
    }).join();
    Drv::AppConfig::SetEKeyCfgFilePath(path);
    Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}, {0, 1920, 0, 1920, 1080, "B"}});
    Drv::IDevCfg::LoadFromMemory(R"({"CUS31_V633": {"mkeyNum": 1, "MKeyConfig": {"MKey0": {"MKeyType": 4}}}})");
    const QString front = QStringLiteral("/Applications/Other.app/Contents/MacOS/Other");
    Platform::Windows::SetFrontApplication(front);
    Drv::TlKeyboard::Init();
    ZPlatClock::SetFixed(1000000);
    Drv::ZTranslateTabletEvent::Reset();
    using Clock = std::chrono::steady_clock;
    double firstCpu = 0, nextCpu = 0, worstFirstCpu = 0, worstNextCpu = 0, worstFirst = 0, worstNext = 0;
    {
        Drv::ZTabletObj tablet(BenchTabletItem(), "V633_1");
        tablet.OnConfigChanged();
        const auto report = [&](std::initializer_list<quint8> bytes) {
            std::vector<quint8> r(bytes);
            r.resize(12);
            tablet.OnReport(r.data(), int(r.size()));
        };
        int i = 0;
        const auto pen = [&] {
            const int x = 10000 + (i++ & 1023) * 16;
            report({8, 0x81, quint8(x & 0xFF), quint8(x >> 8), 0x10, 0x27, 0xF4, 1, 0, 0, 5, 0});
        };
        pen();
        if (change == emChange::DialStep)
            tablet.Mails().OnSwitchMultipleFunctions(front, 0);   // the indicator shown
        for (auto _ : state) {
            if (change == emChange::Reload) {
                std::thread mail([&] {
                    Drv::ZEKConfig::LoadConfig(path);
                    tablet.OnConfigChanged();
                });
                mail.join();
            }
            ZPlatClock::Advance(300);
            const auto start = Clock::now();
            const double cpu0 = ThreadCpuUs();
            if (change == emChange::Reload)
                pen();
            else if (change == emChange::DialStep)
                report({8, 0xF1, 0, 1, 0, 1});
            else
                report({8, 0xE0, 0, 0, 1});
            const auto first = Clock::now();
            const double cpu1 = ThreadCpuUs();
            pen();
            const auto end = Clock::now();
            const double cpu2 = ThreadCpuUs();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            firstCpu += cpu1 - cpu0;
            nextCpu += cpu2 - cpu1;
            worstFirstCpu = std::max(worstFirstCpu, cpu1 - cpu0);
            worstNextCpu = std::max(worstNextCpu, cpu2 - cpu1);
            worstFirst = std::max(worstFirst, std::chrono::duration<double, std::micro>(first - start).count());
            worstNext = std::max(worstNext, std::chrono::duration<double, std::micro>(end - first).count());
            if (change == emChange::DisplaySwitch)
                report({8, 0xE0, 0, 0, 0});
            Drv::ZEKConfig::WaitForWrites(120000);
        }
    }
    const double n = double(state.iterations());
    state.counters["first_cpu_us"] = firstCpu / n;
    state.counters["next_cpu_us"] = nextCpu / n;
    state.counters["worst_first_cpu_us"] = worstFirstCpu;
    state.counters["worst_next_cpu_us"] = worstNextCpu;
    state.counters["worst_first_us"] = worstFirst;
    state.counters["worst_next_us"] = worstNext;
    Drv::TlKeyboard::Release();
    ZPlatClock::UseRealTime();
    Drv::IDevCfg::LoadFromMemory(QByteArray());
    Platform::Displays::ClearSimulated();
    Drv::ZEKConfig::Clear();
}

void BM_Report_FirstAfterReload(benchmark::State& state) { SettingsChange(state, emChange::Reload); }
BENCHMARK(BM_Report_FirstAfterReload)->Arg(20)->Arg(1000)->Arg(20000)->Iterations(20)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Report_DialStep(benchmark::State& state) { SettingsChange(state, emChange::DialStep); }
BENCHMARK(BM_Report_DialStep)->Arg(20)->Arg(1000)->Arg(20000)->Iterations(20)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Report_DisplaySwitch(benchmark::State& state) { SettingsChange(state, emChange::DisplaySwitch); }
BENCHMARK(BM_Report_DisplaySwitch)->Arg(20)->Arg(1000)->Arg(20000)->Iterations(20)->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
