// The main window with the device facade, the driver stand-in behind the
// proxy and the packed skin: looks, bus commands, mails and the
// application bar.
#include "tests/app/PageFixture.h"
#include "tests/app/ProxyFixture.h"

#include "app/MainWindow.h"
#include "pages/device/ZAppListDlg.h"
#include "common/base/ZMemery.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZTestCfg.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZTextConvert.h"
#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZDigitalPenPage.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/device/ZWorkAreaPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "pages/services/ZGuidPage.h"
#include "pages/services/ZSysSettingPage.h"
#include "services/update/ZUser.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZMenuBar.h"
#include "skin/ZMsgDlg.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <random>

namespace {

bool SameImage(const QImage* a, const QImage& b) { return a && !b.isNull() && a->convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32); }

class MainWin : public PageFixtureOf<ProxyFixture> {
protected:
    void SetUp() override
    {
        PageFixtureOf<ProxyFixture>::SetUp();
        m_bus = std::make_unique<BusLog>();
    }
    void TearDown() override
    {
        StopAnswering();
        m_window.reset();
        // Closing the program makes the calibration dialog, which answers
        // device messages even hidden: it goes with the test. So does the
        // key-value overlay, which lives as long as the program and, shown,
        // would hold every later test's keys and clicks (it is modal).
        delete ZScreenCalibrateDlg::GetInstance();
        delete ZShowEKeyValueDlg::GetInstance(nullptr);
        // So does the application picker a test made without a window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ZAppListDlg*>(w))
                delete w;
        m_bus.reset();
        PageFixtureOf<ProxyFixture>::TearDown();
    }

    MainWindow& Window()
    {
        if (!m_window) {
            m_window = std::make_unique<MainWindow>(nullptr);
            m_window->show();
            Deliver();
        }
        return *m_window;
    }
    void Cmd(const QString& name, const Json::Value& value = Json::Value())
    {
        sCmdParam param(0, 0, value);
        Window().OnCmd(name, param);
        Deliver();
    }
    void Mail(const Json::Value& mail)
    {
        const std::string text = Json::FastWriter().write(mail);
        ZMemery data;
        data.SetData(reinterpret_cast<const unsigned char*>(text.c_str()), unsigned(text.size() + 1));
        Window().HandleMail(666, data);
        Deliver();
    }
    int Page() { return Window().TabCtrl()->m_pTabWidget->currentIndex(); }
    // The root's background is the named picture (the name alone may lag behind).
    bool RootShows(const char* image)
    {
        auto* root = Window().findChild<ZVBoxUI*>(QStringLiteral("MainWindow_Root"));
        return root && Window().m_strRootBk == QLatin1String(image)
            && SameImage(root->m_NormalBKImg.m_pImg, ZResLoader::GetImg(QString::fromLatin1(image)));
    }
    bool TrayShows(const char* icon)
    {
        const QImage want = ZResLoader::GetIcon(QString::fromLatin1(icon)).pixmap(16, 16).toImage();
        return Window().Tray().TrayIcon().icon().pixmap(16, 16).toImage() == want;
    }
    std::vector<ZOptionUI*> Cells()
    {
        std::vector<ZOptionUI*> cells;
        if (ZHBoxUI* inner = Window().AppInnerBox())
            for (int i = 0; i < inner->GetItemCount(); ++i)
                if (auto* cell = qobject_cast<ZOptionUI*>(inner->GetItemAt(i)))
                    cells.push_back(cell);
        return cells;
    }
    ZOptionUI* FirstOuterCell()
    {
        ZHBoxUI* box = Window().AppListBox();
        for (int i = 0; i < box->GetItemCount(); ++i)
            if (auto* cell = qobject_cast<ZOptionUI*>(box->GetItemAt(i)))
                return cell;
        return nullptr;
    }
    template <class T = ZButton>
    T* Child(const QString& name) { return Window().findChild<T*>(name); }

    static QString AppPath(int i) { return QStringLiteral("/Applications/Tool%1.app").arg(i); }
    // One device connected and current, with `apps` application profiles.
    void ConnectWithApps(int apps)
    {
        Connect({{QStringLiteral("uuid-0"), QStringLiteral("CUS_A")}});
        for (int i = 0; i < apps; ++i)
            DevInterface::CreateAppConfig(AppPath(i));
        Cmd(ZMsg::UpDateDevList);
    }
    // Answers the next message dialog shown with OK or Cancel; tells whether one came.
    std::shared_ptr<bool> AnswerDialog(bool ok)
    {
        auto seen = std::make_shared<bool>(false);
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [ok, seen, poll] {
            for (QWidget* w : QApplication::allWidgets()) {
                auto* dlg = qobject_cast<ZMsgDlg*>(w);
                if (dlg && dlg->isVisible()) {
                    *seen = true;
                    poll->stop();
                    poll->deleteLater();
                    QTest::mouseClick(ok ? dlg->m_pBtnOK : dlg->m_pBtnCancel, Qt::LeftButton);
                    return;
                }
            }
        });
        poll->start(10);
        m_polls.push_back(poll);
        return seen;
    }
    void StopAnswering()
    {
        for (QPointer<QTimer>& poll : m_polls)
            delete poll.data();
        m_polls.clear();
    }
    std::unique_ptr<BusLog> m_bus;
    std::unique_ptr<MainWindow> m_window;
    std::vector<QPointer<QTimer>> m_polls;
};

TEST_F(MainWin, IsTheFramelessWindowWithThreePagesAndAHiddenBar)
{
    MainWindow& w = Window();
    EXPECT_EQ(MainWindow::Instance(), &w);
    EXPECT_EQ(w.size(), QSize(1000, 670));
    EXPECT_EQ(int(w.windowFlags() & ~Qt::WindowType_Mask), 0x6800);
    QTabWidget* tabs = w.TabCtrl()->m_pTabWidget;
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "DisconnectedPage");
    EXPECT_EQ(tabs->tabText(1), "DevListPage");
    EXPECT_EQ(tabs->tabText(2), "DevDetailPage");
    EXPECT_FALSE(tabs->tabBar()->isVisible());
    EXPECT_FALSE(w.AppBar()->isVisible());
    EXPECT_TRUE(w.SettingPage()->IsFloat());
    EXPECT_TRUE(RootShows("unconnected.png"));
    EXPECT_EQ(Child<ZMenuBar>(QString())->height(), 28);

    // Pointing at either title button lights both; leaving puts both back.
    ZButton* close = Child(QStringLiteral("CloseWindows"));
    ZButton* min = Child(QStringLiteral("MinWindows"));
    ASSERT_TRUE(close && min);
    emit min->enter();
    EXPECT_TRUE(SameImage(close->m_NormalImg.m_pImg, ZResLoader::GetImg("mac_close_hot.png")));
    EXPECT_TRUE(SameImage(min->m_NormalImg.m_pImg, ZResLoader::GetImg("mac_min_hot.png")));
    emit close->leave();
    EXPECT_TRUE(SameImage(close->m_NormalImg.m_pImg, ZResLoader::GetImg("mac_close_normal.png")));
    EXPECT_TRUE(SameImage(min->m_NormalImg.m_pImg, ZResLoader::GetImg("mac_min_normal.png")));
}

TEST_F(MainWin, ShowsAndHidesAsTheUserAndASecondStartAsk)
{
    MainWindow& w = Window();
    QTest::keyClick(&w, Qt::Key_Escape);
    Deliver();
    EXPECT_TRUE(w.isVisible());

    QTest::mouseClick(Child(QStringLiteral("CloseWindows")), Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(w.isVisible());
    w.OnTrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(w.isVisible());

    // A second start: mail 760000 becomes "ShowCfgWnd", which toggles.
    Json::Value wake;
    wake["cmd"] = 760000;
    Mail(wake);
    EXPECT_EQ(m_bus->Count(ZMsg::ShowCfgWnd), 1);
    EXPECT_FALSE(w.isVisible());
    Cmd(ZMsg::ShowCfgWnd);
    EXPECT_TRUE(w.isVisible());
    // While the key-value overlay is up nothing changes. The overlay is
    // modal: closed again, it keeps no input from the windows after it.
    ZShowEKeyValueDlg::GetInstance(nullptr)->show();
    Cmd(ZMsg::ShowCfgWnd);
    EXPECT_TRUE(w.isVisible());
    ZShowEKeyValueDlg::GetInstance(nullptr)->close();
    Cmd(ZMsg::HideWnd);
    EXPECT_FALSE(w.isVisible());
    Cmd(ZMsg::ShowCfgWnd_Force);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWin, DeviceListChangesSwitchLookPageAndCurrentDevice)
{
    MainWindow& w = Window();
    Cmd(ZMsg::UpDateDevList);
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(TrayShows("offline.ico"));
    EXPECT_FALSE(w.AppBar()->isVisible());

    // Described but not yet current: the first listed device becomes current.
    Drive({List({{"uuid-1", "CUS_A"}, {"uuid-2", "CUS_B"}}), Description("uuid-1", "CUS_A"),
           Description("uuid-2", "CUS_B")});
    Cmd(ZMsg::UpDateDevList);
    Sent();
    EXPECT_EQ(DevInterface::GetCurTabletInfo().UUID, "uuid-1");
    EXPECT_EQ(Page(), 2);
    EXPECT_TRUE(w.AppBar()->isVisible());
    EXPECT_TRUE(RootShows("connected.png"));
    EXPECT_TRUE(TrayShows("App.ico"));
    // Made current with its own configuration: 39 names no application.
    const std::vector<Json::Value> select = m_driver.MailsOf(39);
    ASSERT_FALSE(select.empty());
    EXPECT_EQ(ZJson::String(select.front()["param"], "CurAppPath"), "");

    // A current device stays current on the next list.
    w.TabCtrl()->ShowPage(1);
    DevInterface::SetCurTabletInfoEx([] { sTabletInfo i; DevInterface::GetDevInfo("uuid-2", i); return i; }());
    Cmd(ZMsg::UpDateDevList);
    EXPECT_EQ(DevInterface::GetCurTabletInfo().UUID, "uuid-2");
    EXPECT_EQ(Page(), 1);
    // The device list has a header of its own: the device page's bar leaves it.
    EXPECT_FALSE(w.AppBar()->isVisible());
    w.TabCtrl()->ShowPage(2);
    EXPECT_TRUE(w.AppBar()->isVisible());

    // Both leave: the proxy's commands bring back the look without a device.
    m_bus->seen.clear();
    Drive({List({})});
    EXPECT_GE(m_bus->Count(ZMsg::DevRemoved), 1);
    EXPECT_EQ(m_bus->Count(ZMsg::DevDisConnected), 1);
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(w.AppBar()->isVisible());
    EXPECT_TRUE(RootShows("unconnected.png"));
    EXPECT_TRUE(TrayShows("offline.ico"));

    // One comes back: the connected look again, however often the list repeats.
    Drive({List({{"uuid-2", "CUS_B"}}), Description("uuid-2", "CUS_B")});
    Cmd(ZMsg::UpDateDevList);
    Cmd(ZMsg::UpDateDevList);
    EXPECT_EQ(Page(), 2);
    EXPECT_TRUE(RootShows("connected.png"));
    EXPECT_TRUE(TrayShows("App.ico"));
}

TEST_F(MainWin, AppBarListsProfilesPagesSixAndLimitsAdding)
{
    // Cells are built for the first two pages (and, when scrolled, for the
    // pages on view).
    struct Case { int apps; int cells; bool arrows; int innerWidth; bool addVisible; };
    const Case cases[] = {{0, 0, false, 0, true}, {3, 3, false, 120, true}, {7, 7, true, 240, true},
                          {18, 12, true, 240, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apps);
        m_window.reset();
        DevInterface::Clear();
        IEKeySetting::Root() = Json::Value(Json::objectValue);
        ConnectWithApps(c.apps);
        MainWindow& w = Window();
        ASSERT_EQ(int(Cells().size()), c.cells);
        EXPECT_EQ(Child(QStringLiteral("ZButtonUI_Left")) != nullptr, c.arrows);
        EXPECT_EQ(Child(QStringLiteral("ZButtonUI_Right")) != nullptr, c.arrows);
        EXPECT_EQ(Child(QStringLiteral("ZButtonUI_AddApp"))->IsInnerVisible(), c.addVisible);
        EXPECT_EQ(w.AppInnerBox()->IsInnerVisible(), c.apps > 0);
        if (c.apps > 0) {
            EXPECT_EQ(w.AppCellPitch(), 40);
            EXPECT_EQ(w.AppInnerBox()->GetFixedWidth(), c.innerWidth);
            EXPECT_EQ(Cells()[0]->m_strUserData, AppPath(0));
            EXPECT_EQ(Cells()[0]->m_strText, "Tool0");
        }
        // The device's own configuration is current: the all-programs cell is selected.
        ZOptionUI* all = FirstOuterCell();
        ASSERT_TRUE(all);
        EXPECT_TRUE(all->IsSelected());
        EXPECT_EQ(all->findChild<ZButton*>(QStringLiteral("ZButtonUI_DeleApp")), nullptr);
    }
    // Seven: the last page is filled up with five pitches of space.
    m_window.reset();
    DevInterface::Clear();
    IEKeySetting::Root() = Json::Value(Json::objectValue);
    ConnectWithApps(7);
    EXPECT_EQ(Window().AppInnerBox()->ItemsTotalWidth(), 7 * 40 + 5 * 40);
}

// A tablet with many entries: only the cells on view exist, each page is
// where it would be with every cell, and scrolling brings its cells.
TEST_F(MainWin, AppBarWithManyEntriesBuildsTheCellsOnView)
{
    const int apps = 200;
    Connect({{QStringLiteral("uuid-0"), QStringLiteral("CUS_A")}});
    for (int i = 0; i < apps; ++i) {
        Json::Value entry(Json::objectValue);
        entry["AppPath"] = AppPath(i).toStdString();
        IEKeySetting::Root()["CUS_A"]["Apps"].append(entry);
    }
    DevInterface::SetCurCfg(AppPath(100));   // on page 16
    Cmd(ZMsg::UpDateDevList);
    Cmd(ZMsg::DevConfigChanged);
    MainWindow& w = Window();
    ZHBoxUI* inner = w.AppInnerBox();
    ASSERT_TRUE(inner);
    // Pages 0, 1 and that of the current application.
    std::vector<QString> texts;
    for (ZOptionUI* cell : Cells())
        texts.push_back(cell->m_strText);
    ASSERT_EQ(texts.size(), 18u);
    EXPECT_EQ(texts[0], "Tool0");
    EXPECT_EQ(texts[11], "Tool11");
    EXPECT_EQ(texts[12], "Tool96");
    EXPECT_EQ(texts[17], "Tool101");
    EXPECT_TRUE(Cells()[16]->IsSelected());
    EXPECT_FALSE(FirstOuterCell()->IsSelected());
    // As wide as 200 cells and the last page's filling.
    EXPECT_EQ(inner->ItemsTotalWidth(), apps * 40 + 4 * 40);

    // Two pages to the right: the third page's cells are on view.
    for (int step = 1; step <= 2; ++step) {
        QTest::mouseClick(Child(QStringLiteral("ZButtonUI_Right")), Qt::LeftButton);
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !w.IsAnimating(); }));
    }
    EXPECT_EQ(inner->HScrollPos(), 480);
    std::vector<QString> onView;
    for (ZOptionUI* cell : Cells())
        if (cell->geometry().left() >= 0 && cell->geometry().right() < inner->width())
            onView.push_back(cell->m_strText);
    EXPECT_EQ(onView, (std::vector<QString>{"Tool12", "Tool13", "Tool14", "Tool15", "Tool16", "Tool17"}));
    EXPECT_LE(Cells().size(), 18u);

    // Choosing one of them makes it current; cells built again show it
    // selected and no other.
    for (ZOptionUI* cell : Cells())
        if (cell->m_strText == "Tool12")
            QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_EQ(DevInterface::GetAppPathByCfgName(DevInterface::GetCurCfg()), AppPath(12));
    QTest::mouseClick(Child(QStringLiteral("ZButtonUI_Left")), Qt::LeftButton);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !w.IsAnimating(); }));
    for (ZOptionUI* cell : Cells())
        EXPECT_EQ(cell->IsSelected(), cell->m_strText == "Tool12") << cell->m_strText.toStdString();
}

TEST_F(MainWin, SelectingAndHoveringAppCells)
{
    ConnectWithApps(2);
    std::vector<ZOptionUI*> cells = Cells();
    ASSERT_EQ(cells.size(), 2u);
    m_driver.Clear();
    QTest::mouseClick(cells[1], Qt::LeftButton);
    Sent();
    EXPECT_EQ(DevInterface::GetAppPathByCfgName(DevInterface::GetCurCfg()), AppPath(1));
    const BusLog::Seen* changed = m_bus->Last(ZMsg::ConfigIndexChanged);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->param.vParam.asString(), "AppSelect");
    EXPECT_EQ(ZJson::String(m_driver.MailsOf(39).back()["param"], "CurAppPath"), AppPath(1));
    // "AppSelect" does not rebuild: the same cells, the second selected.
    EXPECT_EQ(Cells(), cells);
    EXPECT_FALSE(FirstOuterCell()->IsSelected());

    // A rebuild selects the current application's cell.
    Cmd(ZMsg::DevConfigChanged);
    ASSERT_EQ(Cells().size(), 2u);
    EXPECT_TRUE(Cells()[1]->IsSelected());

    ZButton* dele = Cells()[0]->findChild<ZButton*>(QStringLiteral("ZButtonUI_DeleApp"));
    ASSERT_TRUE(dele);
    EXPECT_EQ(dele->geometry(), QRect(20, 0, 12, 12));
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(Cells()[0], &enter);
    EXPECT_TRUE(dele->isVisibleTo(Cells()[0]));
    QApplication::sendEvent(Cells()[0], &leave);
    EXPECT_FALSE(dele->isVisibleTo(Cells()[0]));
}

TEST_F(MainWin, ArrowsMoveOnePageInTenTimedSteps)
{
    ConnectWithApps(7);
    MainWindow& w = Window();
    ZHBoxUI* inner = w.AppInnerBox();
    std::vector<int> positions;
    QTest::mouseClick(Child(QStringLiteral("ZButtonUI_Right")), Qt::LeftButton);
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        positions.push_back(inner->HScrollPos());
        return !w.IsAnimating();
    }));
    EXPECT_EQ(inner->HScrollPos(), 240);
    for (int p : positions)
        EXPECT_EQ(p % 24, 0) << p;
    QTest::mouseClick(Child(QStringLiteral("ZButtonUI_Left")), Qt::LeftButton);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !w.IsAnimating(); }));
    EXPECT_EQ(inner->HScrollPos(), 0);
}

TEST_F(MainWin, PickerChoiceAddsOneProfile)
{
    ConnectWithApps(0);
    const QString app = QStringLiteral("/Applications/Paint.app");
    ZAppListDlg::Instance(nullptr)->m_strAppPath = app;
    m_driver.Clear();
    ZCmd::SendCmd(ZMsg::ZAppListDlg_OK);
    Deliver();
    EXPECT_FALSE(DevInterface::GetAppCfgName(app).isEmpty());
    EXPECT_EQ(m_bus->Count(ZMsg::AddOneNewApp), 1);
    ASSERT_EQ(Cells().size(), 1u);
    EXPECT_TRUE(Cells()[0]->IsSelected());
    EXPECT_EQ(m_bus->Count(QStringLiteral("AppListScrollToEnd")), 1);
    const std::vector<int> sent = Sent();
    EXPECT_GE(std::count(sent.begin(), sent.end(), 4), 1) << "the new profile reaches the driver";

    // Chosen again (or nothing chosen): nothing is created or posted.
    ZCmd::SendCmd(ZMsg::ZAppListDlg_OK);
    ZAppListDlg::Instance(nullptr)->m_strAppPath.clear();
    ZCmd::SendCmd(ZMsg::ZAppListDlg_OK);
    Deliver();
    EXPECT_EQ(m_bus->Count(ZMsg::AddOneNewApp), 1);
    EXPECT_EQ(DevInterface::GetAllAppPath().size(), 1u);
}

TEST_F(MainWin, DeletingAProfileAsksFirstAndFallsBackToAllPrograms)
{
    ConnectWithApps(2);
    DevInterface::SetCurCfg(AppPath(1));
    Cmd(ZMsg::DevConfigChanged);
    ZButton* dele = Cells()[1]->findChild<ZButton*>(QStringLiteral("ZButtonUI_DeleApp"));
    ASSERT_TRUE(dele);

    auto asked = AnswerDialog(false);
    Window().OnBtnClicked(dele);
    Deliver();
    EXPECT_TRUE(*asked);
    EXPECT_EQ(DevInterface::GetAllAppPath().size(), 2u);

    m_driver.Clear();
    asked = AnswerDialog(true);
    Window().OnBtnClicked(dele);
    Deliver();
    EXPECT_TRUE(*asked);
    EXPECT_EQ(DevInterface::GetAllAppPath(), std::vector<QString>{AppPath(0)});
    EXPECT_TRUE(DevInterface::GetCurCfg().isEmpty());
    ASSERT_EQ(Cells().size(), 1u);
    EXPECT_TRUE(FirstOuterCell()->IsSelected());
    const std::vector<int> sent = Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), 4), sent.end());
}

TEST_F(MainWin, MailsFromTheServerProgram)
{
    DriverStandIn server(AppConfig::GetMail_Server());
    ASSERT_TRUE(server.IsValid());
    Json::Value ask;
    ask["cmd"] = 762000;
    Mail(ask);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !server.MailsOf(761320).empty(); }));
    EXPECT_EQ(server.Mails().size(), 1u);
    EXPECT_EQ(ZJson::String(server.MailsOf(761320)[0], "DataPath"), AppConfig::GetDataPath());

    // Update prompts: only for a finished download that is a file of our folder.
    QDir().mkpath(MainWindow::DownloadFolder());
    const QString inside = MainWindow::DownloadFolder() + "/Setup.pkg";
    const QString outside = m_data.path() + "/Setup.pkg";
    for (const QString& f : {inside, outside}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case { const char* what; QString path; int statu; bool prompt; };
    const Case cases[] = {
        {"inside", inside, 1, true},
        {"not finished", inside, 0, false},
        {"outside the folder", outside, 1, false},
        {"climbing out", MainWindow::DownloadFolder() + "/../Setup.pkg", 1, false},
        {"relative", QStringLiteral("Download/Setup.pkg"), 1, false},
        {"missing", MainWindow::DownloadFolder() + "/None.pkg", 1, false},
        {"the folder itself", MainWindow::DownloadFolder(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value mail;
        mail["cmd"] = 762002;
        mail["data"]["FileSavePath"] = c.path.toStdString();
        mail["data"]["statu"] = c.statu;
        mail["data"]["url"] = "x";
        auto asked = AnswerDialog(false);
        Mail(mail);
        Deliver();
        EXPECT_EQ(*asked, c.prompt);
        StopAnswering();
    }
    // Not JSON, or not our mail type: dropped.
    ZMemery junk;
    junk.SetData(reinterpret_cast<const unsigned char*>("{no"), 4);
    Window().HandleMail(666, junk);
    Window().HandleMail(1, junk);
}

// The prompt to install a finished download: one that the user asked for
// on the settings page says so; one that came by itself offers the update.
TEST_F(MainWin, InstallPromptTellsADownloadTheUserAskedFor)
{
    LocalHttpServer http;
    http.SetAnswer("/update.json", LocalHttpServer::Json(R"({"Version": "99", "SetupPackURL": "http://h/new.pkg"})"));
    ZTestCfg::m_vCfg["UpdateDescUrl"] = http.Url("/update.json").toStdString();
    DriverStandIn server(AppConfig::GetMail_Server());
    ASSERT_TRUE(server.IsValid());
    QDir().mkpath(MainWindow::DownloadFolder());
    Json::Value done;
    done["cmd"] = 762002;
    done["data"]["FileSavePath"] = (MainWindow::DownloadFolder() + "/Setup.pkg").toStdString();
    done["data"]["statu"] = 1;
    {
        QFile file(MainWindow::DownloadFolder() + "/Setup.pkg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The offer is taken, the installation put off; the titles are kept.
    QStringList titles;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&titles] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<ZMsgDlg*>(w); dlg && dlg->isVisible()) {
                titles << dlg->m_pTitle->m_strText;
                const bool install = dlg->m_pText->m_strText == ZTextConvert::Text(QStringLiteral("是否立即安装？"));
                QTest::mouseClick(install ? dlg->m_pBtnCancel : dlg->m_pBtnOK, Qt::LeftButton);
            }
    });
    answer.start(10);
    g_User.m_nUpdateConfirmed = 0;
    const QString offer = ZTextConvert::Text(QStringLiteral("有新版本可以更新"));

    Mail(done);
    EXPECT_EQ(titles, QStringList{offer});

    // The settings page builds no button for a check; its handler is all there is.
    Window().SettingPage()->OnCheckUpdate();
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !server.MailsOf(761321).empty(); }));
    Mail(done);
    EXPECT_EQ(titles, QStringList({offer, offer, ZTextConvert::Text(QStringLiteral("新版本下载完毕"))}));
    g_User.m_nUpdateConfirmed = 0;
    ZTestCfg::m_vCfg = Json::Value();
}

// The factory archive is made again from the current settings; an export
// that cannot be written whole leaves the shipped archive as it was.
TEST_F(MainWin, ExportRebuildsTheFactoryArchiveOrLeavesItWhole)
{
    // Pictures that do not compress: the archive outgrows each of its files.
    std::mt19937 random(63);
    QByteArray picture(48 * 1024, '\0');
    for (char& c : picture)
        c = char(random());
    WriteDataRs({{"EKeySetting.dt", kFactory}, {"DevImg/a.png", picture}, {"DevImg/b.png", picture + "b"}});
    const QString archive = ZGlobal::GetResPath() + "/data.rs";
    QFile shipped(archive);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray before = shipped.readAll();
    shipped.close();
    Window();
    IEKeySetting::Root()["CUS_A"]["TabFuncOpts"] = 7;

    QStringList boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                boxes << box->text();
                box->button(QMessageBox::Ok)->click();
            }
    });
    answer.start(10);
    struct Case {
        const char* what;
        rlim_t limit;
        QStringList boxes;
    } cases[] = {
        {"disk full", 64 * 1024, {}},
        {"written", RLIM_INFINITY, {ZTextConvert::Text(QStringLiteral("导出成功"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        {
            TestHelper::FileSizeLimit limit(c.limit);
            Window().OnExportEKeyCfg();
            // Done by the store's thread, its word shown here.
            ASSERT_TRUE(StoreSaver::WaitIdle(-1));
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(IEKeySetting::FileWorkOnKeptThread(), 0);
        ZUnZip zip;
        ASSERT_TRUE(zip.OpenZip(archive));
        EXPECT_EQ(zip.GetZipItemData("DevImg/a.png"), picture);
        Json::Value factory;
        ASSERT_TRUE(ZGlobal::JsonFromMemory(zip.GetZipItemData("EKeySetting.dt"), factory, 1));
        EXPECT_EQ(ZJson::Int(factory["CUS_A"], "TabFuncOpts"), c.boxes.isEmpty() ? 1 : 7);
        if (c.boxes.isEmpty()) {
            QFile after(archive);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), before);
        }
    }
}

TEST_F(MainWin, UpdateAnswersCountOnlyForThisWindow)
{
    Json::Value other;
    other["SenderID"] = 7;
    Cmd(ZMsg::AppNeedUpdate, other);
    Deliver();
    EXPECT_EQ(m_bus->Count(ZMsg::ShowAppNeedUpdateDot), 0);
    Json::Value mine;
    mine["SenderID"] = Json::Int64(MainWindow::kRequesterId);
    mine["DownURL"] = "http://127.0.0.1/x";
    Cmd(ZMsg::AppNeedUpdate, mine);
    Deliver();
    EXPECT_EQ(m_bus->Count(ZMsg::ShowAppNeedUpdateDot), 1);
}

TEST_F(MainWin, SettingsPageSlidesInAndOut)
{
    MainWindow& w = Window();
    w.SettingPage()->setVisible(false);
    QTest::mouseClick(Window().findChild<ZButton*>(QStringLiteral("ZButtonUI_Setting")), Qt::LeftButton);
    EXPECT_TRUE(w.SettingPage()->IsInnerVisible());
    EXPECT_TRUE(w.IsAnimating());
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !w.IsAnimating(); }));
    EXPECT_EQ(w.SettingPage()->GetFixedXY().x, 0);
    EXPECT_EQ(m_bus->Count(QStringLiteral("UpdateSysSettingPage")), 1);

    w.ShowSettingPage(false);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !w.IsAnimating(); }));
    EXPECT_EQ(w.SettingPage()->GetFixedXY().x, -1000);
    EXPECT_FALSE(w.SettingPage()->IsInnerVisible());
}

TEST_F(MainWin, SettingsPageAdministratorRestartAsksTheDriverFirst)
{
    // The page builds no such button; its handler is all there is.
    ASSERT_TRUE(QMetaObject::invokeMethod(Window().SettingPage(), "OnAdmin"));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_driver.MailsOf(22).empty(); }));
}

} // namespace
