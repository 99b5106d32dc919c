// The express-key page in a shown window over the device catalogues and
// pictures of our resources, the key and dial editors floating in a host
// beside it, and the stand-in driver behind the proxy.
#pragma once

#include "tests/app/PageFixture.h"
#include "tests/app/ProxyFixture.h"

#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "pages/device/ZDevDetailPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZPlateShortcutPage.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

#include <QApplication>
#include <QFile>
#include <memory>

class ExpressPage : public PageFixtureOf<ProxyFixture> {
protected:
    // Models of the catalogue this page shows (the key pads have their own).
    static std::vector<QString> Models()
    {
        return {"09CUS_V65C", "CUS31_V633", "CUS47_V627", "CUS47_W530", "CUS58_V650",
                "HB602_V641", "PELLAN_B100", "PELLAN_M160"};
    }

    void SetUp() override
    {
        PageFixtureOf<ProxyFixture>::SetUp();
        QFile layouts(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/TabletLayout.dt"));
        QFile models(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/TabletCfg.dt"));
        ASSERT_TRUE(layouts.open(QIODevice::ReadOnly) && models.open(QIODevice::ReadOnly));
        IDevCfg::LoadFromMemory(models.readAll());
        IDevLayout::LoadFromMemory(layouts.readAll());
        ZDevImgMng::m_UnZipObj.Close();
        ASSERT_TRUE(ZDevImgMng::m_UnZipObj.OpenZip(
            QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs")));
        // Factory settings: every switch on (hard, soft, dial, multimedia, touch).
        QByteArray factory = "{";
        for (const QString& m : Models())
            factory += "\"" + m.toUtf8() + "\":{\"KeyCfgGroupNum\":0,\"TabFuncOpts\":87},";
        factory += "\"Pellan_V612\":{\"KeyCfgGroupNum\":0,\"TabFuncOpts\":1}}";
        WriteDataRs({{"EKeySetting.dt", factory}});
        ZVKeyboardMng::SetDataFolder(m_data.path());
        g_Respond_QueryKeyGroupIndex = 0;

        m_window.resize(1000, 642);
        m_page = new ZPlateShortcutPage(&m_window);
        m_page->setGeometry(0, 0, 1000, 642);
        m_host = new ZVBoxUI;
        m_host->setParent(&m_window);
        m_host->setGeometry(0, 0, 1000, 642);
        m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_keyEditor = ZKeySettingPage::GetInstance();
        m_dialEditor = ZDialSettingPage::GetInstance();
        for (ZControlUI* editor : {static_cast<ZControlUI*>(m_keyEditor), static_cast<ZControlUI*>(m_dialEditor)}) {
            m_host->Add(editor);
            editor->SetFloat(true);
            editor->hide();
        }
        m_window.show();
        m_host->Relayout();
        m_bus = std::make_unique<BusLog>();
    }

    void TearDown() override
    {
        m_bus.reset();
        delete m_page;
        m_host->Remove(m_keyEditor);
        m_host->Remove(m_dialEditor);
        ZKeySettingPage::Release();
        ZDialSettingPage::Release();
        delete m_host;
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
        ZDevImgMng::m_UnZipObj.Close();
        IDevCfg::LoadFromMemory(QByteArray());
        g_Respond_QueryKeyGroupIndex = 0;
        Deliver();
        PageFixtureOf<ProxyFixture>::TearDown();
    }

    // A description of a device of that model with capability flags.
    static Json::Value Describe(const QString& id, const QString& type, std::vector<const char*> flags = {},
                                int hard = 8, int soft = 0, int firstDial = 0)
    {
        Json::Value mail = Description(id, type);
        for (const char* f : flags)
            mail["param"][f] = true;
        mail["param"]["hbtnNum"] = hard;
        mail["param"]["sbtnNum"] = soft;
        if (firstDial)
            mail["param"]["MKeyCfg"][0]["MKeyType"] = firstDial;
        return mail;
    }
    // Lists and describes the device and makes it current, with every command that goes with it.
    void Plug(const Json::Value& description)
    {
        const QString id = ZJson::String(description["param"], "UUID");
        const QString type = ZJson::String(description["param"], "sDevType");
        Drive({List({{id, type}}), description});
        sTabletInfo info;
        ASSERT_TRUE(DevInterface::GetDevInfo(id, info));
        DevInterface::SetCurTabletInfoEx(info);
        Deliver();
    }
    // The first device plugged is "dev-1", the next "dev-2" ... (the proxy keeps what
    // it was told of a known device).
    void PlugModel(const QString& type, std::vector<const char*> flags = {}, int hard = 8, int soft = 0,
                   int firstDial = 0)
    {
        Plug(Describe(QStringLiteral("dev-%1").arg(++m_nPlugged), type, flags, hard, soft, firstDial));
    }

    QList<ZOptionUI*> Keys(const QString& name) const
    {
        return m_page->DevicePicture()->findChildren<ZOptionUI*>(name, Qt::FindDirectChildrenOnly);
    }
    ZOptionUI* Key(const QString& keyName) const
    {
        for (ZOptionUI* b : m_page->DevicePicture()->findChildren<ZOptionUI*>())
            if (b->m_strUserData == keyName && b->objectName().startsWith("COptionUI_TabletKey"))
                return b;
        return nullptr;
    }
    ZOptionUI* Opt(const QString& name) const { return m_page->findChild<ZOptionUI*>(name); }
    QWidget* Widget(const QString& name) const { return m_page->findChild<QWidget*>(name); }

    static sUITabletConfig Config()
    {
        sUITabletConfig config;
        EXPECT_TRUE(DevInterface::GetTabletConfig(config));
        return config;
    }
    // Stores key functions into the current configuration, as the editors do.
    static void SetKeys(const std::vector<std::pair<QString, sUIShortkeyInfo>>& keys)
    {
        sUITabletConfig config = Config();
        for (const auto& k : keys)
            config.SetShortkeyInfo(k.first, k.second);
        DevInterface::UsingConfig(config, true);
    }
    // The same keys in every key group (0 and 1), as a device's key-group keys are.
    static void SetGroupKeys(const std::vector<std::pair<QString, sUIShortkeyInfo>>& keys)
    {
        for (int group : {1, 0}) {
            DevInterface::SelectKeyGroup(group);
            SetKeys(keys);
        }
    }
    // The buttons are built when the layout changes: show another device, then this one again.
    void RebuildKeys()
    {
        const Json::Value again = Describe(QStringLiteral("dev-%1").arg(m_nPlugged + 2),
                                           DevInterface::GetCurTabletInfo().sDevType);
        PlugModel(QStringLiteral("PELLAN_M160"));
        ++m_nPlugged;
        Plug(again);
    }
    static sUIShortkeyInfo Func(uint32_t ekFunc, int group = 0)
    {
        sUIShortkeyInfo info;
        info.EKFunc = ekFunc;
        info.KeyGroupNum = group;
        return info;
    }
    // A device command as the bus delivers it.
    void Command(const QString& name, const Json::Value& json = Json::Value())
    {
        sCmdParam param(0, 0, json);
        m_page->OnCmd(name, param);
        Deliver();
    }
    // A user's click on a key button.
    static void Click(ZOptionUI* b)
    {
        ASSERT_NE(b, nullptr);
        b->OnClicked();
    }

    QWidget m_window;
    ZPlateShortcutPage* m_page = nullptr;
    ZVBoxUI* m_host = nullptr;
    ZKeySettingPage* m_keyEditor = nullptr;
    ZDialSettingPage* m_dialEditor = nullptr;
    std::unique_ptr<BusLog> m_bus;
    int m_nPlugged = 0;
};
