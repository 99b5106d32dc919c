// The floating key windows (layout window, key view) against the packed
// device pictures of the build, the layout catalogue of the sources plus a
// few layouts of the tests' own, the stand-in driver and a settings store
// with factory entries for the models used here.
#pragma once

#include "tests/app/PageFixture.h"
#include "tests/app/ProxyFixture.h"

#include "common/res/ZDevImgMng.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"

#include <QFile>
#include <QTimer>
#include <memory>

class KeyWindowFixture : public PageFixtureOf<ProxyFixture> {
protected:
    // A tablet with eight hard keys and two dials, pictures packed in the build.
    static constexpr const char* kTablet = "09CUS_V65C";
    // Layouts of the tests: no keys at all; 600 x 400 with one key; a model with key groups.
    static constexpr const char* kNoKeys = "CUS_NOKEYS";
    static constexpr const char* kWide = "CUS_WIDE";
    static constexpr const char* kGroups = "CUS_K";

    void SetUp() override
    {
        PageFixtureOf<ProxyFixture>::SetUp();
        QFile file(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/TabletLayout.dt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Json::Value layouts;
        ASSERT_TRUE(Json::Reader().parse(file.readAll().toStdString(), layouts));
        Json::Value key;
        key["Pos"]["left"] = 100;
        key["Pos"]["top"] = 100;
        key["Pos"]["right"] = 180;
        key["Pos"]["bottom"] = 128;
        key["StatuImg"] = "k0.png";
        layouts[kNoKeys]["Size"]["width"] = 300;
        layouts[kNoKeys]["Size"]["height"] = 200;
        layouts[kWide]["Size"]["width"] = 600;
        layouts[kWide]["Size"]["height"] = 400;
        layouts[kWide]["HKeys"]["key0"] = key;
        layouts[kGroups] = layouts[kWide];
        IDevLayout::LoadFromMemory(QByteArray::fromStdString(Json::FastWriter().write(layouts)));
        QFile capsFile(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/TabletCfg.dt"));
        ASSERT_TRUE(capsFile.open(QIODevice::ReadOnly));
        Json::Value caps;
        ASSERT_TRUE(Json::Reader().parse(capsFile.readAll().toStdString(), caps));
        caps[kGroups]["EnableKeyGroup"] = 1;
        IDevCfg::LoadFromMemory(QByteArray::fromStdString(Json::FastWriter().write(caps)));

        Json::Value factory;
        for (const char* model : {kTablet, kNoKeys, kWide, kGroups, "PELLAN_V612", "PELLAN_V618", "PELLAN_V65D",
                                  "PELLAN_V604"}) {
            factory[model]["KeyCfgGroupNum"] = 0;
            factory[model]["TabFuncOpts"] = 1;
        }
        WriteDataRs({{"EKeySetting.dt", QByteArray::fromStdString(Json::FastWriter().write(factory))}});
        ZDevImgMng::m_UnZipObj.Close();
        ASSERT_TRUE(ZDevImgMng::m_UnZipObj.OpenZip(
            QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs")));
        m_bus = std::make_unique<BusLog>();
    }

    void TearDown() override
    {
        m_bus.reset();
        ZDevImgMng::m_UnZipObj.Close();
        IDevCfg::LoadFromMemory(QByteArray());
        PageFixtureOf<ProxyFixture>::TearDown();
    }

    // Devices known to the proxy, the first current, each with its factory settings.
    void Plug(const std::vector<std::pair<QString, QString>>& devs)
    {
        Connect(devs);
        for (const auto& d : devs)
            DevInterface::IsValidDev(d.second);
        Deliver();
    }

    // Gives a hard key of a model a function, for one application (its
    // configuration is made from the factory settings first) or, with an
    // empty path, in the model's own settings.
    static void Assign(const QString& model, const QString& app, const QString& key, uint32_t func,
                       const QString& name = QString())
    {
        if (!app.isEmpty())
            IEKeySetting::CreateAppConfig(model, app);
        sUITabletConfig config;
        ASSERT_TRUE(IEKeySetting::GetTabletConfig(model, app, config));
        sUIShortkeyInfo info;
        info.EKFunc = func;
        info.CustomName = name;
        config.SetShortkeyInfo(key, info);
        IEKeySetting::ModifyConfig(model, app, config);
    }

    // The timer's time-out, at once, through its connections.
    static void Expire(QTimer& timer) { QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection); }

    std::unique_ptr<BusLog> m_bus;
};
