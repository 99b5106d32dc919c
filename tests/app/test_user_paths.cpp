// The configuration application as the user drives it: the main window with
// its pages, devices of our catalogues as the driver describes them (through
// the stand-in), clicks on the shown widgets, and what "EKeySetting.dt" and
// "vk.js" hold afterwards.
#include "tests/app/PageFixture.h"
#include "tests/app/ShownWidgets.h"
#include "tests/app/ProxyFixture.h"
#include "tests/app/UnplugRows.h"
#include "tests/support/OurModels.h"
#include "tests/support/TestReset.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/StoreThreadHold.h"
#include "tests/support/WindowThread.h"
#include "tests/app/AppFixture.h"
#include "tests/app/JsonFile.h"

#include "app/MainWindow.h"
#include "model/ScreenCalibrat.h"
#include "model/ZShell.h"
#include "pages/device/ZAppListDlg.h"
#include "pages/device/ZDevDetailPage.h"
#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZPlateShortcutPage_R79.h"
#include "platform/sim/SimWindows.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZMsgDlg.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <future>

namespace {

const QString kTablet = QStringLiteral("CUS31_V633");     // express keys and a dial
const QString kR73 = QStringLiteral("PELLAN_V612");       // key pad
const QString kR79 = QStringLiteral("PELLAN_V618");       // key pad with a display
const QString kDisplay = QStringLiteral("PELLAN_M160");   // pen display

using AppTest::DeleteButtonOf;
using AppTest::NodeOf;
using AppTest::SettingsFile;

class UserPaths : public PageFixtureOf<ProxyFixture> {
protected:
    void SetUp() override
    {
        PageFixtureOf<ProxyFixture>::SetUp();
        ASSERT_TRUE(OurModels::Install());
        ZVKeyboardMng::SetDataFolder(m_data.path() + "/data");
        ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Load(); }));
        Platform::Windows::Reset();
    }
    void TearDown() override
    {
        m_answers.Stop();
        m_window.reset();
        delete ZScreenCalibrateDlg::GetInstance();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ZAppListDlg*>(w))
                delete w;
        TestHelper::DeleteDeferred();
        Platform::Windows::Reset();
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
        OurModels::Uninstall();
        PageFixtureOf<ProxyFixture>::TearDown();
    }

    // ---- devices ----

    // Plugs a device of the model: the driver lists it, then describes it.
    QString Plug(const QString& model)
    {
        const QString id = QStringLiteral("%1_%2").arg(model).arg(++m_serial);
        m_plugged.push_back({id, model});
        Drive({List(m_plugged), OurModels::Description(model, id)});
        Settle();
        return id;
    }
    // The driver lists the devices without this one.
    void Unplug(const QString& id)
    {
        m_plugged.erase(std::remove_if(m_plugged.begin(), m_plugged.end(),
                                       [&](const std::pair<QString, QString>& d) { return d.first == id; }),
                        m_plugged.end());
        Drive({List(m_plugged)});
        Settle();
    }
    void UnplugAll()
    {
        m_plugged.clear();
        Drive({List(m_plugged)});
        Settle();
    }
    static QString Current() { return DevInterface::GetCurTabletInfo().UUID; }

    // ---- the window ----

    MainWindow& Window()
    {
        if (!m_window) {
            m_window = std::make_unique<MainWindow>(nullptr);
            m_window->show();
            Settle();
        }
        return *m_window;
    }
    ZDevDetailPage* Hub() { return qobject_cast<ZDevDetailPage*>(Window().TabCtrl()->m_pTabWidget->widget(2)); }

    static void Settle() { ShownWidgets::Settle(); }
    template <class T>
    static std::vector<T*> VisibleAll(const QString& name = QString())
    {
        return ShownWidgets::VisibleAll<T>(name);
    }
    template <class T>
    static T* Visible(const QString& name = QString())
    {
        return ShownWidgets::Visible<T>(name);
    }
    // A shown key button of the current device page (its user data is the
    // key's name, "HKey0" or "MKey0").
    ZOptionUI* KeyButton(const QString& key)
    {
        QWidget* page = Hub()->TabCtrl()->m_pTabWidget->currentWidget();
        for (ZOptionUI* o : page->findChildren<ZOptionUI*>())
            if (o->isVisible() && o->m_strUserData == key)
                return o;
        return nullptr;
    }
    template <class T>
    static T* Reveal(const QString& name)
    {
        return ShownWidgets::Reveal<T>(name);
    }
    // A left click in the middle of a shown widget; the editors' panels
    // have slid open after it.
    static void Click(QWidget* w) { ShownWidgets::Click(w); }
    // A press on the window's top bar, away from every pop-up.
    void ClickOutside()
    {
        QTest::mouseClick(&Window(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 50));
        Settle();
    }
    std::vector<ZOptionUI*> AppCells() { return AppTest::AppCells(Window()); }
    ZOptionUI* AppCell(const QString& path) { return AppTest::AppCell(Window(), path); }
    static void ClickOk(ZMsgDlg* dlg) { AppTest::DialogAnswers::ClickOk(dlg); }

    // ---- the files ----

    // A key map ("HKeys", "MKeys") of the selected key group of a node.
    static Json::Value KeyOf(const Json::Value& root, const QString& dev, const QString& app, const char* map,
                             const std::string& key)
    {
        const std::string group = std::to_string(root[dev.toStdString()]["KeyCfgGroupNum"].asInt());
        return NodeOf(root, dev, app)["KeyGroup"][group][map][key];
    }

    // Each message box is noted in `shown` and answered with OK.
    void OkEachMessage(QStringList& shown)
    {
        m_answers.Answer([&shown](ZMsgDlg* dlg) {
            shown << dlg->m_pText->m_strText;
            ClickOk(dlg);
        });
    }

    std::unique_ptr<MainWindow> m_window;
    std::vector<std::pair<QString, QString>> m_plugged;
    int m_serial = 0;
    AppTest::DialogAnswers m_answers;
    AppTest::FileChooser m_chooser;   // the file chooser of backups
    QTemporaryDir m_apps;
};

// A device unplugged while the user is asked: whatever was asked for does
// not happen to the device that is current then (the rows also run with the
// real driver, in UnplugWithDriver).
TEST_F(UserPaths, AnActionAnsweredAfterItsDeviceWentChangesNoOtherDevice)
{
    AppTest::UnplugWorld world;
    world.folder = m_data.path();
    world.gone = QStringLiteral("设备已断开，未做任何更改");
    world.unplug = [this](const QString& uuid, const std::function<void()>&) { Unplug(uuid); };
    for (const AppTest::UnplugRow& row : AppTest::UnplugRows()) {
        SCOPED_TRACE(row.what);
        world.window = &Window();
        const QString first = Plug(kR79);
        const QString second = Plug(kTablet);
        AppTest::RunUnplugRow(world, row, first, second);

        m_window.reset();
        // The old window's pages go now, not inside the next case's dialogs.
        TestHelper::DeleteDeferred();
        UnplugAll();
        IEKeySetting::Root() = Json::Value(Json::objectValue);
        ASSERT_TRUE(TestHelper::AsTheTest([] { return IEKeySetting::Save(); }));
    }
}

// A backup names keyboards by their place in "vk.js": imported, the keys
// and their keyboards come back together, also after the next start.
TEST_F(UserPaths, AnImportedBackupKeepsItsKeyboardsAfterARestart)
{
    Window();
    const QString pad = Plug(kR73);
    ASSERT_EQ(Current(), pad);
    const QString first = ZVKeyboardMng::CreateVKeyboard(kR73, 1);
    const QString second = ZVKeyboardMng::CreateVKeyboard(kR73, 2);
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }));
    sUIShortkeyInfo opens;
    opens.EKFunc = sUIShortkeyInfo::Func_VKeyboard;
    opens.VKeyBoardNum = ZVKeyboardMng::GetIndex(kR73, ZVKeyboardMng::FindVKeyboard(kR73, second));
    ASSERT_EQ(opens.VKeyBoardNum, 1);
    ZShell::SetHSKeyInfo(QStringLiteral("HKey0"), opens);
    std::vector<QString> exported;
    ZVKeyboardMng::GetVKeyboardIDList(kR73, exported);
    ASSERT_EQ(exported, (std::vector<QString>{first, second}));

    QStringList shown;
    OkEachMessage(shown);
    const QString backup = m_data.path() + "/pad.ek";
    m_chooser.choose = [&](bool) { return backup; };
    Click(Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting")));
    Click(Reveal<ZButton>(QStringLiteral("ZDevSettingPage_ZButtonUI_ExportBackups")));
    ASSERT_EQ(shown.value(shown.size() - 1), QStringLiteral("导出成功"));
    // The factory settings have no keyboards: restoring them saves none.
    Click(Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting")));
    Click(Reveal<ZButton>(QStringLiteral("ZDevSettingPage_ZButtonUI_RestoreDefault")));
    ASSERT_EQ(shown.value(shown.size() - 1), QStringLiteral("恢复默认设置成功"));
    std::vector<QString> ids;
    ZVKeyboardMng::GetVKeyboardIDList(kR73, ids);
    ASSERT_TRUE(ids.empty());

    Click(Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting")));
    Click(Reveal<ZButton>(QStringLiteral("ZDevSettingPage_ZButtonUI_LoadBackups")));
    ASSERT_EQ(shown.value(shown.size() - 1), QStringLiteral("导入成功"));
    m_answers.Stop();

    // The next start reads both files anew.
    ZVKeyboardMng::Release();
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Load(); }));
    ASSERT_TRUE(TestHelper::AsTheTest([] { return IEKeySetting::LoadConfig(); }));
    ZVKeyboardMng::GetVKeyboardIDList(kR73, ids);
    EXPECT_EQ(ids, exported) << "the imported keyboards are gone after a restart";
    const Json::Value key = KeyOf(SettingsFile(), kR73, QString(), "HKeys", "key0");
    EXPECT_EQ(key["EKFunc"].asUInt(), uint32_t(sUIShortkeyInfo::Func_VKeyboard));
    const ZVKeyboard* opened = ZVKeyboardMng::FindVKeyboardByIndex(kR73, key["VKeyBoardNum"].asInt());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened, ZVKeyboardMng::FindVKeyboard(kR73, second));
}

// The backup is written by the store's thread after the saves asked before
// it, with the change made just before, and its word shown once it landed:
// behind a slow save the window goes on and nothing is written yet.
TEST_F(UserPaths, AnExportIsWrittenOffTheWindowAfterTheChangesBeforeIt)
{
    Window();
    Plug(kTablet);
    QStringList shown;
    OkEachMessage(shown);
    const QString backup = m_data.path() + "/tablet.ek";
    m_chooser.choose = [&](bool) { return backup; };
    Click(Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting")));
    ZButton* exportButton = Reveal<ZButton>(QStringLiteral("ZDevSettingPage_ZButtonUI_ExportBackups"));
    ASSERT_TRUE(exportButton);

    TestHelper::StoreThreadHold hold;
    ASSERT_TRUE(hold.Asked());
    sUIShortkeyInfo precise;
    precise.EKFunc = sUIShortkeyInfo::Func_Precise;
    ZShell::SetHSKeyInfo(QStringLiteral("HKey0"), precise);
    QTest::mouseClick(exportButton, Qt::LeftButton, Qt::NoModifier, exportButton->rect().center());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(QFile::exists(backup)) << "written while the saves before it wait";
    EXPECT_TRUE(shown.isEmpty());

    hold.Release();
    Settle();
    m_answers.Stop();
    EXPECT_EQ(shown, QStringList{QStringLiteral("导出成功")});
    const Json::Value written = ReadJsonFile(backup);
    EXPECT_EQ(written["RDCode"].asString(), kTablet.toStdString());
    const std::string group = std::to_string(written["EKeyCfg"]["KeyCfgGroupNum"].asInt());
    EXPECT_EQ(written["EKeyCfg"]["KeyGroup"][group]["HKeys"]["key0"]["EKFunc"].asUInt(),
              uint32_t(sUIShortkeyInfo::Func_Precise));
}

// The application bar is built once per connect, of the device then
// current: a fresh plug, a switch in the device list, the current device
// unplugged; another device plugged leaves it. Each build ends with its
// word to the cells (UpdateAppItemHotStatu).
TEST_F(UserPaths, TheAppBarIsBuiltOncePerConnect)
{
    Window();
    BusLog bus;
    const QString paint = m_apps.path() + "/Paint.app";
    QString tablet;
    QString pad;
    const auto choose = [this](const QString& uuid) {
        ZCombUI* combo = Hub()->DevComb();
        Click(combo);
        for (int i = 0; i < combo->m_List.GetItemCount(); ++i)
            if (ZControlUI* item = combo->GetItemAt(i); item && item->m_strUserData == uuid)
                Click(item);
    };
    const struct {
        const char* what;
        std::function<void()> act;
        int builds;
    } steps[] = {
        {"a fresh plug", [&] { tablet = Plug(kTablet); }, 1},
        {"a profile added as the picker adds it",
         [&] {
             DevInterface::CreateAppConfig(paint);
             Json::Value app(Json::objectValue);
             app["app"] = paint.toStdString();
             ZCmd::PostCmd(ZMsg::AddOneNewApp, sCmdParam(0, 0, app));
         },
         1},
        {"another device plugged", [&] { pad = Plug(kR73); }, 0},
        {"a switch to it", [&] { choose(pad); }, 1},
        {"a switch back", [&] { choose(tablet); }, 1},
        {"the current device unplugged", [&] { Unplug(tablet); }, 1},
        {"the last one unplugged", [&] { UnplugAll(); }, 0},
        {"plugged again", [&] { tablet = Plug(kTablet); }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = bus.Count(ZMsg::UpdateAppItemHotStatu);
        step.act();
        Settle();
        EXPECT_EQ(bus.Count(ZMsg::UpdateAppItemHotStatu) - before, step.builds);
        // What it shows is the current device's.
        std::vector<QString> shown;
        for (ZOptionUI* cell : AppCells())
            shown.push_back(cell->m_strUserData);
        EXPECT_EQ(shown, DevInterface::GetAllAppPath());
    }
}

// Profiles are added with the picker and deleted with the cell's button;
// the application chosen stays chosen when the bar is rebuilt, though
// another application's name ends with its name.
TEST_F(UserPaths, TheAppBarKeepsTheChosenApplicationAndEditsGoThere)
{
    Window();
    Plug(kTablet);
    const QString folder = m_apps.path() + "/Applications/";
    QStringList bundles;
    for (const char* name : {"MSPaint", "Paint", "Notes"}) {
        const QString bundle = folder + name + ".app";
        ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/MacOS"));
        Platform::Windows::AddWindow(Platform::Windows::AddProcess(bundle + "/Contents/MacOS/" + name));
        bundles << bundle;
    }
    const QString& msPaint = bundles[0];
    const QString& paint = bundles[1];
    const QString& notes = bundles[2];
    for (const QString& bundle : bundles) {
        Click(Visible<ZButton>(QStringLiteral("ZButtonUI_AddApp")));
        auto* picker = Visible<ZAppListDlg>();
        ASSERT_TRUE(picker);
        ZButton* row = nullptr;
        for (ZButton* b : picker->findChildren<ZButton*>(QStringLiteral("ButtonUI_AppItem")))
            if (b->m_strUserData == bundle)
                row = b;
        ASSERT_TRUE(row) << bundle.toStdString();
        ASSERT_TRUE(ShownWidgets::Scroll(row));
        Click(row);
    }
    QStringList stored;
    const Json::Value apps = NodeOf(SettingsFile(), kTablet)["Apps"];
    for (const Json::Value& entry : apps)
        stored << QString::fromStdString(entry["AppPath"].asString());
    ASSERT_EQ(stored, bundles);

    Click(AppCell(paint));
    ASSERT_EQ(DevInterface::GetCurCfg(), paint);
    m_answers.Answer(&UserPaths::ClickOk);
    Click(DeleteButtonOf(AppCell(notes)));
    m_answers.Stop();
    ASSERT_EQ(AppCells().size(), 2u);
    EXPECT_TRUE(NodeOf(SettingsFile(), kTablet, notes).isNull());

    // The bar was rebuilt: Paint's cell is still the chosen one.
    ASSERT_TRUE(AppCell(paint));
    EXPECT_TRUE(AppCell(paint)->IsSelected());
    EXPECT_FALSE(AppCell(msPaint)->IsSelected());
    EXPECT_EQ(DevInterface::GetCurCfg(), paint);

    // An edit goes to Paint's entry.
    const Json::Value msPaintBefore = NodeOf(SettingsFile(), kTablet, msPaint);
    Click(KeyButton(QStringLiteral("HKey0")));
    Click(Reveal<ZOptionUI>(QStringLiteral("ZKeySettingPage_COptionUI_PreciseMode")));
    ClickOutside();
    const Json::Value root = SettingsFile();
    EXPECT_EQ(KeyOf(root, kTablet, paint, "HKeys", "key0")["EKFunc"].asUInt(), uint32_t(sUIShortkeyInfo::Func_Precise));
    EXPECT_EQ(NodeOf(root, kTablet, msPaint), msPaintBefore);
}

// Nine points without a fit leave the stored calibration and the dialog
// open for another try.
TEST_F(UserPaths, AFailedCalibrationKeepsThePreviousOneAndLetsTheUserTryAgain)
{
    Window();
    const QString display = Plug(kDisplay);
    sTabletInfo info;
    ASSERT_TRUE(DevInterface::GetDevInfo(display, info));
    // The driver reports each touch in calibration mode.
    auto touch = [this](ZQX::POINT p) {
        Json::Value mail;
        mail["cmd"] = 268;
        mail["param"]["ptX"] = Json::Int64(p.x);
        mail["param"]["ptY"] = Json::Int64(p.y);
        Drive({mail});
    };
    auto open = [this] {
        Click(Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting")));
        Click(Reveal<ZButton>(QStringLiteral("ZDevSettingPage_ZButtonUI_Calibration")));
        ZScreenCalibrateDlg* dlg = ZScreenCalibrateDlg::GetInstance();
        ASSERT_TRUE(TestHelper::WaitUntil([dlg] {
            Settle();
            return dlg->isVisible() && dlg->IsReady();
        }));
    };
    auto stored = [] { return NodeOf(SettingsFile(), kDisplay)["CalibrateParam"]; };
    ZScreenCalibrateDlg* dlg = ZScreenCalibrateDlg::GetInstance();

    open();
    for (int k = 0; k < 9; ++k)
        touch(ScreenCalibrat::Target(unsigned(info.maxX), unsigned(info.maxY), k));
    ASSERT_FALSE(dlg->isVisible());
    const Json::Value previous = stored();
    ASSERT_EQ(previous.size(), 7u);

    open();
    Flush();
    m_driver.Clear();
    for (int k = 0; k < 9; ++k)   // all on one line: no fit
        touch(ZQX::POINT(1000 + 100 * k, 1000 + 100 * k));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Received(), 0);
    auto* prompt = dlg->findChild<ZLabelUI*>(QStringLiteral("ZScreenCalibrateDlg_LabelUI_Prompt"));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->m_strText, QStringLiteral("校准失败，请重新校准"));
    EXPECT_EQ(stored(), previous);
    EXPECT_TRUE(SentFor(7).empty()) << "the driver stays in calibration mode";

    // Tried again, with a display that needs a shift.
    for (int k = 0; k < 9; ++k) {
        ZQX::POINT p = ScreenCalibrat::Target(unsigned(info.maxX), unsigned(info.maxY), k);
        touch(ZQX::POINT(p.x + 40, p.y + 30));
    }
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(stored().size(), 7u);
    EXPECT_NE(stored(), previous);
}

// The key pads' keys, their dials and the tablet's dial, edited with the
// editors as the user does: what the settings file holds after.
TEST_F(UserPaths, KeyPadsAndDialsStoreWhatIsClicked)
{
    struct Case {
        QString model;
        ZDevDetailPage::emPage page;
    };
    const Case cases[] = {{kR73, ZDevDetailPage::Page_R73}, {kR79, ZDevDetailPage::Page_R79},
                          {kTablet, ZDevDetailPage::Page_Dev}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        Window();
        Plug(c.model);
        ASSERT_EQ(Hub()->CurrentPage(), c.page);

        Click(KeyButton(QStringLiteral("HKey0")));
        ASSERT_TRUE(Visible<ZKeySettingPage>());
        Click(Reveal<ZOptionUI>(QStringLiteral("ZKeySettingPage_COptionUI_MouseKeyPage")));
        ClickOutside();
        EXPECT_FALSE(Visible<ZKeySettingPage>());
        EXPECT_EQ(KeyOf(SettingsFile(), c.model, QString(), "HKeys", "key0")["EKFunc"].asUInt(),
                  uint32_t(sUIShortkeyInfo::Func_Mouse)) << Json::FastWriter().write(KeyOf(SettingsFile(), c.model, QString(), "HKeys", "key0"));

        Click(KeyButton(QStringLiteral("MKey0")));
        ASSERT_TRUE(Visible<ZDialSettingPage>());
        Click(Reveal<ZOptionUI>(QStringLiteral("ZDialSettingPage_COptionUI_MultimediaPage")));
        Click(Reveal<ZOptionUI>(QStringLiteral("ZDialSettingPage_COptionUI_Volume")));
        ClickOutside();
        EXPECT_FALSE(Visible<ZDialSettingPage>());
        sUIMKeyInfo dial;
        ASSERT_TRUE(dial.InitWithJson(KeyOf(SettingsFile(), c.model, QString(), "MKeys", "MKey0")));
        sMuxFunc_Pellan group;
        ASSERT_TRUE(dial.GetMuxFunc(dial.CurGroupIndex, group));
        EXPECT_EQ(group.CurMuxFuncClass, 4);   // multimedia
        EXPECT_EQ(group.Multimedia.CurFuncIndex, 1);   // volume

        if (c.page == ZDevDetailPage::Page_R79) {
            // The next group, then its name: both are in the file.
            Click(Visible<ZButton>(QStringLiteral("ZButtonUI_GroupUp")));
            EXPECT_EQ(SettingsFile()[c.model.toStdString()]["KeyCfgGroupNum"].asInt(), 1);
            auto* edit = Visible<ZEditUI>(QStringLiteral("ZEditUI_GroupName"));
            ASSERT_TRUE(edit);
            Click(edit->GetEdit());
            QTest::keyClicks(edit->GetEdit(), "Ink");
            QTest::keyClick(edit->GetEdit(), Qt::Key_Return);
            EXPECT_EQ(SettingsFile()[c.model.toStdString()]["KeyGroup"]["1"]["Name"].asString(), "Ink");
        }

        m_window.reset();
        // The old window's pages go now, not inside the next case's dialogs.
        TestHelper::DeleteDeferred();
        UnplugAll();
    }
}

} // namespace
