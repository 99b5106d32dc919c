/*
 * Tests the placement arithmetic of the virtual keyboard window and then the window itself, driven
 * through its static show calls, bus commands, driver mails and simulated mouse input. The
 * placement tests are pure calculations on given rectangles, while the window tests run in a
 * fixture that connects one device and stores a rectangle and a ring keyboard for it. Windows are
 * found by device code and keyboard id, and read their name, keys, size and transparency from the
 * stored keyboard, so a test edits the store first and then shows the window or sends a command.
 * Results are read from the window, from the visibility messages logged on the bus and from the
 * mails the driver received. Both records grow during a test, so expected counts include earlier
 * steps unless the test clears them.
 */
#include "pages/vkeyboard/ZVKeyBoardWnd.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZDisplay.h"
#include "pages/device/ZDevDetailPage.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "tests/app/PageFixture.h"
#include "tests/app/ProxyFixture.h"
#include "tests/support/WaitUntil.h"
#include "pages/vkeyboard/VKeyWndPlacement.h"
#include "pages/vkeyboard/ZRingUI.h"

#include <QCursor>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// The device code that the store, the windows and the bus commands use. Driver mails name the same
// device by its UUID, "A_1", which SetUp connects to this code.
const QString kDev = QStringLiteral("CUS_A");

// A key that types one key code.
sUIShortkeyInfo Typing(int code)
{
    sUIShortkeyInfo key;
    key.EKFunc = 1;
    key.Keys.push_back(code);
    return key;
}

} // namespace

// ---- placement ----

TEST(VKeyWndPlacement, MakePosPutsTheWindowBesideTheCursorInsideItsScreen)
{
    const QRect fullHd(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    struct Case {
        const char* what;
        std::vector<QRect> screens;
        QPoint cursor;
        QSize size;
        QPoint expected;
    };
    // The window goes 32 pixels right of the cursor and is centred on it vertically: 960 + 32 =
    // 992 and 540 - 360 / 2 = 360. If it would pass the right edge it goes left instead: 1909 - 32
    // - 374 = 1503. The result is then held inside the screen, whose last row is 1079, so 1069 -
    // 180 = 889 becomes 1079 - 360 = 719. The right and bottom limits win over the left and top:
    // on the 300 x 200 screen x is 299 - 374 = -75. A null QRect has right and bottom -1, which
    // gives -1 - 374 = -375.
    const Case cases[] = {
        // Size-1 rectangle keyboard (content 364 x 360) near the bottom-right corner: left of the cursor.
        {"worked example", {fullHd}, {1909, 1069}, {374, 360}, {1503, 719}},
        {"right of the cursor", {fullHd}, {960, 540}, {374, 360}, {992, 360}},
        {"odd size halves round down", {fullHd}, {960, 540}, {375, 361}, {992, 360}},
        {"top-left corner", {fullHd}, {10, 10}, {374, 360}, {42, 0}},
        {"second screen", {fullHd, right}, {1930, 500}, {374, 360}, {1962, 320}},
        {"outside every screen: the last one", {fullHd, right}, {5000, 5000}, {374, 360}, {2825, 663}},
        {"overlapping screens: the first that holds the cursor", {{0, 0, 1000, 1000}, {500, 0, 1000, 1000}},
         {600, 500}, {374, 360}, {194, 320}},
        {"screen left of the origin", {fullHd, {-1280, 0, 1280, 1024}}, {-5, 10}, {374, 360}, {-411, 0}},
        {"larger than the screen passes its left and top", {{0, 0, 300, 200}}, {150, 100}, {374, 360},
         {-75, -161}},
        {"no screen: the null rectangle", {}, {100, 100}, {374, 360}, {-375, -361}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VKeyWndPlacement::MakePos(c.cursor, c.size, c.screens), c.expected);
    }
}

TEST(VKeyWndPlacement, KeepInsideTheScreensBounds)
{
    // Right and bottom are the last pixel inside, not the width and height, matching what
    // QRect::right() and bottom() return for a 1920 x 1080 screen.
    const ZQX::RECT fullHd(0, 0, 1919, 1079);
    struct Case {
        const char* what;
        QPoint topLeft;
        ZQX::RECT bounds;
        QPoint expected;
    };
    // A corner too far right or down is pulled back by the size: 1919 - 364 = 1555 and 1079 - 350
    // = 729. As in MakePos the right and bottom limits have the last word, so a window larger than
    // the bounds gets a negative corner: 299 - 364 = -65 and 199 - 350 = -151.
    const Case cases[] = {
        {"inside stays", {100, 100}, fullHd, {100, 100}},
        {"past the right and bottom", {1800, 1000}, fullHd, {1555, 729}},
        {"before the left and top", {-50, -20}, fullHd, {0, 0}},
        {"screen left of the origin", {-200, 5}, {-1280, 0, 1919, 1079}, {-200, 5}},
        {"larger than the bounds keeps to the right and bottom", {10, 10}, {0, 0, 299, 199}, {-65, -151}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VKeyWndPlacement::KeepInside(c.topLeft, QSize(364, 350), c.bounds), c.expected);
    }
}

// ---- the window ----

class VKeyWndTest : public PageFixtureOf<ProxyFixture> {
protected:
    // Builds the common starting state in layers: the base fixture, the connected device, the two
    // stored keyboards, the cursor, and last the records the tests count from.
    void SetUp() override
    {
        PageFixtureOf<ProxyFixture>::SetUp();
        Connect({{"A_1", kDev}});
        // The order of creation matters: the driver addresses keyboards by number, and the
        // rectangle keyboard has to be number 0 and the ring number 1.
        m_rect = ZVKeyboardMng::CreateVKeyboard(kDev, ZVKeyboard::Layout_Rect);
        m_ring = ZVKeyboardMng::CreateVKeyboard(kDev, ZVKeyboard::Layout_Ring);
        Keyboard(m_rect)->CustomName = QStringLiteral("Numbers");
        Keyboard(m_ring)->CustomName = QStringLiteral("Ring");
        // Each ring key types its own code, 0x12 to 0x15, so the code in a mail tells which arc
        // was hit.
        for (int i = 0; i < 4; ++i) {
            sUIShortkeyInfo key = Typing(0x12 + i);
            Keyboard(m_ring)->SetKeyCfg(i, key);
        }
        QCursor::setPos(400, 300);
        // The bus log starts only now, and the driver's record is cleared after a flush, so that
        // the counts in the tests cover only what the test itself causes.
        m_bus = std::make_unique<BusLog>();
        Flush();
        m_driver.Clear();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the windows go before the keyboards they show, and the store is
        // released before the base fixture is torn down.
        ZVKeyBoardWnd::CloseAllWnd();
        m_bus.reset();
        ZVKeyboardMng::Release();
        PageFixtureOf<ProxyFixture>::TearDown();
    }

    static ZVKeyboard* Keyboard(const QString& guid) { return ZVKeyboardMng::FindVKeyboard(kDev, guid); }
    static ZVKeyBoardWnd* Wnd(const QString& guid) { return ZVKeyBoardWnd::FindWnd(kDev, guid); }
    static void Show(const QString& guid, bool force, int mode) { ZVKeyBoardWnd::ShowVKeyBoard(kDev, guid, force, mode); }

    // First values of the visibility messages posted for the keyboard so far.
    std::vector<qint64> Visibility(const QString& guid)
    {
        // Posted messages reach the log only once they are delivered. The log is not cleared here,
        // so a later call returns the earlier values again. 1 stands for shown and 0 for hidden.
        // The device code and the second number are checked for each visibility message, including
        // those of other keyboards.
        Deliver();
        std::vector<qint64> values;
        for (const BusLog::Seen& s : m_bus->seen) {
            if (s.name != ZMsg::VKeyBoardWndVisibleStatuChanged)
                continue;
            EXPECT_EQ(ZJson::String(s.param.vParam, "DevRDCode"), kDev);
            EXPECT_EQ(s.param.nParam2, 0);
            if (ZJson::String(s.param.vParam, "VKeyBoardID") == guid)
                values.push_back(s.param.nParam1);
        }
        return values;
    }
    // The key button of a rectangle or list keyboard.
    static ZButton* Key(ZVKeyBoardWnd* wnd, int index)
    {
        // Key buttons have no object name, unlike the pin and close buttons, and carry their key
        // index in m_nUserData. Both are tested because an index alone could also match a named
        // button.
        for (ZButton* b : wnd->Body()->findChildren<ZButton*>())
            if (b->objectName().isEmpty() && b->m_nUserData == index)
                return b;
        return nullptr;
    }
    static ZButton* Named(ZVKeyBoardWnd* wnd, const char* name)
    {
        return wnd->findChild<ZButton*>(QString::fromLatin1(name));
    }
    // Computed from the live cursor and the real screens, so the tests do not depend on the
    // display they run on. Call it before moving the cursor again, or it describes another place.
    static QPoint Expected(const QSize& size)
    {
        return VKeyWndPlacement::MakePos(QCursor::pos(), size, VKeyWndPlacement::ScreenGeometries());
    }
    // The tests look at the window straight after this call, so a command has to take effect
    // before SendCmd returns. Only the visibility messages that follow need a Deliver.
    static void SendCmd(const QString& name, const Json::Value& v = Json::Value())
    {
        sCmdParam p(0, 0, v);
        ZCmd::SendCmd(name, p);
    }
    // The key for the device code is a parameter because the commands differ: deletion carries it
    // as DevRDCode, name and key changes as RDCode.
    static Json::Value Ids(const char* rdKey, const QString& rd, const QString& guid)
    {
        Json::Value v(Json::objectValue);
        v[rdKey] = rd.toStdString();
        v["VKeyBoardID"] = guid.toStdString();
        return v;
    }
    // Key-function mails (32) the driver got, their parameters as text in order.
    std::vector<std::string> KeyMails()
    {
        // Both queues are emptied before the mails are read. Nothing is cleared, so after a second
        // click the result holds two entries.
        Deliver();
        Flush();
        std::vector<std::string> params;
        for (const Json::Value& m : m_driver.MailsOf(32))
            params.push_back(m["param"].toStyledString());
        return params;
    }
    // The JSON of a key as the driver reads it.
    static std::string Sent(const sUIShortkeyInfo& key)
    {
        // The key is written to text and parsed again so that it has been through the same
        // conversion as a received mail, and the two strings can be compared directly.
        Json::Value parsed;
        Json::Reader().parse(key.ToJson().toStyledString(), parsed);
        return parsed.toStyledString();
    }
    // Ids rather than pointers: Keyboard() and Wnd() look the object up on each use, which matters
    // in the tests that remove a keyboard.
    QString m_rect;
    QString m_ring;
    std::unique_ptr<BusLog> m_bus;
};

// An unforced show is a toggle: it opens a hidden window beside the cursor and hides a visible
// one.
TEST_F(VKeyWndTest, ToggleShowsCentredOnTheCursorThenHides)
{
    EXPECT_FALSE(ZVKeyBoardWnd::IsExistVisibleWnd());
    Show(m_rect, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->size(), QSize(374, 360));
    EXPECT_EQ(wnd->pos(), Expected(QSize(374, 360)));
    EXPECT_TRUE(ZVKeyBoardWnd::IsVisible(kDev, m_rect));
    EXPECT_TRUE(ZVKeyBoardWnd::IsExistVisibleWnd());
    EXPECT_FALSE(ZVKeyBoardWnd::IsVisible(kDev, m_ring));
    EXPECT_EQ(wnd->Title()->m_strText, "Numbers");
    // The keyboard must appear without becoming the active window, since activating it would take
    // the focus from the window the user is working in.
    EXPECT_TRUE(wnd->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(wnd->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    Show(m_rect, false, 0);
    EXPECT_FALSE(wnd->isVisible());
    // Hiding records the geometry. The cursor has not moved since the show, so Expected still
    // gives the place where the window was.
    EXPECT_EQ(wnd->LastGeometry(), QRect(Expected(QSize(374, 360)), QSize(374, 360)));
    EXPECT_FALSE(ZVKeyBoardWnd::IsExistVisibleWnd());

    // Shown again: centred on the new cursor position, not where it was.
    QCursor::setPos(600, 450);
    Show(m_rect, false, 0);
    EXPECT_EQ(Wnd(m_rect), wnd) << "one window per keyboard, kept while hidden";
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->pos(), Expected(QSize(374, 360)));
    EXPECT_NE(wnd->pos(), wnd->LastGeometry().topLeft());
    EXPECT_EQ(Visibility(m_rect), (std::vector<qint64>{1, 0, 1}));
}

TEST_F(VKeyWndTest, ForcedShowKeepsThePlaceAndRebuildsTheKeys)
{
    // A forced show opens a hidden window but never toggles: on a visible one it leaves the
    // position alone and reads the keyboard anew.
    Show(m_rect, true, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    wnd->move(40, 60);
    // A QPointer turns null when the old button is deleted, so a new button that happens to get
    // the same address is not mistaken for the old one.
    QPointer<ZButton> before = Key(wnd, 5);
    sUIShortkeyInfo key = Typing(0x00);
    Keyboard(m_rect)->SetKeyCfg(5, key);
    Keyboard(m_rect)->CustomName = QStringLiteral("Renamed");

    Show(m_rect, true, 0);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->pos(), QPoint(40, 60));
    ASSERT_NE(Key(wnd, 5), nullptr);
    EXPECT_NE(Key(wnd, 5), before.data());
    EXPECT_EQ(Key(wnd, 5)->m_strText, key.GetFuncText(kDev, false));
    EXPECT_EQ(wnd->Title()->m_strText, "Renamed");
    EXPECT_EQ(Visibility(m_rect), (std::vector<qint64>{1, 1})) << "every show posts";
}

// A preview (mode > 0) hides on the timer; a window opened to stay does not.
TEST_F(VKeyWndTest, PreviewHidesOnTheTimerUnlessOpenedToStay)
{
    // Staying open is sticky: once a show with mode 0 has happened, the order of later or earlier
    // previews does not matter until the window is hidden.
    struct Case {
        const char* what;
        std::vector<int> shows;  // modes, in order
        bool hiddenAfterTick;
    };
    const Case cases[] = {
        {"preview", {3000}, true},
        {"previews again", {3000, 3000}, true},
        {"opened to stay, then previewed", {0, 3000}, false},
        {"previewed, then opened to stay", {3000, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int mode : c.shows)
            Show(m_rect, true, mode);
        ZVKeyBoardWnd* wnd = Wnd(m_rect);
        ASSERT_TRUE(wnd->isVisible());
        // The timer runs after a show with mode 0 as well, and its interval is 2000 whatever the
        // mode says, so 3000 only marks the show as a preview. The decision falls in OnTimeOut.
        EXPECT_TRUE(wnd->Timer().isActive());
        EXPECT_EQ(wnd->Timer().interval(), 2000);
        // Called directly to avoid waiting in every case. A preview hides and stops the timer; a
        // window opened to stay remains visible with the timer still running.
        wnd->OnTimeOut();
        EXPECT_EQ(wnd->isVisible(), !c.hiddenAfterTick);
        EXPECT_EQ(wnd->Timer().isActive(), !c.hiddenAfterTick);
        // Also resets the window for the next case, which would otherwise inherit the stay-open
        // state.
        wnd->HideWnd();
        EXPECT_FALSE(wnd->IsStayOpen()) << "a hide ends staying open";
    }
    // The timer really fires: wait for it, not for a fixed time.
    Show(m_rect, true, 3000);
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return !Wnd(m_rect)->isVisible(); }));
    EXPECT_EQ(Visibility(m_rect).back(), 0);
}

TEST_F(VKeyWndTest, KeyClickMailsTheFunctionOnceAndHidesUnlessPinned)
{
    sUIShortkeyInfo key;
    // Key 9 was not set by the test, so its stored default is read first to know what the mail
    // must contain.
    Keyboard(m_rect)->GetKeyCfg(9, key);
    Show(m_rect, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    ASSERT_NE(Key(wnd, 9), nullptr);
    QTest::mouseClick(Key(wnd, 9), Qt::LeftButton);
    std::vector<std::string> mails = KeyMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0], Sent(key));
    EXPECT_FALSE(wnd->isVisible());

    // Pinned: the key goes out, the window stays, the pin shows it.
    Show(m_rect, false, 0);
    // The pin is a switch: pressing it turns hiding after a key click off, and pressing it again
    // turns it back on. The image follows the state.
    ZButton* pin = Named(wnd, "ZVKeyBoardWnd_ZBUttonUI_Ding");
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(wnd->IsHideAfterClick());
    EXPECT_EQ(pin->m_NormalImg.m_pImg->copy(), ZResLoader::GetImg(QStringLiteral("ding_normal.png")));
    QTest::mouseClick(Key(wnd, 0), Qt::LeftButton);
    mails = KeyMails();
    // One mail from key 9 and one from key 0. Clicking the pin sent none, and neither does the
    // close button further down, so the count stays 2.
    ASSERT_EQ(mails.size(), 2u);
    Keyboard(m_rect)->GetKeyCfg(0, key);
    EXPECT_EQ(mails[1], Sent(key));
    EXPECT_TRUE(wnd->isVisible());

    // Unpinned again.
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(wnd->IsHideAfterClick());
    EXPECT_EQ(pin->m_NormalImg.m_pImg->copy(), ZResLoader::GetImg(QStringLiteral("notding_normal.png")));
    QTest::mouseClick(Named(wnd, "ZVKeyBoardWnd_ZBUttonUI_Close"), Qt::LeftButton);
    EXPECT_FALSE(wnd->isVisible());
    EXPECT_EQ(KeyMails().size(), 2u);
}

TEST_F(VKeyWndTest, ClickOfAKeyboardGoneSendsNothing)
{
    Show(m_rect, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    QPointer<ZButton> key = Key(wnd, 3);
    // The store entry goes but the window and its buttons stay, which leaves a button whose
    // keyboard can no longer be found. Such a click sends nothing and, although the window is not
    // pinned, does not hide it.
    ASSERT_TRUE(ZVKeyboardMng::RemoveVKeyboard(kDev, m_rect));
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_TRUE(KeyMails().empty());
    EXPECT_TRUE(wnd->isVisible());
    // Nor does a key index the keyboard does not have, or no arc.
    Show(m_ring, false, 0);
    Wnd(m_ring)->OnRingArcClicked(Wnd(m_ring)->Ring(), nullptr);
    // The ring has keys 0 to 3, so index 4 is the first one past the end.
    ZRingArc stray(0, 90, Qt::red, QStringLiteral("stray"));
    stray.m_nUserData = 4;
    Wnd(m_ring)->OnRingArcClicked(Wnd(m_ring)->Ring(), &stray);
    EXPECT_TRUE(KeyMails().empty());
    EXPECT_TRUE(Wnd(m_ring)->isVisible());
}

TEST_F(VKeyWndTest, KeyboardNotInTheStoreGetsNoWindow)
{
    // Neither a show nor a transparency change may create a window for an unknown id, and FindWnd
    // returns null instead of making one.
    Show(QStringLiteral("{00000000-0000-0000-0000-000000000000}"), false, 0);
    ZVKeyBoardWnd::SetTransparency(kDev, QStringLiteral("{00000000-0000-0000-0000-000000000000}"), 0);
    EXPECT_FALSE(ZVKeyBoardWnd::IsExistVisibleWnd());
    EXPECT_EQ(ZVKeyBoardWnd::FindWnd(kDev, QStringLiteral("{00000000-0000-0000-0000-000000000000}")), nullptr);

    // A keyboard removed while its window shows: the next show hides it.
    Show(m_rect, false, 0);
    ZVKeyboardMng::RemoveVKeyboard(kDev, m_rect);
    Show(m_rect, true, 0);
    EXPECT_FALSE(Wnd(m_rect)->isVisible());
}

TEST_F(VKeyWndTest, BusCommandsThatHideTheWindow)
{
    struct Case {
        const char* what;
        QString name;
        Json::Value param;
        bool hides;
    };
    Json::Value devOnly(Json::objectValue);
    devOnly["RDCode"] = kDev.toStdString();
    Json::Value otherDev(Json::objectValue);
    otherDev["RDCode"] = "CUS_B";
    // A deletion must match both the device code, compared with case, and the keyboard id, and the
    // code has to be under DevRDCode. A reset or removal carries only RDCode and applies to the
    // whole device.
    const Case cases[] = {
        {"keyboard deleted", ZMsg::VKeyboardDeleted, Ids("DevRDCode", kDev, m_rect), true},
        {"another keyboard deleted", ZMsg::VKeyboardDeleted, Ids("DevRDCode", kDev, m_ring), false},
        {"same id of another device", ZMsg::VKeyboardDeleted, Ids("DevRDCode", "CUS_B", m_rect), false},
        {"device code under the wrong key", ZMsg::VKeyboardDeleted, Ids("RDCode", kDev, m_rect), false},
        {"code differing in case", ZMsg::VKeyboardDeleted, Ids("DevRDCode", "cus_a", m_rect), false},
        {"defaults restored", ZMsg::ResetToDefaultConfig, devOnly, true},
        {"defaults of another device", ZMsg::ResetToDefaultConfig, otherDev, false},
        {"device removed", ZMsg::DevRemoved, devOnly, true},
        {"another device removed", ZMsg::DevRemoved, otherDev, false},
        {"move check", QStringLiteral("CheckIsEnableMove"), Json::Value(), false},
        {"unknown", QStringLiteral("SomethingElse"), Ids("DevRDCode", kDev, m_rect), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forced, so that it reopens a window the previous case hid and does not toggle away one
        // that is still visible.
        Show(m_rect, true, 0);
        // Called for its Deliver, not its result: the message of the show has to be in the log
        // before the log is cleared, or it would be counted as an effect of the command.
        Visibility(m_rect);
        m_bus->seen.clear();
        SendCmd(c.name, c.param);
        EXPECT_EQ(Wnd(m_rect)->isVisible(), !c.hides);
        EXPECT_EQ(Visibility(m_rect), c.hides ? std::vector<qint64>{0} : std::vector<qint64>{});
    }
    // A hidden window ignores them.
    Wnd(m_rect)->HideWnd();
    Visibility(m_rect);
    m_bus->seen.clear();
    SendCmd(ZMsg::VKeyboardDeleted, Ids("DevRDCode", kDev, m_rect));
    EXPECT_TRUE(Visibility(m_rect).empty());
}

TEST_F(VKeyWndTest, NameAndKeyChangesRefreshAShownWindowOnly)
{
    Show(m_rect, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    Keyboard(m_rect)->CustomName = QStringLiteral("Edited");
    sUIShortkeyInfo key = Typing(0x00);
    Keyboard(m_rect)->SetKeyCfg(2, key);
    SendCmd(ZMsg::VKeyBoard_NameChanged, Ids("RDCode", kDev, m_ring));
    SendCmd(ZMsg::VKeyBoard_KeySettingChanged, Ids("RDCode", kDev, m_ring));
    EXPECT_EQ(wnd->Title()->m_strText, "Numbers") << "another keyboard's news";
    SendCmd(ZMsg::VKeyBoard_NameChanged, Ids("RDCode", kDev, m_rect));
    EXPECT_EQ(wnd->Title()->m_strText, "Edited");
    // The two commands are separate: a name change updates the title only, so the key still has
    // its old text until the key command arrives.
    EXPECT_NE(Key(wnd, 2)->m_strText, key.GetFuncText(kDev, false));
    SendCmd(ZMsg::VKeyBoard_KeySettingChanged, Ids("RDCode", kDev, m_rect));
    EXPECT_EQ(Key(wnd, 2)->m_strText, key.GetFuncText(kDev, false));

    // Hidden: nothing now, everything at the next show.
    wnd->HideWnd();
    Keyboard(m_rect)->CustomName = QStringLiteral("Later");
    SendCmd(ZMsg::VKeyBoard_NameChanged, Ids("RDCode", kDev, m_rect));
    EXPECT_EQ(wnd->Title()->m_strText, "Edited");
    Show(m_rect, false, 0);
    EXPECT_EQ(wnd->Title()->m_strText, "Later");
}

// The screens changed: the window keeps its place inside their bounds.
TEST_F(VKeyWndTest, ScreenChangeKeepsTheWindowInsideTheScreens)
{
    Show(m_rect, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    const QPoint shownAt = wnd->pos();
    // The next check relies on this: with no recorded geometry, a window wrongly moved to its null
    // rectangle would land at (0, 0), which must differ from where it stands.
    ASSERT_NE(shownAt, QPoint(0, 0));
    EXPECT_TRUE(wnd->LastGeometry().isNull()) << "never hidden nor dragged";
    SendCmd(ZMsg::UpdateVKeyWndPosition);
    EXPECT_EQ(wnd->pos(), shownAt) << "a window never hidden stays where it is";

    // Hidden and shown elsewhere: its place now counts, not that of the hide.
    wnd->HideWnd();
    QCursor::setPos(200, 200);
    Show(m_rect, false, 0);
    const QPoint again = wnd->pos();
    SendCmd(ZMsg::UpdateVKeyWndPosition);
    EXPECT_EQ(wnd->pos(), again);

    const ZQX::RECT bounds = ZDisplay::GetAllScreenExternalRect();
    // Ten pixels from the far corner, so almost all of the window is outside. The command brings
    // it back to 364 and 350 pixels from the edges and records that place. As the window measures
    // 374 x 360, its last 10 pixels each way may still reach past the bounds.
    wnd->move(bounds.right - 10, bounds.bottom - 10);
    SendCmd(ZMsg::UpdateVKeyWndPosition);
    EXPECT_EQ(wnd->pos(), QPoint(bounds.right - 364, bounds.bottom - 350));
    EXPECT_EQ(wnd->LastGeometry().topLeft(), wnd->pos());
}

TEST_F(VKeyWndTest, DragFromTheTitleMovesTheWindow)
{
    Show(m_rect, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    wnd->move(100, 100);
    QWidget* title = wnd->Title();
    // The offset of the pressed point within the window. Dragging keeps that point under the
    // cursor, so the window ends at the global position minus this offset.
    const QPoint grip = title->mapTo(wnd, QPoint(20, 10));
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_TRUE(wnd->IsDragging());
    // Built by hand so that the event carries the held left button and an exact global position,
    // here (300, 250).
    QMouseEvent move(QEvent::MouseMove, QPointF(title->mapFromGlobal(QPoint(300, 250))), QPointF(300, 250),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &move);
    EXPECT_EQ(wnd->pos(), QPoint(300, 250) - grip);
    EXPECT_EQ(wnd->LastGeometry(), wnd->geometry());
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, title->mapFromGlobal(QPoint(300, 250)));
    EXPECT_FALSE(wnd->IsDragging());
}

// A press on a ring key is the key's, tested in the ring's own coordinates:
// just inside the band, where the window's coordinates taken unconverted
// would fall into the hole.
TEST_F(VKeyWndTest, PressOnARingKeyDoesNotDrag)
{
    Show(m_ring, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_ring);
    ZRingUI* ring = wnd->Ring();
    ASSERT_NE(ring, nullptr);
    Deliver();
    const QPoint origin = wnd->pos();
    const QPoint centre(ring->width() / 2, ring->height() / 2);
    // The radius of the hole: half the shorter side less the width of the band. Two pixels further
    // out lies just on the key.
    const int inner = std::min(ring->width(), ring->height()) / 2 - ring->m_Ring.m_nWidth;
    const QPoint onKey = centre - QPoint(inner + 2, 0);  // left key
    ASSERT_NE(ring->HitTest(onKey), nullptr);
    // Makes sure the point can tell the two coordinate systems apart. If the ring's offset in the
    // window were too small, the test would pass even without the conversion.
    ASSERT_EQ(ring->HitTest(ring->mapTo(wnd, onKey)), nullptr);

    QTest::mousePress(ring, Qt::LeftButton, Qt::NoModifier, onKey);
    EXPECT_FALSE(wnd->IsDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(onKey + QPoint(30, 30)), QPointF(ring->mapToGlobal(onKey) + QPoint(30, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // The button is held while the cursor moves 30 pixels each way. The window must stay put, and
    // the release at the starting point still counts as a click on the key.
    QCoreApplication::sendEvent(ring, &move);
    EXPECT_EQ(wnd->pos(), origin);
    QTest::mouseRelease(ring, Qt::LeftButton, Qt::NoModifier, onKey);
    const std::vector<std::string> mails = KeyMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0], Sent(Typing(0x13))) << "key 1, the left one";
    EXPECT_FALSE(wnd->isVisible());

    // In the hole the press drags (each show builds a new ring).
    Show(m_ring, false, 0);
    Deliver();
    ring = wnd->Ring();
    QTest::mousePress(ring, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(wnd->IsDragging());
    QTest::mouseRelease(ring, Qt::LeftButton, Qt::NoModifier, centre);
}

TEST_F(VKeyWndTest, RingKeyboardLayout)
{
    Show(m_ring, false, 0);
    Deliver();
    ZVKeyBoardWnd* wnd = Wnd(m_ring);
    EXPECT_EQ(wnd->size(), QSize(370, 370));
    ASSERT_NE(wnd->Ring(), nullptr);
    EXPECT_TRUE(wnd->Ring()->m_bReleaseMode);
    EXPECT_FALSE(wnd->Bar()->IsInnerVisible());
    EXPECT_TRUE(wnd->RingBar()->IsInnerVisible());
    const ZRing& ring = wnd->Ring()->m_Ring;
    ASSERT_EQ(ring.GetArcCount(), 4);
    // Four arcs of 90 degrees close the circle: the last runs from 315 to 405, which is 45 again.
    // Angles grow counterclockwise, so key 0 is at the top and key 1, from 135 to 225, on the
    // left.
    const int starts[] = {45, 135, 225, 315};
    for (int i = 0; i < 4; ++i) {
        const ZRingArc& arc = ring.m_vArcs[i];
        EXPECT_EQ(arc.m_nStartAngle, starts[i]);
        EXPECT_EQ(arc.m_nSpanAngle, 90);
        EXPECT_EQ(arc.m_strName, QStringLiteral("ZVKeyBoardWnd_ZOptionUI_VKeyBoard_KeyItem_%1").arg(i));
        EXPECT_EQ(arc.m_nUserData, i);
        sUIShortkeyInfo key = Typing(0x12 + i);
        EXPECT_EQ(arc.m_strText, key.GetFuncText(kDev, false));
    }
}

TEST_F(VKeyWndTest, RectangleKeyboardLayoutBySize)
{
    struct Case {
        int size;
        QSize window, key;
        int pinSide;
    };
    // Sizes 0 and 7 expect the same measures as size 1, which serves as the fallback for values
    // outside the supported range.
    const Case cases[] = {
        {0, {374, 360}, {72, 36}, 16},
        {1, {374, 360}, {72, 36}, 16},
        {3, {638, 540}, {122, 60}, 28},
        {5, {994, 867}, {194, 96}, 46},
        {7, {374, 360}, {72, 36}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Keyboard(m_rect)->Size = c.size;
        // The size is read when the window is built, so each case needs a forced show, and the
        // layout is measured only after Deliver.
        Show(m_rect, true, 0);
        Deliver();
        ZVKeyBoardWnd* wnd = Wnd(m_rect);
        EXPECT_EQ(wnd->size(), c.window);
        EXPECT_TRUE(wnd->Bar()->IsInnerVisible());
        EXPECT_FALSE(wnd->RingBar()->IsInnerVisible());
        // 24 keys, four to a row, make six rows. The assertion also guards the lines below, which
        // use the keys without a null check.
        for (int i = 0; i < 24; ++i)
            ASSERT_NE(Key(wnd, i), nullptr) << i;
        EXPECT_EQ(Key(wnd, 23)->size(), c.key);
        EXPECT_EQ(Key(wnd, 0)->y(), Key(wnd, 3)->y()) << "four to a row";
        // y() is relative to the parent widget, so keys of different rows are compared in the
        // window's coordinates.
        EXPECT_LT(Key(wnd, 0)->mapTo(wnd, QPoint()).y(), Key(wnd, 4)->mapTo(wnd, QPoint()).y());
        EXPECT_EQ(Named(wnd, "ZVKeyBoardWnd_ZBUttonUI_Ding")->size(), QSize(c.pinSide, c.pinSide));
        EXPECT_EQ(Named(wnd, "ZVKeyBoardWnd_ZBUttonUI_Close")->size(), QSize(c.pinSide, c.pinSide));
    }
    Keyboard(m_rect)->Size = 1;
    Keyboard(m_rect)->Transparency = 30;
    Show(m_rect, true, 0);
    Deliver();
    // Transparency is a percentage taken off full opacity: 1 - 30 / 100 = 0.7.
    EXPECT_NEAR(Wnd(m_rect)->windowOpacity(), 0.7, 0.01);
}

// The application gets no hover events for a window that never activates:
// the bus command makes the key under the cursor hot.
TEST_F(VKeyWndTest, HoverFollowsTheCursorOnCommand)
{
    Show(m_rect, false, 0);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    ZButton* key = Key(wnd, 6);
    // Moving the cursor alone is not enough; the status changes when the command compares the
    // cursor position with the keys. Status 1 is hot and 0 normal.
    QCursor::setPos(key->mapToGlobal(QPoint(10, 10)));
    SendCmd(QStringLiteral("UpdateButtonsMouseEnterAndLeaveStatus"));
    EXPECT_EQ(key->m_nStatus, 1);
    EXPECT_EQ(Key(wnd, 7)->m_nStatus, 0);
    // Outside the window nothing changes.
    QCursor::setPos(wnd->mapToGlobal(QPoint(-20, -20)));
    SendCmd(QStringLiteral("UpdateButtonsMouseEnterAndLeaveStatus"));
    // With the cursor outside the window the command leaves the statuses alone, so the last key
    // stays hot until the cursor is over another one.
    EXPECT_EQ(key->m_nStatus, 1);
    // Over another key: it turns hot, the first one normal.
    QCursor::setPos(Key(wnd, 7)->mapToGlobal(QPoint(10, 10)));
    SendCmd(QStringLiteral("UpdateButtonsMouseEnterAndLeaveStatus"));
    EXPECT_EQ(key->m_nStatus, 0);
    EXPECT_EQ(Key(wnd, 7)->m_nStatus, 1);
}

TEST_F(VKeyWndTest, CloseAllDeletesEveryWindow)
{
    Show(m_rect, false, 0);
    Show(m_ring, false, 0);
    QPointer<ZVKeyBoardWnd> a = Wnd(m_rect);
    QPointer<ZVKeyBoardWnd> b = Wnd(m_ring);
    ZVKeyBoardWnd::CloseAllWnd();
    // No events are processed in between, so the windows have to be deleted at once, not merely
    // scheduled for deletion. The lookup must forget them too.
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(Wnd(m_rect), nullptr);
    EXPECT_FALSE(ZVKeyBoardWnd::IsExistVisibleWnd());
}

// The driver asks for keyboard N of a device (mail 270); the device page
// toggles that keyboard's window.
TEST_F(VKeyWndTest, DriverRequestTogglesTheKeyboardByItsNumber)
{
    // The page has to live for the whole test, since it is what turns the driver's request into a
    // toggle of the window.
    ZDevDetailPage page(nullptr);
    Deliver();
    const auto request = [&](int number) {
        Json::Value mail;
        mail["cmd"] = 270;
        mail["param"]["UUID"] = "A_1";
        mail["param"]["VKeyBoardNum"] = number;
        Drive({mail});
    };
    // Numbers count from 0 in the order SetUp created the keyboards, so 1 is the ring and 0 the
    // rectangle. The device has only two, so 5 changes nothing.
    request(1);
    EXPECT_TRUE(ZVKeyBoardWnd::IsVisible(kDev, m_ring));
    EXPECT_FALSE(ZVKeyBoardWnd::IsVisible(kDev, m_rect));
    request(0);
    EXPECT_TRUE(ZVKeyBoardWnd::IsVisible(kDev, m_rect));
    request(1);
    EXPECT_FALSE(ZVKeyBoardWnd::IsVisible(kDev, m_ring)) << "a second request hides";
    request(5);
    EXPECT_FALSE(ZVKeyBoardWnd::IsVisible(kDev, m_ring));
    EXPECT_TRUE(ZVKeyBoardWnd::IsVisible(kDev, m_rect));
}

// Transparency changes show the window where it was and may preview it.
TEST_F(VKeyWndTest, TransparencyShowsTheWindowWhereItWas)
{
    Keyboard(m_rect)->Transparency = 50;
    ZVKeyBoardWnd::SetTransparency(kDev, m_rect, 3000);
    ZVKeyBoardWnd* wnd = Wnd(m_rect);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_NEAR(wnd->windowOpacity(), 0.5, 0.01);
    EXPECT_TRUE(wnd->Timer().isActive());
    // Hiding records (30, 40), and the transparency change reopens the window there. An unforced
    // show would have placed it beside the cursor.
    wnd->move(30, 40);
    wnd->HideWnd();
    Keyboard(m_rect)->Transparency = 10;
    ZVKeyBoardWnd::SetTransparency(kDev, m_rect, 0);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->pos(), QPoint(30, 40));
    EXPECT_NEAR(wnd->windowOpacity(), 0.9, 0.01);
    // Mode 0 leaves the timer stopped here, unlike a show with mode 0, which starts it.
    EXPECT_FALSE(wnd->Timer().isActive());
    EXPECT_EQ(Visibility(m_rect), (std::vector<qint64>{1, 0, 1}));
}
