// Pages of the main window against the packed skin of the build tree and
// the device facade of AppFixture (or of a fixture built on it).
#pragma once

#include "tests/app/AppFixture.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"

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
};

using PageFixture = PageFixtureOf<AppFixture>;
