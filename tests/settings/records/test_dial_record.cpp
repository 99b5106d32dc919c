/*
 * Checks how a dial's settings are read, written and shown, first for one function group and then
 * for the dial record that holds several. Both types have two readers: InitWithJson for the stored
 * form, and InitWithJsonFromCfgTool for the configuration tool's form, which needs fewer members.
 * The tests build JSON from one sample group, read it into a record and compare the fields, the
 * display text or a second ToJson. Many records are given other values before a read, because the
 * rules differ on what a refused or incomplete object leaves behind. The dial record passes each
 * group to the group's own reader and drops those that are refused.
 */
#include "settings/records/sUIMKeyInfo.h"

#include <gtest/gtest.h>


namespace {

Json::Value Parse(const std::string& text)
{
    Json::Value v;
    // A non-fatal check: a text that fails to parse is reported here, but the caller still gets a
    // value back and runs on.
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

// A group object in the configuration tool's form (no "AppName").
const char* const kToolGroup = R"({"CurMuxFuncClass": 3,
    "Default": {"MuxFuncClass": 1, "CurFuncIndex": 2},
    "Custom": {"MuxFuncClass": 2, "KeyL": {"ModifyKey": 1, "Keys": [6]}, "KeyR": {"ModifyKey": 0}},
    "Mouse": {"MuxFuncClass": 3, "ModifyKeyForMouse": 2},
    "Multimedia": {"MuxFuncClass": 4, "CurFuncIndex": 1}})";

// Takes the extra members as JSON text without the outer braces and copies them in last, so they
// replace members of the same name as a whole. An empty text becomes "{}" and gives the plain
// group with class 3 and "Photoshop".
Json::Value AppGroup(const std::string& extra)
{
    Json::Value g = Parse(kToolGroup);
    g["AppName"] = "Photoshop";
    Json::Value more = Parse("{" + extra + "}");
    for (const std::string& k : more.getMemberNames())
        g[k] = more[k];
    return g;
}

} // namespace

// ---- function group ----

TEST(DialGroup, NewGroupHasTheFiveQuickFunctionSets)
{
    sMuxFunc_Pellan g;
    // Class 0 selects none of the function classes, so the text is the one for no function and the
    // class name is a null QString, not merely an empty one.
    EXPECT_EQ(g.CurMuxFuncClass, 0);
    ASSERT_EQ(g.vectsAppFuncClass.size(), 5u);
    EXPECT_EQ(g.vectsAppFuncClass[0].AppName, "Photoshop");
    EXPECT_EQ(g.vectsAppFuncClass[4].AppName, "TVPaint Animation");
    EXPECT_EQ(g.GetText(false), QStringLiteral("无功能"));
    EXPECT_TRUE(g.GetFuncClassName().isNull());
}

TEST(DialGroup, JsonRoundTripKeepsEveryMember)
{
    sMuxFunc_Pellan in;
    // The values differ from those of a new group, so a member that is left out of the writing or
    // the reading shows up after the round trip.
    in.CurMuxFuncClass = 5;
    in.AppName = QStringLiteral("Lightroom");
    in.Default.CurFuncIndex = 3;
    in.Custom.KeyL.ModifyKey = 8;
    in.Custom.KeyL.Keys = { 12, 13 };
    in.Mouse.ModifyKeyForMouse = 4;
    in.Multimedia.CurFuncIndex = 2;
    // Shrinks the list from five sets to two; the size check below then proves that reading
    // replaces the five sets of a new group instead of adding to them.
    in.vectsAppFuncClass.resize(2);
    in.vectsAppFuncClass[1].CurFuncIndex = 1;

    sMuxFunc_Pellan out;
    ASSERT_TRUE(out.InitWithJson(in.ToJson()));
    // Comparing the two JSON trees covers every member that ToJson writes without needing a
    // comparison operator on the group itself.
    EXPECT_EQ(out.ToJson(), in.ToJson());
    EXPECT_EQ(out.vectsAppFuncClass.size(), 2u);
    EXPECT_EQ(out.Custom.KeyL.Keys, (std::vector<uint8_t>{ 12, 13 }));
}

TEST(DialGroup, ReadingEdgeCases)
{
    // Without "AppName" the stored form refuses, the tool form accepts.
    sMuxFunc_Pellan a;
    EXPECT_FALSE(a.InitWithJson(Parse(kToolGroup)));
    // The sample says class 3, so the 0 shows that a refused read has not taken over the class.
    EXPECT_EQ(a.CurMuxFuncClass, 0);
    EXPECT_TRUE(a.InitWithJsonFromCfgTool(Parse(kToolGroup)));
    EXPECT_EQ(a.CurMuxFuncClass, 3);
    EXPECT_EQ(a.Mouse.ModifyKeyForMouse, 2);
    EXPECT_EQ(a.vectsAppFuncClass.size(), 5u);

    // An empty quick-function list stays empty; class 5 then has no text.
    sMuxFunc_Pellan b;
    ASSERT_TRUE(b.InitWithJson(AppGroup(R"("CurMuxFuncClass": 5, "vectsAppFuncClass": [])")));
    EXPECT_TRUE(b.vectsAppFuncClass.empty());
    EXPECT_EQ(b.GetText(true), QStringLiteral("无功能"));
    // Written all the same: a group without the list is one the driver refuses.
    EXPECT_EQ(b.ToJson()["vectsAppFuncClass"], Json::Value(Json::arrayValue));

    // A class object of the wrong class keeps the member's values.
    sMuxFunc_Pellan c;
    ASSERT_TRUE(c.InitWithJson(AppGroup(R"("Mouse": {"MuxFuncClass": 4, "ModifyKeyForMouse": 7})")));
    // The replaced "Mouse" object carries class 4, so the mouse reader refuses it and its 7 is not
    // taken. The value left is the 1 of a new record; the group as a whole is still accepted.
    EXPECT_EQ(c.Mouse.ModifyKeyForMouse, 1);

    // Refused list elements are dropped; a list that is no array is ignored.
    sMuxFunc_Pellan d;
    ASSERT_TRUE(d.InitWithJson(AppGroup(
        R"("vectsAppFuncClass": [{"MuxFuncClass": 5, "AppName": "X", "CurFuncIndex": 0}, 7, {}])")));
    ASSERT_EQ(d.vectsAppFuncClass.size(), 1u);
    EXPECT_EQ(d.vectsAppFuncClass[0].AppName, "X");
    sMuxFunc_Pellan e;
    ASSERT_TRUE(e.InitWithJson(AppGroup(R"("vectsAppFuncClass": "none")")));
    EXPECT_EQ(e.vectsAppFuncClass.size(), 5u);
    // A group of an earlier version's file, without the list, read into a
    // record that held another: the sets a new group has, as the driver
    // reads it (sMuxFunc_Pellan::AppFuncList).
    ASSERT_TRUE(d.InitWithJson(AppGroup("")));
    ASSERT_EQ(d.vectsAppFuncClass.size(), 5u);
    EXPECT_EQ(d.vectsAppFuncClass[0].AppName, "Photoshop");
}

TEST(DialGroup, WrongTypedValuesDoNotThrow)
{
    // The four texts are an array, a string, a number and null. Looking up a member by name on the
    // first three makes jsoncpp raise an error, so the readers have to test for an object before
    // they touch a member.
    for (const char* text : { "[1,2]", "\"group\"", "7", "null" }) {
        sMuxFunc_Pellan g;
        EXPECT_NO_THROW(EXPECT_FALSE(g.InitWithJson(Parse(text)))) << text;
        EXPECT_NO_THROW(EXPECT_FALSE(g.InitWithJsonFromCfgTool(Parse(text)))) << text;
    }
    sMuxFunc_Pellan g;
    // With "AppName" present the object is accepted, whatever the type of its members. The text in
    // place of the class reads as 0 and the array in place of the name as an empty text. The one
    // list element is itself an array, so it is dropped and the list ends empty instead of keeping
    // the five sets.
    EXPECT_NO_THROW(EXPECT_TRUE(g.InitWithJson(AppGroup(
        R"("CurMuxFuncClass": "x", "AppName": [1], "Default": 3, "Custom": [], "vectsAppFuncClass": [[]])"))));
    EXPECT_EQ(g.CurMuxFuncClass, 0);
    EXPECT_EQ(g.AppName, "");
    EXPECT_TRUE(g.vectsAppFuncClass.empty());
}

TEST(DialGroup, QuickFunctionsFoundByTrimmedNameIgnoringCase)
{
    sMuxFunc_Pellan g;
    g.CurMuxFuncClass = 5;
    g.AppName = QStringLiteral("  photoshop ");
    // An ASSERT, since the next line dereferences the result. Spaces around the name and its case
    // do not matter here, but the whole name must match: "Photo" finds nothing below.
    ASSERT_NE(g.FindAppQuickFuncs(g.AppName), nullptr);
    EXPECT_EQ(g.FindAppQuickFuncs(g.AppName)->AppName, "Photoshop");
    EXPECT_EQ(g.GetText(true), QStringLiteral("调整选中参数"));
    // For class 5 the class name is the group's own AppName, returned with its spaces and case,
    // not the tidier name of the set that was found.
    EXPECT_EQ(g.GetFuncClassName(), g.AppName);
    EXPECT_EQ(g.FindAppQuickFuncs(QStringLiteral("Photo")), nullptr);
}

TEST(DialGroup, ClassNames)
{
    const std::pair<int, const char*> cases[] = {
        { 1, "默认" }, { 2, "自定义" }, { 3, "鼠标按键" }, { 4, "多媒体" },
    };
    for (const auto& c : cases) {
        sMuxFunc_Pellan g;
        g.CurMuxFuncClass = c.first;
        EXPECT_EQ(g.GetFuncClassName(), QString::fromUtf8(c.second)) << c.first;
    }
}

// ---- dial record ----

TEST(DialRecord, JsonRoundTripWithGroups)
{
    sUIMKeyInfo in;
    in.Number = 2;
    in.CurGroupIndex = 1;
    in.MKeyType = sUIMKeyInfo::Type_TouchPad;
    in.Reverse = true;
    in.Sensibility = 4;
    // CreateMuxFuncItem returns a pointer to the group inside the record, so writing through it
    // changes the record. The groups are made in the order 1, 0 to show that their order of
    // creation is no matter.
    in.CreateMuxFuncItem(1)->CurMuxFuncClass = 4;
    in.CreateMuxFuncItem(0)->AppName = QStringLiteral("Lightroom");

    const Json::Value json = in.ToJson();
    EXPECT_EQ(json["MKeyType"].asUInt(), 32u);
    ASSERT_TRUE(json["mapMuxFunc"].isMember("FuncGroup_1"));

    sUIMKeyInfo out;
    ASSERT_TRUE(out.InitWithJson(json));
    EXPECT_EQ(out.ToJson(), json);
    EXPECT_EQ(out.GetText(), in.GetText());

    // A record without groups leaves "mapMuxFunc" out altogether instead of writing an empty
    // object.
    EXPECT_FALSE(sUIMKeyInfo().ToJson().isMember("mapMuxFunc"));
}

TEST(DialRecord, StoredFormRefusals)
{
    // Lacking "Sensibility": refused, groups emptied.
    sUIMKeyInfo k;
    // Gives the record a group to lose; without it the empty map below would prove nothing about
    // the refusal.
    k.CreateMuxFuncItem(0);
    EXPECT_FALSE(k.InitWithJson(Parse(R"({"Number": 1, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": false})")));
    EXPECT_TRUE(k.mapMuxFunc.empty());

    // A group without "AppName" is dropped, the others kept.
    Json::Value json = Parse(R"({"Number": 1, "CurGroupIndex": 0, "MKeyType": 4, "Reverse": 1, "Sensibility": 3})");
    json["mapMuxFunc"]["FuncGroup_0"] = Parse(kToolGroup);
    json["mapMuxFunc"]["FuncGroup_1"] = AppGroup("");
    json["mapMuxFunc"]["FuncGroup_2"] = "text";
    ASSERT_TRUE(k.InitWithJson(json));
    // The JSON holds the number 1, not a boolean, and it still reads as true.
    EXPECT_TRUE(k.Reverse);
    // Group 0 lacks "AppName" and group 2 is a text, so group 1 alone stays, under its own key and
    // not renumbered to 0.
    ASSERT_EQ(k.mapMuxFunc.size(), 1u);
    EXPECT_EQ(k.mapMuxFunc.begin()->first, "FuncGroup_1");

    EXPECT_NO_THROW(EXPECT_FALSE(k.InitWithJson(Parse("[4]"))));
    // Here the group container has the wrong type and "Number" is a text. Both members are
    // present, so the record is accepted and the number reads as 0, replacing the earlier 1.
    json["mapMuxFunc"] = Json::Value(Json::arrayValue);
    json["Number"] = "one";
    EXPECT_NO_THROW(EXPECT_TRUE(k.InitWithJson(json)));
    EXPECT_EQ(k.Number, 0);
}

TEST(DialRecord, ConfigurationToolForm)
{
    // Indices start at 0, so a count of 2 covers group0 and group1. There is no group0 here, and
    // the gap neither fails the read nor moves group1 to index 0.
    Json::Value json = Parse(R"({"MKeyType": 2, "FuncGroupCount": 2})");
    json["group1"] = Parse(kToolGroup);
    json["group2"] = Parse(kToolGroup); // at the count: not read
    sUIMKeyInfo k;
    // The tool's object has neither of these two members, so the values set here must give way to
    // false and 1 and not survive the read.
    k.Reverse = true;
    k.Sensibility = 5;
    ASSERT_TRUE(k.InitWithJsonFromCfgTool(json));
    EXPECT_EQ(k.MKeyType, 2u);
    EXPECT_EQ(k.Sensibility, 1);
    EXPECT_FALSE(k.Reverse);
    ASSERT_EQ(k.mapMuxFunc.size(), 1u);
    ASSERT_NE(k.GetMuxFunc(1), nullptr);
    EXPECT_EQ(k.GetMuxFunc(1)->CurMuxFuncClass, 3);

    // The stored form refuses this object; the tool form needs both counts.
    EXPECT_FALSE(sUIMKeyInfo().InitWithJson(json));
    EXPECT_FALSE(sUIMKeyInfo().InitWithJsonFromCfgTool(Parse(R"({"MKeyType": 2})")));

    // Names are read as the count loop would build them; no count reads none.
    Json::Value odd = Parse(R"({"MKeyType": 4, "FuncGroupCount": 3})");
    // None of these three names equals "group" followed by the plain decimal form of an index: one
    // has a leading zero, one a minus sign and one a trailing letter. A lenient number parser
    // would take group01 for index 1 and group0x for index 0.
    odd["group01"] = Parse(kToolGroup);
    odd["group-1"] = Parse(kToolGroup);
    odd["group0x"] = Parse(kToolGroup);
    odd["group0"] = Parse(kToolGroup);
    ASSERT_TRUE(k.InitWithJsonFromCfgTool(odd));
    // The record still held group 1 from the read above. A size of 1 shows that group0 was read
    // and also that the old group was dropped first.
    EXPECT_EQ(k.mapMuxFunc.size(), 1u);
    odd["FuncGroupCount"] = -3;
    ASSERT_TRUE(k.InitWithJsonFromCfgTool(odd));
    EXPECT_TRUE(k.mapMuxFunc.empty());
}

TEST(DialRecord, HugeGroupCountIsCheap)
{
    // The count is the largest 32-bit signed number, and both names below lie under it. The work
    // must therefore follow the members that are present, not the count.
    Json::Value json = Parse(R"({"MKeyType": 4, "FuncGroupCount": 2147483647})");
    json["group0"] = Parse(kToolGroup);
    json["group2000000000"] = Parse(kToolGroup);
    // A loop counting up to the group count would run for minutes here.
    sUIMKeyInfo k;
    ASSERT_TRUE(k.InitWithJsonFromCfgTool(json));
    EXPECT_EQ(k.mapMuxFunc.size(), 2u);
    EXPECT_NE(k.GetMuxFunc(2000000000), nullptr);
}

TEST(DialRecord, GroupAccess)
{
    sUIMKeyInfo k;
    // A negative index is refused with a null pointer and inserts nothing, so callers must test
    // the result before using it.
    EXPECT_EQ(k.CreateMuxFuncItem(-1), nullptr);
    EXPECT_EQ(k.GetMuxFunc(-1), nullptr);
    sMuxFunc_Pellan* g = k.CreateMuxFuncItem(3);
    ASSERT_NE(g, nullptr);
    g->CurMuxFuncClass = 4;
    g->vectsAppFuncClass.pop_back();
    // Asking again for an existing index returns the same object with the changes made above, so
    // creation also serves as a lookup.
    EXPECT_EQ(k.CreateMuxFuncItem(3), g); // no second insert

    sMuxFunc_Pellan copy;
    copy.AppName = QStringLiteral("keep");
    // This overload copies the group out and reports whether it exists. On a miss the caller's
    // object stays as it was, so "keep" survives.
    EXPECT_FALSE(k.GetMuxFunc(2, copy));
    EXPECT_EQ(copy.AppName, "keep");
    ASSERT_TRUE(k.GetMuxFunc(3, copy));
    EXPECT_EQ(copy.CurMuxFuncClass, 4);
    // Four, because one set was popped from the stored group: the copy takes the stored list and
    // not the default five.
    EXPECT_EQ(copy.vectsAppFuncClass.size(), 4u);

    // The group in force gives the text; a missing one has none.
    k.CurGroupIndex = 3;
    EXPECT_EQ(k.GetText(), copy.Multimedia.GetText());
    k.CurGroupIndex = 7;
    EXPECT_EQ(k.GetText(), QStringLiteral("无功能"));
}

TEST(DialRecord, Names)
{
    // These names are keys of the stored JSON, so changing their form would make existing settings
    // unreadable.
    EXPECT_EQ(sUIMKeyInfo::FuncGroupName(2), "FuncGroup_2");
    EXPECT_EQ(sUIMKeyInfo::MKeyName(0), "MKey0");
    // The index picks a direction or gesture within the type given by the first number. Type 32
    // has thirteen names, 0 to 12, so 13 and -1 give an empty text, as does type 8, which has no
    // name at index 0.
    const struct {
        unsigned type;
        int index;
        const char* text;
    } cases[] = {
        { 1, 0, "上划" }, { 1, 1, "下划" }, { 1, 2, "" },
        { 2, 0, "顺时针旋转" }, { 4, 1, "逆时针旋转" },
        { 32, 0, "单指单击" }, { 32, 12, "四指单击" }, { 32, 13, "" }, { 32, -1, "" },
        { 64, 1, "向下滚动" }, { 8, 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(sUIMKeyInfo::EKeyName(c.type, c.index), QString::fromUtf8(c.text)) << c.type << "/" << c.index;
}
