// Device pop-ups against the packed skin and the stand-in driver: models
// with layouts and factory settings, a capability catalogue, and one
// connected device described with the flags a test asks for.
#pragma once

#include "tests/app/ProxyFixture.h"
#include "tests/pages/device/DeviceTestParts.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "settings/catalog/IDevCfg.h"

#include "common/text/ZTextConvert.h"
#include "model/ZShell.h"

#include <QDir>
#include <QWidget>

class PopupFixture : public ProxyFixture {
protected:
    // CUS_A: every option; CUS_D: none; Pellan_V612: a key pad.
    void SetUp() override
    {
        ProxyFixture::SetUp();
        ASSERT_TRUE(ZResLoader::SetResZip(QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/Res.rs")));
        ZResLoader::SetResRoot(QStringLiteral("skin/UI/"));
        ZColorCfg::Init(ZResLoader::GetJson(QStringLiteral("Color.json")));
        WriteDataRs({{"EKeySetting.dt", R"({"CUS_A":{"KeyCfgGroupNum":0,"TabFuncOpts":1,"Brightness":3,"DormantTime":2},
                                           "CUS_D":{"KeyCfgGroupNum":0,"TabFuncOpts":257},
                                           "Pellan_V612":{"KeyCfgGroupNum":0,"TabFuncOpts":1}})"}});
        IDevLayout::LoadFromMemory(R"({"CUS_A":{"Size":{"width":300,"height":200}},
                                       "CUS_D":{"Size":{"width":300,"height":200}},
                                       "PELLAN_V612":{"Size":{"width":300,"height":200}}})");
        IDevCfg::LoadFromMemory(R"({"CUS_A":{"LCD":true,"Dormant":true,"mouseModel":true,"EnablePressKeyView":true},
                                    "CUS_D":{},
                                    "Pellan_V612":{"LCD":true}})");
    }

    void TearDown() override
    {
        ZCmd::DropPending();
        IDevCfg::LoadFromMemory(QByteArray());
        ProxyFixture::TearDown();
    }

    // Connects one device of `type` as the current device; `flags` are the
    // description's booleans ("bMonitor", "bOSD", "bBattery").
    void ConnectDevice(const QString& type, const std::vector<const char*>& flags = {},
                       const QString& id = QStringLiteral("dev-1"))
    {
        Json::Value desc = Description(id, type);
        desc["param"]["sRDCodeOrg"] = "CUS_" + type.toStdString();
        desc["param"]["sDevVer"] = "1.2.3";
        for (const char* f : flags)
            desc["param"][f] = true;
        Drive({List({{id, type}}), desc});
        sTabletInfo info;
        ASSERT_TRUE(DevInterface::GetDevInfo(id, info));
        DevInterface::SetCurTabletInfoEx(info);
        Deliver();
        Flush();
        m_driver.Clear();
        ZCmd::DropPending();
    }

    // The "param" of every mail with that command.
    std::vector<Json::Value> ParamsOf(int cmd)
    {
        Deliver();
        Flush();
        std::vector<Json::Value> out;
        for (const Json::Value& m : m_driver.MailsOf(cmd))
            out.push_back(m["param"]);
        return out;
    }
};
