// The two key-pad pages over the key-function editor's host, with pads of
// both families, a tablet and the display pad described to the proxy, their
// pictures in the device archive, factory settings in the store, and the
// stand-in driver receiving the mails.
#pragma once

#include "tests/common/res/ResTestUtil.h"
#include "tests/pages/device/DeviceTestParts.h"
#include "tests/pages/keys/KeyEditorFixture.h"
#include "tests/support/WaitUntil.h"

#include "model/ZShell.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZGlobal.h"
#include "settings/catalog/IDevCfg.h"
#include "pages/keys/ZPlateShortcutPage_R73.h"
#include "pages/keys/ZPlateShortcutPage_R79.h"
#include "platform/sim/SimWindows.h"
#include "skin/ZMenuBar.h"

#include <QImage>

class KeyPads : public KeyEditor {
protected:
    static constexpr const char* kPaint = "/Applications/Paint.app/Contents/MacOS/Paint";
    static constexpr const char* kNotes = "/Applications/Notes.app/Contents/MacOS/Notes";

    // Hard keys of the first pad: key1 and key2 step the key groups, key3 is
    // reserved, key4 a step of a multi-function key, key5 selects group 2.
    static constexpr const char* kPadFactory = R"({
        "CUS_A":{"KeyCfgGroupNum":0,"TabFuncOpts":1},
        "PELLAN_V612":{"KeyCfgGroupNum":0,"TabFuncOpts":1,"Brightness":2,"DormantTime":5,
          "HKeys":{"key0":{"EKFunc":1,"Keys":[65]},"key1":{"EKFunc":65536},"key2":{"EKFunc":131072},
                   "key3":{"EKFunc":1073741824},"key4":{"EKFunc":2147483648},
                   "key5":{"EKFunc":536870912,"KeyGroupNum":2}}},
        "PELLAN_V65D":{"KeyCfgGroupNum":0,"TabFuncOpts":1},
        "PELLAN_V618":{"KeyCfgGroupNum":0,"TabFuncOpts":1,"DormantTime":2,
          "KeyGroup":{"0":{"HKeys":{"key0":{"EKFunc":128}}},"1":{"HKeys":{"key0":{"EKFunc":256}}}}},
        "PELLAN_V604":{"KeyCfgGroupNum":0,"TabFuncOpts":1,
          "KeyGroup":{"0":{"Name":"Sketch","HKeys":{"key0":{"EKFunc":128},"key2":{"EKFunc":256}}},
                      "1":{"Name":"Ink"},"5":{"Name":"Last"}},
          "Apps":[{"AppPath":"/Applications/Paint.app/Contents/MacOS/Paint",
                   "KeyGroup":{"0":{"Name":"Paint group","HKeys":{"key1":{"EKFunc":512}}}}}]}})";

    void SetUp() override
    {
        KeyEditor::SetUp();
        Platform::Windows::Reset();
        std::map<QString, QByteArray> entries{{"EKeySetting.dt", kPadFactory}};
        for (const char* pad : {"PELLAN_V612", "PELLAN_V65D", "PELLAN_V618", "PELLAN_V604"}) {
            const QString dir = QStringLiteral("DevImg/%1/").arg(pad);
            entries[dir + pad + ".png"] = ResTest::Png(300, 420, QColor(52, 52, 58).rgba());
            entries[dir + "k.png"] = ResTest::Png(100, 120, QColor(234, 79, 23).rgba());
            entries[dir + "m.png"] = ResTest::Png(80, 240, QColor(255, 141, 26).rgba());
        }
        WriteDataRs(entries);
        ASSERT_TRUE(ZDevImgMng::m_UnZipObj.OpenZip(ZGlobal::GetResPath() + "/data.rs"));
        IDevCfg::LoadFromMemory(R"({"PELLAN_V612":{"mkeyNum":2,"skeyNum":2,
            "MKeyConfig":{"MKey0":{"MKeyType":2,"FuncGroupCount":3}}},"PELLAN_V65D":{"mkeyNum":1},
            "PELLAN_V618":{"mkeyNum":2},"PELLAN_V604":{"mkeyNum":2}})");
        IDevLayout::LoadFromMemory(Layouts());
        Json::Value store;
        ASSERT_TRUE(ZGlobal::JsonFromMemory(kPadFactory, store, 1));
        IEKeySetting::Root() = store;
        ASSERT_TRUE(m_driver.IsValid());
        CReqPack pack(ZVirtualDevice::kHeartbeatType);
        DevInterface::Instance()->HandlePack(pack);   // mails go to the stand-in from now on
    }

    void TearDown() override
    {
        delete m_r73;
        delete m_r79;
        Platform::Windows::Reset();
        IDevCfg::LoadFromMemory(QByteArray());
        KeyEditor::TearDown();
    }

    // Hard keys key0..key<hard - 1> in two columns and `dials` dials on top.
    static QByteArray PadLayout(const char* pad, int hard, int dials, bool strip = false)
    {
        QString keys, mkeys;
        for (int i = 0; i < hard; ++i) {
            const int x = 40 + (i % 2) * 120, y = 150 + (i / 2) * 50;
            keys += QStringLiteral("%1\"key%2\":{\"FuncType\":0,\"Pos\":{\"left\":%3,\"top\":%4,\"right\":%5,\"bottom\":%6},"
                                   "\"StatuImg\":\"k.png\"}")
                        .arg(i ? "," : "").arg(i).arg(x).arg(y).arg(x + 100).arg(y + 40);
        }
        for (int i = 0; i < dials; ++i)
            mkeys += QStringLiteral("%1\"key%2\":{\"FuncType\":2,\"Pos\":{\"left\":%3,\"top\":30,\"right\":%4,\"bottom\":110},"
                                    "\"StatuImg\":\"m.png\"}")
                         .arg(i ? "," : "").arg(i).arg(60 + 100 * i).arg(140 + 100 * i);
        const QString area = strip ? QStringLiteral(",\"SKeyArea\":{\"Pos\":{\"left\":40,\"top\":370,\"right\":260,"
                                                    "\"bottom\":410},\"StatuImg\":\"k.png\"}")
                                   : QString();
        return QStringLiteral("\"%1\":{\"Size\":{\"width\":300,\"height\":420},\"HKeys\":{%2},\"MKeys\":{%3}%4}")
            .arg(pad, keys, mkeys, area).toUtf8();
    }
    static QByteArray Layouts()
    {
        return "{\"CUS_A\":{\"Size\":{\"width\":300,\"height\":200}}," + PadLayout("PELLAN_V612", 7, 2, true) + "," +
               PadLayout("PELLAN_V65D", 4, 1) + "," + PadLayout("PELLAN_V618", 8, 2) + "," +
               PadLayout("PELLAN_V604", 6, 2) + "}";
    }

    // Both pages in the window, over the editor's host.
    void MakePages()
    {
        m_r73 = new ZPlateShortcutPage_R73(&m_window);
        m_r79 = new ZPlateShortcutPage_R79(&m_window);
        for (QWidget* page : {static_cast<QWidget*>(m_r73), static_cast<QWidget*>(m_r79)}) {
            page->setGeometry(0, 60, 1280, 610);
            page->show();
        }
        m_window.resize(1280, 670);
        m_root->raise();
    }

    // Connects the devices (the first one current) and lets the pages load it.
    void Pads(const std::vector<std::pair<QString, QString>>& devs)
    {
        Connect(devs);
        sCmdParam none;
        ZCmd::SendCmd(ZMsg::DevConnected, none);
        Deliver();
    }
    void MakeCurrent(const QString& id)
    {
        sTabletInfo info;
        ASSERT_TRUE(DevInterface::GetDevInfo(id, info));
        DevInterface::SetCurTabletInfoEx(info);
        Deliver();
        sCmdParam none;
        ZCmd::SendCmd(ZMsg::DevConnected, none);
        Deliver();
    }

    // The display pad's poll has seen the application in front, and what was
    // mailed so far is out of the way.
    void Quiet()
    {
        if (m_r79)
            m_r79->OnTimeOut();
        Settle();
        m_driver.Clear();
    }

    // Everything mailed so far has reached the stand-in: a marker mail sent
    // last has arrived.
    void Settle()
    {
        const int marker = 9000 + m_markers++;
        DevInterface::SendMsgToDriver(marker);
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_driver.MailsOf(marker).empty(); }));
    }
    std::vector<Json::Value> Settled(int cmd)
    {
        Settle();
        return m_driver.MailsOf(cmd);
    }
    // Mails of that command to that device.
    std::vector<Json::Value> MailsTo(int cmd, const QString& id) const
    {
        std::vector<Json::Value> out;
        for (const Json::Value& m : m_driver.MailsOf(cmd)) {
            const Json::Value& uuid = m.isMember("UUID") ? m["UUID"] : m["param"]["UUID"];
            if (QString::fromStdString(uuid.asString()) == id)
                out.push_back(m);
        }
        return out;
    }

    static QString Text(const Json::Value& v) { return QString::fromStdString(v.asString()); }
    static QString FuncText(uint32_t func)
    {
        sUIShortkeyInfo info;
        info.EKFunc = func;
        return info.GetFuncText(QString(), false);
    }
    // The display contents that reached the stand-in, per device.
    std::vector<Json::Value> Contents(const QString& id) const
    {
        std::vector<Json::Value> out;
        for (const Json::Value& m : MailsTo(40, id))
            out.push_back(m["param"]);
        return out;
    }
    static Json::Value Node(const char* dev) { return IEKeySetting::Root()[dev]; }

    template <typename T = ZControlUI>
    static T* Child(QWidget* page, const QString& name)
    {
        return page->findChild<T*>(name);
    }
    static std::vector<ZOptionUI*> Buttons(ZKeyPadPage* page, const QString& role)
    {
        std::vector<ZOptionUI*> out;
        for (ZOptionUI* o : page->DevicePicture()->findChildren<ZOptionUI*>(page->Name(role)))
            out.push_back(o);
        return out;
    }
    static ZOptionUI* Button(ZKeyPadPage* page, const QString& keyName)
    {
        for (ZOptionUI* o : page->DevicePicture()->findChildren<ZOptionUI*>())
            if (o->m_strUserData == keyName)
                return o;
        return nullptr;
    }

    // The current device as a charged pad connected over Bluetooth.
    static void BatteryAndBluetooth(ZKeyPadPage* page)
    {
        sTabletInfo info = DevInterface::GetCurTabletInfo();
        info.dwFlags = sTabletInfo::bBattery;
        info.bBluetoothConnected = true;
        sUITabletConfig config;
        DevInterface::GetTabletConfig(config);
        page->SetUIStatus(info, config);
    }

    DriverStandIn m_driver;
    ZPlateShortcutPage_R73* m_r73 = nullptr;
    ZPlateShortcutPage_R79* m_r79 = nullptr;
    int m_markers = 0;
};
