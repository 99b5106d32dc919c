// The express-key page's switches, device status column and key groups, and
// how the page looks for a tablet and a pen display.
#include "tests/pages/keys/ExpressPageFixture.h"

#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZProgressBar.h"

#include <QDesktopServices>
#include <climits>
#include <QUrl>

namespace {

int Count(const std::vector<int>& v, int x) { return int(std::count(v.begin(), v.end(), x)); }

// Records the addresses the guide button opens.
struct UrlSink : QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot, because setUrlHandler is given the method by name and Qt looks it up
    // through the meta object.
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

// Clicks each switch off and on again and checks three results per click: the stored option, one
// UIConfigChanged and the mails to the driver.
TEST_F(ExpressPage, SwitchesStoreTheirOptionAndMailAsTheShellDoes)
{
    PlugModel("CUS31_V633", {"bMultimedia", "bIsTouchMonitor"}, 8, 4);
    struct Case {
        const char* name;
        sUITabletConfig::emTabFuncOpt option;
        std::vector<int> offMails, onMails;   // mails after turning off, then on
    };
    // The numbers are mail types. Hard keys and dials send the same 27 both ways, soft keys send
    // none of the watched mails, and multimedia and touch use one type for off and another for on,
    // such as 24 and 25.
    const Case cases[] = {
        {"COptionUI_HardShortcutKey", sUITabletConfig::TabOpt_HKey, {27}, {27}},   // first dial is a dial
        {"COptionUI_UsingComplexKey", sUITabletConfig::TabOpt_MKey, {27}, {27}},
        {"COptionUI_SoftShortcutKey", sUITabletConfig::TabOpt_SKey, {}, {}},
        {"COptionUI_Multimedia", sUITabletConfig::TabOpt_Multimedia, {24}, {25}},
        {"COptionUI_UsingTouchMonitor", sUITabletConfig::TabOpt_TouchScreen, {29}, {28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZOptionUI* sw = Opt(c.name);
        ASSERT_TRUE(sw && sw->IsSelected());
        // Off comes first because the switch was just found to be on, and each pass is a single
        // click.
        for (bool on : {false, true}) {
            // Emptied before each click, so the mails of turning off are not counted again when
            // turning on.
            Sent();
            m_driver.Clear();
            m_bus->seen.clear();
            Click(sw);
            EXPECT_EQ(sw->IsSelected(), on);
            EXPECT_EQ(Config().IsEnable(c.option), on);
            const std::vector<int> sent = Sent();
            EXPECT_EQ(m_bus->Count(ZMsg::UIConfigChanged), 1);
            // These types alone are compared; other mails that a click may cause, such as the
            // reload, do not fail the test.
            for (int mail : {24, 25, 27, 28, 29}) {
                const std::vector<int>& expected = on ? c.onMails : c.offMails;
                EXPECT_EQ(Count(sent, mail), Count(expected, mail)) << "mail " << mail << (on ? " on" : " off");
            }
        }
    }
}

TEST_F(ExpressPage, SwitchesShowAndHideTheirKeys)
{
    PlugModel("CUS31_V633", {}, 8, 4);
    // HKey1 becomes a key-group key, which follows another rule than HKey0 when the hard keys are
    // turned off.
    SetKeys({{"HKey1", Func(0x20000000, 0)}});
    Command(ZMsg::DevConfigChanged);
    // Both states are needed, since a key-group key is disabled but not hidden when its switch is
    // off. isHidden reads the widget's own flag and not whether its parents show.
    auto shown = [&](const QString& key) { return !Key(key)->isHidden() && Key(key)->isEnabled(); };
    EXPECT_TRUE(shown("HKey0") && shown("SKey0") && shown("MKey0"));

    Click(Opt("COptionUI_HardShortcutKey"));
    EXPECT_TRUE(Key("HKey0")->isHidden());
    // Hard keys vanish with their switch, but a key-group key keeps its place and just cannot be
    // used.
    EXPECT_FALSE(Key("HKey1")->isHidden()) << "a key-group key stays";
    EXPECT_FALSE(Key("HKey1")->isEnabled());
    EXPECT_TRUE(shown("SKey0"));
    Click(Opt("COptionUI_SoftShortcutKey"));
    EXPECT_TRUE(Key("SKey0")->isHidden());
    Click(Opt("COptionUI_UsingComplexKey"));
    EXPECT_TRUE(Key("MKey0")->isHidden());
    // Turned on while the other two switches are still off, so each switch has to act on its own
    // kind of key.
    Click(Opt("COptionUI_HardShortcutKey"));
    EXPECT_TRUE(shown("HKey0"));
}

TEST_F(ExpressPage, DeviceDecidesWhichSwitchesShow)
{
    struct Case {
        const char* what;
        const char* model;
        std::vector<const char*> flags;
        int hard, soft, firstDial;
        std::vector<const char*> visible;
        const char* dialText;
    };
    // The last three numbers are hard keys, soft keys and the type of the first dial. The dial
    // switch takes its text from that type: 64 gives Scroller and 4 gives Dial. The last row has
    // four hard keys and still shows no switch, so a key count alone does not decide.
    const Case cases[] = {
        {"tablet with everything", "CUS31_V633", {"bMultimedia", "bIsTouchMonitor"}, 8, 4, 64,
         {"COptionUI_HardShortcutKey", "COptionUI_UsingComplexKey", "COptionUI_SoftShortcutKey",
          "COptionUI_Multimedia", "COptionUI_UsingTouchMonitor"},
         "启用Scroller"},
        {"hard keys and a dial only", "CUS47_V627", {}, 4, 0, 4, {"COptionUI_HardShortcutKey", "COptionUI_UsingComplexKey"},
         "启用Dial"},
        {"no dial in the layout", "PELLAN_M160", {"bIsTouchMonitor"}, 6, 0, 0,
         {"COptionUI_HardShortcutKey", "COptionUI_UsingTouchMonitor"}, nullptr},
        {"hard-key switch hidden by the catalogue", "PELLAN_B100", {}, 4, 0, 0, {}, nullptr},
    };
    const char* const all[] = {"COptionUI_HardShortcutKey", "COptionUI_UsingComplexKey", "COptionUI_SoftShortcutKey",
                               "COptionUI_Multimedia", "COptionUI_UsingTouchMonitor"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugModel(c.model, c.flags, c.hard, c.soft, c.firstDial);
        for (const char* name : all) {
            // Looks the name up in the case's list. Switches missing from the list must be hidden,
            // so one that shows by mistake fails too.
            const bool expected = std::find_if(c.visible.begin(), c.visible.end(), [&](const char* v) {
                                      return QLatin1String(v) == QLatin1String(name);
                                  }) != c.visible.end();
            EXPECT_EQ(!Opt(name)->isHidden(), expected) << name;
        }
        EXPECT_TRUE(Widget("SpaceName_Dormant")->isHidden());
        if (c.dialText) {
            ZOptionUI* dial = Opt("COptionUI_UsingComplexKey");
            // The expected text holds Chinese characters in UTF-8, which fromUtf8 decodes whatever
            // the locale is.
            EXPECT_EQ(dial->m_strText, QString::fromUtf8(c.dialText));
            EXPECT_EQ(dial->toolTip(), dial->m_strText);
        }
    }
}

// Loading a configuration sends the device its options again. The first half relies on defaults,
// the second stores the opposite values and expects the mails to follow.
TEST_F(ExpressPage, LoadingResendsTheDeviceOptions)
{
    PlugModel("CUS31_V633", {"bMultimedia"}, 8, 4);   // catalogue: multimedia
    Sent();
    m_driver.Clear();
    Command(ZMsg::DevConfigChanged);
    std::vector<int> sent = Sent();
    EXPECT_EQ(Count(sent, 27), 1) << "no stored dial counts as a dial";
    EXPECT_EQ(Count(sent, 25), 1) << "multimedia on";
    EXPECT_EQ(Count(sent, 35), 1) << "key groups asked";

    // Changes are made on a copy and take effect with UsingConfig below.
    sUITabletConfig config = Config();
    sUIMKeyInfo strip = ZPlateShortcutPage::DefaultDial();
    strip.MKeyType = sUIMKeyInfo::Type_TouchStrip;
    config.SetMKeyInfo(QStringLiteral("MKey0"), strip);
    config.Enable(sUITabletConfig::TabOpt_Multimedia, false);
    DevInterface::UsingConfig(config, false);
    // Storing may send mails too, so they are taken out before the command whose mails are
    // counted.
    Sent();
    m_driver.Clear();
    Command(ZMsg::DevConfigChanged);
    sent = Sent();
    // Mail 27 goes with a first dial that is a dial; a touch strip gets none.
    EXPECT_EQ(Count(sent, 27), 0);
    EXPECT_EQ(Count(sent, 24), 1) << "multimedia off";
}

// The column grows with what it shows and moves up by half of that, which keeps its middle in
// place.
TEST_F(ExpressPage, StatusColumnFollowsBatteryAndBluetooth)
{
    ZVBoxUI* column = m_page->StatusColumn();
    EXPECT_EQ(column->GetFixedXY(), ZQX::POINT(-28, 190)) << "before the first device";
    struct Case {
        const char* what;
        std::vector<const char*> flags;
        bool battery, bluetooth;
        int height, y;
    };
    // Battery and Bluetooth add 32 pixels each to a base of 48, giving 80 with one and 112 with
    // both. The middle stays at 241 in all three rows: 185 + 56, 217 + 24 and 201 + 40.
    const Case cases[] = {
        {"battery and Bluetooth", {"bBattery", "BluetoothConnected"}, true, true, 112, 185},
        {"cable only", {}, false, false, 48, 217},
        {"Bluetooth without a battery", {"BluetoothConnected"}, false, true, 80, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugModel("CUS47_V627", c.flags, 4);
        EXPECT_EQ(!m_page->Battery()->isHidden(), c.battery);
        EXPECT_EQ(!m_page->BluetoothIcon()->isHidden(), c.bluetooth);
        // The space above the Bluetooth icon goes with it, the one below with the battery.
        EXPECT_EQ(!Widget("SpaceName_Battery")->isHidden(), c.bluetooth);
        EXPECT_EQ(!Widget("SpaceName_BlueTooth")->isHidden(), c.battery);
        EXPECT_EQ(column->height(), c.height);
        EXPECT_EQ(column->GetFixedXY(), ZQX::POINT(-28, c.y));
        EXPECT_EQ(column->width(), 40);
    }
}

// Follows a power report into the bar's value, its tool tip and its image.
TEST_F(ExpressPage, BatteryReport)
{
    PlugModel("CUS47_V627", {"bBattery"}, 4);
    ZHProgressBar* battery = m_page->Battery();
    struct Case {
        const char* json;
        unsigned value;
        const char* tip;
        const char* image;
    };
    // A rate of 150 is cut to 100 for the bar, while the tool tip repeats the reported number. The
    // third report has no UUID and is still taken, and its PowerStatus of 1 selects the other
    // image.
    const Case cases[] = {
        {R"({"UUID":"dev-1","PowerRate":57})", 57, "57%", "battery.png"},
        {R"({"UUID":"dev-1","PowerRate":150})", 100, "150%", "battery.png"},
        {R"({"PowerRate":30,"PowerStatus":1})", 30, "30%", "battery_c.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Json::Value json;
        ASSERT_TRUE(Json::Reader().parse(c.json, json));
        Command(ZMsg::PowerInfo, json);
        EXPECT_EQ(battery->GetValue(), c.value);
        EXPECT_EQ(battery->toolTip(), c.tip);
        EXPECT_EQ(*battery->m_NormalImg.m_pImg, ZResLoader::GetImg(QLatin1String(c.image)));
    }
}

TEST_F(ExpressPage, GuideButtonOpensTheManual)
{
    Json::Value brand;
    brand["BrandName"] = "Pellan";
    brand["CustomerCode"].append("CUS");
    brand["RegDisplayVersion"] = "1.0.0";
    brand["Url_Manual_CN"] = "https://manual.example/cn";
    brand["Url_Manual_EN"] = "https://manual.example/en";
    AppConfig::Init(brand);
    // An empty address here would make the comparison at the end pass or fail for the wrong
    // reason.
    ASSERT_FALSE(AppConfig::GetUrl_Manual().isEmpty());
    UrlSink sink;
    // Both schemes are caught, so the test does not start a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "Open");
    ZButton* guide = m_page->findChild<ZButton*>("ZButtonUI_Guide");
    ASSERT_TRUE(guide);
    // Emits the signal directly, so the test covers the page's reaction and not the button's mouse
    // handling.
    emit guide->Clicked(guide);
    // Removed before the next ASSERT, which leaves the test when it fails and would otherwise keep
    // the handlers set with the sink gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(sink.opened.size(), 1);
    EXPECT_EQ(sink.opened.front(), QUrl(AppConfig::GetUrl_Manual()));
}

TEST_F(ExpressPage, SleepTimeRowOffersSixEntriesAndStaysHidden)
{
    ZCombUI* combo = m_page->SleepTimeCombo();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->GetList().GetItemCount(), 6);
    EXPECT_EQ(combo->GetCurSel(), 0);
    // A plugged device must not bring the row into view either.
    PlugModel("PELLAN_M160");
    EXPECT_TRUE(Widget("SpaceName_Dormant")->isHidden());
}

// The device reports its key group counted from 1, the program counts from 0. A report marks the
// key that selects the group and makes that group current, and it also answers the pending query.
TEST_F(ExpressPage, ReportedKeyGroupIsMarked)
{
    PlugModel("CUS31_V633");
    // HKey2 stands for group 0 and HKey4 for group 1, so the marked key tells which group was
    // taken.
    SetGroupKeys({{"HKey2", Func(0x20000000, 0)}, {"HKey4", Func(0x20000000, 1)}});
    RebuildKeys();
    const QString id = DevInterface::GetCurTabletInfo().UUID;
    g_Respond_QueryKeyGroupIndex = 0;
    // Index is passed on as the device would send it: 2 means group 1, 3 means group 2, which no
    // key here selects, and 0 names no group. INT_MIN is among the values because taking 1 from it
    // does not fit an int.
    auto report = [&](const QString& uuid, int index) {
        Json::Value json;
        json["UUID"] = uuid.toStdString();
        json["Index"] = index;
        Command(ZMsg::CurKeyGroupIndex, json);
    };

    // An answer naming no group, or a group no key shows, marks nothing; the
    // hub stops asking all the same.
    for (int index : {3, 0, -1, INT_MIN}) {
        // Set back for each value, so the 1 expected below comes from this report and not from the
        // one before.
        g_Respond_QueryKeyGroupIndex = 0;
        report(id, index);
        EXPECT_EQ(g_Respond_QueryKeyGroupIndex, 1) << index;
        EXPECT_FALSE(Key("HKey2")->IsSelected() || Key("HKey4")->IsSelected()) << index;
        EXPECT_EQ(DevInterface::GetCurKeyGroup(), 0) << index;
    }

    g_Respond_QueryKeyGroupIndex = 0;
    report(id, 2);   // counted from 1: group 1
    EXPECT_TRUE(Key("HKey4")->IsSelected());
    EXPECT_FALSE(Key("HKey2")->IsSelected());
    EXPECT_EQ(g_Respond_QueryKeyGroupIndex, 1);
    EXPECT_EQ(DevInterface::GetCurKeyGroup(), 1);

    report(id, 1);
    EXPECT_TRUE(Key("HKey2")->IsSelected());
    EXPECT_FALSE(Key("HKey4")->IsSelected()) << "one group marked at a time";
    EXPECT_EQ(DevInterface::GetCurKeyGroup(), 0);

    // A report for another model changes nothing here.
    Drive({List({{id, "CUS31_V633"}, {"dev-9", "PELLAN_M160"}}), Describe("dev-9", "PELLAN_M160")});
    // Both devices are listed now, but the report is of use here only while the first one is still
    // current.
    ASSERT_EQ(DevInterface::GetCurTabletInfo().UUID, id);
    // If this report were taken, index 2 would move the mark to HKey4 and make group 1 current.
    report("dev-9", 2);
    EXPECT_TRUE(Key("HKey2")->IsSelected());
    EXPECT_EQ(DevInterface::GetCurKeyGroup(), 0);
}

// Here the user changes the group on the device itself: the page stores it, moves the mark,
// announces it and keeps an open tip on its key.
TEST_F(ExpressPage, KeyGroupChangedOnTheDevice)
{
    PlugModel("CUS31_V633");
    SetGroupKeys({{"HKey2", Func(0x20000000, 0)}, {"HKey4", Func(0x20000000, 1)}});
    RebuildKeys();
    const QString id = DevInterface::GetCurTabletInfo().UUID;
    // The tip over a key follows the group.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Key("HKey0"), &enter);
    ASSERT_TRUE(m_page->KeyTip().tab->isVisible());

    m_bus->seen.clear();
    Json::Value json;
    json["UUID"] = id.toStdString();
    // Counted from 0, unlike Index in the report of the current group: 1 is group 1, the one HKey4
    // selects.
    json["KeyGroupNum"] = 1;
    Command(ZMsg::SelectKeyGroup, json);
    EXPECT_EQ(IEKeySetting::GetKeyCfgGroupNum("CUS31_V633"), 1);
    EXPECT_TRUE(Key("HKey4")->IsSelected());
    EXPECT_EQ(m_bus->Count(ZMsg::UIConfigChanged), 1);
    ASSERT_EQ(m_bus->Count(ZMsg::UpdateKeyViewWnd), 1);
    // The view window's command carries the device's own parameters unchanged.
    EXPECT_EQ(m_bus->Last(ZMsg::UpdateKeyViewWnd)->param.vParam, json);
    EXPECT_TRUE(m_page->KeyTip().tab->isVisible());
    // The tip must still point at the button that is on the page now, or it would describe a key
    // that is gone.
    EXPECT_EQ(m_page->KeyTip().key.data(), Key("HKey0"));
}

TEST_F(ExpressPage, ScreenshotsOfATabletAndAPenDisplay)
{
    struct Shot {
        const char* model;
        std::vector<const char*> flags;
        int hard, soft;
        const char* name;
    };
    const Shot shots[] = {
        {"CUS31_V633", {"bMultimedia", "bBattery", "BluetoothConnected"}, 8, 4, "tablet"},
        {"PELLAN_M160", {"bIsTouchMonitor"}, 6, 0, "pen_display"},
    };
    // Skin 1 gives the dark pictures and 0 the light ones; the light skin comes last.
    for (int skin : {1, 0}) {
        UseSkin(skin);
        for (const Shot& s : shots) {
            // Plugged again under each skin, and the power report and hover below are repeated for
            // each picture too.
            PlugModel(s.model, s.flags, s.hard, s.soft);
            Json::Value power;
            power["PowerRate"] = 64;
            Command(ZMsg::PowerInfo, power);
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(Key("HKey1"), &enter);
            // Set by hand, so the picture shows the key in this status without a real pointer over
            // it.
            Key("HKey1")->m_nStatus = 1;
            // repaint draws at once, while update would wait for the event loop.
            m_page->repaint();
            PageFixtureOf<ProxyFixture>::Shot(
                *m_page, QStringLiteral("express_keys_%1_%2").arg(s.name, skin ? "dark" : "light"),
                QString());
            EXPECT_TRUE(m_page->KeyTip().tab->isVisible());
        }
    }
}

#include "test_plate_shortcut_status.moc"
