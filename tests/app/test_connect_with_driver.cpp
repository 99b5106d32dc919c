// What connecting a tablet and showing its pages cost the settings file and
// the driver, with the real driver and simulated tablets of our catalogue:
// the writes of the settings file, and the mails the driver handled (its
// log lists each), among them the reloads (mail 4).
#include "tests/app/AppWithDriver.h"

#include "common/ipc/ZLocalMail.h"
#include "common/sys/AppConfig.h"
#include "model/DevInterface.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZButton.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int kMarker = 99;   // a command the driver logs and ignores

class ConnectWithDriver : public ::testing::Test, protected AppWithDriver {
protected:
    void SetUp() override
    {
        // The driver keeps its log: every mail it handled.
        ASSERT_TRUE(TestHelper::WriteFile(m_bundle.DriverRes() + "/LogConfig.txt", "on"));
        Start(1, "English");
        ASSERT_TRUE(m_window);
        Handled();
    }
    void TearDown() override { Stop(); }

    // The commands of the mails the driver handled so far, in order: a
    // marker mail goes after this program's mails and is waited for.
    std::vector<int> Handled()
    {
        Json::Value marker(Json::objectValue);
        marker["cmd"] = kMarker;
        marker["param"]["Marker"] = ++m_markers;
        g_Mail.PostMail(AppConfig::GetMail_Driver(), marker);
        std::vector<int> commands;
        const bool seen = TestHelper::WaitUntil(
            [&] {
                commands = LoggedCommands();
                return std::count(commands.begin(), commands.end(), kMarker) == m_markers;
            },
            30000);
        EXPECT_TRUE(seen) << "the driver handled the marker mail";
        commands.erase(std::remove(commands.begin(), commands.end(), kMarker), commands.end());
        return commands;
    }
    std::vector<int> LoggedCommands() const
    {
        std::vector<int> commands;
        const QDir folder(m_bundle.TabletRes() + "/Pellan/Log");
        static const QRegularExpression mail(QStringLiteral("Driver recv JSReq:(\\{.*?\\n\\})"),
                                             QRegularExpression::DotMatchesEverythingOption);
        for (const QString& name : folder.entryList({QStringLiteral("PellanDriver*.txt")}, QDir::Files, QDir::Name)) {
            const QByteArray text = TestHelper::ReadFile(folder.filePath(name));
            for (auto it = mail.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
                Json::Value m;
                if (Json::Reader().parse(it.next().captured(1).toStdString(), m) && m.isObject())
                    commands.push_back(m.get("cmd", -1).asInt());
            }
        }
        return commands;
    }

    // What an action cost: the settings file's writes and the driver's reloads.
    struct sCost {
        int writes = 0;
        int reloads = 0;
    };
    sCost CostOf(const std::function<void()>& act)
    {
        const int writes = IEKeySetting::SettingsFileWrites();
        const size_t handled = Handled().size();
        act();
        Settle();
        const std::vector<int> commands = Handled();
        sCost cost;
        cost.writes = IEKeySetting::SettingsFileWrites() - writes;
        cost.reloads = int(std::count(commands.begin() + std::ptrdiff_t(handled), commands.end(), 4));
        return cost;
    }
    void Unplug(const QString& uuid)
    {
        ASSERT_TRUE(Sim({"unplug", SimKey(uuid)}).isObject());
        ASSERT_TRUE(TestHelper::WaitUntil([&] {
            std::vector<QString> listed;
            DevInterface::GetDevList(listed);
            return listed.empty() && DevInterface::GetCurTabletInfo().UUID.isEmpty();
        }, 60000));
        Settle();
    }

    int m_markers = 0;
};

} // namespace

TEST_F(ConnectWithDriver, AConnectWritesOnlyWhatItMadeOnceAndShowingThePagesWritesNothing)
{
    // Clicks on what shows the device's pages.
    const auto clickAll = [this](const std::vector<const char*>& names) {
        for (const char* name : names) {
            ZButton* show = nullptr;
            for (ZButton* b : VisibleAll<ZButton>(QString()))
                if (!show && b->objectName().startsWith(QLatin1String(name)))
                    show = b;
            ASSERT_TRUE(show) << name;
            Click(show);
        }
    };
    const struct {
        const char* model;
        bool bluetooth;
        std::vector<const char*> pages;   // none: the pad's page is all it shows
    } devices[] = {
        {"CUS31_V633", false, {"Opt_Area", "Opt_PenItem", "Opt_VKeyBoard", "Opt_Setting", "Opt_Dev"}},
        {"PELLAN_V618", true, {}},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(d.model);
        // The first connect of the model makes what its factory settings
        // lack (the selected key group, a pressure curve): one write, then
        // one reload.
        QString uuid;
        sCost cost = CostOf([&] {
            uuid = Plug(d.model, d.bluetooth);
            ASSERT_FALSE(uuid.isEmpty());
            ASSERT_TRUE(WaitShown(uuid));
        });
        EXPECT_LE(cost.writes, 1) << "first connect";
        EXPECT_EQ(cost.reloads, cost.writes) << "first connect: a reload only for what was written";

        if (!d.pages.empty()) {
            cost = CostOf([&] { clickAll(d.pages); });
            EXPECT_EQ(cost.writes, 0) << "pages shown";
            EXPECT_EQ(cost.reloads, 0) << "pages shown";
        }

        Unplug(uuid);
        cost = CostOf([&] {
            uuid = Plug(d.model, d.bluetooth);
            ASSERT_FALSE(uuid.isEmpty());
            ASSERT_TRUE(WaitShown(uuid));
        });
        EXPECT_EQ(cost.writes, 0) << "second connect";
        EXPECT_EQ(cost.reloads, 0) << "second connect";
        Unplug(uuid);
    }
}
