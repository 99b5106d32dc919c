// One fuzz input fed to the driver's mail path. Used by the libFuzzer target
// and by the short, bounded run among the driver's tests.
//
// Input: the bytes of a mailbox as a sender leaves them (byte 0 full flag,
// bytes 1-4 type, 5-8 payload length, then the payload), at most one box.
// They go into a box of the harness's own, which takes the mail out and
// delivers it to the driver's mail endpoint as its receive loop does. The
// endpoint serves the driver's own device manager, whose device discovery is
// never started; the end command's request to leave the main loop is dropped.
// Replies go to boxes that nobody has made.
#pragma once

#include "fuzz/FuzzApp.h"
#include "common/bus/ZCmd.h"
#include "common/ipc/ZLocalMail.h"
#include "common/ipc/ZLocalMail_QT.h"
#include "common/ipc/ZShmGuard.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/mail/ZUser.h"
#include "driver/sys/AppConfig.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/ZShmSegment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace MailFuzz {

constexpr const char* kBrand = "Pellan";
constexpr const char* kDriverBox = "FuzzDriverBox";

inline const char* Catalogue()
{
    return R"({
      "CUS31_V633": {"hkeyNum": 8, "skeyNum": 4, "PenKeyCount": 3, "mkeyNum": 2, "bMultimedia": 1,
                     "isMonitor": true, "battery": 1, "penModel": "P03", "ProductName": "Pad",
                     "MKeyConfig": {"MKey0": {"FuncGroupCount": 3, "MKeyType": 4},
                                    "MKey1": {"FuncGroupCount": 1, "MKeyType": 1}}}})";
}

inline const char* Settings()
{
    return R"({"CUS31_V633": {"ScreenNum": 0, "TabFuncOpts": 55, "KeyCfgGroupNum": 0,
      "KeyGroup": {"0": {"HKeys": {"key0": {"EKFunc": 1, "Keys": [8]}}}}}})";
}

// The harness's box and the driver's endpoint behind it. The fuzz target
// keeps one for the whole run; a test makes its own (the endpoint takes
// bus commands while it lives).
class World {
public:
    World()
    {
        m_app = MakeFuzzApplication();
        // Keys in a private folder of the harness's own unless one is given
        // (the tests give each test its own). Process-wide objects made now
        // keep their keys to the end, so the folder must last as long.
        if (!qEnvironmentVariableIsSet("PELLAN_IPC_DIR")) {
            const QString keys = m_dir.path() + "/ipc";
            QDir().mkpath(keys);
            QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("PELLAN_IPC_DIR", QFile::encodeName(keys));
        }
        ZCmd::InitCmdObj();
        Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}});
        Platform::Windows::SetFrontApplication("/Applications/Photoshop.app/Contents/MacOS/Photoshop");
        Json::Value cfg(Json::objectValue);
        cfg["BrandName"] = kBrand;
        cfg["Mail_Driver"] = kDriverBox;
        Drv::AppConfig::Init(cfg);
        Drv::IDevCfg::LoadFromMemory(Catalogue());
        m_settings = m_dir.path() + "/EKeySetting.dt";
        QFile f(m_settings);
        f.open(QIODevice::WriteOnly);
        f.write(Settings());
        f.close();
        Drv::AppConfig::SetEKeyCfgFilePath(m_settings);
        Drv::ZEKConfig::Init();
        Drv::ZEKConfig::LoadConfig(m_settings);
        m_user = std::make_unique<Drv::ZUser>();
        const QString answer = m_box.CreateMail(kDriverBox, m_user.get());
        if (answer != QLatin1String(MailText::Success)) {
            std::fprintf(stderr, "fuzz: no mailbox: %s\n", qPrintable(answer));
            std::abort();
        }
        m_raw.SetNativeKey(m_box.NativeKey());
        if (!m_raw.Attach()) {
            std::fprintf(stderr, "fuzz: the mailbox cannot be attached\n");
            std::abort();
        }
    }

    // Lays the bytes into the box as a sender would, then lets the box take
    // them out and deliver them; the box's answer.
    QString Deliver(const uint8_t* data, size_t size)
    {
        {
            ZShmGuard guard(m_raw.NativeKey());
            if (!guard.Lock())
                return QStringLiteral("guard");
            std::memset(m_raw.Data(), 0, size_t(ZLocalMail_QT::kBoxSize));
            std::memcpy(m_raw.Data(), data, std::min(size, size_t(ZLocalMail_QT::kBoxSize)));
        }
        const QString answer = m_box.ReceiveOne();
        // Handled on the driver's mail thread: each input ends there.
        m_user->WaitHandled(-1);
        // The end command's request to leave the main loop goes unrun: run
        // outside a loop, it would make every later loop of this thread end
        // at once.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        QCoreApplication::processEvents();   // bus mails
        return answer;
    }

    QString SettingsPath() const { return m_settings; }

private:
    QCoreApplication* m_app = nullptr;
    QTemporaryDir m_dir;
    QString m_settings;
    std::unique_ptr<Drv::ZUser> m_user;
    ZLocalMail_QT m_box;
    ZShmSegment m_raw;
};

// Runs one input; false (with a reason) when a check fails.
inline bool RunOne(World& world, const uint8_t* data, size_t size, std::string& why)
{
    const QString answer = world.Deliver(data, size);
    // Every box content is taken out: delivered, empty or thrown away.
    if (answer != QLatin1String(MailText::Success) && answer != QLatin1String(MailText::NoMail)
        && answer != QLatin1String(MailText::Damaged)) {
        why = "the box answered " + answer.toStdString();
        return false;
    }
    return true;
}

// The box bytes of a JSON mail (a seed).
inline std::string BoxOf(const std::string& json)
{
    std::string box(ZLocalMail_QT::kHeaderSize, '\0');
    box[0] = 1;
    const int32_t type = ZLocalMail::kJsonMailType;
    const uint32_t length = uint32_t(json.size());
    std::memcpy(&box[1], &type, 4);
    std::memcpy(&box[5], &length, 4);
    return box + json;
}

} // namespace MailFuzz
