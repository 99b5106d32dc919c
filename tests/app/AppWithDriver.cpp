/*
 * Runs the real main window in this process against a real driver process, and gives tests the
 * steps a user would take. Start fills the bundle, the environment and the settings file before
 * the application loads, since the driver inherits that environment when it is started. Device
 * calls go out over the simulation channel and come back through the driver's mails, so the plug
 * and show helpers poll DevInterface and the widgets until both agree. Stop must follow Start: it
 * ends the driver and resets the process-wide state that the next test would otherwise meet. The
 * destructor does not call it.
 */
#include "tests/app/AppWithDriver.h"

#include "app/ZFileNoticeDlg.h"
#include "app/shell/ZAppGlobals.h"
#include "app/shell/ZAppStart.h"
#include "app/shell/ZQtTranslation.h"
#include "common/bus/ZCmd.h"
#include "common/ipc/ZLocalMail.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZDisplay.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZTextConvert.h"
#include "model/ZSystemSetting.h"
#include "model/ZVirtualDevice.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeyPadPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZKeyViewWnd.h"
#include "pages/keys/ZModWnd.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZPlateShortcutPage.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "platform/PlatformTranslucency.h"
#include "platform/ProcessIdentity.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "simchannel/ZSimClient.h"
#include "simchannel/ZSimCommandLine.h"
#include "skin/ZScrollBarUI.h"
#include "skin/sProperty_UI.h"
#include "tests/support/DriverStandIn.h"
#include "tests/support/SimCall.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"
#include "tests/support/TestReset.h"
#include "tests/support/WaitUntil.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <csignal>

namespace {

const QString kBuiltRes = QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources");
const QString kBuiltDriver = kBuiltRes + "/PellanDriver.app/Contents/MacOS/PellanDriver";

// The driver's mailbox stands for the driver itself: Start waits for it to appear, Stop for it to
// go.
bool DriverBoxExists() { return ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()); }

} // namespace

AppWithDriver::AppWithDriver(const QString& bundleWithin) : m_bundle(BundleFixture::Tablet, bundleWithin) {}

// Defined here because the header only forward-declares DriverStandIn and ZSimClient, and
// unique_ptr needs the complete types to delete them.
AppWithDriver::~AppWithDriver() = default;

// A failed ASSERT leaves Start but not its caller, which has to look for a fatal failure before it
// goes on, as CrossFixture::Begin does by comparing counts.
void AppWithDriver::Start(int skin, const char* lang, const QString& displays)
{
    ASSERT_TRUE(m_bundle.IsValid() && m_home.isValid());
    // A start after a stop finds the archives of the one before.
    for (const char* archive : {"Res.rs", "data.rs"}) {
        // QFile::copy refuses to overwrite, so the old archive goes first. The result is ignored
        // because on a first start there may be nothing to remove.
        QFile::remove(m_bundle.TabletRes() + "/" + archive);
        ASSERT_TRUE(QFile::copy(kBuiltRes + "/" + archive, m_bundle.TabletRes() + "/" + archive));
    }
    ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Driver, kBuiltDriver));

    // The driver that the application starts inherits these: our own
    // simulation channel and its Qt log beside the bundle. Here it only
    // stands for the tablets: its own tests look for its leaks, a check that
    // would hold up every end of the driver here.
    m_socket = TestHelper::UniqueName(QStringLiteral("screens"));
    qputenv("PELLAN_SIM_SOCKET", m_socket.toUtf8());
    qputenv("PELLAN_QT_LOG", (m_home.path() + "/driver-qt.log").toUtf8());
    m_oldAsan = qgetenv("ASAN_OPTIONS");
    // Appended to the options already set: "halt_on_error=1" becomes
    // "halt_on_error=1:detect_leaks=0", while an unset or empty variable gives just
    // "detect_leaks=0". The old value is kept for Stop to put back.
    qputenv("ASAN_OPTIONS", (m_oldAsan.isEmpty() ? QByteArray() : m_oldAsan + ":") + "detect_leaks=0");
    // Both programs share the running applications of this test's temporary
    // folder, where the driver will find them.
    Platform::Windows::Reset();
    // Both programs see the same displays: the driver reads them at its
    // start, the application now.
    if (!displays.isEmpty()) {
        std::vector<Platform::DisplayDesc> list;
        ASSERT_TRUE(Platform::Displays::ParseSpec(displays, list)) << displays.toStdString();
        qputenv(Platform::Displays::kEnvVar, displays.toUtf8());
        Platform::Displays::SetSimulated(list);
        m_displays = true;
    }
    // The pointer starts on the first display, as a user's does, not where
    // the test before left it (an overlay opens on the pointer's display).
    const QList<QScreen*> screens = ZDisplay::QScreens();
    // The condition covers an empty list as well as a null first entry; both fall back to the
    // primary screen, and without that one either the pointer stays where it is.
    if (QScreen* first = screens.isEmpty() || !screens.front() ? QGuiApplication::primaryScreen() : screens.front())
        QCursor::setPos(first->geometry().center());

    // The program's settings as the user left them: this look, past the first start.
    ASSERT_TRUE(ZResLoader::SetResZip(m_bundle.TabletRes() + "/Res.rs"));
    // Needs the archive set on the line before, and comes ahead of GetDataPath, which tells where
    // the settings file below is written.
    AppConfig::Init(ZResLoader::GetJson(QStringLiteral("cfg/AppCfg.json")));
    ZSystemSetting::SetFilePath(QString());
    // With skin 1 and "English" the file reads {"Skin": 1, "Language": "English", "FirstInstall":
    // false}.
    ASSERT_TRUE(TestHelper::WriteFile(AppConfig::GetDataPath() + "/Setting.json",
                          QStringLiteral(R"({"Skin": %1, "Language": "%2", "FirstInstall": false})")
                              .arg(skin)
                              .arg(QString::fromLatin1(lang))
                              .toUtf8()));
    DevInterface::Clear();
    if (m_beforeLoading)
        m_beforeLoading();
    // Read before the services are prepared, as loading the settings may change the language; Stop
    // restores it.
    m_oldLang = ZTextConvert::GetCurLangName();
    ZAppStart::PrepareServices();
    // The static makes this run once per process. Stop does not undo it, so a second Start finds
    // the bus ready.
    static const bool busReady = (ZCmd::InitCmdObj(), true);
    (void)busReady;
    m_window = std::make_unique<MainWindow>(nullptr);
    m_window->InitDlg();
    m_window->show();
    ASSERT_TRUE(TestHelper::WaitUntil(DriverBoxExists)) << "the application started the driver";
    m_sign = std::make_unique<DriverStandIn>(TestHelper::UniqueName(QStringLiteral("ReloadSign")));
    ASSERT_TRUE(m_sign->IsValid());
}

// The order matters: the window goes before the proxy, the proxy before the wait for the driver,
// and the mailbox is closed once the driver is gone. The resets of shared state come last, when
// the widgets that may use it have been deleted.
void AppWithDriver::Stop()
{
    m_sign.reset();
    m_sim.reset();
    m_simKeys.clear();
    ZFileNoticeDlg::Stop();
    ZFileNotice::Reset();
    m_window.reset();
    // The proxy tells the driver to end; a driver that does not is ended here.
    DevInterface::ReleaseInstance();
    DevInterface::Clear();
    // Its box goes first; the locks and segments it holds go when it has
    // ended, and this program's leak check must not meet them.
    const qint64 driver = ZVirtualDevice::DriverPid();
    // Both the mailbox and the process must be gone. With no known pid (zero or less) the mailbox
    // alone decides.
    const auto ended = [driver] { return !DriverBoxExists() && (driver <= 0 || !Platform::ProcessStartTime(driver)); };
    if (!TestHelper::WaitUntil(ended) && driver > 0) {
        ADD_FAILURE() << "the driver did not end";
        ::kill(pid_t(driver), SIGKILL);
        // SIGKILL does not wait for the process to go, so this holds the cleanup below until it
        // has, for at most five seconds.
        TestHelper::WaitUntil([driver] { return !Platform::ProcessStartTime(driver); }, 5000);
    }
    // Mails still on their way out get up to two seconds before the box they leave from is closed.
    g_Mail.Flush(2000);
    g_Mail.CloseMail();
    delete ZKeyViewWnd::GetInstance();
    delete ZShowEKeyValueDlg::GetInstance(nullptr);
    delete ZMuxFuncIndexWnd::GetInstance();
    delete ZScreenCalibrateDlg::GetInstance();
    delete ZShowTouchStatusDlg::GetInstance(nullptr);
    delete ZModWnd::GetInstance();
    ZPreciseModeWnd::Release();
    ZVKeyboardMng::Release();
    TestHelper::DeleteDeferred();

    // What start-up loaded is not left to the next test of the program.
    Platform::Translucency::Reset();
    sProperty_UI::SetHook_SetText(nullptr);
    sProperty_UI::SetHook_Destruct(nullptr);
    ZTextConvert::m_vParam = Json::Value();
    ZTextConvert::SetCurLangName(m_oldLang.isEmpty() ? QStringLiteral("CN") : m_oldLang);
    ZQtTranslation::Load(QString());
    IDevCfg::LoadFromMemory(QByteArray());
    IDevLayout::LoadFromMemory(QByteArray());
    IEKeySetting::Root() = Json::Value();
    ZSystemSetting::m_vParam = Json::Value();
    // The skin type and the thumb colour go back to fixed values, not to what they were before
    // Start.
    g_nSkinType = 1;
    ZScrollBarUI::s_dwThumbColor = QColor(0x44, 0x44, 0x48);
    qunsetenv("PELLAN_SIM_SOCKET");
    qunsetenv("PELLAN_QT_LOG");
    // Null means the variable was not set before Start. One that was set but empty is put back as
    // empty, so isEmpty would not do here.
    if (m_oldAsan.isNull())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", m_oldAsan);
    Platform::Windows::Reset();
    if (m_displays) {
        qunsetenv(Platform::Displays::kEnvVar);
        Platform::Displays::ClearSimulated();
        m_displays = false;
    }
}

// ---- devices ----

Json::Value AppWithDriver::Sim(const QStringList& args) const
{
    // SimCall takes the m_sim pointer itself, and nothing else here fills it. The member is
    // mutable so that const helpers can use the channel; Stop drops it, and the next Start has a
    // new socket name.
    return TestHelper::SimCall(m_sim, m_socket, args);
}

QString AppWithDriver::Product(const QString& uuid) const
{
    sTabletInfo info;
    return DevInterface::GetDevInfo(uuid, info) ? info.GetProductName() : QString();
}

QString AppWithDriver::Plug(const QString& model, bool bluetooth)
{
    // An empty list stands for any failure in PlugAll and becomes a null string here, so callers
    // test the UUID with isEmpty.
    const std::vector<QString> ids = PlugAll({{model, bluetooth}});
    return ids.empty() ? QString() : ids.front();
}

// The simulator's reply does not give the driver's UUID, so new devices are found by comparing the
// driver's list with the one from before and matching the model name. `models` must not be empty,
// as the first id is read at the end.
std::vector<QString> AppWithDriver::PlugAll(const std::vector<std::pair<QString, bool>>& models)
{
    std::vector<QString> before;
    DevInterface::GetDevList(before);
    std::vector<Json::Value> plugged;
    for (const auto& m : models) {
        plugged.push_back(Sim({m.second ? "plug-ble" : "plug-usb", "--model", m.first}));
        if (!plugged.back().isObject())
            return {};
    }
    // Each is listed and described by the driver, and offered by the device
    // combo once the list update has come through (the first one shows).
    std::vector<QString> ids(models.size());
    // Rows are matched by the UUID in their user data, not by their text, which two tablets of one
    // model could share.
    auto offered = [&](const QString& uuid) {
        ZCombUI* combo = Hub()->DevComb();
        for (int i = 0; i < combo->m_List.GetItemCount(); ++i)
            if (combo->GetItemAt(i) && combo->GetItemAt(i)->m_strUserData == uuid)
                return true;
        return false;
    };
    const bool ready = TestHelper::WaitUntil(
        [&] {
            // Ids found in one poll are kept for the next. Say the list was {a} and two tablets of
            // one model are plugged: when it reads {a, b, c}, the first model takes b; the second
            // skips a as old and b as taken, and gets c. Between equal models the driver's list
            // order thus decides.
            std::vector<QString> now;
            DevInterface::GetDevList(now);
            for (size_t m = 0; m < models.size(); ++m)
                for (const QString& id : now) {
                    sTabletInfo info;
                    if (ids[m].isEmpty() && std::find(before.begin(), before.end(), id) == before.end()
                        && std::find(ids.begin(), ids.end(), id) == ids.end() && DevInterface::GetDevInfo(id, info)
                        && info.sDevType.compare(models[m].first, Qt::CaseInsensitive) == 0
                        && !info.GetProductName().isEmpty())
                        ids[m] = id;
                }
            for (const QString& id : ids)
                if (id.isEmpty() || !offered(id))
                    return false;
            return true;
        },
        30000);
    if (!ready)
        return {};
    // Filled once all are matched, so after a time-out SimKey knows none of this batch.
    for (size_t m = 0; m < models.size(); ++m)
        m_simKeys[ids[m]] = QString::fromStdString(plugged[m]["device"].asString());
    // With no device before, the first one is shown without being chosen. Otherwise the current
    // device stays, and a test picks the new one with Select.
    if (before.empty() && !WaitShown(ids.front()))
        return {};
    return ids;
}

bool AppWithDriver::WaitShown(const QString& uuid)
{
    return TestHelper::WaitUntil(
        [&] {
            const sTabletInfo info = DevInterface::GetCurTabletInfo();
            if (info.UUID != uuid || MainPage() != 2 || Hub()->DevComb()->m_strText != Product(uuid))
                return false;
            // The two key pages must also have their picture and the layout of this model, since
            // the page of the device before may still be up. Other kinds of page count as shown
            // once the checks above hold.
            QWidget* page = Hub()->TabCtrl()->m_pTabWidget->currentWidget();
            if (auto* express = qobject_cast<ZPlateShortcutPage*>(page))
                return express->DevicePicture()
                    && express->LayoutName().compare(info.sDevType, Qt::CaseInsensitive) == 0;
            if (auto* pad = qobject_cast<ZKeyPadPage*>(page))
                return pad->DevicePicture() && pad->LayoutName().compare(info.sDevType, Qt::CaseInsensitive) == 0;
            return true;
        },
        30000);
}

void AppWithDriver::Reloaded()
{
    // What the pages stored is told to the driver by the posted work.
    Settle();
    DriverAnswered();
}

void AppWithDriver::DriverAnswered()
{
    ASSERT_TRUE(m_sign);
    const size_t before = m_sign->MailsOf(258).size();
    Json::Value sign = ZVirtualDevice::ParamMail(3, QString());
    sign["SenderMailName"] = m_sign->Name().toStdString();
    g_Mail.PostMail(ZVirtualDevice::DriverMailName(), sign);
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return m_sign->MailsOf(258).size() > before; }))
        << "the driver answers behind the application's mails";
}

bool AppWithDriver::PressOnce(const QString& simKey, int index, const std::function<bool()>& done)
{
    // A missing answer in here is recorded as a test failure, but the key is still pressed.
    // `simKey` is the simulator's name from SimKey, not the driver's UUID.
    Reloaded();
    if (!Sim({"key", simKey, QString::number(index)}).isObject())
        return false;
    return TestHelper::WaitUntil(done);
}

QString AppWithDriver::SimKey(const QString& uuid) const
{
    const auto it = m_simKeys.find(uuid);
    return it == m_simKeys.end() ? QString() : it->second;
}

void AppWithDriver::Choose(const QString& uuid)
{
    ZCombUI* combo = Hub()->DevComb();
    for (int i = 0; i < combo->m_List.GetItemCount(); ++i) {
        ZControlUI* item = combo->GetItemAt(i);
        if (item && item->m_strUserData == uuid) {
            // The list lays out only the rows in view: its wheel brings the row in.
            for (int step = 0; step < 50 && !(item->isVisible() && Scroll(item)); ++step) {
                const QPoint at = combo->m_List.rect().center();
                // A delta of -120 is one wheel notch downwards. The loop turns at most 50 and lets
                // the posted work run after each, so that the rows are laid out before the next
                // look.
                QWheelEvent wheel(at, combo->m_List.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&combo->m_List, &wheel);
                Settle();
            }
            ASSERT_TRUE(item->isVisible());
            Click(item);
            EXPECT_TRUE(WaitShown(uuid)) << Product(uuid).toStdString();
            return;
        }
    }
    ADD_FAILURE() << "the device combo does not offer " << Product(uuid).toStdString();
}

void AppWithDriver::Select(const QString& uuid)
{
    Click(Hub()->DevComb());
    Choose(uuid);
}

// ---- the window ----

int AppWithDriver::MainPage() const { return m_window->TabCtrl()->m_pTabWidget->currentIndex(); }

ZDevDetailPage* AppWithDriver::Hub() const
{
    // Null when the third page is of another type. The device helpers use the result unchecked, so
    // they need a window that Start has set up.
    return qobject_cast<ZDevDetailPage*>(m_window->TabCtrl()->m_pTabWidget->widget(2));
}

void AppWithDriver::Settle() { ShownWidgets::Settle(); }

bool AppWithDriver::Scroll(QWidget* w) { return ShownWidgets::Scroll(w); }

void AppWithDriver::Click(QWidget* w) { ShownWidgets::Click(w); }

void AppWithDriver::PressEscape()
{
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget the key goes to the main window, as QTest needs a target.
    QTest::keyClick(focus ? focus : m_window.get(), Qt::Key_Escape);
    Settle();
}

void AppWithDriver::ClickOutside()
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 50));
    Settle();
}

void AppWithDriver::SetKeyFunction(int index, const char* header, const char* item)
{
    const std::vector<ZOptionUI*> keys = VisibleAll<ZOptionUI>(QStringLiteral("COptionUI_TabletKey_H"));
    // The index counts the visible key buttons from zero, so index 6 needs at least seven. A
    // negative index turns into a huge size_t and fails here too.
    ASSERT_GT(keys.size(), size_t(index));
    Click(keys[size_t(index)]);
    ZOptionUI* panel = Reveal<ZOptionUI>(QString::fromLatin1(header));
    ASSERT_TRUE(panel) << header;
    Click(panel);
    // A null item means that the header alone is the function, with nothing further to pick.
    if (item) {
        ZOptionUI* choice = Reveal<ZOptionUI>(QString::fromLatin1(item));
        ASSERT_TRUE(choice) << item;
        Click(choice);
    }
    // A press outside the editor keeps what it shows.
    ClickOutside();
    ASSERT_FALSE(Visible<ZKeySettingPage>(QString()));
}

