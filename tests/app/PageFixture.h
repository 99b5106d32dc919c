// Pages of the main window against the packed skin of the build tree and
// the device facade of AppFixture (or of a fixture built on it).
#pragma once

#include "tests/app/AppFixture.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

template <class Base>
class PageFixtureOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(ZResLoader::SetResZip(QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/Res.rs")));
        UseSkin(1);
    }

    void TearDown() override
    {
        UseSkin(1);
        Base::TearDown();
    }

    // 0 light, other values dark, as the stored setting reads.
    static void UseSkin(int skin)
    {
        ZSystemSetting::m_vParam["Skin"] = skin;
        ZResLoader::SetResRoot(skin == 0 ? QStringLiteral("skin/UI_light/") : QStringLiteral("skin/UI/"));
        ZColorCfg::Init(ZResLoader::GetJson(QStringLiteral("Color.json")));
    }

    // A page over the main window's background picture, for looking at it.
    static void Shot(QWidget& page, const QString& name, const QString& background)
    {
        const QString dir = QStringLiteral(PELLAN_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        QImage img(page.size(), QImage::Format_ARGB32);
        img.fill(QColor::fromRgba(ZColorCfg::dwColor_MainWindow_Bk));
        QPainter p(&img);
        p.drawImage(img.rect(), ZResLoader::GetImg(background));
        p.end();
        page.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        img.save(dir + "/app_" + name + ".png");
    }
};

using PageFixture = PageFixtureOf<AppFixture>;
