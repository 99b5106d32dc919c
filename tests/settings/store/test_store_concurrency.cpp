#include "tests/settings/store/StoreFixture.h"

#include "common/bus/ZCmd.h"
#include "platform/sim/ZPlatClock.h"
#include "settings/store/StoreSaver.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <atomic>
#include <thread>

namespace {

// A tree of `devices` device nodes with `apps` application entries each.
Json::Value BigTree(int devices, int apps)
{
    Json::Value key(Json::objectValue);
    key["EKFunc"] = 1;
    key["Keys"].append(6);
    key["Text"] = "text of a key function";
    Json::Value root(Json::objectValue);
    for (int d = 0; d < devices; ++d) {
        Json::Value& node = root["DEV_" + std::to_string(d)];
        Json::Value keys(Json::objectValue);
        for (int k = 0; k < 8; ++k)
            keys["key" + std::to_string(k)] = key;
        node["HKeys"] = keys;
        for (int a = 0; a < apps; ++a) {
            Json::Value entry(Json::objectValue);
            entry["AppPath"] = "/Applications/App" + std::to_string(a) + ".app";
            entry["HKeys"] = keys;
            entry["KeyGroup"]["0"]["HKeys"] = keys;
            node["Apps"].append(entry);
        }
    }
    return root;
}

} // namespace

using StoreConcurrency = StoreFixture;

TEST_F(StoreConcurrency, ReaderInAnotherProcessNeverSeesHalfAFile)
{
    const Json::Value big = BigTree(10, 10);
    const Json::Value small = BigTree(1, 0);
    IEKeySetting::Root() = big;
    IEKeySetting::Save();

    const QString stop = m_data.path() + QStringLiteral("/stop");
    TestHelper::Process reader(QStringLiteral("ek_read_loop"), { FilePath(), stop });
    ASSERT_TRUE(reader.WaitForLine(QStringLiteral("READY")));
    for (int i = 0; i < 60; ++i) {
        IEKeySetting::Root() = i % 2 ? small : big;
        IEKeySetting::Save();
    }
    ASSERT_TRUE(WriteAll(stop, "1"));
    EXPECT_EQ(reader.WaitExit(30000), 0) << reader.Lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StoreConcurrency, ReloadOnAnotherThreadWhileOperationsRun)
{
    ZCmd::InitCmdObj();
    IEKeySetting::Root() = BigTree(3, 5);
    IEKeySetting::Root()["DEV_1"]["KeyCfgGroupNum"] = 1;
    IEKeySetting::Save();
    const QString copy = m_data.path() + QStringLiteral("/copy.dt");
    ASSERT_TRUE(QFile::copy(FilePath(), copy));

    std::atomic<bool> done{ false };
    std::thread reloader([&] {
        while (!done)
            IEKeySetting::LoadConfig(copy);
    });
    TestHelper::Finally join([&] {
        done = true;
        if (reloader.joinable())
            reloader.join();
    });
    for (int i = 0; i < 200; ++i) {
        const QString app = QStringLiteral("/Applications/App%1.app").arg(i % 5);
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        IEKeySetting::CreateCfgArea_KeyGroup(QStringLiteral("DEV_1"), app);
        Json::Value* node = IEKeySetting::GetAppCfgEx(QStringLiteral("DEV_1"), app);
        ASSERT_NE(node, nullptr);
        (*node)["Touched"] = i;
        EXPECT_TRUE(IEKeySetting::GetAppCfg(QStringLiteral("DEV_1"), app)["HKeys"].isObject());
    }
    done = true;
    reloader.join();
    QCoreApplication::processEvents();
}

// A save makes the file's text of a large tree while it holds the tree: a
// thread that wants the tree meanwhile (the window's) has it at once, and
// what it changed is in the text that lands; on a thread of its own and on
// the store's thread, which the programs ask for saves.
TEST_F(StoreConcurrency, AThreadWaitingForTheTreeIsLetInWhileASaveMakesItsText)
{
    const struct {
        const char* road;
        bool asked;   // StoreSaver::Request, else Save() on a thread
    } roads[] = {
        {"a save on a thread of its own", false},
        {"a save asked of the store's thread", true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        IEKeySetting::Root() = BigTree(1, 200);
        ASSERT_TRUE(IEKeySetting::Save());

        std::atomic<int> begun{0};
        IEKeySetting::OnTextBegun([&] {
            // The first text goes on once this test's thread waits for the tree.
            if (begun++ == 0)
                while (!IEKeySetting::TreeMutex().Wanted())
                    std::this_thread::yield();
        });
        TestHelper::Finally unhook([] { IEKeySetting::OnTextBegun({}); });
        IEKeySetting::Root()["DEV_0"]["Apps"][0]["AppPath"] = "/Applications/Before.app";
        std::atomic<bool> ended{false};
        std::atomic<bool> saved{false};
        const auto done = [&](bool ok) {
            saved = ok;
            ended = true;
        };
        std::thread saver;
        TestHelper::Finally join([&] {
            if (saver.joinable())
                saver.join();
        });
        if (road.asked)
            StoreSaver::Request(done);
        else
            saver = std::thread([&] { done(IEKeySetting::Save()); });
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return begun > 0; }));
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            EXPECT_FALSE(ended) << "the tree was had while the save made its text";
            IEKeySetting::Root()["DEV_0"]["Apps"][0]["AppPath"] = "/Applications/Edited.app";
        }
        if (saver.joinable())
            saver.join();
        else
            ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        EXPECT_TRUE(saved);
        EXPECT_EQ(begun, 2) << "the text was made again of what this thread left";
        const QByteArray file = ReadAll(FilePath());
        EXPECT_TRUE(file.contains("/Applications/Edited.app"));
        EXPECT_FALSE(file.contains("/Applications/Before.app"));
    }
}

// A thread that takes the tree again as soon as it let it go is let in for
// 2 s of the program's clock from the first time; then the save holds the
// tree until its text is made, and lands what that thread left.
TEST_F(StoreConcurrency, ASaveEndsWhileAThreadTakesTheTreeWithoutPause)
{
    IEKeySetting::Root() = BigTree(1, 200);
    ASSERT_TRUE(IEKeySetting::Save());
    ZPlatClock::SetFixed(ZPlatClock::NowMs());
    TestHelper::Finally realTime([] { ZPlatClock::UseRealTime(); });
    std::atomic<int> begun{0};
    std::atomic<bool> stop{false};
    IEKeySetting::OnTextBegun([&] {
        ++begun;
        // Each text finds the thread waiting: it is let in, and the text
        // is made again.
        while (!stop && !IEKeySetting::TreeMutex().Wanted())
            std::this_thread::yield();
    });
    TestHelper::Finally unhook([] { IEKeySetting::OnTextBegun({}); });

    std::thread taker([&] {
        bool moved = false;
        for (int n = 0; !stop; ++n) {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root()["DEV_0"]["Taken"] = n;
            // Let in twice: the time of letting in passes.
            if (!moved && begun >= 3) {
                ZPlatClock::Advance(2000);
                moved = true;
            }
        }
    });
    TestHelper::Finally join([&] {
        stop = true;
        if (taker.joinable())
            taker.join();
    });
    std::atomic<bool> ended{false};
    std::atomic<bool> saved{false};
    StoreSaver::Request([&](bool ok) {
        saved = ok;
        ended = true;
    });
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return ended.load(); })) << "the save never ended";
    stop = true;
    taker.join();
    EXPECT_TRUE(saved);
    EXPECT_GE(begun, 3) << "the thread was let in";
    EXPECT_TRUE(Parse(ReadAll(FilePath()).constData())["DEV_0"]["Taken"].isInt());
}
