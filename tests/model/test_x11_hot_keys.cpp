// Hot keys as key grabs on a virtual X server, pressed with synthetic keys.
#include "model/ZHotKeyMng.h"
#include "model/ZHotKey_Mac.h"
#include "platform/PlatformHotKeys.h"
#include "tests/support/DriverStandIn.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>
// After GoogleTest: X11 defines None as a macro.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
// Tests the hot key manager against a private Xvfb server: SetUp starts the server, opens a second
// client connection and installs the X11 backend for the same display. Press injects keys through
// that second connection, the backend's grabs turn them into HotKeyActivated signals, and Hears
// looks for a name among those the spy recorded. Activations arrive asynchronously, so tests wait
// for them rather than read the spy at once.
class X11HotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A free display number: one without a lock file.
        int number = 90 + int(QCoreApplication::applicationPid() % 400);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            ++number;
        m_display = QStringLiteral(":%1").arg(number);
        m_server.start(QStringLiteral("Xvfb"), {m_display, "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        ASSERT_TRUE(m_server.waitForStarted(TestHelper::kWaitMs)) << "Xvfb is missing";
        // XOpenDisplay returns null until the server accepts connections, so it is retried; a
        // server that has ended stops the wait early, and the check below fails.
        ASSERT_TRUE(TestHelper::WaitUntil([&] {
            m_peer = XOpenDisplay(m_display.toLocal8Bit().constData());
            return m_peer != nullptr || m_server.state() == QProcess::NotRunning;
        }));
        ASSERT_NE(m_peer, nullptr);
        auto backend = Platform::HotKeys::CreateX11(m_display);
        ASSERT_TRUE(backend);
        EXPECT_EQ(backend->Name(), "x11");
        Platform::HotKeys::SetCurrent(std::move(backend));
        m_spy = std::make_unique<QSignalSpy>(ZHotKeyMng::GetInstance(), &ZHotKeyMng::HotKeyActivated);
    }
    void TearDown() override
    {
        // Runs after a failed SetUp too, so the spy and m_peer may still be null here.
        m_spy.reset();
        ZHotKeyMng::Release();
        Platform::HotKeys::SetCurrent(nullptr);
        // Closed while the server still runs, because Xlib's default handler ends the process when
        // a connection breaks.
        if (m_peer)
            XCloseDisplay(m_peer);
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    // Presses and releases the keys in order, as a keyboard would.
    void Press(std::initializer_list<KeySym> keys)
    {
        for (KeySym k : keys)
            XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, k), True, 0);
        // Released in reverse, so Ctrl, Alt, D lets go of D first and the modifiers stay held
        // around it.
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            XTestFakeKeyEvent(m_peer, XKeysymToKeycode(m_peer, *it), False, 0);
        // Xlib buffers requests; this sends them and waits until the server has handled them.
        XSync(m_peer, False);
    }
    bool Hears(const QString& name)
    {
        // Searches everything recorded since the last clear, so an older activation of the same
        // name also counts.
        return TestHelper::WaitUntil([&] {
            for (const QList<QVariant>& args : *m_spy)
                if (args.at(0).toString() == name)
                    return true;
            return false;
        }, 5000);
    }

    QProcess m_server;
    QString m_display;
    Display* m_peer = nullptr;
    std::unique_ptr<QSignalSpy> m_spy;
};

TEST_F(X11HotKeys, GrabbedCombinationReachesTheManager)
{
    // Modifiers are bits: 2 is Ctrl, as the next test shows with Ctrl+D, and 3 adds Alt.
    ASSERT_TRUE(ZHotKeyMng::RegisterHotKey("ShowMainWnd", 3, 2));     // Alt+Ctrl+D
    ASSERT_TRUE(ZHotKeyMng::RegisterHotKey("CheckScreen", 8 | 4, 46)); // Super+Shift+M
    Press({XK_Control_L, XK_d});
    Press({XK_Super_L, XK_Shift_L, XK_m});
    // Ctrl+D alone is not grabbed; X delivers in order, so it would come first.
    ASSERT_TRUE(Hears("CheckScreen"));
    EXPECT_EQ(m_spy->size(), 1);
    // Without this the spy would still hold the first activation.
    m_spy->clear();
    Press({XK_Control_L, XK_Alt_L, XK_d});
    EXPECT_TRUE(Hears("ShowMainWnd"));
}

TEST_F(X11HotKeys, CombinationGrabbedByAnotherClientIsRefused)
{
    const int keycode = XKeysymToKeycode(m_peer, XK_d);
    XGrabKey(m_peer, keycode, ControlMask | Mod1Mask, DefaultRootWindow(m_peer), False, GrabModeAsync,
             GrabModeAsync);
    // The grab must be in place at the server before the manager asks for the same combination
    // over another connection.
    XSync(m_peer, False);
    EXPECT_FALSE(ZHotKeyMng::RegisterHotKey("ShowMainWnd", 3, 2));
    // A refused registration leaves no entry, and the name can be used again below.
    EXPECT_EQ(ZHotKey_Mac::FindHotKey("ShowMainWnd"), nullptr);
    // The same key with other modifiers is free.
    EXPECT_TRUE(ZHotKeyMng::RegisterHotKey("ShowMainWnd", 2, 2));
    Press({XK_Control_L, XK_d});
    EXPECT_TRUE(Hears("ShowMainWnd"));
}
} // namespace
