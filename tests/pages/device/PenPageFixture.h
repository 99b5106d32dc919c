// The key-function editor's hosting with a described current device
// (maxP 8191) holding a pen of three keys (key 1 the eraser), the pen's
// pictures in the device archive, and the stand-in driver.
#pragma once

#include "tests/common/res/ResTestUtil.h"
#include "tests/pages/keys/KeyEditorFixture.h"
#include "tests/support/WaitUntil.h"

#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "common/sys/ZGlobal.h"

#include <QApplication>
#include <QMouseEvent>

class PenPage : public KeyEditor {
protected:
    void SetUp() override
    {
        KeyEditor::SetUp();
        // The archive has to be written before OpenZip below can open it.
        WriteDataRs({{"EKeySetting.dt", kFactory},
                     {"DevImg/PEN_X/PEN_X.png", Png(60, 300, QColor(90, 90, 96))},
                     {"DevImg/PEN_X/k1.png", Png(24, 60, QColor(234, 79, 23))},
                     {"DevImg/PEN_X/k2.png", Png(24, 60, QColor(255, 141, 26))}});
        ASSERT_TRUE(ZDevImgMng::m_UnZipObj.OpenZip(ZGlobal::GetResPath() + "/data.rs"));
        // PenID 5 is the id handed to SetCurPen below, and each StatuImg names a picture packed
        // above under DevImg/PEN_X.
        IDevLayout::LoadFromMemory(R"({"CUS_A":{"Size":{"width":300,"height":200}},
            "PEN_X":{"PenID":5,"Size":{"width":60,"height":300},"HKeys":{
              "key0":{"FuncType":0,"Pos":{"left":20,"top":10,"right":40,"bottom":30},"StatuImg":"k1.png"},
              "key1":{"FuncType":3,"Pos":{"left":18,"top":100,"right":42,"bottom":120},"StatuImg":"k1.png"},
              "key2":{"FuncType":0,"Pos":{"left":18,"top":150,"right":42,"bottom":170},"StatuImg":"k2.png"}}}})");
        ASSERT_TRUE(m_driver.IsValid());
        CReqPack pack(ZVirtualDevice::kHeartbeatType);
        DevInterface::Instance()->HandlePack(pack);   // mails go to the stand-in from now on
        Connect({{"D1", "CUS_A"}});
        DevInterface::SetCurPen(5, false);
    }

    static QByteArray Png(int w, int h, QColor colour) { return ResTest::Png(w, h, colour.rgba()); }

    static sUIPenConfig Pen()
    {
        sUIPenConfig config;
        EXPECT_TRUE(DevInterface::GetPenConfig(config));
        return config;
    }
    static std::vector<int> Curve(const sUIPenConfig& c)
    {
        // The same order as StoreCurve takes, so a curve read here can be stored back unchanged.
        return {c.Ctr0X, c.Ctr0Y, c.Ctr1X, c.Ctr1Y, c.Ctr2X, c.Ctr2Y};
    }
    static void StoreCurve(const std::vector<int>& v)
    {
        // Starts from the current configuration, so only the three control points change; v must
        // hold at least six values, as the indexing is unchecked.
        sUIPenConfig c = Pen();
        c.Ctr0X = v[0], c.Ctr0Y = v[1], c.Ctr1X = v[2], c.Ctr1Y = v[3], c.Ctr2X = v[4], c.Ctr2Y = v[5];
        DevInterface::ModifyPenCfg(c);
    }

    // Whether the stand-in got a mail of that command for that device.
    bool Mailed(int cmd, const QString& id)
    {
        // Mails arrive with a delay, hence up to 3 seconds of polling; one that came before the
        // call counts as well.
        return TestHelper::WaitUntil([&] {
            for (const Json::Value& m : m_driver.MailsOf(cmd))
                if (QString::fromStdString(m["param"]["UUID"].asString()) == id)
                    return true;
            return false;
        }, 3000);
    }

    static void Mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        // Follows Qt's rules: buttons() no longer holds the button being released, and button() is
        // NoButton for a move. A left drag is thus Left/Left, NoButton/Left, Left/NoButton.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack and its effects
        // can be checked right after the call.
        QApplication::sendEvent(w, &e);
    }

    // Built with the fixture object, so it exists before SetUp runs and outlives TearDown.
    DriverStandIn m_driver;
};
