#include "pages/keys/ZKeyViewWnd.h"

#include "tests/pages/keys/KeyWindowFixture.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "pages/keys/ZKeyButtons.h"
#include "platform/sim/ZPlatClock.h"
#include "settings/catalog/IDevLayout.h"
#include "skin/ZButton.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace {

const QString kPaint = QStringLiteral("/Applications/Paint.app");
const QString kWriter = QStringLiteral("/Applications/Writer.app");

} // namespace

class KeyView : public KeyWindowFixture {
protected:
    void SetUp() override
    {
        KeyWindowFixture::SetUp();
        // The window hides by the program's clock, held here: only a test
        // that moves it sees the window go.
        ZPlatClock::SetFixed(1000000);
        delete ZKeyViewWnd::GetInstance(); // every test starts with a new window
        m_view = ZKeyViewWnd::GetInstance();
        Plug({{"dev-1", kTablet}, {"dev-2", kNoKeys}});
        IDevLayout::GetDevMarkInfo(kTablet, m_layout);
        ASSERT_EQ(m_layout.HKeys.size(), 8u);
        ASSERT_EQ(m_layout.MKeys.size(), 2u);
    }
    void TearDown() override
    {
        delete m_view;
        ZPlatClock::UseRealTime();
        KeyWindowFixture::TearDown();
    }

    ZOptionUI* HKey(int i) const { return m_view->KeyArea()->findChild<ZOptionUI*>(ZKeyViewWnd::HKeyItemName(i)); }
    ZOptionUI* MKey(int i) const { return m_view->KeyArea()->findChild<ZOptionUI*>(ZKeyViewWnd::MKeyItemName(i)); }
    // The label beside a key picture: the area's label on the picture's row, right of it.
    ZLabelUI* LabelOf(const QWidget* item) const
    {
        for (ZLabelUI* label : m_view->KeyArea()->findChildren<ZLabelUI*>())
            if (label->geometry().top() == item->geometry().top() && label->x() > item->geometry().right())
                return label;
        return nullptr;
    }
    std::vector<ZOptionUI*> Selected() const
    {
        std::vector<ZOptionUI*> on;
        for (ZOptionUI* o : m_view->KeyArea()->findChildren<ZOptionUI*>())
            if (o->IsSelected())
                on.push_back(o);
        return on;
    }
    void Command(const QString& name, const Json::Value& param = Json::Value())
    {
        sCmdParam p(0, 0, param);
        ZCmd::SendCmd(name, p);
    }
    // The hide timer's time has passed by the program's clock and it ticks.
    void TimeOut()
    {
        ZPlatClock::Advance(ZKeyViewWnd::kHideMs);
        Expire(m_view->HideTimer());
    }
    static QSize StatusImageSize(IDevLayout::emKeyType kind, int index)
    {
        std::unique_ptr<QImage> img(ZDevImgMng::LoadImg(IDevLayout::FindStatuImg(kTablet, kind, index)));
        return img->size();
    }

    ZKeyViewWnd* m_view = nullptr;
    sDevLayout m_layout;
};

TEST_F(KeyView, ShowsTheDeviceKeysWithTheirFunctionsForTheApplication)
{
    Assign(kTablet, kPaint, "HKey1", sUIShortkeyInfo::Func_None, "Undo");
    Assign(kTablet, kPaint, "HKey6", sUIShortkeyInfo::Func_None, "Brush");
    m_view->ShowKeyView("dev-1", kPaint, 1);
    ASSERT_TRUE(m_view->isVisible());
    EXPECT_TRUE(m_view->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Keys from y 40 to 460: their extent plus the frame.
    EXPECT_EQ(m_view->size(), QSize(ZKeyViewWnd::kWidth, 420 + 80));
    EXPECT_EQ(m_view->HideTimer().interval(), ZKeyViewWnd::kHideMs);
    // At the right of the screen: the middle, where the key-value overlay
    // shows the device, stays in view.
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(m_view->geometry().contains(desktop.center())) << "over the middle of the screen";
    EXPECT_EQ(ZKeyViewWnd::DefaultPos(QRect(0, 0, 1920, 1080), QSize(212, 500)), QPoint(1920 - 40 - 212, 290));
    EXPECT_TRUE(m_view->HideTimer().isActive());

    // One disabled picture per key, placed as on the device with the
    // top-left-most key 20 pixels into the area.
    const QPoint shift(20 - 40, 20 - 40);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ZOptionUI* key = HKey(i);
        ASSERT_TRUE(key);
        EXPECT_FALSE(key->isEnabled());
        EXPECT_EQ(key->geometry(), ZKeyButtons::ButtonRect(m_layout.HKeys[i].Pos, StatusImageSize(IDevLayout::KeyType_HKey, i))
                                       .translated(shift));
        ZLabelUI* label = LabelOf(key);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->m_strText.contains("Undo"), i == 1) << label->m_strText.toStdString();
        EXPECT_EQ(label->m_strText.contains("Brush"), i == 6);
        EXPECT_EQ(label->geometry().left(), m_layout.HKeys[i].Pos.right + 10 + shift.x());
        EXPECT_TRUE(label->m_bElideText);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(MKey(i)) << i;
        EXPECT_TRUE(LabelOf(MKey(i))) << i;
    }
    EXPECT_EQ(Selected(), std::vector<ZOptionUI*>{HKey(1)});

    // Before the first drag or close it opens at the right of the primary
    // screen, 40 pixels in, its height centred.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(m_view->pos(), QPoint(screen.right() + 1 - 40 - ZKeyViewWnd::kWidth,
                                    screen.top() + (screen.height() - ZKeyViewWnd::kInitialHeight) / 2));
}

TEST_F(KeyView, ASecondPressMovesTheHighlightWithoutRebuilding)
{
    m_view->ShowKeyView("dev-1", kPaint, 1);
    QPointer<ZOptionUI> first = HKey(1);
    m_view->HideTimer().stop();
    m_view->ShowKeyView("dev-1", kPaint, 4);
    EXPECT_TRUE(first) << "same application, layout and key group: no rebuild";
    EXPECT_EQ(Selected(), std::vector<ZOptionUI*>{HKey(4)});
    EXPECT_TRUE(m_view->HideTimer().isActive()) << "the press restarts the timer";

    // Another application rebuilds the labels with its functions.
    Assign(kTablet, kWriter, "HKey4", sUIShortkeyInfo::Func_None, "Bold");
    m_view->ShowKeyView("dev-1", kWriter, 4);
    EXPECT_FALSE(first);
    ASSERT_TRUE(HKey(4));
    EXPECT_TRUE(LabelOf(HKey(4))->m_strText.contains("Bold"));
    EXPECT_EQ(Selected(), std::vector<ZOptionUI*>{HKey(4)});
}

// Keys that switch key groups or have no button on the device picture are
// left out; the keys after them keep their layout indexes.
TEST_F(KeyView, KeysWithoutAPictureAreLeftOut)
{
    const struct {
        uint32_t func;
        bool shown;
    } cases[] = {{sUIShortkeyInfo::Func_NextKeyGroup, false}, {sUIShortkeyInfo::Func_PrevKeyGroup, false},
                 {sUIShortkeyInfo::Func_KeyGroup, false},     {sUIShortkeyInfo::Func_Reserved, false},
                 {sUIShortkeyInfo::Func_MuxStep, false},      {sUIShortkeyInfo::Func_KeyComb, true},
                 {sUIShortkeyInfo::Func_None, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func);
        Assign(kTablet, QString(), "HKey2", c.func, "Mine");
        m_view->ShowKeyView("dev-1", QString(), 0);
        Command(ZMsg::UIConfigChanged);
        EXPECT_EQ(HKey(2) != nullptr, c.shown);
        ASSERT_TRUE(HKey(3));
        int mine = 0;
        for (ZLabelUI* label : m_view->KeyArea()->findChildren<ZLabelUI*>())
            mine += label->m_strText.contains("Mine");
        EXPECT_EQ(mine, c.shown ? 1 : 0);
        EXPECT_EQ(m_view->KeyArea()->findChildren<ZLabelUI*>().size(), c.shown ? 10 : 9);
    }
}

TEST_F(KeyView, HidesAfterTheTimerUnlessPinned)
{
    m_view->ShowKeyView("dev-1", kPaint, 0);
    ASSERT_TRUE(m_view->isVisible());
    ZPlatClock::Advance(ZKeyViewWnd::kHideMs - 1);
    Expire(m_view->HideTimer());
    EXPECT_TRUE(m_view->isVisible()) << "a tick before its time";
    EXPECT_TRUE(m_view->HideTimer().isActive());
    ZPlatClock::Advance(1);
    Expire(m_view->HideTimer());
    EXPECT_FALSE(m_view->isVisible());
    EXPECT_FALSE(m_view->HideTimer().isActive());

    // Pinned, the timer leaves it; unpinning restarts the timer.
    m_view->ShowKeyView("dev-1", kPaint, 0);
    auto* pin = m_view->findChild<ZOptionUI*>("ZKeyViewWnd_ZBUttonUI_Fixed");
    ASSERT_TRUE(pin);
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(m_view->IsPinned());
    m_view->HideTimer().stop();
    Expire(m_view->HideTimer());
    EXPECT_TRUE(m_view->isVisible());
    m_view->ShowKeyView("dev-1", kPaint, 3);
    Expire(m_view->HideTimer());
    EXPECT_TRUE(m_view->isVisible()) << "a press while pinned does not unpin";
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(m_view->IsPinned());
    EXPECT_TRUE(m_view->HideTimer().isActive());
    EXPECT_EQ(m_view->HideTimer().interval(), ZKeyViewWnd::kHideMs);
    // At the right of the screen: the middle, where the key-value overlay
    // shows the device, stays in view.
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(m_view->geometry().contains(desktop.center())) << "over the middle of the screen";
    EXPECT_EQ(ZKeyViewWnd::DefaultPos(QRect(0, 0, 1920, 1080), QSize(212, 500)), QPoint(1920 - 40 - 212, 290));
    TimeOut();
    EXPECT_FALSE(m_view->isVisible());
}

TEST_F(KeyView, ReopensWhereItWasDraggedOrClosed)
{
    m_view->ShowKeyView("dev-1", kPaint, 0);
    const QPoint start = m_view->pos();
    // Pressed at (50, 10) of the window, the pointer moves to (300, 200) of the screen.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50.4, 10.4), QPointF(start + QPoint(50, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(300, 200), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_view, &move);
    EXPECT_EQ(m_view->pos(), QPoint(250, 190));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(300, 200), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(m_view, &release);
    QMouseEvent after(QEvent::MouseMove, QPointF(0, 0), QPointF(600, 600), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view, &after);
    EXPECT_EQ(m_view->pos(), QPoint(250, 190)) << "released: moves no more";

    TimeOut();
    m_view->ShowKeyView("dev-1", kPaint, 2);
    EXPECT_EQ(m_view->pos(), QPoint(250, 190));

    m_view->move(40, 60);
    auto* close = m_view->findChild<ZButton*>("ZKeyViewWnd_ZBUttonUI_Close");
    ASSERT_TRUE(close);
    close->OnClicked();
    EXPECT_FALSE(m_view->isVisible());
    m_view->ShowKeyView("dev-1", kPaint, 2);
    EXPECT_EQ(m_view->pos(), QPoint(40, 60));
}

TEST_F(KeyView, FollowsDeviceAndConfigurationCommandsWhileVisible)
{
    m_view->ShowKeyView("dev-1", kPaint, 0);
    QPointer<ZOptionUI> first = HKey(0);
    TimeOut();
    ASSERT_FALSE(m_view->isVisible());
    // Hidden, it ignores configuration changes.
    Command(ZMsg::UIConfigChanged);
    Command(ZMsg::UpdateKeyViewWnd, Json::Value());
    EXPECT_TRUE(first);
    EXPECT_FALSE(m_view->isVisible());

    m_view->ShowKeyView("dev-1", kPaint, 0);
    Command(ZMsg::DevConfigChanged);
    EXPECT_FALSE(first) << "rebuilt";
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_EQ(Selected(), std::vector<ZOptionUI*>{HKey(0)});

    // Another key group chosen on the express-key page: rebuilt for the
    // device's own settings, as the command carries no application.
    first = HKey(0);
    IEKeySetting::SelectKeyCfgGroup(kTablet, 1);
    Assign(kTablet, QString(), "HKey0", sUIShortkeyInfo::Func_None, "Own");
    Assign(kTablet, kPaint, "HKey0", sUIShortkeyInfo::Func_None, "PaintOnly");
    Json::Value update;
    update["UUID"] = "dev-1";
    Command(ZMsg::UpdateKeyViewWnd, update);
    EXPECT_FALSE(first);
    EXPECT_EQ(ZKeyViewWnd::BuiltKeyGroup(), 1);
    EXPECT_TRUE(m_view->AppPath().isEmpty());
    ASSERT_TRUE(HKey(0));
    EXPECT_TRUE(LabelOf(HKey(0))->m_strText.contains("Own"));

    // The device list without the device hides it; with it, nothing changes.
    Drive({List({{"dev-1", kTablet}})});
    Command(ZMsg::UpDateDevList);
    EXPECT_TRUE(m_view->isVisible());
    Drive({List({{"dev-2", kNoKeys}})});
    Command(ZMsg::UpDateDevList);
    EXPECT_FALSE(m_view->isVisible());

    Drive({List({{"dev-1", kTablet}}), Description("dev-1", kTablet)});
    m_view->ShowKeyView("dev-1", kPaint, 0);
    Command(ZMsg::DevDisConnected);
    EXPECT_FALSE(m_view->isVisible());
}

// A layout without hard keys or dials: the frame alone, no keys.
TEST_F(KeyView, ALayoutWithoutKeysGivesTheFrameAlone)
{
    m_view->ShowKeyView("dev-1", kPaint, 0);
    ASSERT_FALSE(m_view->KeyArea()->children().isEmpty());
    m_view->ShowKeyView("dev-2", kPaint, 0);
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_EQ(m_view->height(), 80);
    EXPECT_TRUE(m_view->KeyArea()->findChildren<QWidget*>().isEmpty());

    // An unknown device changes nothing.
    m_view->ShowKeyView("dev-9", kPaint, 0);
    EXPECT_EQ(m_view->height(), 80);
}
