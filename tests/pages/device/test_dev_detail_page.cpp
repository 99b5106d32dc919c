// The device page with the device facade, the driver stand-in behind the
// proxy and the packed skin: page by model, the driver queries, the pen
// options, the device combo and the connect tip.
#include "tests/app/PageFixture.h"
#include "tests/app/ProxyFixture.h"

#include "model/ZPenList.h"
#include "model/ZShell.h"
#include "common/sys/ZGlobal.h"
#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZDigitalPenPage.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/device/ZWorkAreaPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZKeyViewWnd.h"
#include "pages/keys/ZModWnd.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZPlateShortcutPage.h"
#include "pages/keys/ZPlateShortcutPage_R73.h"
#include "pages/keys/ZPlateShortcutPage_R79.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "pages/services/ZGuidPage.h"
#include "pages/services/ZSysSettingPage.h"
#include "pages/vkeyboard/ZVKeyBoardMngPage.h"
#include "platform/sim/ZPlatClock.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "pages/device/ZDevDetailPage.h"
#include "settings/catalog/IDevCfg.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "tests/support/OurModels.h"
#include "tests/support/TestReset.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <climits>

namespace {

// SetUp gives each name here a layout and a key setting, so a device type that a Hub test plugs
// has to be in this list first.
const char* const kModels[] = {"CUS_A", "CUS_B", "CUS_K", "PELLAN_V612", "PELLAN_V65D", "PELLAN_V618", "PELLAN_V604"};

// Tests prepare static state such as the pen list first, then call Plug, which builds the page on
// demand, mails the device list with its descriptions and makes the first device current. What
// they then check is the page, the log of posted commands (m_bus) and the command numbers the
// driver received (Sent).
class Hub : public PageFixtureOf<ProxyFixture> {
protected:
    // The base fixture goes first because the files written below go into its data folder. The
    // page is not built here, so a test can still change pens, keyboards or key settings that the
    // page reads while it is constructed or first shown.
    void SetUp() override
    {
        PageFixtureOf<ProxyFixture>::SetUp();
        std::map<QString, QByteArray> factory;
        QByteArray layouts = "{";
        QByteArray all = "{";
        for (const char* model : kModels) {
            // Every entry ends with a comma, for example "CUS_A":{...}, and the last one is
            // chopped off below before the closing brace is added.
            layouts += QByteArray("\"") + model + "\":{\"Size\":{\"width\":300,\"height\":200}},";
            all += QByteArray("\"") + model + "\":{\"KeyCfgGroupNum\":0,\"TabFuncOpts\":1},";
        }
        // Pens P01 to P04 get the PenIDs 1 to 4. The tests rely on this match: a device described
        // with PELLAN_P03 must show pen option 3.
        for (int pen = 1; pen <= 4; ++pen)
            layouts += QByteArray("\"PELLAN_P0") + QByteArray::number(pen) + "\":{\"PenID\":" + QByteArray::number(pen)
                       + ",\"Size\":{\"width\":20,\"height\":200}},";
        // JSON allows no comma before a closing brace. Both strings hold at least one entry, so
        // the character removed is that comma and not the opening brace.
        layouts.chop(1);
        all.chop(1);
        IDevLayout::LoadFromMemory(layouts + "}");
        WriteDataRs({{"EKeySetting.dt", all + "}"}});
        // CUS_K alone has key groups switched on. That is why the other models can be expected to
        // send no command 35.
        IDevCfg::LoadFromMemory(R"({"CUS_K":{"EnableKeyGroup":1}})");
        // The pen list is static and outlives a test, so it is pointed at this test's folder and
        // emptied. Pens added by one test would otherwise show up in the next.
        ZPenList::SetFilePath(m_data.path() + "/pen.json");
        ZPenList::m_vList = Json::Value();
        ZVKeyboardMng::SetDataFolder(m_data.path());
        m_bus = std::make_unique<BusLog>();
    }
    // Undoes SetUp from the page outwards: the page goes while the log, keyboards, pen list and
    // proxy it works with still exist, then the static stores are reset, and the base fixture
    // comes last.
    void TearDown() override
    {
        m_page.reset();
        // The hub's boxes hand their children to deleteLater: its pages go
        // with the test instead of answering the next one's commands.
        TestHelper::DeleteDeferred();
        m_bus.reset();
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
        ZPenList::SetFilePath(QString());
        ZPenList::m_vList = Json::Value();
        IDevCfg::LoadFromMemory(QByteArray());
        PageFixtureOf<ProxyFixture>::TearDown();
    }

    // Builds the page at the first call and returns the same one until Fresh or TearDown drops it.
    // Deliver lets the commands posted during construction and showing arrive, so callers start
    // from a settled page.
    ZDevDetailPage& Page()
    {
        if (!m_page) {
            m_page = std::make_unique<ZDevDetailPage>(nullptr);
            m_page->resize(1000, 642);
            m_page->show();
            Deliver();
        }
        return *m_page;
    }
    // A description with capability flags and a pen type.
    static Json::Value Describe(const QString& id, const QString& type, std::vector<const char*> flags = {},
                                const char* pen = "PELLAN_P01")
    {
        // Flags are written as true under "param" and an omitted flag stays as the base
        // description has it. The product name becomes "Pad " plus the id, for example "Pad
        // dev-2", which the combo and connect tip tests compare with.
        Json::Value mail = Description(id, type);
        for (const char* f : flags)
            mail["param"][f] = true;
        mail["param"]["sPenType"] = pen;
        mail["param"]["sProductName"] = ("Pad " + id).toStdString();
        return mail;
    }
    // Devices listed and described; the first made current, as the proxy's "SwitchDev" does.
    void Plug(const std::vector<Json::Value>& descriptions)
    {
        // The ids and types for the list mail are read back from the descriptions, so the two
        // cannot disagree. At least one description is required, because the first entry is used
        // below without a check.
        std::vector<std::pair<QString, QString>> devs;
        for (const Json::Value& d : descriptions)
            devs.push_back({ZJson::String(d["param"], "UUID"), ZJson::String(d["param"], "sDevType")});
        // The list goes before the descriptions: a device is first announced, then described.
        std::vector<Json::Value> mails{List(devs)};
        mails.insert(mails.end(), descriptions.begin(), descriptions.end());
        // The page has to exist before the mails are driven, or it would miss the events they
        // cause.
        Page();
        Drive(mails);
        sTabletInfo first;
        // A failed ASSERT in a helper returns from the helper only. The calling test runs on, with
        // no current device set by this call.
        ASSERT_TRUE(DevInterface::GetDevInfo(devs.front().first, first));
        DevInterface::SetCurTabletInfoEx(first);
        Deliver();
    }
    // A new proxy that knows no device, and no page yet.
    void Fresh()
    {
        // The page is dropped before the proxy, so that it is never left alive with a proxy
        // instance that has been released under it.
        m_page.reset();
        // The hub's boxes hand their children to deleteLater: the old pages go now.
        TestHelper::DeleteDeferred();
        DevInterface::ReleaseInstance();
        DevInterface::Clear();
        Deliver();
        Tick();
        Flush();
        // Commands sent while the old page and proxy went away are forgotten, so counts taken
        // afterwards start at zero.
        m_driver.Clear();
    }
    int Count(const std::vector<int>& sent, int cmd) { return int(std::count(sent.begin(), sent.end(), cmd)); }
    // Finds an option by its object name and creates the page if there is none. An unknown name
    // gives null, which most callers dereference at once, so a renamed option ends in a crash
    // rather than a failed check.
    ZOptionUI* Opt(const QString& name) { return Page().findChild<ZOptionUI*>(name); }
    ZOptionUI* PenOpt(int id) { return Opt(ZDevDetailPage::OptName_Pen(id)); }
    std::vector<int> ShownPens()
    {
        std::vector<int> ids;
        // Walks the ids upwards, so the result is sorted by pen id and not by the order in which
        // pens were added. Each id from 0 to kPenCount - 1 needs an option on the page, as the
        // pointer is not checked.
        for (int id = 0; id < ZDevDetailPage::kPenCount; ++id)
            if (PenOpt(id)->IsInnerVisible())
                ids.push_back(id);
        return ids;
    }

    // Members are destroyed in reverse order, so even without TearDown the page would go before
    // the log.
    std::unique_ptr<BusLog> m_bus;
    std::unique_ptr<ZDevDetailPage> m_page;
};

TEST_F(Hub, ConnectedDeviceChoosesPageBarAndDriverQueries)
{
    // The last two fields are the exact number of commands 36 and 17 expected from plugging the
    // device. PELLAN_V604 with bLCD and bBattery, for instance, must open page 5 without the bar
    // and send one of each.
    struct Case {
        const char* type;
        std::vector<const char*> flags;
        int page;
        bool bar;
        int brightness, power;
    };
    const Case cases[] = {
        {"CUS_A", {}, 0, true, 0, 0},
        {"CUS_A", {"bLCD"}, 0, true, 1, 0},
        {"CUS_A", {"bBattery", "bBluetooth"}, 0, true, 0, 1},
        // The first pad's page stores and mails its brightness at its first load.
        {"PELLAN_V612", {}, 4, false, 1, 0},
        {"PELLAN_V65D", {}, 4, false, 1, 0},
        {"PELLAN_V618", {}, 5, false, 0, 0},
        {"PELLAN_V604", {"bLCD", "bBattery"}, 5, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case gets a new page and proxy. Without that, the counts would include the queries
        // of the previous case, and the page could be right merely because it had not moved.
        Fresh();
        Plug({Describe("dev-1", c.type, c.flags)});
        EXPECT_EQ(Page().CurrentPage(), c.page);
        EXPECT_EQ(Page().LeftBar()->IsInnerVisible(), c.bar);
        EXPECT_TRUE(Opt("Opt_Dev")->IsSelected());
        const std::vector<int> sent = Sent();
        EXPECT_EQ(Count(sent, 36), c.brightness);
        EXPECT_EQ(Count(sent, 17), c.power);
        // Command 35 asks for the key group index; a model without EnableKeyGroup must not cause
        // it.
        EXPECT_EQ(Count(sent, 35), 0) << "no key groups on this model";
    }
    // The pages compare the pad types without regard to case.
    for (const char* type : {"Pellan_V612", "pellan_v612", "PELLAN_V612"})
        EXPECT_EQ(ZDevDetailPage::PageOfModel(type), ZDevDetailPage::Page_R73) << type;
    for (const char* type : {"Pellan_V618", "PELLAN_v604"})
        EXPECT_EQ(ZDevDetailPage::PageOfModel(type), ZDevDetailPage::Page_R79) << type;
    // With no device type at all the choice falls back to the ordinary device page.
    EXPECT_EQ(ZDevDetailPage::PageOfModel(""), ZDevDetailPage::Page_Dev);

    // A tablet after a pad: page 0 and the bar again.
    Plug({Describe("dev-2", "CUS_A")});
    // There was no Fresh after the loop, so this is the page object that last showed PELLAN_V604
    // on page 5 with the bar hidden. It has to switch back both.
    EXPECT_EQ(Page().CurrentPage(), 0);
    EXPECT_TRUE(Page().LeftBar()->IsInnerVisible());
}

TEST_F(Hub, OptionBarShowsItsPagesAndTellsThem)
{
    Plug({Describe("dev-1", "CUS_A")});
    // Two keyboards are created and the second is made current. Had the refresh simply selected
    // the first entry, a single keyboard could not tell.
    ZVKeyboardMng::CreateVKeyboard(QStringLiteral("CUS_A"), ZVKeyboard::Layout_Rect);
    const QString second = ZVKeyboardMng::CreateVKeyboard(QStringLiteral("CUS_A"), ZVKeyboard::Layout_Ring);
    ZVKeyBoardMngPage* keyboards = ZVKeyBoardMngPage::GetInstance();
    ASSERT_NE(keyboards, nullptr);
    keyboards->m_strCurGUID = second;
    struct Case { const char* option; int page; const char* posted; };
    // The page starts on tab 0 and the options are clicked in the order 1, 3, 7, 0, so every click
    // has to change the tab. A null command means that nothing about posted commands is checked
    // for that option.
    const Case cases[] = {{"Opt_Area", 1, "CaptureScreen"}, {"Opt_VKeyBoard", 3, nullptr},
                          {"Opt_Setting", 7, "UpdateSysSettingPage"}, {"Opt_Dev", 0, "ShortcutPage_RelayoutItems"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Emptied for each option, so that the count of one below belongs to this click alone.
        m_bus->seen.clear();
        QTest::mouseClick(Opt(c.option), Qt::LeftButton);
        Deliver();
        EXPECT_EQ(Page().CurrentPage(), c.page);
        if (c.posted) {
            EXPECT_EQ(m_bus->Count(c.posted), 1);
        }
    }
    // The keyboard tab was refreshed for the current keyboard, kept selected.
    ASSERT_NE(keyboards->FindOpt_VKeyBoard(second), nullptr);
    EXPECT_TRUE(keyboards->FindOpt_VKeyBoard(second)->IsSelected());
    // The last click left the page on tab 0, so arriving at tab 3 is the work of this command.
    // "SettingClose" then has to lead back to 0.
    ZCmd::PostCmd(ZMsg::ShowVKeyBoardMngPage);
    Deliver();
    EXPECT_EQ(Page().CurrentPage(), 3);
    ZCmd::PostCmd(QStringLiteral("SettingClose"));
    Deliver();
    EXPECT_EQ(Page().CurrentPage(), 0);
}

TEST_F(Hub, TheGuideTabShowsOnlyWhenAskedForAndItsCloseLeadsBackToTheDevice)
{
    Plug({Describe("dev-1", "CUS_A")});
    EXPECT_EQ(Page().CurrentPage(), 0);
    Page().OnSelectGuide();
    Deliver();
    EXPECT_EQ(Page().CurrentPage(), 6);
    // Index 6 alone would not show what is displayed, so the widget in the tab is checked for its
    // class as well.
    EXPECT_NE(qobject_cast<ZGuidPage*>(Page().TabCtrl()->m_pTabWidget->currentWidget()), nullptr);
    EXPECT_FALSE(Opt("Opt_Dev")->IsSelected());
    ZCmd::PostCmd(QStringLiteral("GuideClose"));
    Deliver();
    EXPECT_EQ(Page().CurrentPage(), 0);
}

TEST_F(Hub, KeyGroupIsAskedEveryHalfSecondUntilThePageHasIt)
{
    // A key-group key to mark.
    ASSERT_TRUE(ZGlobal::JsonFromMemory(R"({"KeyCfgGroupNum":0,"TabFuncOpts":1,
        "HKeys":{"key0":{"EKFunc":536870912,"KeyGroupNum":1}}})", IEKeySetting::Root()["CUS_K"], 1));
    Plug({Describe("dev-1", "CUS_K")});
    EXPECT_TRUE(Page().KeyGroupTimer()->isActive());
    EXPECT_EQ(Page().KeyGroupTimer()->interval(), 500);
    // With the real timer stopped, ticks come only from the direct calls below and the counts do
    // not depend on how fast the machine is.
    Page().KeyGroupTimer()->stop();   // its slot is called by hand below
    EXPECT_GE(Count(Sent(), 35), 1) << "asked at once";
    m_driver.Clear();
    // While no answer has been noted, each tick sends one query, so two calls give exactly two
    // commands 35.
    Page().OnTimeOut_QueryKeyGroupIndex();
    Page().OnTimeOut_QueryKeyGroupIndex();
    EXPECT_EQ(Count(Sent(), 35), 2);
    m_driver.Clear();
    // This global is what the slot looks at. Once it is set, the next tick sends nothing and stops
    // the timer itself.
    g_Respond_QueryKeyGroupIndex = 1;   // the express-key page marked the group
    Page().OnTimeOut_QueryKeyGroupIndex();
    EXPECT_FALSE(Page().KeyGroupTimer()->isActive());
    EXPECT_EQ(Count(Sent(), 35), 0);

    // The battery query: 10 s after construction, then every 180 s.
    EXPECT_EQ(Page().PowerTimer()->interval(), 10000);
    // The first tick replaces the short starting interval with the long one, so calling the slot
    // once is enough to see the change without waiting.
    Page().OnTimeOut_PowerQuery();
    EXPECT_EQ(Page().PowerTimer()->interval(), 180000);
}

TEST_F(Hub, PenListShowsAtMostThreeAndOffersRemovalOnlyForSeveral)
{
    for (int n : {1, 2, 3, 4}) {
        SCOPED_TRACE(n);
        // The pens are stored before Fresh and Plug, so the new page finds them when the device
        // becomes current. The list is emptied in each round, or pens of the round before would
        // remain.
        ZPenList::m_vList = Json::Value();
        for (int id = 1; id <= n; ++id)
            ZPenList::AddPen("CUS_A", id);
        Fresh();
        Plug({Describe("dev-1", "CUS_A")});
        std::vector<int> expected;
        for (int id = 1; id <= n; ++id)
            expected.push_back(id);
        EXPECT_EQ(ShownPens(), expected);
        // A row is 39 pixels high and the box grows to three rows: 39 for one pen, 78 for two, 117
        // for three and still 117 for four. The fourth option counts as shown although the box has
        // no height for it.
        EXPECT_EQ(Page().PenBox()->GetFixedHeight(), std::min(n, 3) * 39);
        EXPECT_EQ(PenOpt(1)->toolTip(), "P01");
        ZButton* remove = PenOpt(1)->findChild<ZButton*>("ZButtonUI_RemovePen");
        ASSERT_TRUE(remove);
        // The hover events are sent by hand, so the result does not depend on where the real mouse
        // pointer is.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(PenOpt(1), &enter);
        // isVisibleTo asks whether the button would show if its option did, so an option scrolled
        // out of view or an ancestor that is hidden does not affect the answer.
        EXPECT_EQ(remove->isVisibleTo(PenOpt(1)), n >= 2);
        QApplication::sendEvent(PenOpt(1), &leave);
        EXPECT_FALSE(remove->isVisibleTo(PenOpt(1)));
    }
    // Without stored pens the device's own pen is shown (and not stored).
    ZPenList::m_vList = Json::Value();
    Fresh();
    Plug({Describe("dev-1", "CUS_A", {}, "PELLAN_P03")});
    // The description names PELLAN_P03, whose layout has PenID 3, so option 3 appears. Showing it
    // must leave the stored list empty.
    EXPECT_EQ(ShownPens(), std::vector<int>{3});
    std::vector<int> stored;
    ZPenList::GetPenList("CUS_A", stored);
    EXPECT_TRUE(stored.empty());
}

TEST_F(Hub, RemovingTheCurrentPenOfTwoSelectsTheOther)
{
    ZPenList::AddPen("CUS_A", 1);
    ZPenList::AddPen("CUS_A", 2);
    Plug({Describe("dev-1", "CUS_A")});
    // The click makes pen 1 current, opens the pen tab and posts one ReLoadPen. Pen 1 has to be
    // current for the removal below to need a successor.
    QTest::mouseClick(PenOpt(1), Qt::LeftButton);
    Deliver();
    EXPECT_EQ(DevInterface::GetCurPenID(), 1);
    EXPECT_EQ(Page().CurrentPage(), 2);
    EXPECT_EQ(m_bus->Count(ZMsg::ReLoadPen), 1);
    Sent();
    // Drops the commands of the selection, so that the count at the end covers the removal only.
    m_driver.Clear();
    // The slot is called with the button directly, since the button itself appears only while the
    // pointer is over its option.
    Page().OnBtnClicked(PenOpt(1)->findChild<ZButton*>("ZButtonUI_RemovePen"));
    Deliver();
    EXPECT_EQ(ShownPens(), std::vector<int>{2});
    EXPECT_TRUE(PenOpt(2)->IsSelected());
    EXPECT_EQ(DevInterface::GetCurPenID(), 2);
    EXPECT_EQ(Page().CurrentPage(), 2);
    // Command 34 tells the driver which pen is current. Here the hub chose pen 2 on its own, so
    // the driver has to be told, exactly once.
    EXPECT_EQ(Count(Sent(), 34), 1);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(PenOpt(2), &enter);
    // Pen 2 is now the only one left, and the last pen must not offer its own removal.
    EXPECT_FALSE(PenOpt(2)->findChild<ZButton*>("ZButtonUI_RemovePen")->isVisibleTo(PenOpt(2)));
}

TEST_F(Hub, PenChangesFromTheDriver)
{
    ZPenList::AddPen("CUS_A", 1);
    Plug({Describe("dev-1", "CUS_A"), Describe("dev-2", "CUS_B")});
    // Posts the command that announces a pen, as the proxy would, without a driver mail. The UUID
    // decides which device, and so which device type, the pen belongs to.
    auto penChanged = [&](const char* uuid, int pen) {
        Json::Value p;
        p["UUID"] = uuid;
        p["PenID"] = pen;
        ZCmd::PostCmd(ZMsg::PenChanged, sCmdParam(0, 0, p));
        Deliver();
    };
    // Another device type: nothing.
    penChanged("dev-2", 3);
    // dev-1 is current as the first device plugged, and dev-2 is of type CUS_B, so its pen must
    // not enter the list shown for CUS_A.
    EXPECT_EQ(ShownPens(), std::vector<int>{1});
    // A new pen of the current type: stored, shown and current.
    penChanged("dev-1", 3);
    EXPECT_EQ(ShownPens(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(PenOpt(3)->IsSelected());
    EXPECT_EQ(DevInterface::GetCurPenID(), 3);
    EXPECT_EQ(Page().CurrentPage(), 2);
    // The current pen again: nothing changes.
    Page().TabCtrl()->ShowPage(0);
    m_driver.Clear();
    penChanged("dev-1", 3);
    // The tab was put back to 0 by hand just before. If the repeated announcement were treated as
    // a new pen, the page would jump to tab 2 again.
    EXPECT_EQ(Page().CurrentPage(), 0);
    // A known pen: current without telling the driver.
    penChanged("dev-1", 1);
    EXPECT_EQ(DevInterface::GetCurPenID(), 1);
    EXPECT_TRUE(PenOpt(1)->IsSelected());
}

TEST_F(Hub, DeviceComboListsDevicesAndSwitches)
{
    Plug({Describe("dev-1", "CUS_A")});
    // With a single device there is nothing to switch to, so the combo shows the name but is
    // disabled.
    EXPECT_FALSE(Page().DevComb()->isEnabled());
    EXPECT_EQ(Page().DevComb()->m_List.GetItemCount(), 1);
    EXPECT_EQ(Page().DevComb()->m_strText, "Pad dev-1");

    Fresh();
    Plug({Describe("dev-1", "CUS_A"), Describe("dev-2", "CUS_B")});
    ZCombUI* combo = Page().DevComb();
    EXPECT_TRUE(combo->isEnabled());
    // Two devices make three items: the devices at 0 and 2 and a separator, 4 pixels high and not
    // selectable, at 1. An index in the list is therefore not an index into the devices.
    ASSERT_EQ(combo->m_List.GetItemCount(), 3);
    EXPECT_FALSE(combo->m_List.IsEnableSelect(combo->GetItemAt(1)));
    EXPECT_EQ(combo->GetItemAt(1)->GetFixedHeight(), 4);
    combo->ExpandList(true);
    Deliver();
    // The mark beside a device is looked at with the list expanded, and dev-1 is the current one.
    EXPECT_TRUE(combo->GetItemAt(0)->findChild<ZOptionUI*>("ZControlUI_DevItemSlectedStatuUI")->IsSelected());
    combo->SelectItem(2, true);
    Deliver();
    // Selecting an item posts SwitchDev with the UUID of the chosen device. The combo asks for the
    // switch, and what is checked here is the request.
    const BusLog::Seen* sw = m_bus->Last(ZMsg::SwitchDev);
    ASSERT_TRUE(sw);
    EXPECT_EQ(ZJson::String(sw->param.vParam, "UUID"), "dev-2");
    EXPECT_FALSE(combo->IsExpand());
}

TEST_F(Hub, ConnectTipNamesANewDeviceForFiveSeconds)
{
    Plug({Describe("dev-1", "CUS_A")});
    // Times are taken right before each call: a slow machine must not age them.
    const auto now = [] { return ZGlobal::Time_GetMonotonic(); };
    // since is how many milliseconds ago the previous device list was seen, and before holds the
    // ids it contained. The three rows change one condition at a time.
    struct Case { const char* what; qint64 since; std::vector<QString> before; bool shown; };
    const Case cases[] = {
        {"new device", 1000, {"dev-1"}, true},
        {"within 500 ms", 100, {"dev-1"}, false},
        {"already seen", 1000, {"dev-1", "dev-2"}, false},
    };
    // dev-2 joins while dev-1 stays current, which makes dev-2 the device that can be announced in
    // every case.
    Drive({List({{"dev-1", "CUS_A"}, {"dev-2", "CUS_B"}}), Describe("dev-2", "CUS_B")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A tip left open by an earlier case would look like one shown by this case.
        Page().ConnectTip()->setVisible(false);
        ZDevDetailPage::SetConnectTipMemory(now() - c.since, c.before);
        Page().ShowDevConenctedTip();
        EXPECT_EQ(Page().ConnectTip()->IsInnerVisible(), c.shown);
        if (c.shown) {
            // The name follows a translated text, so only the end of the label is compared.
            EXPECT_TRUE(Page().ConnectTipText()->m_strText.endsWith("Pad dev-2"));
            EXPECT_TRUE(Page().ConnectTipTimer()->isActive());
            EXPECT_EQ(Page().ConnectTipTimer()->interval(), 5000);
            // The timer's slot is called directly instead of waiting five seconds.
            Page().OnTimeOut_ConnectTip();
            EXPECT_FALSE(Page().ConnectTip()->IsInnerVisible());
        }
    }
    // The list seen by the short call is remembered: dev-2 is never announced.
    ZDevDetailPage::SetConnectTipMemory(now(), {"dev-1"});
    Page().ShowDevConenctedTip();
    ZDevDetailPage::SetConnectTipMemory(now() - 1000, {"dev-1", "dev-2"});
    Page().ShowDevConenctedTip();
    EXPECT_FALSE(Page().ConnectTip()->IsInnerVisible());

    // A press outside closes it and still reaches its target.
    ZDevDetailPage::SetConnectTipMemory(now() - 1000, {"dev-1"});
    Page().ShowDevConenctedTip();
    ASSERT_TRUE(Page().ConnectTip()->IsInnerVisible());
    ZOptionUI* area = Opt("Opt_Area");
    QTest::mouseClick(area, Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(Page().ConnectTip()->IsInnerVisible());
    EXPECT_TRUE(area->IsSelected());

    // A long name wraps: three lines for a text 700 pixels wide.
    QFont font = *ZFontMng::Font(4);
    QString name = "Pad";
    // Lengthens the name until the whole text, measured in the font taken above, is at least 700
    // pixels wide. Working by width keeps the expected line count independent of the font
    // installed.
    while (ZGlobal::GetTextSize(QString::fromUtf8("您已成功连接") + " " + name, font).width() < 700)
        name += "x";
    Drive({List({{"dev-1", "CUS_A"}, {"dev-2", "CUS_B"}, {"dev-3", "CUS_A"}}),
           [&] { Json::Value d = Describe("dev-3", "CUS_A"); d["param"]["sProductName"] = name.toStdString(); return d; }()});
    ZDevDetailPage::SetConnectTipMemory(now() - 1000, {"dev-1", "dev-2"});
    Page().ShowDevConenctedTip();
    const int line = ZGlobal::GetTextSize(Page().ConnectTipText()->m_strText, font).height();
    // The label has to grow with the wrapped text; its fixed height is three times the height of
    // the text measured as one line.
    EXPECT_EQ(Page().ConnectTipText()->GetFixedHeight(), 3 * line);
}

// Devices plugged one after the other, the program's clock held: each list
// change names the first device of the list that is new and not current;
// one within 500 ms of the one before names none, and what it brought is
// never announced.
TEST_F(Hub, ConnectTipNamesTheNewDeviceThatIsNotCurrent)
{
    Plug({Describe("dev-1", "CUS_A")});
    ZPlatClock::SetFixed(1000000);
    // Puts the real clock back on every way out, including a failed ASSERT, so later tests do not
    // run with a clock that stands still.
    TestHelper::Finally realTime([] { ZPlatClock::UseRealTime(); });
    ZDevDetailPage::SetConnectTipMemory(ZGlobal::Time_GetMonotonic() - 1000, {"dev-1"});
    struct Step {
        const char* what;
        const char* plugged;
        int after;            // ms since the list before
        bool closed;          // the tip closed before it
        bool current;         // made current before its list arrives
        const char* named;    // what the tip names then, null when it is hidden
    };
    // The steps build on one another. dev-2 arrives after 100 ms and is not named, but it counts
    // as seen, so the third step names dev-4 although dev-2 stands before it in the list. The last
    // step sits on the boundary: exactly 500 ms is late enough.
    const Step steps[] = {
        {"a device plugged", "dev-3", 1000, true, false, "Pad dev-3"},
        {"another within 500 ms: the first stays named", "dev-2", 100, false, false, "Pad dev-3"},
        {"one more, later: it takes the tip, the one before is not named", "dev-4", 1000, false, false, "Pad dev-4"},
        {"a device already current", "dev-5", 1000, true, true, nullptr},
        {"a device 500 ms after the list before", "dev-6", 500, true, false, "Pad dev-6"},
    };
    std::vector<std::pair<QString, QString>> listed{{"dev-1", "CUS_A"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Closing the tip first makes the next result clear. In the step where the new device is
        // already current, a tip still open from dev-4 would hide that nothing was announced.
        if (s.closed)
            Page().OnTimeOut_ConnectTip();
        ZPlatClock::Advance(s.after);
        // The list grows by one device per step, as each list mail carries all devices present and
        // not just the new one.
        listed.push_back({QString::fromLatin1(s.plugged), "CUS_B"});
        // The mails go in directly instead of through Drive, because the device must be made
        // current between the proxy taking the mails and the page hearing of the change.
        DevInterface::OnMail(List(listed));
        DevInterface::OnMail(Describe(s.plugged, "CUS_B"));
        // The proxy takes the mails; the list's change is still on its way.
        QCoreApplication::sendPostedEvents(Proxy(), QEvent::MetaCall);
        if (s.current) {
            sTabletInfo info;
            ASSERT_TRUE(DevInterface::GetDevInfo(s.plugged, info));
            DevInterface::SetCurTabletInfoEx(info);
        }
        // Now the page hears of the changed list and decides about the tip, with the current
        // device already in place.
        Deliver();
        EXPECT_EQ(Page().ConnectTip()->IsInnerVisible(), s.named != nullptr);
        if (s.named) {
            EXPECT_TRUE(Page().ConnectTipText()->m_strText.endsWith(s.named))
                << Page().ConnectTipText()->m_strText.toStdString();
        }
    }
    // A list that only loses a device names nobody.
    Page().OnTimeOut_ConnectTip();
    // A full second passes, so the 500 ms rule cannot be the reason why no tip appears.
    ZPlatClock::Advance(1000);
    listed.pop_back();
    Drive({List(listed)});
    EXPECT_FALSE(Page().ConnectTip()->IsInnerVisible());
}

TEST_F(Hub, ForwardsDeviceEventsToItsOverlays)
{
    Plug({Describe("dev-1", "CUS_A")});
    Json::Value key;
    key["UUID"] = "dev-1";
    key["appPath"] = "/Applications/Paint.app";
    key["HKeyNum"] = 2;
    // The key view follows the all-programs setting only.
    delete ZKeyViewWnd::GetInstance();   // a view of this test's own
    ZCmd::PostCmd(ZMsg::HKeyDown, sCmdParam(0, 0, key));
    Deliver();
    // GetInstance makes a new view after the delete above. It must stay hidden because the
    // all-programs configuration does not have the key view option yet.
    EXPECT_FALSE(ZKeyViewWnd::GetInstance()->isVisible());
    sUITabletConfig config;
    // The empty application path selects the configuration for all programs. The option bit is
    // added to the existing ones, and the changed copy takes effect only through UsingConfig.
    ASSERT_TRUE(IEKeySetting::GetTabletConfig("CUS_A", QString(), config));
    config.TabFuncOpts |= sUITabletConfig::OptBit(sUITabletConfig::TabOpt_KeyView);
    DevInterface::UsingConfig(config, false);
    ZCmd::PostCmd(ZMsg::HKeyDown, sCmdParam(0, 0, key));
    Deliver();
    ZKeyViewWnd* view = ZKeyViewWnd::GetInstance();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->UUID(), "dev-1");
    EXPECT_EQ(view->AppPath(), "/Applications/Paint.app");
    EXPECT_EQ(view->KeyNum(), 2);
    // Removed again so that a visible view with this test's key does not live on in the next one.
    delete view;

    Json::Value keys;
    // The spaces are deliberate: a padded model name still opens the dialog, while the blank one
    // further down must not.
    keys["DevRDCode"] = " CUS_A ";
    keys["AppPath"] = "";
    ZCmd::PostCmd(ZMsg::ShowEKeysValue, sCmdParam(0, 0, keys));
    Deliver();
    EXPECT_TRUE(ZShowEKeyValueDlg::GetInstance(nullptr)->isVisible());
    keys["DevRDCode"] = "  ";
    // Hidden before the second command, otherwise the dialog from the first would still be visible
    // and the check could not tell the two apart.
    ZShowEKeyValueDlg::GetInstance(nullptr)->hide();
    ZCmd::PostCmd(ZMsg::ShowEKeysValue, sCmdParam(0, 0, keys));
    Deliver();
    EXPECT_FALSE(ZShowEKeyValueDlg::GetInstance(nullptr)->isVisible());
}

// The hub with our catalogues, pictures and factory settings, and devices
// described as the driver describes them.
class OurHub : public Hub {
protected:
    // Install comes after Hub::SetUp so that the catalogues used are ours and not the small ones
    // Hub loads from memory. If it fails, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        Hub::SetUp();
        ASSERT_TRUE(OurModels::Install());
    }
    void TearDown() override
    {
        // The page is destroyed in here, before the catalogues it was built from are uninstalled.
        Hub::TearDown();
        OurModels::Uninstall();
    }
    void PlugOurs(const QString& model, const QString& id) { Plug({OurModels::Description(model, id)}); }

    // The key button of a page's device picture.
    template <class P>
    ZOptionUI* KeyOf(const QString& keyName)
    {
        // Looks up the page by its class and then the button whose user data equals the key name,
        // such as "HKey0" or "MKey0". The result is null when either is absent, so callers assert
        // on it before clicking.
        P* page = Page().findChild<P*>();
        if (!page)
            return nullptr;
        for (ZOptionUI* b : page->DevicePicture()->template findChildren<ZOptionUI*>())
            if (b->m_strUserData == keyName)
                return b;
        return nullptr;
    }
    // Reads dial 0 from the configuration in use at the moment of the call. The same call
    // therefore answers for all programs or for Paint, depending on which one is current.
    static sUIMKeyInfo Dial0()
    {
        sUIMKeyInfo dial;
        sUITabletConfig config;
        DevInterface::GetTabletConfig(config);
        config.GetMKeyInfo(0, dial);
        return dial;
    }
};

TEST_F(OurHub, KeyPadsAsTheDriverReportsThemAreKeyPadsOnEveryPage)
{
    PlugOurs("CUS31_V633", "T1");
    auto* express = Page().findChild<ZPlateShortcutPage*>();
    ASSERT_NE(express, nullptr);
    // The starting layout is pinned first; the checks in the loop that it has not changed would
    // mean little without it.
    ASSERT_EQ(express->LayoutName(), "CUS31_V633");
    ASSERT_EQ(ZModWnd::GetInstance()->LayoutName(), "CUS31_V633");
    struct Case {
        const char* type;
        int page;
    };
    const Case cases[] = {{"PELLAN_V612", ZDevDetailPage::Page_R73}, {"PELLAN_V65D", ZDevDetailPage::Page_R73},
                          {"PELLAN_V618", ZDevDetailPage::Page_R79}, {"PELLAN_V604", ZDevDetailPage::Page_R79}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each pad gets its own id, pad-1 to pad-4, and the new list holds that pad alone. The
        // tablet T1 is gone, yet the tablet pages must go on showing its layout.
        PlugOurs(c.type, QStringLiteral("pad-%1").arg(++n));
        ASSERT_EQ(DevInterface::GetCurTabletInfo().sDevType, c.type);
        EXPECT_EQ(Page().CurrentPage(), c.page);
        // The tablet pages keep the tablet.
        EXPECT_EQ(express->LayoutName(), "CUS31_V633");
        EXPECT_EQ(ZModWnd::GetInstance()->LayoutName(), "CUS31_V633");

        // The editor of a pad key offers no panel a pad cannot use.
        ZOptionUI* key = c.page == ZDevDetailPage::Page_R73 ? KeyOf<ZPlateShortcutPage_R73>("HKey0")
                                                            : KeyOf<ZPlateShortcutPage_R79>("HKey0");
        ASSERT_NE(key, nullptr);
        QTest::mouseClick(key, Qt::LeftButton);
        ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
        ASSERT_TRUE(editor->isVisible());
        for (const char* panel : {"Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"}) {
            auto* box = editor->findChild<ZControlUI*>(QStringLiteral("ZKeySettingPage_ZVBox_") + panel);
            // A renamed box must fail here; otherwise a panel that was not found could pass as one
            // that is hidden.
            ASSERT_NE(box, nullptr) << panel;
            EXPECT_FALSE(box->IsInnerVisible()) << panel;
        }
        // The editor is a shared instance, so it is closed without storing before the pop-up and
        // the next pad.
        editor->Cancel();
        Deliver();

        // The device pop-up has no pen pressure for a pad.
        ZDevSettingPage* popup = ZDevSettingPage::GetInstance();
        popup->ShowModal();
        auto* pressure = popup->findChild<QWidget*>(QStringLiteral("ZDevSettingPage_ZBoxUI_Pressure"));
        ASSERT_NE(pressure, nullptr);
        // isHidden asks for the widget's own state, so the box must have been hidden itself and
        // not merely lie on a hidden parent.
        EXPECT_TRUE(pressure->isHidden());
        QTest::mouseClick(&Page(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));   // outside: closes
        EXPECT_FALSE(popup->isVisible());
    }
}

TEST_F(OurHub, TheDialEditorHandsBackOnlyTheEditItHasOpen)
{
    PlugOurs("CUS31_V633", "T1");
    const QString paint = QStringLiteral("/Applications/Paint.app");
    DevInterface::CreateAppConfig(paint);
    // Taken before the edit as the value Paint's dial must keep. The all-programs dial is expected
    // to end up with the opposite one.
    const bool paintReversed = Dial0().Reverse;

    // The dial of the all-programs configuration reversed and confirmed by a press beside the editor.
    ZOptionUI* dial = KeyOf<ZPlateShortcutPage>("MKey0");
    ASSERT_NE(dial, nullptr);
    QTest::mouseClick(dial, Qt::LeftButton);
    ZDialSettingPage* editor = ZDialSettingPage::GetInstance();
    ASSERT_TRUE(editor->isVisible());
    auto* reverse = editor->findChild<ZOptionUI*>(QStringLiteral("ZDialSettingPage_COptionUI_Reverse"));
    ASSERT_NE(reverse, nullptr);
    emit reverse->clicked();
    ASSERT_TRUE(reverse->IsSelected());
    // A press on the express-key page beside the editor closes the editor and stores its edit.
    QTest::mouseClick(Page().findChild<ZPlateShortcutPage*>(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Deliver();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_NE(Dial0().Reverse, paintReversed);

    // Paint's configuration in use; the hub commits the editors when the devices go.
    DevInterface::SetCurCfg(paint);
    ZCmd::PostCmd(ZMsg::ConfigIndexChanged);
    Deliver();
    EXPECT_EQ(Dial0().Reverse, paintReversed);
    // On this command the hub commits its editors. The dial editor was closed long before, so it
    // must have nothing left to hand back.
    ZCmd::PostCmd(ZMsg::DevDisConnected);
    Deliver();
    // If Paint's dial starts as false, the edit turned the all-programs dial to true. Storing that
    // edit a second time would now hit the configuration in use and make Paint's dial true as
    // well.
    EXPECT_EQ(Dial0().Reverse, paintReversed) << "the closed edit was stored again over Paint's dial";
}

// The driver announces the pen of the first report, the device's own pen,
// which the pen list shows already: the page the user is on and the key edit
// they have open stay, and the edit is stored. Another pen takes the page.
TEST_F(OurHub, TheOwnPensAnnouncementLeavesTheOpenEditWhereItIs)
{
    PlugOurs("CUS31_V633", "T1");
    // The pen shown comes from the device's description, not from the stored list, which is what
    // makes the first announcement below a special case.
    ASSERT_EQ(ShownPens(), std::vector<int>{3});
    // Sends the announcement as a driver mail, command 273, so the proxy's handling is tested
    // along with the page's.
    auto penOfReport = [&](int pen) {
        Json::Value mail;
        mail["cmd"] = 273;
        mail["param"]["UUID"] = "T1";
        mail["param"]["PenID"] = pen;
        Drive({mail});
    };
    const char* const rounds[] = {"freshly plugged", "again, as after a pen button's release", "a later start"};
    for (const char* round : rounds) {
        SCOPED_TRACE(round);
        // Comparing the pointers is enough, since round is a copy of the array's own element. This
        // round starts with a new page and proxy, while the stored pen list stays as the earlier
        // rounds left it.
        if (round == rounds[2]) {
            Fresh();
            PlugOurs("CUS31_V633", "T1");
        }
        ZOptionUI* key = KeyOf<ZPlateShortcutPage>("HKey0");
        ASSERT_NE(key, nullptr);
        ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
        QTest::mouseClick(key, Qt::LeftButton);
        ASSERT_TRUE(editor->IsEditing());
        Sent();
        // Clears the commands sent so far, so the count of command 34 below covers the
        // announcement alone.
        m_driver.Clear();
        penOfReport(3);
        EXPECT_EQ(Page().CurrentPage(), int(ZDevDetailPage::Page_Dev));
        EXPECT_TRUE(editor->IsEditing());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(ShownPens(), std::vector<int>{3});
        std::vector<int> stored;
        ZPenList::GetPenList("CUS31_V633", stored);
        // The announcement stores the pen, and a repeated one must not add it a second time.
        EXPECT_EQ(stored, std::vector<int>{3});
        EXPECT_EQ(DevInterface::GetCurPenID(), 3);
        EXPECT_EQ(Count(Sent(), 34), 0) << "the driver knows its pen";

        // Ctrl+Z into the cleared field, kept by a press beside the editor.
        ZButton* clear = editor->findChild<ZButton*>(QStringLiteral("ZKeySettingPage_ButtonUI_ClearKeys"));
        ASSERT_NE(clear, nullptr);
        emit clear->clicked();
        // This constructor also takes native codes; 52 is passed as the scan code, with zero for
        // the native virtual key and modifiers.
        QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 52, 0, 0);
        // Sent straight to the line edit inside the key field, so the test does not depend on
        // which window has the keyboard focus.
        QApplication::sendEvent(editor->KeyInput().Field()->GetEdit(), &z);
        QTest::mouseClick(Page().findChild<ZPlateShortcutPage*>(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        Deliver();
        EXPECT_FALSE(editor->IsEditing());
        sUIShortkeyInfo stored0;
        ASSERT_TRUE(ZShell::GetHSKeyInfo(QStringLiteral("HKey0"), stored0));
        // Read back from the configuration rather than from the editor, which shows that the edit
        // was really stored. Trimming removes blanks around the key text.
        EXPECT_EQ(stored0.GetCombKeyText(false).trimmed().toStdString(), "Control+Z");
        // The next round starts from another function.
        sUIShortkeyInfo none;
        // An empty key replaces Control+Z. Otherwise the next round would find the expected text
        // already stored, even if its own edit were lost.
        ZShell::SetHSKeyInfo(QStringLiteral("HKey0"), none);
        Deliver();
    }

    // Another pen: stored, current and shown on its page, the open edit cancelled.
    ZOptionUI* key = KeyOf<ZPlateShortcutPage>("HKey0");
    ASSERT_NE(key, nullptr);
    ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
    QTest::mouseClick(key, Qt::LeftButton);
    ASSERT_TRUE(editor->IsEditing());
    // Pen 1 is new for this model, so in contrast to pen 3 it ends the open edit and takes the
    // user to the pen tab.
    penOfReport(1);
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_EQ(ShownPens(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(PenOpt(1)->IsSelected());
    EXPECT_EQ(DevInterface::GetCurPenID(), 1);
    EXPECT_EQ(Page().CurrentPage(), int(ZDevDetailPage::Page_Pen));
}

TEST_F(OurHub, TheKeyGroupIsAskedOnlyWhileTheExpressPageCanMarkIt)
{
    // Our default tablet has key groups, but its factory settings no key-group key.
    PlugOurs("CUS31_V633", "T1");
    // The query at plugging is sent even without a key-group key; what depends on such a key is
    // whether the timer keeps running.
    EXPECT_GE(Count(Sent(), 35), 1) << "asked once";
    EXPECT_FALSE(Page().KeyGroupTimer()->isActive());

    // With a key-group key it is asked while the express-key page is shown.
    sUIShortkeyInfo groupKey;
    groupKey.EKFunc = sUIShortkeyInfo::Func_KeyGroup;
    groupKey.KeyGroupNum = 1;
    ZShell::SetHSKeyInfo(QStringLiteral("HKey0"), groupKey);
    Deliver();
    // Hiding and showing makes the page decide anew whether to ask, now that HKey0 is a key-group
    // key.
    Page().hide();   // to the tray and back
    Page().show();
    Deliver();
    EXPECT_TRUE(Page().KeyGroupTimer()->isActive());
    QTest::mouseClick(Opt("Opt_Area"), Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(Page().KeyGroupTimer()->isActive()) << "another tab";
    QTest::mouseClick(Opt("Opt_Dev"), Qt::LeftButton);
    Deliver();
    EXPECT_TRUE(Page().KeyGroupTimer()->isActive());
    Page().hide();
    // Checked without a Deliver in between: the timer has to stop during the hide itself, not when
    // some later command arrives.
    EXPECT_FALSE(Page().KeyGroupTimer()->isActive()) << "hidden";
    Page().show();
    Deliver();
    ASSERT_TRUE(Page().KeyGroupTimer()->isActive());

    // The driver names the group: its key is marked and the asking ends.
    Json::Value answer;
    // Command 274 carries the driver's answer. Index 2 has to mark HKey0, which was set up above
    // with KeyGroupNum 1.
    answer["cmd"] = 274;
    answer["param"]["UUID"] = "T1";
    answer["param"]["Index"] = 2;
    Drive({answer});
    ZOptionUI* key = KeyOf<ZPlateShortcutPage>("HKey0");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->IsSelected());
    Sent();
    m_driver.Clear();
    // The timer was running before the answer came. This tick finds the answer noted, so it stops
    // the timer instead of sending another query.
    Page().OnTimeOut_QueryKeyGroupIndex();   // its next tick
    EXPECT_FALSE(Page().KeyGroupTimer()->isActive());
    EXPECT_EQ(Count(Sent(), 35), 0);
}

TEST_F(OurHub, DriverMailsWithExtremeNumbersAreHandledSafely)
{
    // These cover both ends of int, both ends of 64 bits, a negative number, a double beyond any
    // integer and a number given as text. JsonCpp's asInt fails on values outside int and on
    // strings, by default with an exception, so each must be read with care.
    const Json::Value extremes[] = {Json::Value(INT_MIN), Json::Value(INT_MAX), Json::Value(Json::Int64(INT64_MIN)),
                                    Json::Value(Json::UInt64(UINT64_MAX)), Json::Value(-1), Json::Value(1e300),
                                    Json::Value("7")};
    // Devices whose descriptions carry them, each shown on the device, area and pen tabs.
    int n = 0;
    for (const Json::Value& x : extremes) {
        SCOPED_TRACE(x.toStyledString());
        // A new id for each value, X1 to X7, makes every description that of a newly plugged
        // device and not an update of the last one.
        const QString id = QStringLiteral("X%1").arg(++n);
        Json::Value d = OurModels::Description("CUS31_V633", id);
        for (const char* number : {"maxX", "maxY", "maxP", "hbtnNum", "sbtnNum", "pbtnNum"})
            d["param"][number] = x;
        // Goes into the first dial's entry, so the extreme also reaches the code that reads the
        // dials' type and group count.
        d["param"]["MKeyCfg"][0]["MKeyType"] = x;
        d["param"]["MKeyCfg"][0]["FuncGroupCount"] = x;
        Plug({d});
        // Each tab is shown and the pen reloaded, so the numbers are used for drawing and layout
        // too and not merely stored.
        for (int page : {ZDevDetailPage::Page_Area, ZDevDetailPage::Page_Pen}) {
            Page().TabCtrl()->ShowPage(page);
            ZCmd::PostCmd(ZMsg::ReLoadPen);
            Deliver();
        }
        // A pressure preset that bends the curve, then the sample drawn from it.
        auto* preset = Page().findChild<ZButton*>(QStringLiteral("ZPressurePage_ZButtonUI_Pressure1"));
        ASSERT_NE(preset, nullptr);
        QTest::mouseClick(preset, Qt::LeftButton);
        Deliver();
        Page().TabCtrl()->ShowPage(ZDevDetailPage::Page_Dev);
        // Surviving is most of the test. The UUID shows in addition that the device was accepted
        // and is still the current one.
        EXPECT_EQ(DevInterface::GetCurTabletInfo().UUID, id);
    }

    // The device's mails, every number of each at each extreme.
    PlugOurs("CUS31_V633", "T1");
    sUITabletConfig config;
    ASSERT_TRUE(DevInterface::GetTabletConfig(config));
    // With the key view option on, a key press mail goes on to the key view instead of ending at
    // the option check, so its numbers are used there too.
    config.TabFuncOpts |= sUITabletConfig::OptBit(sUITabletConfig::TabOpt_KeyView);
    DevInterface::UsingConfig(config, false);
    struct Mail {
        int cmd;
        std::vector<const char*> numbers;
    };
    // Each entry names a driver command and the number fields it carries. 275 and 276 have none,
    // so for them the loop repeats the same plain mail; all together that is 12 commands times 7
    // values, or 84 mails.
    const Mail mails[] = {{261, {"PowerRate", "PowerStatus"}}, {263, {"mkeyNum"}}, {268, {"ptX", "ptY"}},
                          {269, {"KeyGroupNum"}},          {270, {"VKeyBoardNum"}}, {271, {"HKeyNum"}},
                          {272, {"PreciseV"}},             {273, {"PenID"}},       {274, {"Index"}},
                          {275, {}},                       {276, {}},              {277, {"DormantTime"}}};
    for (const Mail& m : mails) {
        for (const Json::Value& x : extremes) {
            SCOPED_TRACE(std::to_string(m.cmd) + " " + x.toStyledString());
            Json::Value mail;
            mail["cmd"] = m.cmd;
            mail["param"]["UUID"] = "T1";
            mail["param"]["appPath"] = "";
            mail["param"]["show"] = 1;
            // All numbers of a mail take the same extreme at once, while the fields set above stay
            // ordinary, so the mail still belongs to the current device.
            for (const char* number : m.numbers)
                mail["param"][number] = x;
            Drive({mail});
            // Hidden after every mail, so that a precise mode window opened by one of them does
            // not stay up during the next.
            ZPreciseModeWnd::GetInstance()->hide();
            EXPECT_EQ(DevInterface::GetCurTabletInfo().UUID, "T1");
        }
    }
}

} // namespace
