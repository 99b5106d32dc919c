// The application with the real driver on a data folder that holds what the
// programs may not take for their own (records of landings through links,
// absolute names, a huge sparse record, a user's files named near ours), or
// landings cut short where a record is hard to read back (a folder named
// with a line feed or a tab, one reached through a link by one program, a
// damaged or unopenable temporary file). Each row from a fresh start of both
// programs, through the first connect of a tablet, saves of every file and
// reads of the driver: nothing outside the folder changes, the user's
// settings stay whole, "EKeySetting.dt" and "vk.js" agree, and every file
// of the user's stays as it was.
#include "tests/app/AppWithDriver.h"
#include "tests/app/UserSettings.h"

#include "common/files/ZUserFile.h"
#include "common/ipc/ZLocalMail.h"
#include "common/sys/AppConfig.h"
#include "model/ZPenList.h"
#include "model/ZSystemSetting.h"
#include "model/ZVirtualDevice.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/support/DescriptorLimit.h"
#include "tests/support/FolderTree.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowThread.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>

namespace {

using UserSettingsTest::ExpectTheUsersSettings;
using UserSettingsTest::Parse;
using UserSettingsTest::Tablet;
using TestHelper::Entry;
using TestHelper::Tree;

// The keyboards of the tablet, the first named `name`.
QByteArray Keyboards(const char* name)
{
    return QStringLiteral(R"({"%1": [{"LayoutType": 3, "GUID": "{k}", "CustomName": "%2", "Keys": []}]})")
        .arg(Tablet(), QString::fromLatin1(name))
        .toUtf8();
}

// A record of the previous version: "landing", "<temporary path>\t<path>"
// each, "end".
QByteArray OldRecord(const std::vector<std::pair<QString, QString>>& files)
{
    QByteArray text = "landing\n";
    for (const auto& f : files)
        text += QFile::encodeName(f.first) + '\t' + QFile::encodeName(f.second) + '\n';
    return text + "end\n";
}

// What a row works on.
struct Scene {
    QString data;        // the data folder, as the application spells it
    QString res;         // the application's resource folder
    QString outside;     // a folder beside, whose content is someone else's
    QString spare;       // a folder of the row's own, outside the data folder
    QStringList kept;    // names in the data folder that stay as they are
    std::string group = "old";   // the key group's name both files must agree on

    QString File(const QString& name) const { return data + '/' + name; }
    QByteArray Settings(const char* group) const
    {
        return QByteArray::fromStdString(UserSettingsTest::UserSettings(res, group));
    }
    // "EKeySetting.dt" and "vk.js" with the user's settings, their key group
    // and keyboard named `name`.
    bool WritePair(const char* name) const
    {
        return TestHelper::WriteFile(File("EKeySetting.dt"), Settings(name))
            && TestHelper::WriteFile(File("vk.js"), Keyboards(name));
    }
    // A landing of both files named "new", its writer killed before file
    // `step` landed.
    void CutLandingAt(int step) const
    {
        ZUserFile::SetLandingHook([step](int at) { return at != step; });
        ZUserFile::Staged staged;
        EXPECT_TRUE(staged.Stage(File("EKeySetting.dt"), Settings("new"))
                    && staged.Stage(File("vk.js"), Keyboards("new")));
        EXPECT_FALSE(staged.Land());
        ZUserFile::SetLandingHook(nullptr);
    }
    // The one temporary file beside `file` that no record is.
    QString TempOf(const QString& file) const
    {
        QString found;
        for (const QString& name : QDir(data).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith(file + '.') && !name.contains(QStringLiteral("landing")) && !kept.contains(name))
                found = File(name);
        return found;
    }
    // Files of the user's, beside the settings.
    void Keep(const QString& name, const QByteArray& text)
    {
        EXPECT_TRUE(TestHelper::WriteFile(File(name), text));
        kept << name;
    }
};

struct Row {
    const char* name;
    std::function<void(Scene&)> before;                    // the data folder as the programs find it
    std::function<void(Scene&, AppWithDriver&)> running = nullptr;   // once both run, the tablet connected
    QString bundleWithin = QString();                      // the folder that holds the bundle
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The key group's name in "EKeySetting.dt" and the first keyboard's in
// "vk.js", as the files hold them.
std::string Names(const Scene& scene)
{
    const Json::Value settings = Parse(TestHelper::ReadFile(scene.File("EKeySetting.dt")));
    const Json::Value keyboards = Parse(TestHelper::ReadFile(scene.File("vk.js")));
    return settings[Tablet().toStdString()]["KeyGroup"]["0"]["Name"].asString() + " | "
        + keyboards[Tablet().toStdString()][0]["CustomName"].asString();
}

std::vector<Row> Rows()
{
    return {
        {"ARecordThroughALinkAndDotDot",
         [](Scene& s) {
             ASSERT_TRUE(QDir().mkpath(s.outside + "/inner"));
             ASSERT_TRUE(QFile::link(s.outside + "/inner", s.File("lnk")));
             const QString via = s.data + "/lnk/../";
             s.Keep("EKeySetting.dt.landing-Ab1234", OldRecord({{via + "EKeySetting.dt.Ab1234", via + "EKeySetting.dt"},
                                                                {via + "vk.js.Cd5678", via + "vk.js"}}));
         }},
        {"RecordsOfAbsoluteNames",
         [](Scene& s) {
             s.Keep("vk.js.landing-Ab1234", OldRecord({{s.outside + "/vk.js.Cd5678", s.outside + "/vk.js"}}));
             const QByteArray out = QFile::encodeName(s.outside).toPercentEncoding();
             s.Keep("EKeySetting.dt.~pellan-landing-AAAAAAAAAAAA",
                    "landing 2\n" + out + "%2FEKeySetting.dt.~pellan-write-BBBBBBBBBBBB " + out
                        + "%2FEKeySetting.dt\nend\n");
         }},
        {"AHugeSparseRecord",
         [](Scene& s) {
             const QStringList huge = {"EKeySetting.dt.landing-Big001", "vk.js.~pellan-landing-AAAAAAAAAAAA"};
             for (const QString& name : huge) {
                 QFile file(s.File(name));
                 ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(3LL << 30));
                 s.kept << name;
             }
         }},
        {"StrayLandingNames",
         [](Scene& s) {
             for (const char* name : {"notes.landing-draft", "vk.js.landing-draft", "EKeySetting.dt.landing-mine",
                                      "Setting.json.landing-", "EKeySetting.dt.~pellan-landing-draft"})
                 s.Keep(name, "my notes");
         }},
        {"ADamagedTemporaryFile",
         [](Scene& s) {
             s.CutLandingAt(0);
             const QString temp = s.TempOf("EKeySetting.dt");
             ASSERT_FALSE(temp.isEmpty());
             ASSERT_TRUE(TestHelper::WriteFile(temp, TestHelper::ReadFile(temp).left(100)));
         }},
        {"AnUnopenableTemporaryFile",
         [](Scene& s) {
             TestHelper::MeetUserFileCalls();
             s.CutLandingAt(1);
             // Read while out of file descriptors, at every point of the read.
             for (int spare = 0; spare <= 8; ++spare) {
                 TestHelper::DescriptorLimit limit(spare);
                 ZUserFile::Read(s.File("EKeySetting.dt"));
             }
             s.group = "new";
         }},
        {"AFolderWithALineFeed", [](Scene& s) {
             s.CutLandingAt(1);
             s.group = "new";
         }, nullptr, QStringLiteral("da\nta")},
        {"AFolderWithATab", [](Scene& s) {
             s.CutLandingAt(1);
             s.group = "new";
         }, nullptr, QStringLiteral("da\tta")},
        {"AFolderReachedThroughALinkByTheApplication",
         [](Scene& s) {
             // The application spells the folder through the link, the driver resolves it.
             const QString real = s.spare + "/data";
             ASSERT_TRUE(QDir().rename(s.data, real));
             ASSERT_TRUE(QFile::link(real, s.data));
         },
         [](Scene& s, AppWithDriver& app) {
             // A landing of the application cut short, which the driver meets first.
             {
                 IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
                 IEKeySetting::Root()[Tablet().toStdString()]["KeyGroup"]["0"]["Name"] = "new";
             }
             ZVKeyboardMng::ResetDevVKeyboard(Tablet(), Parse(Keyboards("new"))[Tablet().toStdString()]);
             ZUserFile::SetLandingHook([](int at) { return at != 1; });
             EXPECT_FALSE(TestHelper::AsTheTest([] {
                 return IEKeySetting::Save([](ZUserFile::Staged& staged) {
                     return ZVKeyboardMng::StageText(
                         staged, ZVKeyboardMng::FilePath(),
                         ZVKeyboardMng::TextWith(Tablet(), ZVKeyboardMng::GetDevVKListJson(Tablet())));
                 });
             }));
             ZUserFile::SetLandingHook(nullptr);
             g_Mail.PostMail(ZVirtualDevice::DriverMailName(), ZVirtualDevice::ParamMail(4, QString()));
             app.Reloaded();
             EXPECT_EQ(Names(s), "new | new") << "the driver finished the landing";
             s.group = "new";
         }},
        {"UsersFilesBesideEachFile",
         [](Scene& s) {
             for (const char* file : {"EKeySetting.dt", "vk.js", "Setting.json", "pen.json"})
                 for (const char* mine : {".OLD001", ".BACKUP", ".Copy01", ".Save12", ".bad-Mine01", ".landing-draft"})
                     s.Keep(QString::fromLatin1(file) + mine, "mine");
         }},
        {"WhatThePreviousVersionLeft",
         [](Scene& s) {
             // A landing cut short after its first file, and a record cut short.
             ASSERT_TRUE(TestHelper::WriteFile(s.File("EKeySetting.dt"), s.Settings("new")));
             ASSERT_TRUE(TestHelper::WriteFile(s.File("vk.js.Qw12Er"), Keyboards("new")));
             ASSERT_TRUE(TestHelper::WriteFile(
                 s.File("EKeySetting.dt.landing-Ab12Cd"),
                 OldRecord({{s.File("EKeySetting.dt.Xy34Zw"), s.File("EKeySetting.dt")},
                            {s.File("vk.js.Qw12Er"), s.File("vk.js")}})));
             s.Keep("vk.js.landing-Ef56Gh", OldRecord({{s.File("vk.js.Ij78Kl"), s.File("vk.js")}}).left(20));
             s.Keep("vk.js.Ij78Kl", Keyboards("newer"));
             s.Keep("EKeySetting.dt.bad-Mn90Op", "a copy under way");
             s.group = "new";
         }},
    };
}

class HostileDataFolder : public ::testing::TestWithParam<Row> {};

TEST_P(HostileDataFolder, NothingOutsideChangesAndTheFilesAgree)
{
    const Row& row = GetParam();
    AppWithDriver app(row.bundleWithin);
    TestHelper::Finally stop([&app] { app.Stop(); });
    QTemporaryDir outside;
    QTemporaryDir spare;
    ASSERT_TRUE(outside.isValid() && spare.isValid());
    Scene scene;
    std::string outsideBefore;
    std::map<QString, std::string> keptBefore;
    app.m_beforeLoading = [&] {
        // The scene is the test's own file work, not the window's.
        TestHelper::TestsOwnFileWork own;
        scene.data = AppConfig::GetDataPath();
        scene.res = app.m_bundle.TabletRes();
        scene.outside = outside.path();
        scene.spare = spare.path();
        // Someone else's files where a hostile record would lead.
        for (const char* name : {"EKeySetting.dt", "vk.js", "EKeySetting.dt.Ab1234", "vk.js.Cd5678",
                                 "EKeySetting.dt.~pellan-write-BBBBBBBBBBBB", "inner/EKeySetting.dt"})
            ASSERT_TRUE(TestHelper::WriteFile(scene.outside + '/' + name, R"({"theirs": 1})"));
        ASSERT_TRUE(scene.WritePair("old"));
        for (const char* name : {"EKeySetting.dt.Ab1234", "vk.js.Cd5678"})
            ASSERT_TRUE(TestHelper::WriteFile(scene.File(name), R"({"intruder": 1})"));
        if (row.before)
            row.before(scene);
        outsideBefore = Tree(scene.outside);
        for (const QString& name : scene.kept)
            keptBefore[name] = Entry(scene.File(name)).toStdString();
    };
    app.Start(1, "English");
    ASSERT_TRUE(app.m_window) << "the application started";
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Names(scene), scene.group + " | " + scene.group) << "read at the start";

    // The first connect saves the settings.
    const int writes = IEKeySetting::SettingsFileWrites();
    const QString uuid = app.Plug(Tablet());
    ASSERT_FALSE(uuid.isEmpty());
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return IEKeySetting::SettingsFileWrites() > writes; }))
        << "the first connect saved";
    app.Reloaded();
    const auto expectKept = [&](const char* when) {
        for (const QString& name : scene.kept)
            EXPECT_EQ(Entry(scene.File(name)).toStdString(), keptBefore[name]) << name.toStdString() << ", " << when;
    };
    expectKept("after the first connect's save");
    if (row.running)
        row.running(scene, app);
    // Every file saved again, and read by the driver.
    EXPECT_TRUE(TestHelper::AsTheTest([] { return IEKeySetting::Save(); }));
    EXPECT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }));
    TestHelper::AsTheTest([] {
        ZSystemSetting::Save();
        ZPenList::Save();
    });
    app.Reloaded();

    EXPECT_EQ(Tree(scene.outside), outsideBefore) << "nothing outside the folder changed";
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        ExpectTheUsersSettings(IEKeySetting::Root());
    }
    ExpectTheUsersSettings(Parse(TestHelper::ReadFile(scene.File("EKeySetting.dt"))));
    EXPECT_EQ(Names(scene), scene.group + " | " + scene.group) << "the files agree";
    expectKept("after every file was saved and read again");
}

INSTANTIATE_TEST_SUITE_P(UserFilesWithDriver, HostileDataFolder, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
