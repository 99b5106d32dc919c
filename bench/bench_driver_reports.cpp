// The driver's report path: one report from the transport's queue through
// parsing and translation to the posted event, against a bare copy of the
// report bytes into the event recorder (the ratio holds on a noisy machine;
// each report benchmark measures both in blocks that take turns in its run
// and shows the ratio); the
// latency a report's arrival sees until its event is posted, through the
// real read thread; and the driver's CPU while a plugged tablet is idle.
#include "bench/BenchTablet.h"
#include "common/bus/ZCmd.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/transport/ZTabletConnectObj.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/hid/ZHidManager.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <ctime>

using namespace Drv;

namespace {

const char* const kSettings = R"({"CUS31_V633": {"ScreenNum": 0, "TabFuncOpts": 1, "KeyCfgGroupNum": 0,
    "KeyGroup": {"0": {"HKeys": {"key1": {"EKFunc": 1, "Keys": [2]}}}}}})";

// The settings file, one display and the application in front.
class World {
public:
    World()
    {
        const QString path = m_dir.path() + "/EKeySetting.dt";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(kSettings);
        f.close();
        ZCmd::InitCmdObj();
        AppConfig::SetEKeyCfgFilePath(path);
        ZEKConfig::LoadConfig(path);
        Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}});
        Platform::Windows::SetFrontApplication("/Applications/TextEdit.app/Contents/MacOS/TextEdit");
        TlKeyboard::Init();
    }

private:
    QTemporaryDir m_dir;
};

World& TheWorld()
{
    static World world;
    return world;
}

QByteArray PenContact(int i)
{
    const int x = 10000 + (i & 1023) * 16, y = 10000;
    const char r[12] = {8, char(0x81), char(x & 0xFF), char(x >> 8), char(y & 0xFF), char(y >> 8), char(0xF4), 1,
                        0, 0, 5, -5};
    return QByteArray(r, 12);
}

QByteArray ExpressKey(bool down)
{
    const char r[12] = {8, char(0xE0), 0, 0, char(down ? 2 : 0), 0, 0, 0, 0, 0, 0, 0};
    return QByteArray(r, 12);
}

double ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// The floor: the report's bytes copied into one recorded event.
void CopyIntoTheRecorder(const QByteArray& r)
{
    sPostedEvent rec;
    quint64 a = 0;
    quint32 b = 0;
    std::memcpy(&a, r.constData(), 8);
    std::memcpy(&b, r.constData() + 8, 4);
    rec.event.SetField(emEvField::Data1, double(a));
    rec.event.SetField(emEvField::Data2, double(b));
    ZEventRecorder::Add(rec);
}

// CPU time of `count` floors.
double FloorBlockNs(int count)
{
    const QByteArray r = PenContact(7);
    const double start = ThreadCpuNs();
    for (int i = 0; i < count; ++i)
        CopyIntoTheRecorder(r);
    return ThreadCpuNs() - start;
}

// From the queue to the posted event, on the calling thread; with the ratio
// of its CPU time to the floor's, measured in blocks taking turns with the
// reports' blocks in the same run, so that both see the same machine.
void RunReports(benchmark::State& state, const std::vector<QByteArray>& reports)
{
    TheWorld();
    ZTabletObj tablet(BenchTabletItem(), "B1");
    tablet.OnConfigChanged();
    ZTabletConnectObj queue(BenchTabletItem());
    quint8 buffer[64] = {};
    constexpr int kBlock = 4096;
    size_t i = 0;
    int inBlock = 0;
    double reportNs = 0, floorNs = 0;
    quint64 floorEvents = 0;
    const quint64 before = ZEventRecorder::LastSeq();
    double blockStart = ThreadCpuNs();
    for (auto _ : state) {
        const QByteArray& r = reports[i++ % reports.size()];
        queue.AddData(reinterpret_cast<const quint8*>(r.constData()), r.size());
        int length = 0;
        queue.ReadData(buffer, 14, length);
        tablet.OnReport(buffer, length);
        if (++inBlock == kBlock) {
            reportNs += ThreadCpuNs() - blockStart;
            state.PauseTiming();
            const quint64 floorFrom = ZEventRecorder::LastSeq();
            floorNs += FloorBlockNs(kBlock);
            floorEvents += ZEventRecorder::LastSeq() - floorFrom;
            state.ResumeTiming();
            inBlock = 0;
            blockStart = ThreadCpuNs();
        }
    }
    // The reports' own events: the floor's are recorded in the same run.
    state.counters["events_per_report"] =
        benchmark::Counter(double(ZEventRecorder::LastSeq() - before - floorEvents) / double(state.iterations()));
    const double blocks = double(state.iterations() / kBlock);
    if (blocks > 0) {
        state.counters["report_cpu_ns"] = reportNs / (blocks * kBlock);
        state.counters["floor_ns"] = floorNs / (blocks * kBlock);
        state.counters["ratio_to_floor"] = reportNs / floorNs;
    }
}

void BM_Report_PenMoveInContact(benchmark::State& state)
{
    std::vector<QByteArray> reports;
    for (int i = 0; i < 1024; ++i)
        reports.push_back(PenContact(i));
    RunReports(state, reports);
}
BENCHMARK(BM_Report_PenMoveInContact);

void BM_Report_ExpressKeyDownAndUp(benchmark::State& state)
{
    RunReports(state, {ExpressKey(true), ExpressKey(false)});
}
BENCHMARK(BM_Report_ExpressKeyDownAndUp);

void BM_Baseline_ReportBytesIntoTheRecorder(benchmark::State& state)
{
    const QByteArray r = PenContact(7);
    for (auto _ : state)
        CopyIntoTheRecorder(r);
}
BENCHMARK(BM_Baseline_ReportBytesIntoTheRecorder);

// A simulated USB tablet read by its own read thread, as in the driver.
class PluggedTablet {
public:
    PluggedTablet()
    {
        TheWorld();
        m_key = ZSimHub::Instance().PlugUsb(sSimTabletSpec());
        sSimDevice dev;
        ZSimHub::Instance().Find(m_key, dev);
        ZHidManager::sMatching m;
        m.vendorId = 0x3866;
        m_manager = std::make_unique<ZHidManager>(m);
        m_manager->Open();
        sDevItem item = BenchTabletItem();
        item.nLocationID = dev.location;
        item.hDevice = m_manager->Devices().value(0);
        item.bUSB = true;
        m_tablet = std::make_unique<ZTabletObj>(item, "B2");
        m_tablet->StartReadData();
        QElapsedTimer t;
        t.start();
        while (!m_tablet->Settings()->bValid && t.elapsed() < 10000)
            ZSimMainQueue::Drain(5);
    }
    ~PluggedTablet()
    {
        m_tablet.reset();
        m_manager.reset();
        ZSimHub::Instance().Unplug(m_key);
        ZSimMainQueue::Drain();
    }
    QString Key() const { return m_key; }

private:
    QString m_key;
    std::unique_ptr<ZHidManager> m_manager;
    std::unique_ptr<ZTabletObj> m_tablet;
};

using Clock = std::chrono::steady_clock;

void BM_Latency_ArrivalToPostedEvent(benchmark::State& state)
{
    PluggedTablet plugged;
    std::atomic<qint64> postedNs{0};
    const int token = ZEventRecorder::Listen([&](const sPostedEvent&) {
        qint64 expected = 0;
        postedNs.compare_exchange_strong(expected, Clock::now().time_since_epoch().count());
    });
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        postedNs = 0;
        const qint64 sent = Clock::now().time_since_epoch().count();
        ZSimHub::Instance().SendReport(plugged.Key(), PenContact(i++));
        // The input callback runs on this (main) thread, as the system's does.
        while (postedNs.load() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        us.push_back(double(postedNs.load() - sent) / 1000.0);
    }
    ZEventRecorder::Unlisten(token);
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_Latency_ArrivalToPostedEvent)->Iterations(5000)->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU of this process, which holds the driver's tablet classes alone (the
// tablet's read thread, the device callbacks on the main thread's event
// loop), while the plugged tablet sends nothing. The real driver has a
// mailbox thread too, most of its idle cost: bench/driver_idle.sh measures
// the real driver.
void BM_IdleCpu_OneTabletPlugged(benchmark::State& state)
{
    PluggedTablet plugged;
    double percent = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        percent = (ProcessCpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9) * 100.0;
    }
    state.counters["cpu_percent_of_a_core"] = percent;
}
BENCHMARK(BM_IdleCpu_OneTabletPlugged)->Iterations(1)->Unit(benchmark::kMillisecond);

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
