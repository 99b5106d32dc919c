// The dial being edited in the dial editor: which header opens for a
// function group, what a selected header makes of it, the texts of the kind
// of control, and the keys of the current group.
#include "pages/keys/ZDialFuncEdit.h"

#include "common/text/KBTable.h"

#include <gtest/gtest.h>

namespace {

using M = sMuxFunc_Pellan;

// Fills in the class and the application only; everything else keeps its default. The class is a
// plain int so that the tables can also hold values that are no class at all, such as 9 and -1.
M Group(int cls, const char* app = "")
{
    M g;
    g.CurMuxFuncClass = cls;
    g.AppName = QString::fromLatin1(app);
    return g;
}

TEST(DialFuncEdit, HeaderOfAGroup)
{
    struct Case {
        M group;
        const char* header;  // empty: no header, every panel closed
    };
    // Two kinds of fallback are told apart here. A class outside the known ones opens the
    // no-function header, while quick functions of an application without a panel give an empty
    // name. Names are matched exactly, so "photoshop" gives the empty name although "Photoshop"
    // has a header.
    const Case cases[] = {
        {Group(M::Class_None), "ZDialSettingPage_COptionUI_NoFunctionPage"},
        {Group(M::Class_Default), "ZDialSettingPage_COptionUI_DefaultPage"},
        {Group(M::Class_Custom), "ZDialSettingPage_COptionUI_KeyBordPage"},
        {Group(M::Class_Mouse), "ZDialSettingPage_COptionUI_MouseKeyPage"},
        {Group(M::Class_Multimedia), "ZDialSettingPage_COptionUI_MultimediaPage"},
        {Group(M::Class_AppQuickFuncs, "Photoshop"), "ZDialSettingPage_COptionUI_PhotoshopPage"},
        {Group(M::Class_AppQuickFuncs, "Lightroom"), "ZDialSettingPage_COptionUI_LigtroomPage"},
        {Group(M::Class_AppQuickFuncs, "Premiere Pro"), "ZDialSettingPage_COptionUI_PremierePage"},
        {Group(M::Class_AppQuickFuncs, "Clip Studio Paint"), "ZDialSettingPage_COptionUI_ClipStudioPaintPage"},
        {Group(M::Class_AppQuickFuncs, "TVPaint Animation"), "ZDialSettingPage_COptionUI_TVPaintAnimationPage"},
        {Group(M::Class_AppQuickFuncs, "Krita"), ""},
        {Group(M::Class_AppQuickFuncs, ""), ""},
        {Group(M::Class_AppQuickFuncs, "photoshop"), ""},
        {Group(9), "ZDialSettingPage_COptionUI_NoFunctionPage"},
        {Group(-1), "ZDialSettingPage_COptionUI_NoFunctionPage"},
        // The application counts for quick functions only.
        {Group(M::Class_Mouse, "Photoshop"), "ZDialSettingPage_COptionUI_MouseKeyPage"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZDialFuncEdit::HeaderOf(c.group), QLatin1String(c.header))
            << c.group.CurMuxFuncClass << " " << c.group.AppName.toStdString();
}

TEST(DialFuncEdit, SelectedHeaderMakesTheClass)
{
    struct Case {
        const char* header;
        int cls;
        const char* app;  // as it is after
    };
    // The app column shows that a header of another class leaves the stored application alone:
    // "Krita" survives a change to the mouse class and is replaced only by the headers that belong
    // to an application.
    const Case cases[] = {
        {"ZDialSettingPage_COptionUI_DefaultPage", M::Class_Default, "Krita"},
        {"ZDialSettingPage_COptionUI_KeyBordPage", M::Class_Custom, "Krita"},
        {"ZDialSettingPage_COptionUI_MouseKeyPage", M::Class_Mouse, "Krita"},
        {"ZDialSettingPage_COptionUI_MultimediaPage", M::Class_Multimedia, "Krita"},
        {"ZDialSettingPage_COptionUI_NoFunctionPage", M::Class_None, "Krita"},
        {"ZDialSettingPage_COptionUI_LigtroomPage", M::Class_AppQuickFuncs, "Lightroom"},
        {"ZDialSettingPage_COptionUI_TVPaintAnimationPage", M::Class_AppQuickFuncs, "TVPaint Animation"},
        // No header: the group keeps its application's quick functions.
        {"", M::Class_AppQuickFuncs, "Krita"},
    };
    for (const Case& c : cases) {
        // Starting from the default class makes the empty header testable: it has to change the
        // class to quick functions and still leave "Krita" in place.
        M g = Group(M::Class_Default, "Krita");
        ZDialFuncEdit::ApplyHeader(QLatin1String(c.header), g);
        EXPECT_EQ(g.CurMuxFuncClass, c.cls) << c.header;
        EXPECT_EQ(g.AppName, QLatin1String(c.app)) << c.header;
    }
    // Every header's group opens that header again.
    for (const ZDialFuncEdit::ClassHeader& h : ZDialFuncEdit::Headers()) {
        // A fresh group per header makes the result depend on that header alone. Walking Headers()
        // itself means that a header added there is covered too, and that ApplyHeader and HeaderOf
        // have to agree on it.
        M g;
        ZDialFuncEdit::ApplyHeader(QLatin1String(h.header), g);
        EXPECT_EQ(ZDialFuncEdit::HeaderOf(g), QLatin1String(h.header));
    }
}

TEST(DialFuncEdit, TextsOfTheKindOfControl)
{
    struct Case {
        uint32_t type;
        const char* title;
        const char* cw;
        const char* ccw;
    };
    // A type without a title of its own, such as the touch pad or 0, gets an empty title but still
    // the clockwise pair, so the direction labels are not left blank.
    const Case cases[] = {
        {sUIMKeyInfo::Type_Dial, "Dial设置", "顺时针", "逆时针"},
        {sUIMKeyInfo::Type_TouchRing, "滑动环设置", "顺时针", "逆时针"},
        {sUIMKeyInfo::Type_TouchStrip, "滑动条设置", "上划", "下划"},
        {sUIMKeyInfo::Type_Scroller, "Scroller设置", "向上滚动", "向下滚动"},
        {sUIMKeyInfo::Type_TouchPad, "", "顺时针", "逆时针"},
        {0, "", "顺时针", "逆时针"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZDialFuncEdit::TitleOf(c.type), QString::fromUtf8(c.title)) << c.type;
        const auto [cw, ccw] = ZDialFuncEdit::DirectionTexts(c.type);
        EXPECT_EQ(cw, QString::fromUtf8(c.cw)) << c.type;
        EXPECT_EQ(ccw, QString::fromUtf8(c.ccw)) << c.type;
    }
}

// Keys go to the current group only while the record holds it; a commit
// creates it.
TEST(DialFuncEdit, KeysOfTheCurrentGroup)
{
    sUIMKeyInfo info;
    info.mapMuxFunc[sUIMKeyInfo::FuncGroupName(0)] = M();
    info.CurGroupIndex = 0;
    ZDialFuncEdit edit;
    // The index 2 and the tag are the caller's data, which Get returns at the end together with
    // the record.
    edit.Load(2, info, QStringLiteral("t"));
    ASSERT_NE(edit.Keys(true), nullptr);
    // Keys returns a pointer into the held record, so a write through it is an edit without any
    // further call. True leads to KeyR and false to KeyL, which the copy read back below confirms.
    edit.Keys(true)->Keys.push_back(MAC::Key_A);
    edit.Keys(false)->ModifyKey = 4;
    sMuxFunc_Pellan g;
    ASSERT_TRUE(edit.Record().GetMuxFunc(0, g));
    EXPECT_EQ(g.Custom.KeyR.Keys, std::vector<uint8_t>({MAC::Key_A}));
    EXPECT_EQ(g.Custom.KeyL.ModifyKey, 4u);

    // Group 1 is not in the map. Looking it up must not insert it, so Group and both Keys calls
    // return null until GroupOrNew is called.
    edit.Record().CurGroupIndex = 1;
    EXPECT_EQ(edit.Group(), nullptr);
    EXPECT_EQ(edit.Keys(true), nullptr);
    EXPECT_EQ(edit.Keys(false), nullptr);
    ASSERT_NE(edit.GroupOrNew(), nullptr);
    // Once created, the group is found by the plain lookup at the same address, so a second
    // GroupOrNew does not make another one.
    EXPECT_EQ(edit.Group(), edit.GroupOrNew());
    EXPECT_TRUE(edit.Keys(true)->IsEmpty());

    int index = -1;
    QString tag;
    sUIMKeyInfo back;
    // Forgetting the caller clears the tag but keeps the index and the edits: Get still reports 2,
    // and the record holds the loaded group 0 and the created group 1.
    edit.ForgetCaller();
    edit.Get(index, back, tag);
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(tag.isEmpty());
    EXPECT_EQ(back.mapMuxFunc.size(), 2u);
}

} // namespace
