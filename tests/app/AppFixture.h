// The configuration application's logic against a throw-away bundle, data
// folder and settings store, with the driver replaced by DriverStandIn and
// the application's own mailbox forwarding to the device facade.
#pragma once

#include "common/bus/ZCmd.h"
#include "common/ipc/ZLocalMail.h"
#include "common/sys/AppConfig.h"
#include "model/DevInterface.h"
#include "model/ZSystemSetting.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/StoreSaver.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/DriverStandIn.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ZipData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Every bus command posted while it lives.
struct BusLog : ICmdMsgHandler {
    struct Seen {
        QString name;
        sCmdParam param;
    };
    std::vector<Seen> seen;
    void OnCmd(QString name, sCmdParam& param) override { seen.push_back({name, param}); }
    std::vector<QString> Names() const
    {
        std::vector<QString> names;
        for (const Seen& s : seen)
            names.push_back(s.name);
        return names;
    }
    int Count(const QString& name) const
    {
        int n = 0;
        for (const Seen& s : seen)
            n += s.name == name;
        return n;
    }
    const Seen* Last(const QString& name) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
};

// The application's mailbox: every mail goes to the facade, as the main
// window's handler does with driver mails.
struct AppMailbox : ILocalMail {
    void HandleMail(int type, ZMemery& data) override
    {
        Json::Value mail;
        if (ZLocalMail::MailToJson(type, data, mail))
            DevInterface::OnMail(mail);
    }
    // Gives g_Mail a box in this test's folder (each test has mailbox keys
    // of its own); Close gives it up when the test ends.
    static void Ensure()
    {
        static AppMailbox receiver;
        ASSERT_EQ(g_Mail.CreateMail(AppConfig::GetMail_CfgApp(), &receiver), QLatin1String("Success"));
        ASSERT_EQ(g_Mail.StartRecv(), QLatin1String("Success"));
    }
    static void Close() { g_Mail.CloseMail(); }
};

class AppFixture : public ::testing::Test {
protected:
    // Models with a layout: CUS_A, CUS_B, CUS_C; factory settings: CUS_A, CUS_B.
    static constexpr const char* kFactory =
        R"({"CUS_A":{"KeyCfgGroupNum":0,"TabFuncOpts":1,"Area":{"RotateAngle":0}},
            "CUS_B":{"KeyCfgGroupNum":0,"TabFuncOpts":3}})";

    void SetUp() override
    {
        static const bool busReady = (ZCmd::InitCmdObj(), true);
        (void)busReady;
        Json::Value brand;
        brand["BrandName"] = "Pellan";
        brand["CustomerCode"].append("CUS");
        brand["RegDisplayVersion"] = "1.0.0";
        AppConfig::Init(brand);
        ASSERT_TRUE(m_bundle.IsValid());
        WriteDataRs({{"EKeySetting.dt", kFactory}});
        IDevLayout::LoadFromMemory(R"({"CUS_A":{"Size":{"width":300,"height":200}},
                                       "CUS_B":{"Size":{"width":300,"height":200}},
                                       "CUS_C":{"Size":{"width":300,"height":200}}})");
        IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("ekcfg")));
        IEKeySetting::SetDataFolder(m_data.path() + "/data");
        IEKeySetting::Root() = Json::Value(Json::objectValue);
        ZSystemSetting::SetFilePath(m_data.path() + "/data/Setting.json");
        ZSystemSetting::m_vParam = Json::Value();
        AppMailbox::Ensure();
    }

    void TearDown() override
    {
        AppMailbox::Close();
        DevInterface::ReleaseInstance();
        DevInterface::Clear();
        Deliver();
        // Mails still leaving (the proxy's last ones) are done before the
        // test's boxes go: none is half-posted when the program ends.
        g_Mail.Flush(2000);
        IEKeySetting::SetDataFolder(QString());
        IEKeySetting::Root() = Json::Value();
        ZSystemSetting::SetFilePath(QString());
        IDevLayout::LoadFromMemory(QByteArray());
    }

    void WriteDataRs(const std::map<QString, QByteArray>& entries)
    {
        ASSERT_TRUE(m_bundle.WriteRes(QStringLiteral("data.rs"), ZipData(entries)));
    }

    // Delivers posted commands and queued calls of this thread.
    static void Deliver()
    {
        for (int i = 0; i < 20; ++i) {
            // The saves asked for landed, and what follows them is posted.
            EXPECT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // A description (258) of a device of model `type`.
    static Json::Value Description(const QString& id, const QString& type)
    {
        Json::Value p(Json::objectValue);
        p["UUID"] = id.toStdString();
        p["sDevType"] = type.toStdString();
        p["sRDCodeOrg"] = type.toStdString();
        p["maxX"] = 32000;
        p["maxY"] = 20000;
        p["maxP"] = 8191;
        Json::Value mail;
        mail["cmd"] = 258;
        mail["param"] = p;
        return mail;
    }
    static Json::Value List(const std::vector<std::pair<QString, QString>>& devs)
    {
        Json::Value mail;
        mail["cmd"] = 257;
        if (devs.empty())
            return mail;
        mail["param"]["devs"] = Json::Value(Json::arrayValue);
        for (const auto& d : devs) {
            Json::Value e;
            e["UUID"] = d.first.toStdString();
            e["sDevType"] = d.second.toStdString();
            mail["param"]["devs"].append(e);
        }
        return mail;
    }

    // Hands driver mails to the proxy as the mailbox thread does and waits
    // until they are handled.
    void Drive(const std::vector<Json::Value>& mails)
    {
        for (const Json::Value& m : mails)
            DevInterface::OnMail(m);
        Deliver();
    }

    // Makes devices known to the proxy (257 + 258) with the first current.
    void Connect(const std::vector<std::pair<QString, QString>>& devs)
    {
        std::vector<Json::Value> mails{List(devs)};
        for (const auto& d : devs)
            mails.push_back(Description(d.first, d.second));
        Drive(mails);
        sTabletInfo first;
        ASSERT_TRUE(DevInterface::GetDevInfo(devs.front().first, first));
        DevInterface::SetCurTabletInfoEx(first);
        Deliver();
    }

    QTemporaryDir m_data;
    BundleFixture m_bundle;
};
