#include "tests/app/PageFixture.h"
#include "tests/support/TestReset.h"
#include "tests/support/WaitUntil.h"

#include "common/sys/ZGlobal.h"
#include "pages/device/ZAppListDlg.h"
#include "common/text/ZTextConvert.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformWindows.h"
#include "platform/sim/SimWindows.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

const QString kBuiltDriver =
    QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver");
const QString kTabletSim = QStringLiteral(PELLAN_BINARY_DIR "/tools/tabletsim/tabletsim");

// The real driver on a simulation channel of this test, in a home of its
// own and in this test's temporary folder; told to end when it goes.
class RealDriver {
public:
    RealDriver() : m_socket(QStringLiteral("picker-%1").arg(QCoreApplication::applicationPid()))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/.config");
        env.insert("XDG_DATA_HOME", m_home.path() + "/.local/share");
        env.insert("XDG_STATE_HOME", m_home.path() + "/.local/state");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PELLAN_SIM_SOCKET", m_socket);
        env.remove("DISPLAY");
        m_proc.setProcessEnvironment(env);
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(kBuiltDriver, QStringList());
    }
    ~RealDriver()
    {
        Json::Value exit;
        exit["cmd"] = 21;
        ZLocalMail::SendMail(QStringLiteral("Mail_PellanDriver"), exit, 5000);
        if (!m_proc.waitForFinished(TestHelper::kWaitMs)) {
            m_proc.kill();
            m_proc.waitForFinished(10000);
        }
    }
    // Runs tabletsim on the driver's channel; true when it succeeded.
    bool Sim(const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess sim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PELLAN_SIM_SOCKET", m_socket);
        sim.setProcessEnvironment(env);
        sim.start(kTabletSim, args);
        const bool ok = sim.waitForFinished(TestHelper::kWaitMs) && sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0;
        if (out)
            *out = sim.readAllStandardOutput();
        return ok;
    }

private:
    QTemporaryDir m_home;
    QString m_socket;
    QProcess m_proc;
};

class AppListDlg : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        Platform::Windows::Reset();
        m_window.setObjectName(QStringLiteral("MainWindowStandIn"));
        m_window.resize(1000, 670);
        // A picker an earlier test's window left to deferred deletion goes
        // now, not in the middle of this test that took it as the instance.
        TestHelper::DeleteDeferred();
        m_dlg = ZAppListDlg::Instance(&m_window);
        m_window.show();
    }
    void TearDown() override
    {
        delete m_dlg;
        Platform::Windows::Reset();
        PageFixture::TearDown();
    }

    // A running application with `windows` windows; its bundle exists on disk
    // when `onDisk` is set (so the system has an icon for it).
    QString Run(const QString& exe, int windows, bool onDisk = true)
    {
        const QString path = m_apps.path() + "/" + exe;
        if (onDisk)
            QDir().mkpath(QFileInfo(path).path());
        const qint32 pid = Platform::Windows::AddProcess(path);
        for (int i = 0; i < windows; ++i)
            Platform::Windows::AddWindow(pid);
        return path;
    }
    QString Bundle(const QString& name) const { return m_apps.path() + "/" + name; }

    QStringList RowNames() const
    {
        QStringList names;
        for (ZButton* b : m_dlg->m_pAppList->findChildren<ZButton*>(QStringLiteral("ButtonUI_AppItem")))
            names << b->m_strText + "|" + b->m_strUserData;
        return names;
    }

    QWidget m_window;
    ZAppListDlg* m_dlg = nullptr;
    QTemporaryDir m_apps;
};

TEST_F(AppListDlg, RowsAreTheRunningWindowedBundles)
{
    Run("Paint.app/Contents/MacOS/Paint", 2);          // two windows: one row
    Run("Sketch.APP.app/Contents/MacOS/Sketch", 1);    // both suffixes leave the name
    Run("Notes.app/Contents/MacOS/Notes", 0);          // no window
    Run("bin/tool", 1);                                // not a bundle
    Run("Gone.app/Contents/MacOS/Gone", 1, false);     // no icon, not a special application
    // The program's own bundle and the driver inside it.
    for (const QString& own : {m_bundle.TabletExe(), m_bundle.DriverExe()})
        Platform::Windows::AddWindow(Platform::Windows::AddProcess(own));

    m_dlg->ShowDlg();
    EXPECT_EQ(RowNames(), QStringList({"Paint|" + Bundle("Paint.app"), "Sketch|" + Bundle("Sketch.APP.app")}));
    EXPECT_EQ(m_dlg->pos(), QPoint(692, 7));
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_TRUE(m_dlg->m_strAppPath.isEmpty());
    m_dlg->OnOK();
}

// One world of running applications for the programs: an application that
// tabletsim brings to the front through the real driver is a row of the
// picker, and tabletsim lists it as the driver sees it.
TEST_F(AppListDlg, RowsAreWhatRunsInTheWorldOfTheDriver)
{
    const QString paint = Bundle("Paint.app") + "/Contents/MacOS/Paint";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(paint).path()));
    RealDriver driver;
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return driver.Sim({"front-app", paint}); }));
    QByteArray listed;
    ASSERT_TRUE(driver.Sim({"apps"}, &listed));
    Json::Value apps;
    ASSERT_TRUE(ZGlobal::JsonFromMemory(listed, apps, 1)) << listed.toStdString();
    ASSERT_EQ(apps["apps"].size(), 1u) << listed.toStdString();
    EXPECT_EQ(apps["apps"][0]["path"].asString(), paint.toStdString());
    EXPECT_TRUE(apps["apps"][0]["front"].asBool());

    m_dlg->ShowDlg();
    EXPECT_EQ(RowNames(), QStringList{"Paint|" + Bundle("Paint.app")});
    m_dlg->OnOK();
}

// "其他应用程序": the dialog takes a bundle, a folder here, as the choice.
TEST_F(AppListDlg, OtherApplicationDialogChoosesABundle)
{
    struct Case {
        const char* what;
        QString typed;
        QString chosen;
    } cases[] = {
        {"the bundle", Bundle("Paint.app"), Bundle("Paint.app")},
        {"a folder in the bundle", Bundle("Paint.app") + "/Contents/MacOS", Bundle("Paint.app")},
        {"no bundle", m_apps.path(), QString()},
    };
    ASSERT_TRUE(QDir().mkpath(Bundle("Paint.app") + "/Contents/MacOS"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_dlg->ShowDlg();
        // The user types the path and presses Return; a dialog that is still
        // open afterwards took it for a folder to open, and is closed.
        bool typed = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (typed) {
                dialog->reject();
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(c.typed);
            QTest::keyClick(name, Qt::Key_Return);
            typed = true;
        });
        answer.start(20);
        BusLog bus;
        QTest::mouseClick(m_dlg->findChild<ZButton*>(QStringLiteral("ButtonUI_Browse")), Qt::LeftButton);
        EXPECT_TRUE(typed);
        EXPECT_EQ(m_dlg->m_strAppPath, c.chosen);
        EXPECT_EQ(bus.Count(QStringLiteral("ZAppListDlg_OK")), 1);
        EXPECT_FALSE(m_dlg->isVisible());
    }
}

// "其他应用程序" opens in the applications folder and lists its bundles by
// a filter of bundles, its name field empty.
TEST_F(AppListDlg, OtherApplicationDialogListsTheBundlesOfTheApplicationsFolder)
{
    // The user's applications folder, with two bundles in it.
    const QString folder = QDir::homePath() + "/Applications";
    ASSERT_TRUE(QDir().mkpath(folder + "/Paint.app/Contents/MacOS"));
    ASSERT_EQ(Platform::Folders::Applications(), folder);
    ASSERT_TRUE(QDir().mkpath(folder + "/Sketch.app"));
    m_dlg->ShowDlg();
    QString shownFolder, typed, filter;
    QStringList listed;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The folder's entries come in the background: read once both are in.
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        listed.clear();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        if (!listed.contains("Paint.app") || !listed.contains("Sketch.app"))
            return;
        shownFolder = dialog->directory().absolutePath();
        typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        filter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        dialog->reject();
    });
    look.start(20);
    QTest::mouseClick(m_dlg->findChild<ZButton*>(QStringLiteral("ButtonUI_Browse")), Qt::LeftButton);
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(typed, QString());
    EXPECT_EQ(filter, ZTextConvert::Text(QStringLiteral("应用")) + " (*.app)");
    EXPECT_TRUE(listed.contains("Paint.app") && listed.contains("Sketch.app")) << listed.join(' ').toStdString();
    EXPECT_TRUE(m_dlg->m_strAppPath.isEmpty());
    QDir(folder + "/Paint.app").removeRecursively();
    QDir(folder + "/Sketch.app").removeRecursively();
}

TEST_F(AppListDlg, ChoosingARowSendsTheBundlePath)
{
    Run("Paint.app/Contents/MacOS/Paint", 1);
    m_dlg->ShowDlg();
    QString seenPath;
    struct Receiver : ICmdMsgHandler {
        QString* out;
        ZAppListDlg* dlg;
        int count = 0;
        void OnCmd(QString name, sCmdParam&) override
        {
            if (name == QLatin1String("ZAppListDlg_OK")) {
                *out = dlg->m_strAppPath;
                ++count;
            }
        }
    } receiver;
    receiver.out = &seenPath;
    receiver.dlg = m_dlg;
    auto* row = m_dlg->findChild<ZButton*>(QStringLiteral("ButtonUI_AppItem"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(receiver.count, 1);   // sent before the click returns
    EXPECT_EQ(seenPath, Bundle("Paint.app"));
    EXPECT_FALSE(m_dlg->isVisible());
}

TEST_F(AppListDlg, PressOutsideEndsWithoutChoicePressInsideDoesNot)
{
    Run("Paint.app/Contents/MacOS/Paint", 1);
    m_dlg->ShowDlg();
    BusLog bus;
    auto* title = m_dlg->findChild<ZLabelUI*>();
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(bus.Count(QStringLiteral("ZAppListDlg_OK")), 0);
    EXPECT_TRUE(m_dlg->isVisible());

    QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(bus.Count(QStringLiteral("ZAppListDlg_OK")), 1);
    EXPECT_TRUE(m_dlg->m_strAppPath.isEmpty());
    EXPECT_FALSE(m_dlg->isVisible());
}

TEST_F(AppListDlg, HiddenByTheBusItSendsNothingOnLaterClicks)
{
    for (const char* cmd : {"DevDisConnected", "UpDateDevList"}) {
        SCOPED_TRACE(cmd);
        m_dlg->ShowDlg();
        BusLog bus;
        ZCmd::SendCmd(QString::fromLatin1(cmd));
        EXPECT_FALSE(m_dlg->isVisible());
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        EXPECT_EQ(bus.Count(QStringLiteral("ZAppListDlg_OK")), 0);
    }
}

} // namespace
