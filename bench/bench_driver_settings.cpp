// The settings a pen report needs (work area, rotation, screen, screen area,
// pen options, mouse speed) looked up from the driver's settings reader, as
// every pen report does, alone and while another thread reloads the file.
#include "driver/cfg/ZEKConfig.h"
#include "driver/sys/AppConfig.h"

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

} // namespace

BENCHMARK_MAIN();
