/*
 * Checks that the application's packed resource file holds a usable picture for each name in one
 * list, in both skins. Each test opens the archive afresh, joins a skin folder and a listed name
 * into an entry path, and lets Qt decode the bytes found there. The first test asks that each
 * decode succeeds, the second that the two skins agree on size. A name added to the list is
 * therefore checked by both tests with no further change.
 */
#include "common/res/ZUnZip.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Adjacent literals are joined by the compiler, so PELLAN_BINARY_DIR must be a string literal. The
// tests read the built bundle's copy, which must exist before they run.
const QString kRes = PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/Res.rs";

// Every picture the windows, tray and pages of the application load by name.
const char* const kPictures[] = {
    "unconnected.png", "connected.png", "App.ico", "offline.ico", "UnkownApp.ico",
    "mac_close_normal.png", "mac_close_hot.png", "mac_min_normal.png", "mac_min_hot.png",
    "add.png", "add_pushed.png", "devsetting.png", "devsetting_pushed.png", "allApp_normal.png",
    "dele2_normal.png", "dele2_hot.png", "toleft.png", "toright.png", "slectedLine.png", "Rect2.png",
    "logo.png", "guide0.png", "setting.png", "dev_group0.png", "dev_group1.png", "nodev.png",
    "0636.png", "0637.png", "0638.png", "add_app_bg.png", "appBtn_hotbk.png",
    "DisConnect_btn_normal.png", "DisConnect_btn_Hot.png",
    // dial editor, group indicator, key-value overlay
    "check_normal.png", "check_hot.png", "check_selected.png", "check_selectedhot.png", "titleopt_up.png",
    "titleopt_up_hot.png", "titleopt_down.png", "titleopt_down_hot.png", "comb_down.png", "combhot_down.png",
    "comb_up.png", "combhot_up.png", "radio_normal.png", "radio_normalhot.png", "radio_selected.png",
    "check2_normal.png", "check2_normalhot.png", "check2_selected.png", "check2_disable.png", "dot_normal.png",
    "dot_hot.png", "dele_normal.png", "dele_hot.png", "close2_normal.png", "close2_hot.png", "dial1_normal.png",
    "dial2_normal.png", "dial3_normal.png", "dial4_normal.png", "dial1_hot.png", "dial2_hot.png", "dial3_hot.png",
    "dial4_hot.png",
    // device page
    "left_bar.png", "tablet_normal.png", "tablet_hot.png", "tablet_selected.png", "area_normal.png",
    "area_hot.png", "area_selected.png", "vkeyboard_normal.png", "vkeyboard_hot.png", "vkeyboard_selected.png",
    "pen_normal.png", "pen_hot.png", "pen_selected.png", "setting_hot.png", "setting_selected.png",
    "down1.png", "down1_hot.png", "close3_normal.png", "close3_hot.png", "dot_green.png",
    // key-pad pages
    "battery_0.png", "battery_10.png", "battery_20.png", "battery_30.png", "battery_40.png", "battery_50.png",
    "battery_60.png", "battery_70.png", "battery_80.png", "battery_90.png", "battery_100.png", "Bluetooth.png",
    "guide.png", "guide_hot.png",
    // key view
    "fixed_not.png", "fixed.png", "close_normal.png", "close_hot.png",
    // key tips: beside, above and below a key
    "EKeyV.png", "EKeyV_right.png", "EKeyV_body.png", "EKeyV_down.png", "EKeyV_up.png"};

// Qt finds the format from the bytes, not from the name, and gives a null image for empty or
// unreadable data. Callers must therefore test isNull(); nothing is thrown.
QImage Decode(const ZUnZip& zip, const QString& name) { return QImage::fromData(zip.GetZipItemData(name)); }

TEST(SkinPictures, BothSkinsHoldEveryPictureTheApplicationNames)
{
    ZUnZip res;
    // ASSERT rather than EXPECT: with no archive open, each picture below would fail and bury the
    // real cause.
    ASSERT_TRUE(res.OpenZip(kRes));
    for (const char* skin : {"skin/UI/", "skin/UI_light/"}) {
        for (const char* picture : kPictures) {
            const QString name = QString::fromLatin1(skin) + QString::fromLatin1(picture);
            EXPECT_FALSE(Decode(res, name).isNull()) << name.toStdString();
        }
        // Each skin has its own list of advertisements, but the pictures it names are looked up in
        // one folder shared by both skins.
        const Json::Value ads = res.GetJson(QString::fromLatin1(skin) + "ADLoop/AdCfg.js");
        // The key is spelled as the data spells it. Without this check a missing key would give a
        // null value, the loop below would run zero times and the test would pass.
        ASSERT_TRUE(ads["Defualt"].isArray()) << skin;
        for (const Json::Value& file : ads["Defualt"])
            EXPECT_FALSE(Decode(res, "skin/Images1/UI/ADLoop/" + QString::fromStdString(file.asString())).isNull());
    }
    EXPECT_FALSE(Decode(res, QStringLiteral("skin/Images1/UI/ad1.jpg")).isNull());
}

// The two skins differ in look, not in size.
TEST(SkinPictures, DarkAndLightPicturesHaveTheSameSize)
{
    ZUnZip res;
    ASSERT_TRUE(res.OpenZip(kRes));
    for (const char* picture : kPictures) {
        const QString name = QString::fromLatin1(picture);
        // A null image has size 0 x 0, so a picture absent from both skins compares equal here;
        // the test above is the one that reports it.
        EXPECT_EQ(Decode(res, "skin/UI/" + name).size(), Decode(res, "skin/UI_light/" + name).size()) << picture;
    }
}

} // namespace
