/*
 * Covers the function classes a dial group can select, along with the key combinations used by the
 * custom class. Every reader first checks that the object carries its own MuxFuncClass number and
 * the members it needs, and a refusal is reported by a false return. What happens to an index out
 * of range depends on the class: some clamp it while reading, while the quick functions keep it
 * until a text is asked for. The tests trace values from JSON into the records, through the
 * display texts and back to JSON.
 */
#include "settings/records/MuxFuncClass.h"

#include "common/text/ZTextConvert.h"
#include "common/text/ZTr.h"

#include <gtest/gtest.h>

namespace {

Json::Value Parse(const char* text)
{
    Json::Value v;
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

using ZTr::Tr;

TEST(MuxFuncClass, IndexedClassesAcceptTheirClassAndClamp)
{
    // One object is offered to both readers, so each row also shows the other class refusing it.
    // The ranges differ: an index of 9 becomes 3 for the default class but 2 for multimedia, and
    // -4 becomes 0. The text "2" is not refused but reads as 0, whereas a class number given as
    // text is a refusal.
    struct Case {
        const char* json;
        bool acceptedByDefault;
        int defaultIndex; // after reading into a record holding 1
        bool acceptedByMedia;
        int mediaIndex;
    };
    const Case cases[] = {
        { R"({"MuxFuncClass": 1, "CurFuncIndex": 2})", true, 2, false, 1 },
        { R"({"MuxFuncClass": 1, "CurFuncIndex": 9})", true, 3, false, 1 },
        { R"({"MuxFuncClass": 1, "CurFuncIndex": -4})", true, 0, false, 1 },
        { R"({"MuxFuncClass": 4, "CurFuncIndex": 9})", false, 1, true, 2 },
        { R"({"MuxFuncClass": 4, "CurFuncIndex": "2"})", false, 1, true, 0 },
        { R"({"MuxFuncClass": 2, "CurFuncIndex": 1})", false, 1, false, 1 },
        { R"({"MuxFuncClass": 1})", false, 1, false, 1 },
        { R"({"CurFuncIndex": 1})", false, 1, false, 1 },
        { R"({"MuxFuncClass": "1", "CurFuncIndex": 0})", false, 1, false, 1 },
        { R"([1])", false, 1, false, 1 },
    };
    for (const Case& c : cases) {
        const Json::Value json = Parse(c.json);
        sMuxFuncClass_Default d;
        // Starts from 1, which no accepted row yields, so a 1 after the read means that the
        // refusal left the index alone.
        d.CurFuncIndex = 1;
        EXPECT_EQ(d.InitWithJson(json), c.acceptedByDefault) << c.json;
        EXPECT_EQ(d.CurFuncIndex, c.defaultIndex) << c.json;
        sMuxFuncClass_Multimedia m;
        m.CurFuncIndex = 1;
        EXPECT_EQ(m.InitWithJson(json), c.acceptedByMedia) << c.json;
        EXPECT_EQ(m.CurFuncIndex, c.mediaIndex) << c.json;
    }
}

TEST(MuxFuncClass, JsonForms)
{
    sMuxFuncClass_Default d;
    d.CurFuncIndex = 2;
    // jsoncpp keeps object members sorted by name and FastWriter ends with a newline, hence this
    // exact text whatever the order in which ToJson sets them.
    EXPECT_EQ(Json::FastWriter().write(d.ToJson()), "{\"CurFuncIndex\":2,\"MuxFuncClass\":1}\n");

    sMuxFuncClass_Mouse mouse;
    EXPECT_EQ(mouse.ToJson()["ModifyKeyForMouse"].asInt(), 1);
    EXPECT_EQ(mouse.ToJson()["MuxFuncClass"].asInt(), 3);
    // Cut to its 16 bits.
    EXPECT_TRUE(mouse.InitWithJson(Parse(R"({"MuxFuncClass": 3, "ModifyKeyForMouse": 65542})")));
    // 65542 is 65536 + 6, so the low 16 bits leave 6.
    EXPECT_EQ(mouse.ModifyKeyForMouse, 6);

    sKeyCode code;
    code.ModifyKey = 3;
    // With no keys the "Keys" member is left out, not written as null or as an empty array.
    EXPECT_EQ(Json::FastWriter().write(code.ToJson()), "{\"ModifyKey\":3}\n");
    code.Keys = { 6, 255 };
    sKeyCode back;
    EXPECT_TRUE(back.InitWithJson(code.ToJson()));
    EXPECT_EQ(back.Keys, code.Keys);
    EXPECT_EQ(back.ModifyKey, 3u);
    // A number of no key byte names no key: left out, not cut to another key.
    EXPECT_TRUE(back.InitWithJson(Parse(R"({"ModifyKey": 1, "Keys": [262, 6, -1, "x", 255, 4294967302]})")));
    EXPECT_EQ(back.Keys, (std::vector<uint8_t>{ 6, 255 }));
    // "ModifyKey" is required. The refusal also empties the combination, unlike the indexed
    // classes above, which keep their values.
    EXPECT_FALSE(back.InitWithJson(Parse(R"({"Keys": [6]})")));
    EXPECT_TRUE(back.IsEmpty());
}

TEST(MuxFuncClass, CustomKeysAndTexts)
{
    sMuxFuncClass_Custom custom;
    EXPECT_EQ(custom.GetText_LR(), Tr("未定义") + "/" + Tr("未定义"));

    // Bit 1 is Control and bit 2 is Shift, so 3 names both. With no key set, the modifiers alone
    // make up the text.
    custom.KeyL.ModifyKey = 3;
    EXPECT_EQ(custom.KeyL.GetKeyText(), QStringLiteral("Control+Shift"));
    // Shift together with key 18 shows as the shifted symbol itself, so the word "Shift" does not
    // appear in front of it.
    custom.KeyR.ModifyKey = 2;
    custom.KeyR.Keys = { 18 };
    EXPECT_EQ(custom.KeyR.GetKeyText(), QStringLiteral("!")); // shifted symbol always applies

    sMuxFuncClass_Custom back;
    ASSERT_TRUE(back.InitWithJson(custom.ToJson()));
    EXPECT_EQ(back.GetText_LR(), QStringLiteral("Control+Shift/!"));

    // A combination without "ModifyKey" inside an accepted object is emptied.
    ASSERT_TRUE(back.InitWithJson(Parse(R"({"MuxFuncClass": 2, "KeyL": {"Keys": [1]}, "KeyR": {"ModifyKey": 1}})")));
    EXPECT_TRUE(back.KeyL.IsEmpty());
    EXPECT_EQ(back.KeyR.ModifyKey, 1u);
    // Both "KeyL" and "KeyR" must be present. An empty "KeyL" would pass by itself; the absent
    // "KeyR" is what refuses the object.
    EXPECT_FALSE(back.InitWithJson(Parse(R"({"MuxFuncClass": 2, "KeyL": {}})")));
}

TEST(MuxFuncClass, DisplayTexts)
{
    const char* defaults[] = { "画布缩放", "画布旋转", "画笔缩放", "上下滚动" };
    for (int i = 0; i < 4; ++i) {
        sMuxFuncClass_Default d;
        d.CurFuncIndex = i;
        EXPECT_EQ(d.GetText(), Tr(defaults[i]));
    }
    sMuxFuncClass_Default bad;
    // Set directly, the index skips the clamping done by the reader. GetText then gives the text
    // for no function instead of that of the nearest valid index.
    bad.CurFuncIndex = 7;
    EXPECT_EQ(bad.GetText(), Tr("无功能"));

    sMuxFuncClass_Multimedia media;
    media.CurFuncIndex = 1;
    EXPECT_EQ(media.GetText(), Tr("音量调节"));

    sMuxFuncClass_Mouse mouse;
    // Of the four bits set here, three add a name. Bit 8 adds none, as the second check with 8
    // alone confirms.
    mouse.ModifyKeyForMouse = 0xF;
    EXPECT_EQ(mouse.GetText(), QStringLiteral("Control+Shift+Option+") + Tr("鼠标滚动"));
    mouse.ModifyKeyForMouse = 8;
    EXPECT_EQ(mouse.GetText(), Tr("鼠标滚动"));
}

TEST(MuxFuncClass, QuickFunctions)
{
    sMuxFuncClass_AppQuickFuncs app;
    ASSERT_TRUE(app.InitWithJson(Parse(
        R"({"MuxFuncClass": 5, "AppName": "Photoshop", "CurFuncIndex": 9, "QuickFuncs": ["x"]})")));
    // The names come from a built-in table chosen by AppName; the one-element "QuickFuncs" list in
    // the JSON is not taken over.
    EXPECT_EQ(app.GetQuickFuncs().size(), 6);
    EXPECT_EQ(app.GetCurFuncIndex(), 9);
    // Asking for the text clamps the stored index and writes it back: 9 before this call, 5 after
    // it. The order of these checks therefore matters.
    EXPECT_EQ(app.GetText(true), Tr("画布旋转"));
    EXPECT_EQ(app.GetCurFuncIndex(), 5);
    EXPECT_EQ(app.GetText(false), Tr("画布旋转") + "(Photoshop)");
    // The setter clamps at once and returns the index actually stored: -2 gives 0, and 100 gives 5
    // with six functions.
    EXPECT_EQ(app.SetCurFuncIndex(-2), 0);
    EXPECT_EQ(app.GetCurFuncName(), QString::fromUtf8("调整选中参数"));
    EXPECT_EQ(app.SetCurFuncIndex(100), 5);

    const Json::Value json = app.ToJson();
    EXPECT_EQ(json["QuickFuncs"].size(), 6u);
    EXPECT_EQ(json["AppName"].asString(), "Photoshop");

    struct Case {
        const char* app;
        int count;
    };
    // This lookup is exact, so other case or a leading space finds no functions. Ignoring those
    // differences is left to the group's FindAppQuickFuncs.
    const Case table[] = { { "Lightroom", 1 }, { "Premiere Pro", 3 }, { "Clip Studio Paint", 2 },
                           { "TVPaint Animation", 3 }, { "photoshop", 0 }, { " Photoshop", 0 }, { "", 0 } };
    for (const Case& c : table)
        EXPECT_EQ(sMuxFuncClass_AppQuickFuncs(QString::fromUtf8(c.app)).GetQuickFuncs().size(), c.count) << c.app;

    sMuxFuncClass_AppQuickFuncs lower(QStringLiteral("photoshop"));
    EXPECT_EQ(lower.GetText(false), QStringLiteral("photoshop"));
    EXPECT_EQ(lower.GetCurFuncName(), QString());
    // With an empty list there is no last entry to clamp to, so the index becomes 0 and not -1.
    EXPECT_EQ(lower.SetCurFuncIndex(3), 0);
    EXPECT_FALSE(lower.ToJson().isMember("QuickFuncs"));

    // "CurFuncIndex" is missing, so the object is refused before its name is taken over.
    EXPECT_FALSE(app.InitWithJson(Parse(R"({"MuxFuncClass": 5, "AppName": "Lightroom"})")));
    EXPECT_EQ(app.GetAppName(), QStringLiteral("Photoshop"));
}

} // namespace
