// An import lands with its keyboards (which its keys name by their place in
// "vk.js") or not at all, wherever a kill (-9) cuts it: the next start finds
// the settings and the keyboards of one and the same import.
#include "common/files/ZUserFile.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>

namespace {

const char kDev[] = "CUS_A";

// A device node and its keyboards, all named `stamp`.
Json::Value Node(const std::string& stamp)
{
    Json::Value node;
    node["KeyCfgGroupNum"] = 0;
    node["KeyGroup"]["0"]["Name"] = stamp;
    node["Notes"] = std::string(20000, 'n');   // a save that takes its time
    return node;
}
Json::Value Keyboards(const std::string& stamp, int keyboards)
{
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < keyboards; ++i) {
        Json::Value kb;
        kb["LayoutType"] = i % 4;
        kb["GUID"] = "{" + stamp + std::to_string(i) + "}";
        kb["CustomName"] = stamp;
        kb["Keys"] = Json::Value(Json::arrayValue);
        list.append(kb);
    }
    return list;
}

// A data folder of its own with both files of the stamp "start", two
// backups ("A": one keyboard, "B": three) and a store lock of its own.
struct Lane {
    Lane()
    {
        EXPECT_TRUE(dir.isValid());
        data = dir.filePath("data");
        lock = TestHelper::UniqueName(QStringLiteral("ekcfg"));
        Json::Value settings;
        settings[kDev] = Node("start");
        Json::Value keyboards;
        keyboards[kDev] = Keyboards("start", 2);
        EXPECT_TRUE(TestHelper::WriteFile(data + "/EKeySetting.dt",
                                          QByteArray::fromStdString(Json::FastWriter().write(settings))));
        EXPECT_TRUE(TestHelper::WriteFile(data + "/vk.js",
                                          QByteArray::fromStdString(Json::FastWriter().write(keyboards))));
        for (const auto& b : {std::make_pair("A", 1), std::make_pair("B", 3)}) {
            Json::Value backup;
            backup["RDCode"] = kDev;
            backup["EKeyCfg"] = Node(b.first);
            backup["VKList"] = Keyboards(b.first, b.second);
            backups << dir.filePath(QStringLiteral("%1.ek").arg(b.first));
            EXPECT_TRUE(TestHelper::WriteFile(backups.last(),
                                              QByteArray::fromStdString(Json::FastWriter().write(backup))));
        }
    }
    QStringList Args() const { return QStringList{data, lock, kDev} + backups; }

    // What the next start finds: the stamp of the settings and of each
    // keyboard.
    std::string Start() const
    {
        IEKeySetting::Init(lock);
        IEKeySetting::SetDataFolder(data);
        ZVKeyboardMng::SetDataFolder(data);
        IEKeySetting::Root() = Json::Value();
        EXPECT_TRUE(IEKeySetting::LoadConfig());
        ZVKeyboardMng::Release();
        EXPECT_TRUE(ZVKeyboardMng::Load());
        std::string found = IEKeySetting::GetKeyGroupName(kDev, QString(), 0).toStdString() + ":";
        for (const Json::Value& kb : ZVKeyboardMng::GetDevVKListJson(kDev))
            found += " " + kb["CustomName"].asString();
        return found;
    }
    static void Leave()
    {
        IEKeySetting::SetDataFolder(QString());
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
        IEKeySetting::Root() = Json::Value();
    }

    QTemporaryDir dir;
    QString data;
    QString lock;
    QStringList backups;
};

// One import's settings and keyboards.
bool Agrees(const std::string& found)
{
    return found == "start: start start" || found == "A: A" || found == "B: B B B";
}

} // namespace

// Killed between the two files' renames, or just before or after them: the
// next start finds the first import whole, and nothing of the landing left.
TEST(ImportKills, AKillAtAnyStepOfTheLandingLeavesOneImportWhole)
{
    for (int step = 0; step <= 2; ++step) {
        SCOPED_TRACE(step);
        Lane lane;
        TestHelper::Process helper("import_loop", lane.Args() + QStringList{"--kill-at-step", QString::number(step)});
        ASSERT_TRUE(helper.WaitForLine("READY"));
        EXPECT_EQ(helper.WaitExit(), -1) << "killed";
        EXPECT_EQ(lane.Start(), "A: A");
        EXPECT_EQ(QDir(lane.data).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  "EKeySetting.dt vk.js");
        Lane::Leave();
    }
}

// Kills at random points of 200 imports (four folders at once, the
// application started anew each time): every start after a kill finds one
// import's settings and keyboards, and what the killed saves left goes with
// the next saves.
TEST(ImportKills, KillsAtRandomPointsOf200ImportsLeaveNoneThatDisagree)
{
    constexpr int kLanes = 4;
    constexpr int kKills = 200;
    std::vector<std::unique_ptr<Lane>> lanes;
    std::vector<std::unique_ptr<TestHelper::Process>> helpers;
    for (int i = 0; i < kLanes; ++i) {
        lanes.push_back(std::make_unique<Lane>());
        helpers.push_back(std::make_unique<TestHelper::Process>(
            "import_kills", QStringList{lanes[i]->data, lanes[i]->lock, kDev, QString::number(kKills / kLanes),
                                        QString::number(20251216 + i)} + lanes[i]->backups));
    }
    std::map<std::string, int> found;
    int disagree = 0;
    for (size_t i = 0; i < helpers.size(); ++i) {
        // Each kill says what the next start found: a busy machine makes the
        // helpers slow, so each kill, not the whole, gets its time.
        for (int line = 1; line <= kKills / kLanes + 1; ++line)
            ASSERT_TRUE(helpers[i]->WaitForLines(line)) << "helper " << i << " stuck after line " << line - 1;
        EXPECT_EQ(helpers[i]->WaitExit(), 0);
        for (const QString& line : helpers[i]->Lines()) {
            if (line.startsWith("FOUND ")) {
                const std::string start = line.mid(6).toStdString();
                ++found[start];
                disagree += Agrees(start) ? 0 : 1;
            } else {
                // A save of both files after the last kill leaves them alone in the folder.
                EXPECT_EQ(line.toStdString(), "FILES EKeySetting.dt vk.js");
            }
        }
    }
    std::string seen;
    int kills = 0;
    for (const auto& f : found) {
        seen += f.first + " (" + std::to_string(f.second) + ") ";
        kills += f.second;
    }
    EXPECT_EQ(kills, kKills);
    EXPECT_EQ(disagree, 0) << seen;
    std::cout << "found after the kills: " << seen << "\n";
}
