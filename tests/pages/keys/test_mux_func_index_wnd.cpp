/*
 * Drives the indicator window for the dial keys through MuxKeyDown commands and checks what it
 * shows, where it stands and when it goes away. The tests get the window from GetInstance and do
 * not delete it, so arcs and label can carry over from one test to the next, while SetUp and
 * TearDown both hide it. Hiding is measured by mail 38 to the driver, counted from the last time
 * the driver record was cleared. Timing is checked against real ticks, so one test takes several
 * seconds.
 */
#include "pages/keys/ZMuxFuncIndexWnd.h"

#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "model/ZShell.h"
#include "settings/records/sUIMKeyInfo.h"
#include "skin/ZButton.h"
#include "tests/app/ProxyFixture.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Makes one function group per entry of classes, stored under the name FuncGroupName gives its
// position. The function index runs 0 to 3 and starts over, so a fifth group would get 0 again.
sUIMKeyInfo Dial(std::vector<int> classes, int current)
{
    sUIMKeyInfo dial;
    dial.CurGroupIndex = current;
    for (size_t i = 0; i < classes.size(); ++i) {
        sMuxFunc_Pellan f;
        f.CurMuxFuncClass = classes[i];
        f.Default.CurFuncIndex = static_cast<int>(i % 4);
        dial.mapMuxFunc[sUIMKeyInfo::FuncGroupName(static_cast<int>(i))] = f;
    }
    return dial;
}

// The show value is passed as JSON so that a test can send a number, a bool, a string or null. The
// UUID is the one SetUp connects.
Json::Value Mail(const Json::Value& show, int mkey = 0)
{
    Json::Value p(Json::objectValue);
    p["UUID"] = "A_1";
    p["appPath"] = "";
    p["mkeyNum"] = mkey;
    p["show"] = show;
    return p;
}

} // namespace

class MuxIndicatorTest : public ProxyFixture {
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE(ZResLoader::SetResZip(QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/Res.rs")));
        ZResLoader::SetResRoot(QStringLiteral("skin/UI/"));
        // The colours are read through the loader, so the archive and its root have to be set
        // before this.
        ZColorCfg::Init(ZResLoader::GetJson(QStringLiteral("Color.json")));
        m_wnd = ZMuxFuncIndexWnd::GetInstance();
        // Brings the window to a known hidden state; the mail this causes is dropped by the Clear
        // at the end.
        Send(Mail(0));
        Connect({{"A_1", "CUS_A"}});
        Flush();
        m_driver.Clear();
    }
    void TearDown() override
    {
        Send(Mail(0)); // also stops the ticks of the one indicator
        ProxyFixture::TearDown();
    }

    void Send(const Json::Value& param)
    {
        sCmdParam p(0, 0, param);
        ZCmd::SendCmd(QStringLiteral("MuxKeyDown"), p);
    }
    // Flushes first so that mails still waiting are counted. The result is a running total, so
    // callers compare it with an earlier one or start from a cleared driver.
    size_t Hides()
    {
        Flush();
        return m_driver.MailsOf(38).size();
    }
    ZRingArc* Arc(int i) { return m_wnd->DialUI()->m_Ring.GetArc(i); }

    ZMuxFuncIndexWnd* m_wnd = nullptr;
};

TEST_F(MuxIndicatorTest, ShowsTheDialOfTheDeviceCentredOnTheScreen)
{
    sUIMKeyInfo dial = Dial({1, 4, 3}, 1);
    // Stored under number 1, which the mkeyNum of the command has to match.
    ZShell::SetMKeyInfo(1, dial);
    Send(Mail(1, 1));
    ASSERT_TRUE(m_wnd->isVisible());
    EXPECT_FALSE(m_wnd->isEnabled());
    for (int i = 0; i < 3; ++i) {
        sMuxFunc_Pellan f;
        dial.GetMuxFunc(i, f);
        EXPECT_EQ(Arc(i)->m_strText, f.GetText(true)) << i;
        EXPECT_EQ(Arc(i)->m_bSelected, i == 1) << i;
    }
    sMuxFunc_Pellan current;
    dial.GetMuxFunc(1, current);
    EXPECT_EQ(m_wnd->FuncClassLabel()->m_strText, current.GetFuncClassName());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(m_wnd->pos(), ZMuxFuncIndexWnd::CentredPos(screen, QSize(360, 360)));
    // Group 0 is the top quarter, then clockwise.
    EXPECT_EQ(Arc(0)->m_nStartAngle, 45);
    // Each further group starts 90 degrees lower, modulo 360: 45 - 90 gives 315, and three steps
    // give -225, which is 135.
    EXPECT_EQ(Arc(1)->m_nStartAngle, 315);
    EXPECT_EQ(Arc(3)->m_nStartAngle, 135);
}

TEST_F(MuxIndicatorTest, CentredPosition)
{
    EXPECT_EQ(ZMuxFuncIndexWnd::CentredPos(QRect(0, 0, 1920, 1080), QSize(360, 360)), QPoint(780, 360));
    // On a second screen the offset is added: 1920 + (1281 - 360) / 2 is 1920 + 460, the half
    // pixel being dropped.
    EXPECT_EQ(ZMuxFuncIndexWnd::CentredPos(QRect(1920, 0, 1281, 1024), QSize(360, 360)), QPoint(2380, 332));
}

// The driver sends 1 and 0; other forms are read the same way, anything
// that is not a true value hides.
TEST_F(MuxIndicatorTest, ShowValueIsReadWhateverItsType)
{
    struct Case {
        Json::Value show;
        bool shown;
    };
    const Case cases[] = {{1, true}, {true, true}, {0, false}, {false, false}, {"1", false}, {Json::Value(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show.toStyledString());
        const size_t before = Hides();
        Send(Mail(c.show));
        EXPECT_EQ(m_wnd->isVisible(), c.shown);
        EXPECT_EQ(Hides() - before, c.shown ? 0u : 1u) << "a hide tells the driver, also when hidden already";
        Send(Mail(0));
    }
}

// Shown again after three seconds, the indicator stays four more seconds
// and tells the driver once.
TEST_F(MuxIndicatorTest, HidesFourTicksAfterTheLastShow)
{
    Send(Mail(1));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_wnd->TickCount() == 3; }));
    EXPECT_TRUE(m_wnd->isVisible());
    EXPECT_EQ(Hides(), 0u);
    QElapsedTimer since;
    since.start();
    Send(Mail(1));
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_wnd->isVisible(); }));
    const qint64 elapsed = since.elapsed();
    // Had the second show not restarted the count of 3, the next tick would hide the window after
    // about one second, well below this bound.
    EXPECT_GE(elapsed, 3500);
    EXPECT_LE(elapsed, 7000);
    EXPECT_EQ(Hides(), 1u);
}

TEST_F(MuxIndicatorTest, LoadKeepsArcsBeyondTheKeysGroups)
{
    sUIMKeyInfo four = Dial({1, 2, 3, 4}, 3);
    m_wnd->LoadInfo(four, 3);
    const QString third = Arc(3)->m_strText;
    const QString label = m_wnd->FuncClassLabel()->m_strText;
    sUIMKeyInfo two = Dial({1, 1}, 0);
    m_wnd->LoadInfo(two, 0);
    // Two groups rewrite arcs 0 and 1 alone, so arc 3 keeps its text and its mark from the first
    // load, and two arcs are marked at once.
    EXPECT_TRUE(Arc(0)->m_bSelected);
    EXPECT_TRUE(Arc(3)->m_bSelected);
    EXPECT_EQ(Arc(3)->m_strText, third);

    sUIMKeyInfo none;
    const QString before = Arc(0)->m_strText;
    const QString centre = m_wnd->FuncClassLabel()->m_strText;
    m_wnd->LoadInfo(none, 0);
    EXPECT_EQ(Arc(0)->m_strText, before);
    EXPECT_EQ(m_wnd->FuncClassLabel()->m_strText, centre);
    // Shows that the load of two groups did change the label, so the unchanged label after the
    // empty record means something.
    EXPECT_NE(centre, label);
}
