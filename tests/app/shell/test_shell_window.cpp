// Tray menu, native mouse events and the Qt message log.
#include "app/shell/ZApplication.h"
#include "app/shell/ZTray.h"
#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "common/res/ZQtMessageLog.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {
// Drives the tray menu, the native event filter and the Qt message handler directly, inside the
// test process. Menu clicks are read back through a signal spy, and log lines from a file named by
// an environment variable. Mouse events go into the filter and come out as command names, which
// Commands collects once Deliver has run the event loop.
struct Commands : ICmdMsgHandler {
    QStringList names;
    void OnCmd(QString name, sCmdParam&) override { names << name; }
};

void Deliver()
{
    // Several passes, so that an event posted while another is handled still gets its turn before
    // the test looks.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

TEST(Tray, MenuItemsEmitTheirIds)
{
    ZTray tray;
    tray.SetToolTip("Tablet");
    tray.AddItem("TRAY_ITEM_CLOSE", QString::fromUtf8("退出"));
    tray.AddSeparator();
    tray.AddItem("TRAY_ITEM_OTHER", "Other");
    QSignalSpy spy(&tray, &ZTray::TrayMenuItemClicked);
    const QList<QAction*> actions = tray.Menu().actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("退出"));
    // Triggered in the reverse of the order added, so an id tied to position would show. The
    // separator holds index 1.
    actions[2]->trigger();
    actions[0]->trigger();
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toString(), "TRAY_ITEM_OTHER");
    EXPECT_EQ(spy[1][0].toString(), "TRAY_ITEM_CLOSE");
    EXPECT_EQ(tray.TrayIcon().contextMenu(), &tray.Menu());
    EXPECT_EQ(tray.TrayIcon().toolTip(), "Tablet");
    // Called without an action behind it, it says nothing.
    tray.OnActionTriggered();
    EXPECT_EQ(spy.size(), 2);
}

TEST(NativeEvents, MouseEventsReachTheKeyboardsOnlyWhileOneIsVisible)
{
    ZCmd::InitCmdObj();
    Commands seen;
    xcb_generic_event_t motion {};
    motion.response_type = XCB_MOTION_NOTIFY;
    xcb_button_press_event_t left {};
    left.response_type = XCB_BUTTON_PRESS | 0x80;   // sent by another client
    left.detail = 1;
    // Differs from the left press in the button number alone, so only that can explain the missing
    // command.
    xcb_button_press_event_t right = left;
    right.detail = 3;
    xcb_generic_event_t key {};
    key.response_type = XCB_KEY_PRESS;
    struct Case {
        const char* what;
        void* event;
        QByteArray type;
        QStringList whenVisible;
    };
    const Case cases[] = {
        {"motion", &motion, "xcb_generic_event_t", {"UpdateButtonsMouseEnterAndLeaveStatus"}},
        {"left press", &left, "xcb_generic_event_t", {"CheckIsEnableMove"}},
        {"right press", &right, "xcb_generic_event_t", {}},
        {"key", &key, "xcb_generic_event_t", {}},
        {"other platform", &motion, "windows_generic_MSG", {}},
    };
    for (bool visible : {false, true}) {
        ZApplication::SetKeyboardVisibleQuery([visible] { return visible; });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            seen.names.clear();
            // The result stays 0 even where a command goes out.
            EXPECT_EQ(Mac_NativeEventFilter(c.type, c.event, nullptr), 0);
            Deliver();
            EXPECT_EQ(seen.names, visible ? c.whenVisible : QStringList());
        }
    }
    // The query outlives this test, so it is taken back here.
    ZApplication::SetKeyboardVisibleQuery(nullptr);
}

TEST(QtMessageLog, AppendsOneLinePerMessage)
{
    QTemporaryDir dir;
    // Nothing here makes "sub"; the handler has to.
    const QString path = dir.path() + "/sub/qt.log";
    qputenv("PELLAN_QT_LOG", path.toLocal8Bit());
    QMessageLogContext context("view.cpp", 12, "func", "cat");
    myMessageOutput(QtWarningMsg, context, "first");
    myMessageOutput(QtFatalMsg, QMessageLogContext(), "second");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first  cat:view.cpp:12\nsecond  ::0\n"));
    // A path that cannot be opened drops the message.
    qputenv("PELLAN_QT_LOG", dir.path().toLocal8Bit());
    myMessageOutput(QtWarningMsg, context, "lost");
    qunsetenv("PELLAN_QT_LOG");
}
} // namespace
