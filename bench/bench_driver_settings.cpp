// The settings a pen report needs (work area, rotation, screen, screen area,
// pen options, mouse speed) looked up from the driver's settings reader, and
// read from the tablet's snapshots as a report reads them, each alone and
// while another thread reloads; and a tablet's reload of a file with
// thousands of application entries.
#include "bench/BenchTablet.h"
#include "common/bus/ZCmd.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/tablet/ZTabletSnapshot.h"
#include "platform/PlatformDisplays.h"
#include "platform/sim/SimDisplays.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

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

// One tablet's reload (mail 4) of a file whose device has `range(0)`
// application entries, each with a curve of its own among three.
void BM_TabletReload_ApplicationEntries(benchmark::State& state)
{
    QTemporaryDir dir;
    Json::Value dev(Json::objectValue);
    dev["ScreenNum"] = 0;
    for (int a = 0; a < state.range(0); ++a) {
        Json::Value app(Json::objectValue);
        app["AppPath"] = "/Applications/App" + std::to_string(a) + ".app";
        app["Ctr1X"] = 100 * (a % 3);
        app["Ctr1Y"] = 50;
        dev["Apps"].append(app);
    }
    Json::Value root(Json::objectValue);
    root[kDev.toStdString()] = dev;
    const QString path = dir.path() + "/EKeySetting.dt";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(Json::FastWriter().write(root)));
    f.close();
    ZCmd::InitCmdObj();
    Drv::AppConfig::SetEKeyCfgFilePath(path);
    Drv::ZEKConfig::LoadConfig(path);
    Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}});
    {
        Drv::ZTabletObj tablet(BenchTabletItem(), "V633_1");
        for (auto _ : state)
            tablet.OnConfigChanged();
    }
    Platform::Displays::ClearSimulated();
    Drv::ZEKConfig::Clear();
}
BENCHMARK(BM_TabletReload_ApplicationEntries)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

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
