// What the tests of one tablet object share: a device record and the mails
// the tablet hands to the bus for the configuration application.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "common/bus/ZCmd.h"
#include "driver/dev/sDevItem.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/sys/AppConfig.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/ZSimHub.h"

#include <json/json.h>
#include <vector>

namespace DriverTest {

class CfgWndMails : public ICmdMsgHandler {
public:
    void OnCmd(QString name, sCmdParam& param) override
    {
        if (name == DrvMail::kSendCmdToCfgWnd)
            mails.push_back(param.vParam);
    }
    std::vector<Json::Value> mails;
};

// A 1000 × 800 tablet with 1024 pressure levels.
inline sDevItem TabletItem(const char* rd = "V633", const char* customer = "CUS31")
{
    sDevItem item;
    item.info.strCustomerCode = customer;
    item.info.strRDCode = rd;
    item.info.nMaxX = 1000;
    item.info.nMaxY = 800;
    item.info.nMaxP = 1023;
    return item;
}

// The bus, no simulated devices, the settings file at `settingsPath` and
// two 1920 × 1080 displays side by side.
inline void StartTabletWorld(const QString& settingsPath)
{
    ZCmd::InitCmdObj();
    ZSimHub::Instance().Reset();
    Drv::AppConfig::Clear();
    Drv::AppConfig::SetEKeyCfgFilePath(settingsPath);
    Platform::Displays::SetSimulated({{0, 0, 0, 1920, 1080, "A"}, {0, 1920, 0, 1920, 1080, "B"}});
}

} // namespace DriverTest
