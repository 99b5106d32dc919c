// The application with the real driver and simulated tablets of our
// catalogues, on files the user has and that get damaged: nothing the user
// had is lost, and the user is told on screen.
#include "tests/app/AppWithDriver.h"
#include "tests/app/UserSettings.h"

#include "app/ZFileNoticeDlg.h"
#include "common/files/ZBadFile.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/StoreSaver.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/support/DamagedText.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ZipData.h"

#include <QFile>
#include <QSaveFile>
#include <QFileInfo>

namespace {

using UserSettingsTest::ExpectTheUsersSettings;
using UserSettingsTest::Parse;
using UserSettingsTest::UserSettings;

const QString kTablet = UserSettingsTest::Tablet();
const QString kPadR79 = QStringLiteral("PELLAN_V618");  // key pad with a display and two dials

QString Hex(std::initializer_list<int> bytes)
{
    QString s;
    for (int b : bytes)
        s += QString::asprintf("%02x", b & 0xFF);
    return s;
}

QString Dial(int number, int raw) { return Hex({8, 0xF1, 0, number, 0, raw, 0, 0, 0, 0, 0, 0}); }

QStringList NoticeLines()
{
    ZFileNoticeDlg* dlg = ZFileNoticeDlg::Shown();
    return dlg ? dlg->Lines() : QStringList();
}

// The notice shown, a line each (readable when a check fails).
std::string Notice() { return NoticeLines().join('\n').toStdString(); }

} // namespace

// The settings file is damaged while both programs run (four kinds of
// damage); the driver tells the application of its dial's indicator, and the
// application reads the file again: it keeps the settings it holds, writes
// nothing of a partial read, keeps each damaged text aside and says so. The
// dial steps meanwhile are not announced as written. The next save of the
// user's writes their settings whole; every damaged text stays aside.
TEST(UserFilesWithDriver, ADamagedSettingsFileWhileBothProgramsRunLosesNothing)
{
    AppWithDriver app;
    TestHelper::Finally stop([&app] { app.Stop(); });
    std::string user;
    app.m_beforeLoading = [&] {
        user = UserSettings(app.m_bundle.TabletRes());
        ASSERT_TRUE(TestHelper::WriteFile(AppConfig::GetDataPath() + "/EKeySetting.dt", QByteArray::fromStdString(user)));
    };
    app.Start(1, "English");
    ASSERT_TRUE(app.m_window) << "the application started";
    const QString uuid = app.Plug(kTablet);
    ASSERT_FALSE(uuid.isEmpty());
    const QString sim = app.SimKey(uuid);
    const QString path = IEKeySetting::SettingsFilePath();
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        ExpectTheUsersSettings(IEKeySetting::Root());
    }

    std::string twice = user;
    twice.replace(twice.find("\"PELLAN_V618\""), 13, "\"PELLAN_V612\"");
    const struct {
        const char* what;
        std::string text;
    } damages[] = {
        {"cut short", user.substr(0, user.size() / 2)},
        {"one device, then text", TestHelper::FirstMemberThen(user, TestHelper::ClosedAfterFirst())},
        {"one device, a zero byte, the others", TestHelper::FirstMemberThen(user, TestHelper::ZeroAfterFirst())},
        {"a device named twice", twice},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        // What the application does on its own is done (the device's page
        // saves when the device comes), then another program damages the
        // file, in one step.
        ASSERT_TRUE(TestHelper::WaitPosted());
        app.Settle();
        const QByteArray damaged = QByteArray::fromStdString(d.text);
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size() && file.commit());
        const int told = NoticeLines().size();
        // Express key 3 shows (or hides) the indicator; the driver tells the
        // application, which reads the file again. A dial step follows.
        ASSERT_TRUE(app.Sim({"key", sim, "3"}).isObject());
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return NoticeLines().size() > told; }))
            << "the user is told";
        // The copy and the folder it lies in, which the user can open.
        const QFileInfo copy(ZBadFile::CopiesOf(path).value(told));
        EXPECT_EQ(NoticeLines().last().toStdString(),
                  QStringLiteral("\"EKeySetting.dt\" could not be read whole. Its content was kept as \"%1\" in the "
                                 "folder \"%2\". The settings in use stay as they are.")
                      .arg(copy.fileName(), QFileInfo(path).absolutePath())
                      .toStdString());
        ASSERT_TRUE(app.Sim({"reports", sim, Dial(1, 1)}).isObject());
        app.Settle();
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            ExpectTheUsersSettings(IEKeySetting::Root());
        }
        // The text as it was, in the file or in a copy of its own.
        bool aside = false;
        for (const QString& copy : ZBadFile::CopiesOf(path))
            aside = aside || TestHelper::ReadFile(copy) == damaged;
        EXPECT_TRUE(aside);
        const QByteArray now = TestHelper::ReadFile(path);
        EXPECT_TRUE(now == damaged || Parse(now)[kTablet.toStdString()]["Apps"].size() == 5u);
    }
    // The user's next change is saved with all they had.
    IEKeySetting::SetKeyGroupName(kTablet, QString(), 0, QStringLiteral("after"));
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    const Json::Value saved = Parse(TestHelper::ReadFile(path));
    ExpectTheUsersSettings(saved);
    EXPECT_EQ(saved[kTablet.toStdString()]["KeyGroup"]["0"]["Name"].asString(), "after");
    EXPECT_EQ(ZBadFile::CopiesOf(path).size(), 4);
}

// The application starts on damaged files whose first copies' names are
// taken: each text is kept aside under the next name before the factory
// settings take the file's place, and the user is told which.
TEST(UserFilesWithDriver, DamagedFilesAtTheStartAreKeptAsideAndTold)
{
    AppWithDriver app;
    TestHelper::Finally stop([&app] { app.Stop(); });
    const QByteArray settings = "{\"CUS31_V633\": {\"Apps\": [";
    const QByteArray keyboards = R"({"CUS31_V633": [{"LayoutType": 9, "CustomName": "Mine", "Keys": [{"EKFunc": 1}]}]})";
    QString data;
    app.m_beforeLoading = [&] {
        data = AppConfig::GetDataPath();
        ASSERT_TRUE(TestHelper::WriteFile(data + "/EKeySetting.dt", settings));
        ASSERT_TRUE(TestHelper::WriteFile(data + "/vk.js", keyboards));
        ASSERT_TRUE(QDir().mkpath(data + "/EKeySetting.dt.bad/mine"));
        ASSERT_TRUE(QFile::link(data + "/nowhere", data + "/vk.js.bad"));
    };
    app.Start(1, "English");
    ASSERT_TRUE(app.m_window) << "the application started";
    ASSERT_TRUE(TestHelper::WaitUntil([] { return NoticeLines().size() == 2; }))
        << Notice();
    EXPECT_EQ(Notice(), QStringLiteral("\"EKeySetting.dt\" could not be read whole. Its content was kept as "
                                       "\"EKeySetting.dt.bad.2\" in the folder \"%1\". The default settings are used.\n"
                                       "\"vk.js\" could not be read whole. Its content was kept as \"vk.js.bad.2\" in "
                                       "the folder \"%1\". What could be read whole is used.")
                            .arg(data)
                            .toStdString());
    EXPECT_EQ(TestHelper::ReadFile(data + "/EKeySetting.dt.bad.2"), settings);
    EXPECT_EQ(TestHelper::ReadFile(data + "/vk.js.bad.2"), keyboards);
    EXPECT_FALSE(QFileInfo::exists(data + "/nowhere"));
    EXPECT_TRUE(QFileInfo(data + "/EKeySetting.dt.bad").isDir());
    EXPECT_TRUE(IEKeySetting::Root().isMember("CUS31_V633"));   // the factory settings
    // The notice goes with its button.
    ZFileNoticeDlg* dlg = ZFileNoticeDlg::Shown();
    ASSERT_TRUE(dlg);
    app.Click(dlg->m_pBtnOK);
    EXPECT_FALSE(ZFileNoticeDlg::Shown());
}

// The device catalogue of the programs' archive is damaged: the driver logs
// which file and why, the application says that the models' data cannot be
// read, and names the model of a device the driver describes without it.
TEST(UserFilesWithDriver, ADamagedDeviceCatalogueIsNamed)
{
    AppWithDriver app;
    TestHelper::Finally stop([&app] { app.Stop(); });
    app.m_beforeLoading = [&] {
        const QString archive = app.m_bundle.TabletRes() + "/data.rs";
        ZUnZip zip;
        ASSERT_TRUE(zip.OpenZip(archive));
        std::map<QString, QByteArray> entries;
        for (const auto& entry : zip.FileInfoList())
            if (entry.isFile)
                entries[entry.filePath] = zip.GetZipItemData(entry.filePath);
        zip.Close();
        QByteArray& catalogue = entries[QStringLiteral("TabletCfg.dt")];
        catalogue.replace("\"PELLAN_V612\"", "\"PELLAN_V618\"");   // one changed digit: a model named twice
        ASSERT_TRUE(app.m_bundle.WriteRes(QStringLiteral("data.rs"), ZipData(entries)));
    };
    app.Start(1, "English");
    ASSERT_TRUE(app.m_window) << "the application started";
    ASSERT_TRUE(TestHelper::WaitUntil([] { return !NoticeLines().isEmpty(); }));
    EXPECT_EQ(Notice(), "The data of the device models cannot be read.");
    const QString driverLog = app.m_home.path() + "/driver-qt.log";
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        return TestHelper::ReadFile(driverLog).contains("device catalogue not read");
    }));
    const QByteArray log = TestHelper::ReadFile(driverLog);
    EXPECT_TRUE(log.contains("/data.rs: TabletCfg.dt: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Duplicate key: 'PELLAN_V618'")) << log.toStdString();

    // The R79 key pad: its layout is known, its capabilities are not.
    ASSERT_TRUE(app.Sim({"plug-ble", "--model", kPadR79}).isObject());
    ASSERT_TRUE(TestHelper::WaitUntil([] { return NoticeLines().size() == 2; }))
        << Notice();
    EXPECT_EQ(NoticeLines().last().toStdString(), "The data of model PELLAN_V618 cannot be read.");
}
