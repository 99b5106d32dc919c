#include "pages/keys/ZModWnd.h"

#include "tests/pages/keys/KeyWindowFixture.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "skin/ZButton.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class LayoutWindow : public KeyWindowFixture {
protected:
    void SetUp() override
    {
        KeyWindowFixture::SetUp();
        delete ZModWnd::GetInstance(); // a new window for every test
        m_wnd = ZModWnd::GetInstance();
        Flush();
        m_driver.Clear();
    }
    void TearDown() override
    {
        delete m_wnd;
        KeyWindowFixture::TearDown();
    }

    // Posts a device command as the proxy does and lets it arrive.
    void Post(const QString& name, const Json::Value& param = Json::Value())
    {
        ZCmd::PostCmd(name, sCmdParam(0, 0, param));
        Deliver();
    }
    int Buttons(const char* name) const
    {
        return m_wnd->LayoutControl()->findChildren<ZOptionUI*>(QString::fromLatin1(name)).size();
    }

    ZModWnd* m_wnd = nullptr;
};

// Nothing in the program shows the window: it only keeps a copy of the
// current device's layout.
TEST_F(LayoutWindow, FollowsTheDeviceWithoutEverShowing)
{
    EXPECT_FALSE(m_wnd->isVisible());
    EXPECT_EQ(m_wnd->size(), QSize(360, 360));
    Plug({{"dev-1", kTablet}});
    for (const QString& cmd : {ZMsg::DevConnected, ZMsg::ConfigIndexChanged, ZMsg::DevConfigChanged}) {
        SCOPED_TRACE(cmd.toStdString());
        Post(cmd);
        EXPECT_FALSE(m_wnd->isVisible());
        EXPECT_EQ(m_wnd->LayoutName(), kTablet);
    }
    sDevLayout layout;
    ASSERT_TRUE(IDevLayout::GetDevMarkInfo(kTablet, layout));
    EXPECT_EQ(m_wnd->size(), QSize(layout.width, layout.height));
    EXPECT_EQ(m_wnd->LayoutControl()->size(), QSize(layout.width, layout.height));
    EXPECT_EQ(Buttons("COptionUI_TabletKey_H"), 8);
    EXPECT_EQ(Buttons("COptionUI_TabletKey_M"), 2);
    ASSERT_TRUE(m_wnd->EmptyOption());
    EXPECT_FALSE(m_wnd->EmptyOption()->isVisibleTo(m_wnd));

    // A click only marks the key: no editor, nothing stored.
    m_wnd->show();
    auto* key = m_wnd->LayoutControl()->findChild<ZOptionUI*>("COptionUI_TabletKey_H");
    ASSERT_TRUE(key);
    const Json::Value before = IEKeySetting::Root();
    QTest::mouseClick(key, Qt::LeftButton);
    Deliver();
    EXPECT_TRUE(key->IsSelected());
    EXPECT_FALSE(ZKeySettingPage::GetInstance()->isVisible());
    EXPECT_EQ(IEKeySetting::Root(), before);
    m_wnd->hide();

    // Another device's layout replaces the keys.
    Plug({{"dev-2", kNoKeys}});
    Post(ZMsg::DevConnected);
    EXPECT_EQ(m_wnd->LayoutName(), kNoKeys);
    EXPECT_EQ(m_wnd->size(), QSize(300, 200));
    EXPECT_EQ(Buttons("COptionUI_TabletKey_H"), 0);
    EXPECT_FALSE(m_wnd->isVisible());
}

TEST_F(LayoutWindow, KeyPadsChangeNothing)
{
    for (const char* pad : {"PELLAN_V612", "PELLAN_V618", "PELLAN_V65D", "PELLAN_V604"}) {
        SCOPED_TRACE(pad);
        Plug({{QStringLiteral("pad-") + pad, pad}});
        ASSERT_EQ(DevInterface::GetCurTabletInfo().sDevType, pad);
        Post(ZMsg::DevConnected);
        Post(ZMsg::DevConfigChanged);
        EXPECT_TRUE(m_wnd->LayoutName().isEmpty());
        EXPECT_EQ(m_wnd->size(), QSize(360, 360));
    }
}

// The window only loads: a configuration that cannot be read is left as it
// is, and no configuration change is announced.
TEST_F(LayoutWindow, RepairsNothing)
{
    Plug({{"dev-1", kTablet}});
    IEKeySetting::Root().removeMember(kTablet);
    const Json::Value before = IEKeySetting::Root();
    m_bus->seen.clear();
    sCmdParam none;
    m_wnd->OnCmd(ZMsg::DevConnected, none);
    Deliver();
    EXPECT_EQ(IEKeySetting::Root(), before);
    EXPECT_EQ(m_bus->Count(ZMsg::DevConfigChanged), 0);
    EXPECT_EQ(m_bus->Count(ZMsg::UIConfigChanged), 0);
    EXPECT_EQ(m_wnd->LayoutName(), kTablet) << "the layout still loads";
}

TEST_F(LayoutWindow, AsksForTheKeyGroupOfModelsWithKeyGroups)
{
    const struct {
        const char* model;
        size_t asks;
    } cases[] = {{kGroups, 3}, {kWide, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Plug({{c.model, c.model}});
        Flush();
        m_driver.Clear();
        // Commands that carry the express-key page's own mark count too.
        sCmdParam mark(0, 0, Json::Value("MsgFrom:ZPlateShortcutPage"));
        for (const QString& cmd : {ZMsg::DevConnected, ZMsg::ConfigIndexChanged, ZMsg::DevConfigChanged})
            m_wnd->OnCmd(cmd, mark);
        Flush();
        EXPECT_EQ(m_driver.MailsOf(35).size(), c.asks);
    }
}

// A layout of 600 x 400 sizes the window, but showing centres it as the
// 360 x 360 window it was built as.
TEST_F(LayoutWindow, ShowCentresAsBuiltAndHideTellsTheDriver)
{
    Plug({{"dev-1", kWide}});
    Post(ZMsg::DevConnected);
    ASSERT_EQ(m_wnd->size(), QSize(600, 400));

    Json::Value show;
    show["UUID"] = "dev-1";
    show["appPath"] = "";
    show["mkeyNum"] = 0;
    show["show"] = true;
    sCmdParam param(0, 0, show);
    m_wnd->OnKeyDown(param);
    EXPECT_TRUE(m_wnd->isVisible());
    EXPECT_EQ(m_wnd->size(), QSize(600, 400));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(m_wnd->pos(), ZMuxFuncIndexWnd::CentredPos(screen, QSize(360, 360)));
    EXPECT_TRUE(m_wnd->Timer().isActive());
    EXPECT_EQ(m_wnd->Timer().interval(), 1000);

    // The fourth tick stops the timer; the window stays.
    m_wnd->Timer().stop();
    m_wnd->Timer().start();
    for (int tick = 1; tick <= 4; ++tick) {
        Expire(m_wnd->Timer());
        EXPECT_EQ(m_wnd->Timer().isActive(), tick < 4) << tick;
    }
    EXPECT_TRUE(m_wnd->isVisible());
    Flush();
    EXPECT_TRUE(m_driver.MailsOf(38).empty());

    show["show"] = false;
    sCmdParam hide(0, 0, show);
    m_wnd->OnKeyDown(hide);
    EXPECT_FALSE(m_wnd->isVisible());
    EXPECT_FALSE(m_wnd->Timer().isActive());
    Flush();
    EXPECT_EQ(m_driver.MailsOf(38).size(), 1u);

    // Destroying the window tells the driver too.
    delete m_wnd;
    m_wnd = nullptr;
    Flush();
    EXPECT_EQ(m_driver.MailsOf(38).size(), 2u);
    m_wnd = ZModWnd::GetInstance();
    EXPECT_NE(m_wnd, nullptr);
}

TEST_F(LayoutWindow, ExitLeavesTheBusAndCloses)
{
    m_wnd->show();
    sCmdParam none;
    m_wnd->OnCmd(ZMsg::MsgType_Exit, none);
    EXPECT_FALSE(m_wnd->isVisible());
    Plug({{"dev-1", kTablet}});
    Post(ZMsg::DevConnected);
    EXPECT_TRUE(m_wnd->LayoutName().isEmpty()) << "no longer on the bus";
}
