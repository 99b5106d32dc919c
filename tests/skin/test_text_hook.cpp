// The translation hooks as the application installs them on the skin record.
#include "common/text/ZLangMng.h"
#include "common/text/ZTextConvert.h"
#include "skin/sProperty_UI.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives each test a small dictionary, English as the language and both hooks installed. The hooks
// and the text table are static, so TearDown() has to undo them for the tests that follow.
class TextHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keys are the source texts. The second entry has no "Japan" text.
        QByteArray dict(R"({
            "设置": {"English": "Settings", "Japan": "設定"},
            "关闭": {"English": "Close"}
        })");
        // If loading fails, the fatal failure in SetUp() keeps the test body from running.
        ASSERT_TRUE(ZTextConvert::LoadDictionary(dict));
        ZTextConvert::SetCurLangName("English");
        sProperty_UI::SetHook_Destruct(ZLangMng::HookFunc_UIDestruct);
        sProperty_UI::SetHook_SetText(ZLangMng::HookFunc_SetText);
    }
    void TearDown() override
    {
        sProperty_UI::SetHook_SetText(nullptr);
        sProperty_UI::SetHook_Destruct(nullptr);
        // The table is keyed by record address, so a leftover entry could be taken for a later
        // record at the same address.
        ZLangMng::m_mapUIItemText.clear();
    }
};

} // namespace

TEST_F(TextHook, SetTextShowsTranslationAndRemembersSource)
{
    sProperty_UI a(nullptr), b(nullptr);
    a.SetText(U("设置"));
    b.SetText(U("没有译文"));
    EXPECT_EQ(a.m_strText, "Settings");
    EXPECT_EQ(b.m_strText, U("没有译文"));
    EXPECT_EQ(ZLangMng::m_mapUIItemText.at(&a), U("设置"));
    // A text without translation is shown as it is, yet still recorded as a source.
    EXPECT_EQ(ZLangMng::m_mapUIItemText.at(&b), U("没有译文"));

    a.SetText(U("关闭"));   // the entry is replaced
    EXPECT_EQ(a.m_strText, "Close");
    EXPECT_EQ(ZLangMng::m_mapUIItemText.at(&a), U("关闭"));
    EXPECT_EQ(ZLangMng::m_mapUIItemText.size(), 2u);
}

TEST_F(TextHook, DestroyedControlLeavesTheTable)
{
    auto a = std::make_unique<sProperty_UI>(nullptr);
    sProperty_UI b(nullptr);
    a->SetText(U("设置"));
    b.SetText(U("关闭"));
    // Kept only as a key for the lookups after the record is destroyed; it is not dereferenced
    // then.
    sProperty_UI* gone = a.get();
    ASSERT_EQ(ZLangMng::m_mapUIItemText.count(gone), 1u);
    a.reset();
    EXPECT_EQ(ZLangMng::m_mapUIItemText.count(gone), 0u);
    EXPECT_EQ(ZLangMng::m_mapUIItemText.size(), 1u);

    sProperty_UI never(nullptr);   // a control without text has no entry to remove
    ZLangMng::HookFunc_UIDestruct(&never);
    EXPECT_EQ(ZLangMng::m_mapUIItemText.size(), 1u);
}

TEST_F(TextHook, LanguageChangeAffectsOnlyTextsSetLater)
{
    sProperty_UI before(nullptr), after(nullptr);
    before.SetText(U("设置"));
    // From here on the same source text gives the "Japan" entry; the text already shown stays
    // English.
    ZLangMng::ResetText(0x8);
    after.SetText(U("设置"));
    EXPECT_EQ(before.m_strText, "Settings");
    EXPECT_EQ(after.m_strText, U("設定"));
    // The source comes from the table because m_strText now holds "Settings", which is not a key
    // in the dictionary.
    before.SetText(ZLangMng::m_mapUIItemText.at(&before));   // setting it again translates anew
    EXPECT_EQ(before.m_strText, U("設定"));
}
