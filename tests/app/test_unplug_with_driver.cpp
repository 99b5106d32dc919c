// The application with the real driver: a device unplugged through the
// simulator while the user is asked. What was asked for does not happen to
// the device that is current then. Each row (those of UnplugRows, which
// also run against the driver's proxy) starts both programs afresh, plugs
// the display key pad and a tablet, and makes the pad current.
#include "tests/app/AppWithDriver.h"
#include "tests/app/UnplugRows.h"

#include "model/DevInterface.h"
#include "tests/support/WaitUntil.h"

#include <algorithm>

namespace {

const QString kPad = QStringLiteral("PELLAN_V618");      // key pad with a display
const QString kTablet = QStringLiteral("CUS31_V633");    // express keys and a dial

void RunWithDriver(const AppTest::UnplugRow& row)
{
    AppWithDriver app;
    TestHelper::Finally stop([&app] { app.Stop(); });
    app.Start(1, "English");
    ASSERT_TRUE(app.m_window) << "the application started";
    const QString first = app.Plug(kPad, true);
    ASSERT_FALSE(first.isEmpty()) << kPad.toStdString();
    const QString second = app.Plug(kTablet, false);
    ASSERT_FALSE(second.isEmpty()) << kTablet.toStdString();
    if (DevInterface::GetCurTabletInfo().UUID != first)
        app.Select(first);

    AppTest::UnplugWorld world;
    world.window = app.m_window.get();
    world.folder = app.m_home.path();
    world.gone = QStringLiteral("The device was disconnected. Nothing was changed.");
    world.reloaded = [&app] { app.Reloaded(); };
    world.unplug = [&app](const QString& uuid, const std::function<void()>& meanwhile) {
        ASSERT_TRUE(app.Sim({"unplug", app.SimKey(uuid)}).isObject()) << "the simulator unplugs";
        const bool noticed = TestHelper::WaitUntil(
            [&] {
                std::vector<QString> listed;
                DevInterface::GetDevList(listed);
                const QString current = DevInterface::GetCurTabletInfo().UUID;
                if (std::find(listed.begin(), listed.end(), uuid) == listed.end() && !current.isEmpty()
                    && current != uuid)
                    return true;
                if (meanwhile)
                    meanwhile();
                return false;
            });
        ASSERT_TRUE(noticed) << "the application still has the unplugged device";
    };
    AppTest::RunUnplugRow(world, row, first, second);
}

} // namespace

TEST(UnplugWithDriver, AnActionAnsweredAfterItsDeviceWentChangesNoOtherDevice)
{
    for (const AppTest::UnplugRow& row : AppTest::UnplugRows()) {
        SCOPED_TRACE(row.what);
        RunWithDriver(row);
    }
}
