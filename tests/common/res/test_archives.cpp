// The archives packed from resources/ at build time.
#include "common/res/ZUnZip.h"

#include <QIcon>
#include <QImageReader>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// PELLAN_BINARY_DIR must expand to a string literal, since the rest of the path is joined to it at
// compile time.
const QString kResDir = PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources";

// Every colour the programs and the skin's pictures look up by name.
const std::vector<std::string> kColourNames = {
    "Btn_BD",
    "Btn_BK",
    "Btn_HotBD",
    "Btn_HotBK",
    "Color_Btn_Text",
    "Color_Pellan",
    "CombItem_HotBK",
    "Comb_BK",
    "Comb_HotBK",
    "Comb_ListBD",
    "Comb_ListBK",
    "Edit_BD",
    "Field_BD",
    "HLine",
    "MainWindow_BkColor",
    "ParagraphBK",
    "ScrollBar_AccentThumb",
    "ScrollBar_Thumb",
    "SettingPageBK",
    "Shadow",
    "SliderBK",
    "SwitchOptBK",
    "SwitchOptHotBK",
    "Text",
    "TipText",
    "ToolTip_BK",
    "ToolTip_Text",
    "ZDevDetailPage_DevItem_HotBK",
    "ZDevDetailPage_LeftPanel_BK",
    "ZDevDetailPage_LeftPanel_Line",
    "ZDevDetailPage_PenOpt_HotBK",
    "ZDevDetailPage_TopBar_VLine",
    "ZDevListPage_DevCellBK",
    "ZDevSettingPage_Btn_BD",
    "ZDevSettingPage_Btn_BK",
    "ZDevSettingPage_Panel_BK",
    "ZDialSettingPage_FixedCheck",
    "ZDialSettingPage_GroupHotBK",
    "ZKeySettingPage_Keyboard_LabT",
    "ZPlateShortcutPage_ComboMkey_BD",
    "ZPlateShortcutPage_Switch_BK",
    "ZPressureControlUI_BD",
    "ZPressureControlUI_Handle0",
    "ZPressureControlUI_Handle1",
    "ZPressureControlUI_Handle2",
    "ZPressurePage_Progress_BK",
    "ZPressurePage_Rect_BK",
    "ZVKeyBoardMngPage_Divider",
    "ZVKeyBoardMngPage_VKOpt_BK",
    "ZVKeyBoardMngPage_VKeyTypePanel_BK",
    "ZVKeyBoardUI_EKey_BK",
    "ZVKeyBoardUI_EKey_HotBK",
    "ZVKeyBoardUI_H_BK",
    "ZVKeyBoardUI_Rect_BK",
    "ZVKeyBoardUI_RingArc_BK",
    "ZVKeyBoardUI_RingArc_HotBK",
    "ZVKeyBoardUI_Ring_BK",
    "ZVKeyBoardUI_V_BK",
    "ZVKeyBoardWnd_BD",
    "ZVKeyBoardWnd_BK",
    "ZVKeyBoardWnd_RingArc_BK",
    "ZVKeyBoardWnd_RingArc_HotBK",
    "ZVKeyBoardWnd_Ring_BK",
    "ZVKeyBoardWnd_Ring_BtnBK"};

} // namespace

// The ASSERT checks on the kind of value come before any lookup by name, because jsoncpp does not
// allow such a lookup on a text or a number. A missing name inside an object is harmless: it reads
// as null and then fails its own check.
TEST(BuiltArchives, ResHoldsBrandAndColours)
{
    ZUnZip res;
    ASSERT_TRUE(res.OpenZip(kResDir + "/Res.rs"));
    const Json::Value cfg = res.GetJson("cfg/AppCfg.json");
    ASSERT_TRUE(cfg.isObject());
    EXPECT_EQ(cfg["BrandName"].asString(), "Pellan");
    ASSERT_TRUE(cfg["CustomerCode"].isArray());
    // An empty array would give null here, which reads as an empty text, so the comparison fails
    // cleanly instead of reading past the end.
    EXPECT_EQ(cfg["CustomerCode"][0].asString(), "Pellan");
    EXPECT_EQ(cfg["Mail_CfgApp"].asString(), "Mail_PellanCfgApp");
    EXPECT_EQ(cfg["Mail_Driver"].asString(), "Mail_PellanDriver");
    EXPECT_EQ(cfg["Mail_Server"].asString(), "Mail_PellanServer");
    // For these names only the kind counts. An empty text passes; a missing name or a number does
    // not, and the message tells which name it was.
    for (const char* key : {"DisplayName", "ProjectName", "Publisher", "RegDisplayVersion", "WndTitle",
                            "Url_Ad", "Url_FindPswd", "Url_Licence", "Url_Login", "Url_Mall", "Url_Mall_CN",
                            "Url_Manual_CN", "Url_Manual_EN", "Url_Plugin", "Url_PluginCount",
                            "Url_Plugin_NoToken", "Url_ProblemFeedback", "Url_Regist", "Url_Server",
                            "Url_Timestamp", "Url_Declare", "Url_UpdateDesc"})
        EXPECT_TRUE(cfg[key].isString()) << key;
    // Any number passes here, real ones included, while WndMarkValue must be a whole number that
    // fits an int.
    EXPECT_TRUE(cfg["DisableAdPicLoop"].isNumeric());
    EXPECT_TRUE(cfg["WndMarkValue"].isInt());

    // The anchors allow exactly eight hex digits after the prefix: "0x1A2B3C4D" passes, "0x1A2B3C"
    // with its six digits does not.
    const QRegularExpression colour("^0x[0-9a-fA-F]{8}$");
    const Json::Value dark = res.GetJson("skin/UI/Color.json");
    const Json::Value light = res.GetJson("skin/UI_light/Color.json");
    ASSERT_TRUE(dark.isObject());
    ASSERT_TRUE(light.isObject());
    // getMemberNames returns the names in sorted order, so kColourNames has to be sorted by
    // character code too: "RingArc" stands before "Ring_" because 'A' is lower than '_'. Both
    // skins are held against the same list, so a new colour goes into both files and into the list
    // at its sorted place.
    EXPECT_EQ(dark.getMemberNames(), kColourNames);
    EXPECT_EQ(light.getMemberNames(), kColourNames);
    for (const Json::Value* skin : {&dark, &light}) {
        for (const std::string& name : skin->getMemberNames())
            EXPECT_TRUE(colour.match(QString::fromStdString((*skin)[name].asString())).hasMatch()) << name;
    }
}

TEST(BuiltArchives, DataOpens)
{
    ZUnZip data;
    EXPECT_TRUE(data.OpenZip(kResDir + "/data.rs"));
}

TEST(BuiltArchives, WindowIconLiesBesideThem)
{
    // The program sets it as its window icon: Qt must read it, at every size.
    QImageReader reader(kResDir + "/Frame.icns");
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    std::vector<int> sizes;
    // The picture is read before the jump, so the first one counts as well; the loop ends when
    // there is no further picture to jump to.
    do {
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), picture.height());
        sizes.push_back(picture.width());
    } while (reader.jumpToNextImage());
    // Sorting makes the order inside the file irrelevant, but not the number of pictures: a second
    // one of 32 would make seven entries and fail.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 64, 128, 256, 512}));
    EXPECT_FALSE(QIcon(kResDir + "/Frame.icns").isNull());
}
