// Load and save of a large settings store: 10 devices with 20 application
// entries each, every node with a key group of 8 express keys, a dial and
// pen buttons.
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

Json::Value LargeTree()
{
    Json::Value root(Json::objectValue);
    for (int d = 0; d < 10; ++d) {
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

struct Store {
    QTemporaryDir dir;
    Store()
    {
        IEKeySetting::Init(QStringLiteral("LOCK_EKCONFG_bench_%1").arg(QCoreApplication::applicationPid()));
        IEKeySetting::SetDataFolder(dir.path());
        IEKeySetting::Root() = LargeTree();
        IEKeySetting::Save();
    }
};

Store& TheStore()
{
    static Store store;
    return store;
}

void BM_Save(benchmark::State& state)
{
    Store& s = TheStore();
    for (auto _ : state)
        IEKeySetting::Save();
    state.counters["bytes"] = double(QFileInfo(IEKeySetting::SettingsFilePath()).size());
    (void)s;
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Serialise(benchmark::State& state)
{
    TheStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(IEKeySetting::ToFileText(IEKeySetting::Root()));
}
BENCHMARK(BM_Serialise)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state)
{
    TheStore();
    const QString path = IEKeySetting::SettingsFilePath();
    for (auto _ : state)
        benchmark::DoNotOptimize(IEKeySetting::LoadConfig(path));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_GetAppCfg(benchmark::State& state)
{
    TheStore();
    int i = 0;
    for (auto _ : state) {
        const QString app = QStringLiteral("Application %1.app").arg(i++ % 20);
        benchmark::DoNotOptimize(IEKeySetting::GetAppCfg(QStringLiteral("CUS9_V69"), app));
    }
}
BENCHMARK(BM_GetAppCfg)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
