// The dock click and floating panels.
#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "model/ZMacWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
struct Commands : ICmdMsgHandler {
    QStringList names;
    void OnCmd(QString name, sCmdParam&) override { names << name; }
};

void Deliver()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

TEST(DockClick, TogglesTheMainWindowThroughTheBus)
{
    ZCmd::InitCmdObj();
    Commands seen;
    Mac_SetupDockClickHandler();
    EXPECT_FALSE(Mac_DockClickHandler());
    Deliver();
    EXPECT_EQ(seen.names, QStringList{"ShowCfgWnd_Force"});
}

// The offscreen platform activates every shown window, so the flags that
// keep the focus where it is are what can be checked here.
TEST(FloatingPanel, StaysOnTopWithoutTakingFocus)
{
    QWidget front;
    QWidget panel;
    panel.setMinimumSize(300, 120);
    Mac_SetWindNotActive2(&panel);
    Deliver();
    const Qt::WindowFlags flags = panel.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.property("NSPanel").isValid());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry(), QRect(QGuiApplication::primaryScreen()->geometry().topLeft(), QSize(300, 120)));

    panel.move(100, 200);
    Mac_SetWindNotActive2(&panel);
    Deliver();
    EXPECT_EQ(panel.geometry().size(), QSize(300, 120));

    Mac_SetWndToTop(&panel, false);
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    Mac_SetWndToTop(nullptr, true);
    Mac_EnableMove(&front, false);   // not a panel: nothing
    EXPECT_FALSE(front.property("PanelMovable").isValid());
}
} // namespace
