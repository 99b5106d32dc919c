// Load and save of a large settings store: 10 (or 100) devices with 20
// application entries each, every node with a key group of 8 express keys, a
// dial and pen buttons. Loading and saving should grow with the file: the
// 100-device figures within about ten times the 10-device ones.
#include "settings/store/IEKeySetting.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

Json::Value KeyRecord(int i)
{
    Json::Value k(Json::objectValue);
    for (const char* n : { "MouseKeyFun", "ModifyKeyForMouse", "ToolFun", "Multimedia", "mekIndex",
                           "KeyGroupNum", "VKeyBoardNum", "PreciseV", "ScrollV" })
        k[n] = 0;
    k["EKFunc"] = 1;
    k["ShowFunc"] = 2;
    k["CombKeyMask"] = 8;
    k["Keys"].append(i);
    for (const char* n : { "Text", "AppPath", "CustomName", "PluginAppPath", "PluginCmd" })
        k[n] = "";
    return k;
}

Json::Value Dial()
{
    Json::Value group(Json::objectValue);
    group["CurMuxFuncClass"] = 1;
    group["AppName"] = "";
    group["Default"]["MuxFuncClass"] = 1;
    group["Default"]["CurFuncIndex"] = 0;
    group["Mouse"]["MuxFuncClass"] = 3;
    group["Mouse"]["ModifyKeyForMouse"] = 1;
    group["Multimedia"]["MuxFuncClass"] = 4;
    group["Multimedia"]["CurFuncIndex"] = 1;
    group["Custom"]["MuxFuncClass"] = 2;
    group["Custom"]["KeyL"]["ModifyKey"] = 0;
    group["Custom"]["KeyR"]["ModifyKey"] = 0;
    Json::Value dial(Json::objectValue);
    dial["Number"] = 0;
    dial["CurGroupIndex"] = 0;
    dial["MKeyType"] = 4;
    dial["Reverse"] = false;
    dial["Sensibility"] = 1;
    dial["mapMuxFunc"]["FuncGroup_0"] = group;
    dial["mapMuxFunc"]["FuncGroup_1"] = group;
    return dial;
}

Json::Value Node()
{
    Json::Value node(Json::objectValue);
    for (int k = 0; k < 8; ++k)
        node["KeyGroup"]["0"]["HKeys"]["key" + std::to_string(k)] = KeyRecord(k);
    node["KeyGroup"]["0"]["MKeys"]["MKey0"] = Dial();
    for (int k = 0; k < 3; ++k)
        node["PenKeys"]["key" + std::to_string(k)] = KeyRecord(k);
    for (const char* n : { "Ctr0X", "Ctr0Y", "Ctr1X", "Ctr1Y", "Ctr2X", "Ctr2Y" })
        node[n] = 100;
    return node;
}

Json::Value LargeTree(int devices)
{
    Json::Value root(Json::objectValue);
    for (int d = 0; d < devices; ++d) {
        Json::Value dev = Node();
        dev["KeyCfgGroupNum"] = 0;
        dev["TabFuncOpts"] = 0x57;
        dev["MouseSpeed"] = 0.5;
        for (const char* n : { "ScreenMapAreaLeft", "ScreenMapAreaTop", "Left", "Top" })
            dev[n] = 0.0;
        for (const char* n : { "ScreenMapAreaRight", "ScreenMapAreaBottom", "Right", "Bottom" })
            dev[n] = 1.0;
        for (int a = 0; a < 20; ++a) {
            Json::Value entry = Node();
            entry["AppPath"] = "/Applications/Application " + std::to_string(a) + ".app";
            dev["Apps"].append(entry);
        }
        root["CUS" + std::to_string(d) + "_V6" + std::to_string(d)] = dev;
    }
    return root;
}

// The store's file written with `devices` devices (the tree in memory too).
struct Store {
    QTemporaryDir dir;
    int devices = 0;
    Store() { IEKeySetting::Init(QStringLiteral("LOCK_EKCONFG_bench_%1").arg(QCoreApplication::applicationPid())); }
    void Use(int count)
    {
        IEKeySetting::SetDataFolder(dir.path());
        if (devices == count)
            return;
        devices = count;
        IEKeySetting::Root() = LargeTree(count);
        IEKeySetting::Save();
    }
};

Store& TheStore(int devices = 10)
{
    static Store store;
    store.Use(devices);
    return store;
}

// Argument: the number of devices.
void BM_Save(benchmark::State& state)
{
    TheStore(int(state.range(0)));
    for (auto _ : state)
        IEKeySetting::Save();
    state.counters["bytes"] = double(QFileInfo(IEKeySetting::SettingsFilePath()).size());
}
BENCHMARK(BM_Save)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0);

void BM_Serialise(benchmark::State& state)
{
    TheStore(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(IEKeySetting::ToFileText(IEKeySetting::Root()));
}
BENCHMARK(BM_Serialise)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0);

// A reload: the file read into a store that holds it already. A warm-up
// and several iterations at either size, so that both are measured alike:
// single loads vary several times over with the state of the heap (the first
// of a process also grows it and frees the tree built above).
void BM_Load(benchmark::State& state)
{
    TheStore(int(state.range(0)));
    const QString path = IEKeySetting::SettingsFilePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(IEKeySetting::LoadConfig(path));
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_Load)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(3.0);

// The application's load as it starts: the store empty, the file there.
void BM_LoadAtStart(benchmark::State& state)
{
    TheStore(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Json::Value().swap(IEKeySetting::Root());
        state.ResumeTiming();
        benchmark::DoNotOptimize(IEKeySetting::LoadConfig());
    }
}
BENCHMARK(BM_LoadAtStart)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0)->MinTime(3.0);

void BM_GetAppCfg(benchmark::State& state)
{
    TheStore(10);
    int i = 0;
    for (auto _ : state) {
        const QString app = QStringLiteral("Application %1.app").arg(i++ % 20);
        benchmark::DoNotOptimize(IEKeySetting::GetAppCfg(QStringLiteral("CUS9_V69"), app));
    }
}
BENCHMARK(BM_GetAppCfg)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
