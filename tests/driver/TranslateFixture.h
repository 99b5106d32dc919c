// What the tests of translation and parsing share: one tablet object with
// its settings file, the simulated application in front, displays and
// clock, and the posted events in short.
#pragma once

#include "driver/cfg/ZEKConfig.h"
#include "driver/sys/AppConfig.h"
#include "driver/tablet/ZTabletObj.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZAppStatu.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/events/ZEventPost.h"
#include "platform/sim/ZEventRecorder.h"
#include "platform/sim/ZPlatClock.h"
#include "platform/sim/ZSimInput.h"
#include "platform/sim/ZSimHub.h"
#include "platform/sim/ZSimMainQueue.h"
#include "tests/driver/DriverHarness.h"
#include "tests/driver/TabletFixtures.h"

#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace DriverTest {

// Puts one real tablet object into a simulated world of front application, displays, input and
// clock, and reads back what it posts. SetUp resets that world, and Load or LoadFile must follow
// before m_tablet exists: Load wraps its members in a device node, and LoadFile writes the file,
// has the configuration read it and builds the tablet. Take and TakeShort then answer what was
// recorded since the last look, with m_seq as the mark. Programs the driver would launch end up in
// a list that Launched copies.
constexpr const char* kDev = "CUS31_V633";
constexpr const char* kKrita = "/Applications/Krita.app/Contents/MacOS/Krita";
constexpr const char* kEditor = "/Applications/TextEdit.app/Contents/MacOS/TextEdit";

class TranslateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path() + "/EKeySetting.dt";
        StartTabletWorld(m_path);
        Platform::Windows::Reset();
        Platform::Windows::SetFrontApplication(kEditor);
        ZSimInput::Reset();
        // The clock stands still until a test moves it, so results that depend on time do not vary
        // with the speed of the machine.
        ZPlatClock::SetFixed(1000000);
        Drv::ITabletEvent::Reset();
        Drv::ZTranslateTabletEvent::Reset();
        Drv::ZAppStatu::Clear();
        Drv::TlKeyboard::Init();
        // Takes the place of a real launch: it notes "path param" and reports success. An empty
        // param leaves the space at the end of the entry.
        Drv::ZTranslateTabletEvent::SetLauncher([this](const QString& path, const QString& param) {
            QMutexLocker lock(&m_launchLock);
            m_launched << path + " " + param;
            return true;
        });
    }
    void TearDown() override
    {
        // The tablet goes first, while the keyboard, configuration and simulated hub it worked
        // with are still there.
        m_tablet.reset();
        // The launcher holds `this`, so it must be gone before the fixture is.
        Drv::ZTranslateTabletEvent::SetLauncher(nullptr);
        Drv::TlKeyboard::Release();
        ZPlatClock::UseRealTime();
        ZSimInput::Reset();
        Drv::ZEKConfig::Clear();
        Drv::AppConfig::Clear();
        Platform::Displays::ClearSimulated();
        Platform::Windows::Reset();
        ZSimHub::Instance().Reset();
        ZSimMainQueue::Drain();
    }
    // Settings of the device `item` names: `extra` members added to its node.
    void Load(const std::string& extra, const sDevItem& item = TabletItem())
    {
        // The default item gives "CUS31_V633", the same as kDev. `extra` is put right behind
        // "ScreenNum": 1 and therefore has to begin with a comma.
        const std::string dev = (item.info.strCustomerCode + "_" + item.info.strRDCode).toStdString();
        LoadFile("{\"" + dev + "\": {\"ScreenNum\": 1" + extra + "}}", item);
    }
    void LoadFile(const std::string& text, const sDevItem& item = TabletItem())
    {
        m_tablet.reset();
        QFile f(m_path);
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with m_tablet null.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.c_str());
        // Closing writes out what QFile still buffers; LoadConfig opens the file by its path and
        // would otherwise miss it.
        f.close();
        ASSERT_TRUE(Drv::ZEKConfig::LoadConfig(m_path));
        m_tablet = std::make_unique<Drv::ZTabletObj>(item, "U1");
        m_tablet->OnConfigChanged();
        ASSERT_TRUE(m_tablet->Settings()->bValid);
        // Whatever was recorded while loading lies before this mark and stays out of the first
        // Take.
        m_seq = ZEventRecorder::LastSeq();
    }
    QVector<sPostedEvent> Take()
    {
        QVector<sPostedEvent> out = ZEventRecorder::Since(m_seq);
        m_seq = ZEventRecorder::LastSeq();
        return out;
    }
    std::string TakeShort()
    {
        QStringList parts;
        for (const sPostedEvent& r : Take()) {
            const QString s = Short(r);
            // Notifications have an empty short form and are left out, so the joined text shows
            // input events alone.
            if (!s.isEmpty())
                parts << s;
        }
        return parts.join(' ').toStdString();
    }
    QStringList Launched()
    {
        QMutexLocker lock(&m_launchLock);
        return m_launched;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Drv::ZTabletObj> m_tablet;
    quint64 m_seq = 0;
    QMutex m_launchLock;
    QStringList m_launched;
};

} // namespace DriverTest
