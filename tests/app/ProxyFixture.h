// AppFixture with the stand-in driver present and the proxy created.
#pragma once

#include "common/base/ZJsonRead.h"
#include "common/bus/ZMsgNames.h"
#include "tests/app/AppFixture.h"
#include "tests/support/WaitUntil.h"

class ProxyFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(m_driver.IsValid());
        Tick();   // finds the stand-in: mails go there from now on
        Flush();
        m_driver.Clear();
    }

    ZVirtualDevice* Proxy() { return DevInterface::Instance(); }
    void Tick()
    {
        CReqPack pack(ZVirtualDevice::kHeartbeatType);
        Proxy()->HandlePack(pack);
    }
    // Waits until every mail sent so far has reached the stand-in: mails
    // leave in order, so a marker mail arriving means the earlier ones did.
    void Flush()
    {
        const size_t before = m_driver.MailsOf(41).size();
        ZVirtualDevice::SendMsgToDriver(41, QStringLiteral("flush"));
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_driver.MailsOf(41).size() > before; }));
    }
    // Commands the stand-in got, without the markers; announcements
    // still posted are delivered first.
    std::vector<int> Sent()
    {
        Deliver();
        Flush();
        std::vector<int> cmds;
        for (const Json::Value& m : m_driver.Mails())
            if (!(ZJson::Int(m, "cmd") == 41 && ZJson::String(m["param"], "UUID") == "flush"))
                cmds.push_back(ZJson::Int(m, "cmd"));
        return cmds;
    }
    // The "UUID" of the parameter mails with that command.
    std::vector<QString> SentFor(int cmd)
    {
        Deliver();
        Flush();
        std::vector<QString> ids;
        for (const Json::Value& m : m_driver.MailsOf(cmd))
            ids.push_back(ZJson::String(m["param"], "UUID"));
        return ids;
    }

    DriverStandIn m_driver;
};
