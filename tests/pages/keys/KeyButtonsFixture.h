// A device archive with one small layout "KB_X" whose status images have
// three distinctly coloured rows (normal red, hot green, selected blue), the
// capability record that gives it two dials and two soft keys, and the
// plain layouts of AppFixture's models.
#pragma once

#include "tests/app/PageFixture.h"

#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "common/sys/ZGlobal.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"

#include <QBuffer>
#include <QPainter>

class KeyButtonsFixture : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        WriteDataRs({{"EKeySetting.dt", kFactory},
                     {"DevImg/KB_X/KB_X.png", Png(Rows(300, 200, Qt::darkGray, Qt::darkGray, Qt::darkGray))},
                     {"DevImg/KB_X/k.png", Png(Rows(30, 24, Qt::red, Qt::green, Qt::blue))},
                     {"DevImg/KB_X/odd.png", Png(Rows(31, 26, Qt::red, Qt::green, Qt::blue))},
                     {"DevImg/KB_X/m.png", Png(Rows(40, 60, Qt::red, Qt::green, Qt::blue))},
                     {"DevImg/KB_X/s.png", Png(Rows(10, 30, Qt::red, Qt::green, Qt::blue))}});
        ASSERT_TRUE(ZDevImgMng::m_UnZipObj.OpenZip(ZGlobal::GetResPath() + "/data.rs"));
        IDevCfg::LoadFromMemory(R"({"KB_X":{"hkeyNum":4,"mkeyNum":2,"skeyNum":2}})");
        // Hard keys: 0 (20..40, 20..40), 1 at (20, 60), 2 at (20, 100), 3 with an odd image and no
        // picture for key 4; dials 0 and 1; a strip of two soft keys.
        IDevLayout::LoadFromMemory(R"({"CUS_A":{"Size":{"width":300,"height":200}},
          "CUS_B":{"Size":{"width":300,"height":200}}, "CUS_C":{"Size":{"width":300,"height":200}},
          "KB_X":{"Size":{"width":300,"height":200},
          "HKeys":{
            "key0":{"Pos":{"left":20,"top":20,"right":40,"bottom":40},"StatuImg":"k.png"},
            "key1":{"Pos":{"left":20,"top":60,"right":40,"bottom":80},"StatuImg":"k.png"},
            "key2":{"Pos":{"left":20,"top":100,"right":40,"bottom":120},"StatuImg":"k.png"},
            "key3":{"Pos":{"left":21,"top":141,"right":42,"bottom":160},"StatuImg":"odd.png"},
            "key4":{"Pos":{"left":20,"top":170,"right":40,"bottom":190},"StatuImg":"missing.png"}},
          "MKeys":{
            "key0":{"Pos":{"left":200,"top":20,"right":260,"bottom":80},"StatuImg":"m.png"},
            "key1":{"Pos":{"left":200,"top":100,"right":260,"bottom":160},"StatuImg":"m.png"}},
          "SKeyArea":{"Pos":{"left":100,"top":20,"right":110,"bottom":180},"StatuImg":"s.png"}}})");
    }

    void TearDown() override
    {
        ZDevImgMng::m_UnZipObj.Close();
        IDevCfg::LoadFromMemory(QByteArray());
        PageFixture::TearDown();
    }

    static QImage Rows(int w, int h, QColor a, QColor b, QColor c)
    {
        QImage img(w, h, QImage::Format_ARGB32);
        QPainter p(&img);
        const int f = h / 3;
        p.fillRect(0, 0, w, f, a);
        p.fillRect(0, f, w, f, b);
        p.fillRect(0, 2 * f, w, h - 2 * f, c);
        return img;
    }
    static QByteArray Png(const QImage& img)
    {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return out;
    }

    static sDevLayout Layout()
    {
        sDevLayout layout;
        EXPECT_TRUE(IDevLayout::GetDevMarkInfo(QStringLiteral("KB_X"), layout));
        return layout;
    }
};
