/*
 * Drives the application list dialog against a simulated system and checks which running programs
 * it lists, how a choice is reported and when the dialog ends without one. A test registers
 * processes and windows with Platform::Windows, calls ShowDlg, and then reads the row buttons or
 * the ZAppListDlg_OK command sent on the bus. The simulated processes are static state, so they
 * are reset both before and after a test.
 */
#include "tests/app/PageFixture.h"

#include "app/ZAppListDlg.h"
#include "platform/PlatformWindows.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

#include <QTest>

namespace {

class AppListDlg : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        Platform::Windows::Reset();
        m_window.setObjectName(QStringLiteral("MainWindowStandIn"));
        m_window.resize(1000, 670);
        m_dlg = ZAppListDlg::Instance(&m_window);
        m_window.show();
    }
    void TearDown() override
    {
        // Deleted by hand while m_window still exists; the next SetUp asks Instance for the dialog
        // again.
        delete m_dlg;
        Platform::Windows::Reset();
        PageFixture::TearDown();
    }

    // A running application with `windows` windows; its bundle exists on disk
    // when `onDisk` is set (so the system has an icon for it).
    QString Run(const QString& exe, int windows, bool onDisk = true)
    {
        const QString path = m_apps.path() + "/" + exe;
        // Only the folder meant for the executable is made, no file in it. For
        // Paint.app/Contents/MacOS/Paint that is enough to create Paint.app, the path the rows
        // must carry.
        if (onDisk)
            QDir().mkpath(QFileInfo(path).path());
        const qint32 pid = Platform::Windows::AddProcess(path);
        for (int i = 0; i < windows; ++i)
            Platform::Windows::AddWindow(pid);
        return path;
    }
    QString Bundle(const QString& name) const { return m_apps.path() + "/" + name; }

    QStringList RowNames() const
    {
        // Joins label and path as "Paint|<folder>/Paint.app", so a single list comparison checks
        // text, path, order and the absence of further rows.
        QStringList names;
        for (ZButton* b : m_dlg->m_pAppList->findChildren<ZButton*>(QStringLiteral("ButtonUI_AppItem")))
            names << b->m_strText + "|" + b->m_strUserData;
        return names;
    }

    QWidget m_window;
    ZAppListDlg* m_dlg = nullptr;
    QTemporaryDir m_apps;
};

TEST_F(AppListDlg, RowsAreTheRunningWindowedBundles)
{
    Run("Paint.app/Contents/MacOS/Paint", 2);          // two windows: one row
    Run("Sketch.APP.app/Contents/MacOS/Sketch", 1);    // both suffixes leave the name
    Run("Notes.app/Contents/MacOS/Notes", 0);          // no window
    Run("bin/tool", 1);                                // not a bundle
    Run("Gone.app/Contents/MacOS/Gone", 1, false);     // no icon, not a special application
    // The program's own bundle and the driver inside it.
    for (const QString& own : {m_bundle.TabletExe(), m_bundle.DriverExe()})
        Platform::Windows::AddWindow(Platform::Windows::AddProcess(own));

    // Seven processes are registered by now, and just the first two may give a row.
    m_dlg->ShowDlg();
    EXPECT_EQ(RowNames(), QStringList({"Paint|" + Bundle("Paint.app"), "Sketch|" + Bundle("Sketch.APP.app")}));
    EXPECT_EQ(m_dlg->pos(), QPoint(692, 7));
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_TRUE(m_dlg->m_strAppPath.isEmpty());
    m_dlg->OnOK();
}

TEST_F(AppListDlg, ChoosingARowSendsTheBundlePath)
{
    Run("Paint.app/Contents/MacOS/Paint", 1);
    m_dlg->ShowDlg();
    QString seenPath;
    struct Receiver : ICmdMsgHandler {
        QString* out;
        ZAppListDlg* dlg;
        int count = 0;
        void OnCmd(QString name, sCmdParam&) override
        {
            // The path is read while the command is being delivered; reading it after the click
            // would not show that it was set before the command went out.
            if (name == QLatin1String("ZAppListDlg_OK")) {
                *out = dlg->m_strAppPath;
                ++count;
            }
        }
    } receiver;
    receiver.out = &seenPath;
    receiver.dlg = m_dlg;
    auto* row = m_dlg->findChild<ZButton*>(QStringLiteral("ButtonUI_AppItem"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(receiver.count, 1);   // sent before the click returns
    EXPECT_EQ(seenPath, Bundle("Paint.app"));
    EXPECT_FALSE(m_dlg->isVisible());
}

TEST_F(AppListDlg, PressOutsideEndsWithoutChoicePressInsideDoesNot)
{
    Run("Paint.app/Contents/MacOS/Paint", 1);
    m_dlg->ShowDlg();
    BusLog bus;
    auto* title = m_dlg->findChild<ZLabelUI*>();
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(bus.Count(QStringLiteral("ZAppListDlg_OK")), 0);
    EXPECT_TRUE(m_dlg->isVisible());

    // The first test finds the dialog at (692, 7), so a press at (100, 100) of the window lands
    // outside it.
    QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(bus.Count(QStringLiteral("ZAppListDlg_OK")), 1);
    EXPECT_TRUE(m_dlg->m_strAppPath.isEmpty());
    EXPECT_FALSE(m_dlg->isVisible());
}

TEST_F(AppListDlg, HiddenByTheBusItSendsNothingOnLaterClicks)
{
    for (const char* cmd : {"DevDisConnected", "UpDateDevList"}) {
        SCOPED_TRACE(cmd);
        // The second pass also shows that the dialog can be opened again after the bus has hidden
        // it.
        m_dlg->ShowDlg();
        BusLog bus;
        ZCmd::SendCmd(QString::fromLatin1(cmd));
        EXPECT_FALSE(m_dlg->isVisible());
        // The same press ends a visible dialog with ZAppListDlg_OK in the test above; on a hidden
        // one it must stay silent.
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        EXPECT_EQ(bus.Count(QStringLiteral("ZAppListDlg_OK")), 0);
    }
}

} // namespace
