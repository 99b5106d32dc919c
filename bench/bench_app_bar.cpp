// The configuration application connecting a tablet whose settings hold many
// application entries: the window's answer to the connection (the
// application bar rebuilt, every page told) and a rebuild of the bar alone.
// Runs the application's own start-up on the built resources, in a private
// home, with the window shown on the offscreen platform.
#include "app/MainWindow.h"
#include "app/shell/ZAppStart.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZGlobal.h"
#include "model/DevInterface.h"
#include "settings/records/sTabletInfo.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZBoxUI.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const char* const kModel = "CUS31_V633";

void Deliver()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A bundle of our own whose resource archives are those of the build.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    bool ok = false;

    World()
    {
        const QString bundle = dir.path() + "/Applications/PellanTablet.app/Contents";
        const QString res = bundle + "/Resources";
        ok = QDir().mkpath(bundle + "/MacOS") && QDir().mkpath(res + "/Pellan/data");
        QFile exe(bundle + "/MacOS/PellanTablet");
        ok = ok && exe.open(QIODevice::WriteOnly);
        exe.close();
        for (const char* archive : {"Res.rs", "data.rs"})
            ok = ok && QFile::link(QStringLiteral(PELLAN_BENCH_RES_DIR "/") + archive, res + "/" + archive);
        if (!ok)
            return;
        ZGlobal::SetAppFilePath(bundle + "/MacOS/PellanTablet");
        ok = ZResLoader::SetResZip(res + "/Res.rs");
        if (!ok)
            return;
        IEKeySetting::SetDataFolder(res + "/Pellan/data");
        ZAppStart::PrepareServices();
        ZCmd::InitCmdObj();
        window = std::make_unique<MainWindow>(nullptr);
        window->show();
        Deliver();
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// The tablet's settings with `entries` application entries.
void SetEntries(int entries)
{
    Json::Value node(Json::objectValue);
    node["KeyCfgGroupNum"] = 0;
    Json::Value& apps = node["Apps"];
    apps = Json::Value(Json::arrayValue);
    for (int i = 0; i < entries; ++i) {
        Json::Value entry(Json::objectValue);
        entry["AppPath"] = "/Applications/Tool " + std::to_string(i) + ".app";
        apps.append(entry);
    }
    IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
    IEKeySetting::Root() = Json::Value(Json::objectValue);
    IEKeySetting::Root()[kModel] = node;
}

sTabletInfo Tablet()
{
    sTabletInfo info;
    info.UUID = QStringLiteral("V633_336658432");
    info.sDevType = QString::fromLatin1(kModel);
    info.sRDCodeOrg = QString::fromLatin1(kModel);
    info.maxX = 32000;
    info.maxY = 20000;
    info.maxP = 8191;
    return info;
}

// From the tablet's arrival to the window having answered it.
void BM_ConnectTablet(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError("no resources: build pellan_resources");
        return;
    }
    SetEntries(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        DevInterface::SetCurTabletInfoEx(sTabletInfo());
        Deliver();
        state.ResumeTiming();
        DevInterface::SetCurTabletInfoEx(Tablet());
        Deliver();
    }
    state.counters["entries"] = double(DevInterface::GetAllAppPath().size());
}
BENCHMARK(BM_ConnectTablet)->Arg(20)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bar rebuilt, as after a change of the tablet's configuration.
void BM_RebuildAppBar(benchmark::State& state)
{
    World& world = TheWorld();
    if (!world.ok) {
        state.SkipWithError("no resources: build pellan_resources");
        return;
    }
    SetEntries(int(state.range(0)));
    DevInterface::SetCurTabletInfoEx(Tablet());
    Deliver();
    for (auto _ : state) {
        ZCmd::PostCmd(ZMsg::DevConfigChanged);
        Deliver();
    }
}
BENCHMARK(BM_RebuildAppBar)->Arg(20)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A home of its own: the application's start-up writes its settings there.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    qputenv("PELLAN_IPC_DIR", (home.path() + "/ipc").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheWorld().window.reset();
    return 0;
}
