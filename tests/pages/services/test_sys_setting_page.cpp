// Program settings page: language list from the device's mask, stored
// choices, start at login, the global hot keys, the further sections and the
// update offer, standalone and over the command bus.
#include "tests/pages/services/SettingsPageFixture.h"

#include "common/bus/ZCmd.h"
#include "common/ipc/ZLocalMail.h"
#include "common/res/ZTestCfg.h"
#include "common/res/ZUnZip.h"
#include "common/text/KBTable.h"
#include "model/ZSystemSetting.h"
#include "platform/PlatformApp.h"
#include "platform/PlatformHotKeys.h"
#include "pages/services/ZSysSettingPage.h"
#include "services/update/ZUser.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZListUI.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZScrollBarUI.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/UsKeyboard.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <set>

namespace {

// The tests drive a real settings page with clicks, key chords and bus commands, then compare the
// widgets, the stored settings, the simulated hot keys and the opened addresses. The fixture
// builds the page on first use, so a test can choose language and device beforehand, and a posted
// command is followed by Deliver before its effect is checked. Language dictionary, test
// configuration and update state are globals shared by the tests, which is why they are put back.
// These key codes are the values stored under Key, where 0 is a real key, A.
constexpr unsigned char kKeyD = 2, kKeyM = 46, kKeyK = 40, kKeyA = 0;

class SysSettingPage : public SettingsPageFixture {
protected:
    void SetUp() override
    {
        SettingsPageFixture::SetUp();
        ASSERT_TRUE(m_home.isValid());
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        // The autostart entry is written below this directory, so switching start at login in a
        // test leaves the user's own configuration alone.
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        // The identifier names the autostart file, which StartAtLoginGoesThroughThePlatform looks
        // for as com.pellan.settingstest.desktop.
        Platform::App::SetBundleIdentifier(QStringLiteral("com.pellan.settingstest"));
        // Texts in every language of the table: each is offered.
        ZTextConvert::m_vParam = Json::Value();
        // The outer key is the Simplified Chinese source text and the members are the languages it
        // is translated into. CN is therefore not in the list, though the page offers it as well.
        for (const char* lang : {"TCN", "Japan", "Korean", "English", "French", "German", "Russian", "Polish",
                                 "Indonesia", "Italian", "Portu", "Spaish", "Arabic"})
            ZTextConvert::m_vParam["英语"][lang] = std::string("English (") + lang + ")";
    }
    void TearDown() override
    {
        ZTextConvert::m_vParam = Json::Value();
        // The page goes while the identifier, the environment and the base fixture are still those
        // it was built in. Leaving it to the destructor would be too late: members die in reverse
        // order, so m_home would remove its directory first.
        m_page.reset();
        Platform::App::SetBundleIdentifier(QString());
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        SettingsPageFixture::TearDown();
    }

    // Building the page has effects of its own, as it registers and stores the hot keys. A test
    // that needs a certain language, device or stored setting must arrange it before the first
    // call of Page or of a helper that uses it.
    ZSysSettingPage& Page()
    {
        if (!m_page)
            m_page = std::make_unique<ZSysSettingPage>();
        return *m_page;
    }
    template <typename T> T* Find(const char* name) { return Page().findChild<T*>(QString::fromLatin1(name)); }
    // Without arguments this is the page's language box; the overload with five arguments builds
    // the stored form of a hot key.
    ZCombUI* Combo() { return Page().findChild<ZCombUI*>(); }
    ZLabelUI* LangTip() { return Find<ZLabelUI>("ZSysSettingPage_ZLableUI_LangTip"); }
    QLineEdit* Edit(const char* name) { return Find<ZEditUI>(name)->GetEdit(); }

    void Refresh()
    {
        // The page has to exist before the command is posted, or there would be nobody to react to
        // it.
        Page();
        ZCmd::PostCmd(QStringLiteral("UpdateSysSettingPage"));
        Deliver();
    }
    QStringList Offered()
    {
        QStringList names;
        // The user data of an item is the language code, such as German, while the text shown is
        // translated; comparing codes keeps the tests independent of the current language.
        for (int i = 0; i < Combo()->GetList().GetItemCount(); ++i)
            names << Combo()->GetItemAt(i)->m_strUserData;
        return names;
    }
    // Gives -1 for a language that is not offered.
    int IndexOf(const QString& lang) { return Offered().indexOf(lang); }

    // Keys pressed together in a hot-key edit, as the keyboard sends them.
    void Keys(QLineEdit* edit, const std::vector<unsigned long>& chord)
    {
        // The chord goes to the focused widget, so the focus must be moved before any key is
        // pressed.
        m_keyboard.FocusOn(edit);
        m_keyboard.Chord(chord);
    }
    // Comparing whole objects also catches a missing or an extra member, which checks of single
    // flags would let through.
    static Json::Value Combo(bool shift, bool ctrl, bool alt, bool win, int key)
    {
        Json::Value v;
        v["Shift"] = shift;
        v["Ctrl"] = ctrl;
        v["Alt"] = alt;
        v["Win"] = win;
        v["Key"] = key;
        return v;
    }

    std::unique_ptr<ZSysSettingPage> m_page;
    UsKeyboard::Keyboard m_keyboard;
    QTemporaryDir m_home;
    QByteArray m_savedConfig;
};

TEST_F(SysSettingPage, LanguageListFollowsTheDeviceMask)
{
    struct Case {
        const char* device;  // model of the current device; empty: none yet
        QStringList offered;
        const char* shown;
    };
    const QStringList all = {"CN",      "TCN",     "Japan",     "Korean",  "English", "French", "German",
                             "Russian", "Polish",  "Indonesia", "Italian", "Portu",   "Spaish", "Arabic"};
    // Without a known device the list is empty and the box just names the current language. For
    // TWO the current CN is not among English and German, so English, the first of them, is stored
    // and shown.
    const Case cases[] = {
        {"", {}, "简体中文"},
        {"UNKNOWN", {}, "简体中文"},
        {"ALL", all, "简体中文"},
        {"TWO", {"English", "German"}, "英语"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ZTextConvert::SetCurLangName(QStringLiteral("CN"));
        ZSystemSetting::m_vParam = Json::Value();
        // Both the settings in memory and their file are cleared, so that the language stored by
        // one case cannot decide the next.
        QFile::remove(ZSystemSetting::FilePath());
        // Dropping the old page makes Refresh build a new one for this case's device.
        m_page.reset();
        UseDevice(QString::fromLatin1(c.device));
        Refresh();
        EXPECT_EQ(Offered(), c.offered);
        EXPECT_EQ(Combo()->m_strText, ZTextConvert::Text(QString::fromUtf8(c.shown)));
        // Neither shown nor offered: the first offered one is stored, and the tip says it waits for a restart.
        const bool storedFirst = QLatin1String(c.device) == QLatin1String("TWO");
        // A member that is absent reads as an empty string, so the empty expectation also covers a
        // language that was never written.
        EXPECT_EQ(Stored()["Language"].asString(), storedFirst ? "English" : "");
        EXPECT_EQ(LangTip()->IsInnerVisible(), storedFirst);
    }
}

// With our own texts file: the languages it has texts of, and the source language.
TEST_F(SysSettingPage, LanguageListOffersTheLanguagesOfOurTexts)
{
    ZUnZip zip;
    ASSERT_TRUE(zip.OpenZip(QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs")));
    QByteArray texts = zip.GetZipItemData(QStringLiteral("Lang.json"));
    ASSERT_TRUE(ZTextConvert::LoadDictionary(texts));
    ZTextConvert::SetCurLangName(QStringLiteral("CN"));
    // CN is put in by hand because its texts are the keys of the dictionary, so it need not appear
    // as a member of any entry.
    std::set<QString> languages{QStringLiteral("CN")};
    for (const Json::Value& entry : ZTextConvert::m_vParam)
        for (const std::string& lang : entry.getMemberNames())
            if (entry[lang].isString() && !entry[lang].asString().empty())
                languages.insert(QString::fromStdString(lang));
    UseDevice(QStringLiteral("ALL"));
    Refresh();
    const QStringList offered = Offered();
    // Sets are compared because only membership matters here; the order of the list is checked by
    // LanguageListFollowsTheDeviceMask.
    EXPECT_EQ(std::set<QString>(offered.begin(), offered.end()), languages);
    EXPECT_TRUE(offered.contains(QStringLiteral("English")));
}

TEST_F(SysSettingPage, OneOfferedLanguageBecomesCurrentAtOnce)
{
    ZSystemSetting::SetLanguage(QStringLiteral("CN"));
    UseDevice(QStringLiteral("ONE"));
    Refresh();
    // With a single language there is nothing to choose, so it replaces even a stored CN and
    // becomes current immediately. That is why the restart tip stays hidden, unlike with two
    // offered languages.
    EXPECT_EQ(ZTextConvert::GetCurLangName(), "English");
    EXPECT_EQ(Offered(), QStringList{"English"});
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    EXPECT_EQ(Stored()["Language"].asString(), "English");
    EXPECT_FALSE(LangTip()->IsInnerVisible());
}

TEST_F(SysSettingPage, ChoiceIsStoredAndKeptUntilTheRestart)
{
    ZTextConvert::SetCurLangName(QStringLiteral("cn"));  // letter case does not matter
    UseDevice(QStringLiteral("ALL"));
    Refresh();
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    EXPECT_FALSE(Stored().isMember("Language")) << "showing the page writes no language";
    ZTextConvert::SetCurLangName(QStringLiteral("CN"));

    // The running language stays CN, so the stored German differs from it and the tip appears.
    Combo()->SelectItem(IndexOf("German"), true);
    EXPECT_EQ(Stored()["Language"].asString(), "German");
    EXPECT_TRUE(LangTip()->IsInnerVisible());

    // Showing the page again, here or in the other instance, keeps the pending choice.
    ZSysSettingPage other;
    // Both pages hear the posted command, so one refresh has to bring the second page to the
    // stored German as well.
    Refresh();
    for (ZSysSettingPage* page : {&Page(), &other}) {
        auto* combo = page->findChild<ZCombUI*>();
        EXPECT_EQ(combo->GetItemAt(combo->GetCurSel())->m_strUserData, "German");
        EXPECT_TRUE(page->findChild<ZLabelUI*>("ZSysSettingPage_ZLableUI_LangTip")->IsInnerVisible());
    }
    EXPECT_EQ(Stored()["Language"].asString(), "German");

    // Choosing the running language again leaves nothing to wait for: stored and current are both
    // CN, and the tip goes away.
    Combo()->SelectItem(IndexOf("CN"), true);
    EXPECT_EQ(Stored()["Language"].asString(), "CN");
    EXPECT_FALSE(LangTip()->IsInnerVisible());
}

TEST_F(SysSettingPage, StartAtLoginGoesThroughThePlatform)
{
    const QString entry = m_home.path() + "/config/autostart/com.pellan.settingstest.desktop";
    Refresh();
    auto* start = Find<ZOptionUI>("ZSysSettingPage_ZOptionUI_StartUp");
    EXPECT_FALSE(start->IsSelected());
    QTest::mouseClick(start, Qt::LeftButton);
    // The file's existence is the state itself; the settings object is asked next to show that it
    // reads the same source.
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(ZSystemSetting::IsBootAutomatically());
    EXPECT_FALSE(Stored().isMember("StartUp")) << "nothing of it goes into Setting.json";
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(entry));

    // Changed elsewhere: the next refresh shows the system's state.
    ZSystemSetting::SetBootAutomatically(true);
    // The option keeps no state of its own across a refresh: the entry made behind the page's back
    // must turn up as selected.
    Refresh();
    EXPECT_TRUE(start->IsSelected());
    ZSystemSetting::SetBootAutomatically(false);
}

TEST_F(SysSettingPage, BuildingRegistersAndStoresTheHotKeys)
{
    // Nothing is clicked here: constructing the page is enough to store the defaults and to make
    // the hot keys react.
    Page();
    EXPECT_EQ(Stored()["HotKey"], Combo(false, true, true, false, kKeyD));
    EXPECT_EQ(Stored()["HotKey_ChangeScr"], Combo(false, true, true, false, kKeyM));
    EXPECT_EQ(Edit("ZSysSettingPage_ZEditUI_ShowDriver")->text().trimmed(), "Control+Option+D");
    EXPECT_EQ(Edit("ZSysSettingPage_ZEditUI_ChangeScr")->text().trimmed(), "Control+Option+M");
    QSignalSpy heard(ZHotKeyMng::GetInstance(), &ZHotKeyMng::HotKeyActivated);
    // The first argument is a modifier mask. The tests pair 3 with Control+Option, 6 with
    // Control+Shift and 12 with Shift+Command, which works out as Option 1, Control 2, Shift 4 and
    // Command 8.
    EXPECT_TRUE(ZSimHotKeys::Press(3, kKeyD));
    EXPECT_TRUE(ZSimHotKeys::Press(3, kKeyM));
    // Must hold before the entries are indexed, so this one ends the test at once.
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0][0].toString(), "ShowMainWnd");
    EXPECT_EQ(heard[1][0].toString(), "CheckScreen");
}

// Keys pressed in a hot-key edit are stored as the key functions store them:
// the Control key as Ctrl, the Super key as Win (Command), a shifted digit
// or sign as its key; the grab then waits for the keys pressed.
TEST_F(SysSettingPage, CapturedCombinationIsRegisteredAndStored)
{
    QLineEdit* edit = Edit("ZSysSettingPage_ZEditUI_ShowDriver");
    Keys(edit, {XK_Super_L, XK_Shift_L, XK_k});
    EXPECT_EQ(Stored()["HotKey"], Combo(true, false, false, true, kKeyK));
    EXPECT_EQ(edit->text().trimmed(), "Shift+Command+K");
    // The text is set by the page and not typed, so the cursor position and the absent selection
    // are its doing too.
    EXPECT_EQ(edit->cursorPosition(), edit->text().length());
    EXPECT_FALSE(edit->hasSelectedText());
    QSignalSpy heard(ZHotKeyMng::GetInstance(), &ZHotKeyMng::HotKeyActivated);
    EXPECT_TRUE(ZSimHotKeys::Press(12, kKeyK));
    // Registering a new combination under the same name has to drop the previous one, or both
    // would open the window.
    EXPECT_FALSE(ZSimHotKeys::Press(3, kKeyD)) << "the old combination is released";
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0][0].toString(), "ShowMainWnd");
    EXPECT_EQ(Stored()["HotKey_ChangeScr"], Combo(false, true, true, false, kKeyM)) << "the other key is untouched";

    Keys(edit, {XK_Control_L, XK_Shift_L, XK_k});
    EXPECT_EQ(Stored()["HotKey"], Combo(true, true, false, false, kKeyK));
    EXPECT_EQ(edit->text().trimmed(), "Control+Shift+K");
    // Control and Shift give 2 + 4 = 6, while the earlier Shift and Command gave 4 + 8 = 12. Only
    // the newer mask may still react with K.
    EXPECT_TRUE(ZSimHotKeys::Press(6, kKeyK));
    EXPECT_FALSE(ZSimHotKeys::Press(12, kKeyK)) << "Super is not Control";

    QLineEdit* other = Edit("ZSysSettingPage_ZEditUI_ChangeScr");
    // A has key code 0, so this fails if a zero code is ever taken for "no key".
    Keys(other, {XK_Control_L, XK_Alt_L, XK_a});
    EXPECT_EQ(Stored()["HotKey_ChangeScr"], Combo(false, true, true, false, kKeyA));
    EXPECT_TRUE(ZSimHotKeys::Press(3, kKeyA));

    // With Shift held the keyboard yields another character, such as an exclamation mark for 1,
    // yet the code of the key itself must be stored.
    const std::pair<unsigned long, unsigned char> shifted[] = {
        {XK_1, MAC::Key_1}, {XK_slash, MAC::Key_Slash}, {XK_bracketleft, MAC::Key_LeftBracket}};
    for (const auto& key : shifted) {
        SCOPED_TRACE(key.first);
        Keys(other, {XK_Control_L, XK_Shift_L, key.first});
        EXPECT_EQ(Stored()["HotKey_ChangeScr"], Combo(true, true, false, false, key.second));
        EXPECT_TRUE(ZSimHotKeys::Press(6, key.second));
    }
}

TEST_F(SysSettingPage, UnusablePressesChangeNothing)
{
    QLineEdit* edit = Edit("ZSysSettingPage_ZEditUI_ShowDriver");
    // Taken after Edit has built the page, so it already holds the default hot keys and any later
    // difference comes from the key presses.
    const Json::Value before = Stored();
    struct Case {
        const char* what;
        std::vector<unsigned long> chord;
    };
    // Each chord lacks something a hot key needs: a modifier, an ordinary key, or a key with a
    // known code.
    const Case cases[] = {
        {"letter without modifier", {XK_k}},
        {"modifier keys alone", {XK_Control_L, XK_Alt_L}},
        {"key outside the table", {XK_Shift_L, XK_Menu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys(edit, c.chord);
        EXPECT_EQ(edit->text().trimmed(), "Control+Option+D");
        EXPECT_EQ(Stored(), before);
    }
    // A release alone, and a press that names no key (no native scan code).
    m_keyboard.Press(XK_Control_L);
    m_keyboard.Press(XK_Shift_L);
    // K is released without having been pressed while Control and Shift are down, so a handler
    // that captured on release would store Control+Shift+K here.
    m_keyboard.Release(XK_k);
    m_keyboard.Release(XK_Shift_L);
    m_keyboard.Release(XK_Control_L);
    QTest::keyClick(edit, Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(edit->text().trimmed(), "Control+Option+D");
    EXPECT_EQ(Stored(), before);
    // The edit shows a combination and is no text field, so a plain letter must neither be
    // inserted nor replace what is shown.
    QTest::keyClicks(edit, "k");
    EXPECT_EQ(edit->text().trimmed(), "Control+Option+D") << "typed letters never reach the edit";
}

TEST_F(SysSettingPage, RefusedCombinationShowsTheConflictAndStoresNothing)
{
    QLineEdit* edit = Edit("ZSysSettingPage_ZEditUI_ShowDriver");
    const Json::Value before = Stored();
    // Marks Shift+Command+K as taken by another program, which makes the page's attempt to
    // register it fail.
    ZSimHotKeys::HoldElsewhere(12, kKeyK, true);
    Keys(edit, {XK_Super_L, XK_Shift_L, XK_k});
    // Lifted as soon as the chord is through, so the checks below see the result of the refusal
    // and not the hold itself.
    ZSimHotKeys::HoldElsewhere(12, kKeyK, false);
    EXPECT_EQ(edit->text(), ZTextConvert::Text(QStringLiteral("热键冲突，请重新设定")));
    EXPECT_EQ(Stored(), before);
    // The old combination is released before the new one is tried, so after a refusal the name has
    // none, although the settings still hold Control+Option+D.
    EXPECT_FALSE(ZSimHotKeys::Press(3, kKeyD)) << "the name stays unregistered";

    // Reset brings both defaults back, registered, stored and shown.
    Keys(Edit("ZSysSettingPage_ZEditUI_ChangeScr"), {XK_Shift_L, XK_k});
    QTest::mouseClick(Find<ZButton>("ZSysSettingPage_ZButtonUI_ResetHotKey"), Qt::LeftButton);
    EXPECT_EQ(Stored()["HotKey"], Combo(false, true, true, false, kKeyD));
    EXPECT_EQ(Stored()["HotKey_ChangeScr"], Combo(false, true, true, false, kKeyM));
    EXPECT_EQ(edit->text().trimmed(), "Control+Option+D");
    EXPECT_EQ(Edit("ZSysSettingPage_ZEditUI_ChangeScr")->text().trimmed(), "Control+Option+M");
    EXPECT_TRUE(ZSimHotKeys::Press(3, kKeyD));
    EXPECT_TRUE(ZSimHotKeys::Press(3, kKeyM));
}

TEST_F(SysSettingPage, CloseButtonPostsSettingCloseAndStays)
{
    BusLog log;
    Page().resize(859, 560);
    Page().show();
    auto* close = Find<ZButton>("ZSysSettingPage_ZButtonUI_SubClose");
    QTest::mouseClick(close, Qt::LeftButton);
    QTest::mouseClick(close, Qt::LeftButton);
    Deliver();
    // The page only announces the wish to close, once per click; hiding it is up to whoever
    // receives the command, hence it is still visible below.
    EXPECT_EQ(log.Count("SettingClose"), 2);
    EXPECT_TRUE(Page().isVisible());

    auto* content = Find<ZVBoxUI>("ZSysSettingPage_ZVBoxUI_Content");
    // The range is set by hand so that position 60 can be reached whatever the height of the
    // content; the return to 0 is then a real move.
    content->GetScrollBar()->m_nRange = 100;
    content->GetScrollBar()->SetValue(60, true);
    Page().ScrollToTop();
    EXPECT_EQ(content->VScrollPos(), 0);
}

TEST_F(SysSettingPage, LinksOpenTheAddressesOfTheLanguage)
{
    struct Case {
        const char* button;
        const char* lang;
        const char* path;
    };
    const Case cases[] = {
        {"ZSysSettingPage_ZButtonUI_Privacy", "TCN", "https://www.pellan.example/list-151-1.html"},
        {"ZSysSettingPage_ZButtonUI_Privacy", "English", "https://www.pellan.example/subject/download_clause.html"},
        {"ZSysSettingPage_ZButtonUI_Permit", "CN", "https://www.pellan.example/subject/End_User_License_Agreement_cn.pdf"},
        {"ZSysSettingPage_ZButtonUI_Permit", "English",
         "https://www.pellan.example/subject/End%20User%20License%20Agreement.pdf?tdsourcetag=s_pctim_aiomsg"},
        {"ZSysSettingPage_ZButtonUI_PellanMail", "English", "http://www.pellan.example/"},
        {"ZSysSettingPage_ZButtonUI_UpdateLog", "CN", "https://www.pellan.example/dowload/driver-update-log.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.lang);
        ZTextConvert::SetCurLangName(QString::fromLatin1(c.lang));
        // OnBtnClicked tells the links apart by object name, so a bare button with the right name
        // stands in for the one on the page.
        ZButton button;
        button.setObjectName(QString::fromLatin1(c.button));
        // Emptied for each case, so that the count of one below proves that this click opened
        // exactly one address.
        m_urls.urls.clear();
        Page().OnBtnClicked(&button);
        ASSERT_EQ(m_urls.urls.size(), 1u);
        // Compared in encoded form, so that the %20 of the licence address has to stay as it is
        // and may not turn into a blank.
        EXPECT_EQ(m_urls.urls[0].toString(QUrl::FullyEncoded), QString::fromLatin1(c.path));
    }

    // The links row has the video and social buttons only in Simplified Chinese.
    ZTextConvert::SetCurLangName(QStringLiteral("TCN"));
    // The row is composed for the language current at the time of the call, so the language is set
    // first. The caller owns the returned row.
    std::unique_ptr<ZBoxUI> tcn(Page().Build_URL());
    EXPECT_EQ(tcn->GetItemCount(), 1);
    ZTextConvert::SetCurLangName(QStringLiteral("CN"));
    std::unique_ptr<ZBoxUI> cn(Page().Build_URL());
    EXPECT_EQ(cn->GetItemCount(), 5);
}

TEST_F(SysSettingPage, FeedbackMailCarriesTheFactsEncoded)
{
    sTabletInfo dev;
    // Unescaped, the ampersand would start a second "to" item in the query, and the hash sign in
    // the version below would cut off the rest as a fragment.
    dev.sRDCodeOrg = "CUS&to=evil@x?y=1";
    dev.sDevVer = "V1.0 #2";
    DevInterface::SetCurTabletInfo(dev);
    ZTextConvert::SetCurLangName(QStringLiteral("CN"));
    Page().OnOpenProfeedback();
    ASSERT_EQ(m_urls.urls.size(), 1u);
    const QUrl url = m_urls.urls[0];
    EXPECT_EQ(url.scheme(), "mailto");
    const QUrlQuery query(url);
    // Asking for all values of "to" shows that the device code added no recipient: the list must
    // hold the support address alone.
    EXPECT_EQ(query.allQueryItemValues("to", QUrl::FullyDecoded), QStringList{"support@pellan.example"});
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "");
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    const QStringList lines = body.split("<br/>\n");
    // Eight parts mean seven separators, the last of them at the very end of the body, which is
    // why the final part is empty.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], "以下信息将有助于我们分析和改善问题：");
    EXPECT_EQ(lines[2], "驱动软件版本：1.0.0");
    EXPECT_EQ(lines[3], "设备型号：CUS&to=evil@x?y=1");
    EXPECT_EQ(lines[4], "固件版本：V1.0 #2");
    // No serial number was set, so the label stands with nothing after it; the line is still
    // written.
    EXPECT_EQ(lines[6], "产品序列号：");
    EXPECT_EQ(lines[7], "");
}

TEST_F(SysSettingPage, SkinChoiceIsStoredWithItsTip)
{
    // Makes dark, type 1, the running skin. Choosing light stores 0, which differs from 1 and
    // shows the tip; choosing dark stores 1 again and hides it.
    g_nSkinType = 1;
    std::unique_ptr<ZBoxUI> skin(Page().Build_Skin());
    // The options are looked up among the page's children, so the row must belong to the page
    // before Find is used.
    skin->setParent(&Page());
    auto* light = Find<ZOptionUI>("Skin_Light");
    auto* dark = Find<ZOptionUI>("Skin_Dark");
    auto* tip = Find<ZLabelUI>("ZSysSettingPage_ZLableUI_SkinTip");
    QTest::mouseClick(light, Qt::LeftButton);
    EXPECT_EQ(Stored()["Skin"].asInt(), 0);
    EXPECT_TRUE(tip->IsInnerVisible());
    QTest::mouseClick(dark, Qt::LeftButton);
    EXPECT_EQ(Stored()["Skin"].asInt(), 1);
    EXPECT_FALSE(tip->IsInnerVisible());

    ZSystemSetting::SetSkin(ZSystemSetting::Skin_System);
    Page().InitOpt();
    EXPECT_TRUE(dark->IsSelected()) << "following the system runs the dark skin";
    // The page became the owner through setParent, so the pointer lets go here and the row is
    // deleted together with the page.
    skin.release();
}

// A box standing in for the server program.
struct ServerBox : ILocalMail {
    void HandleMail(int type, ZMemery& data) override
    {
        Json::Value mail;
        // The lock lets mail arrive on another thread while the test polls Count.
        QMutexLocker guard(&mutex);
        // Mail that cannot be turned into JSON is dropped and does not add to the count.
        if (ZLocalMail::MailToJson(type, data, mail))
            mails.push_back(mail);
    }
    size_t Count()
    {
        QMutexLocker guard(&mutex);
        return mails.size();
    }
    QMutex mutex;
    std::vector<Json::Value> mails;
};

TEST_F(SysSettingPage, UpdateOfferAsksAndHandsTheDownloadToTheServer)
{
    LocalHttpServer http;
    // Version 99 is newer than the 1.0.0 of the tested program, so the check ends in an offer.
    http.SetAnswer("/update.json", LocalHttpServer::Json(R"({"Version": "99", "SetupPackURL": "http://h/new.pkg"})"));
    ZTestCfg::m_vCfg["UpdateDescUrl"] = http.Url("/update.json").toStdString();
    // A unique mailbox name keeps this test apart from a server program or another test run on the
    // same machine.
    const QString serverName = TestHelper::UniqueName(QStringLiteral("Server"));
    // Works on a copy of the whole configuration, so that Init changes nothing but the mailbox
    // name.
    Json::Value brand = AppConfig::m_vParam;
    brand["Mail_Server"] = serverName.toStdString();
    AppConfig::Init(brand);
    ServerBox received;
    ZLocalMail server;
    ASSERT_EQ(server.CreateMail(serverName, &received), "Success");
    server.StartRecv();

    g_User.m_nUpdateConfirmed = 0;
    // Cancelling comes first. Mail sent by it would add to that of the confirmed round, and the
    // final count would no longer be one.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        bool asked = false;
        QTimer answer;
        // The timer looks for the dialog and presses its button, so the test goes on even if the
        // dialog keeps control until it is answered.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = qobject_cast<ZMsgDlg*>(w);
                if (!dlg || !dlg->isVisible())
                    continue;
                // A dialog with another title is closed too but leaves the flag unset, so the wait
                // below fails and the test does not hang on it.
                asked = dlg->m_pTitle->m_strText == ZTextConvert::Text(QStringLiteral("有新版本可以更新"));
                dlg->OnClicked(confirm ? dlg->m_pBtnOK : dlg->m_pBtnCancel);
            }
        });
        answer.start(20);
        Page().OnCheckUpdate();
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return asked; }));
        answer.stop();
        Deliver();
    }
    // Mail reaches the box in its own time, so the test waits for the first one before it counts.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return received.Count() >= 1; }));
    EXPECT_EQ(g_User.m_nUpdateConfirmed, 1);
    ASSERT_EQ(received.Count(), 1u) << "a cancelled offer sends nothing";
    EXPECT_EQ(received.mails[0]["cmd"].asInt(), 761321);
    // Searches the whole mail as text, so the check does not depend on which member carries the
    // address.
    EXPECT_NE(received.mails[0].toStyledString().find("http://h/new.pkg"), std::string::npos);

    // Another requester's answer is not this page's business.
    Json::Value foreign;
    // One more than the page's own identity is a well-formed sender that belongs to somebody else.
    foreign["SenderID"] = Json::Int64(Page().Identity() + 1);
    foreign["DownURL"] = "http://h/other.pkg";
    ZCmd::PostCmd(QStringLiteral("AppNeedUpdate"), sCmdParam(0, 0, foreign));
    Deliver();
    server.StopRecv();
    EXPECT_EQ(received.Count(), 1u);
    g_User.m_nUpdateConfirmed = 0;
    ZTestCfg::m_vCfg = Json::Value();
}

// The check the user starts from the page's button says what it found: a
// server that does not answer is named as such, not taken for "no update".
TEST_F(SysSettingPage, UpdateCheckSaysWhetherTheServerAnswered)
{
    // Borrows the port of a server that is gone when the block ends, which gives an address where
    // nothing listens.
    quint16 nobody = 0;
    {
        LocalHttpServer gone;
        nobody = gone.Port();
    }
    LocalHttpServer http;
    http.SetAnswer("/update.json", LocalHttpServer::Json(R"({"Version": "1.0", "SetupPackURL": "http://h/old.pkg"})"));
    // A 404 is still an answer from a reachable server, so it has to end in "up to date" and not
    // in the connection message.
    http.SetAnswer("/missing.json", LocalHttpServer::Text(404, "<html>Not here</html>", "text/html"));
    struct Case { const char* what; QString url; const char* status; };
    const Case cases[] = {
        {"nothing listens", QStringLiteral("http://127.0.0.1:%1/update.json").arg(nobody), "无法连接到更新服务器"},
        {"an older version", http.Url("/update.json"), "软件已是最新版本"},
        {"no description there", http.Url("/missing.json"), "软件已是最新版本"},
    };
    Page().resize(600, 700);
    Page().show();
    Refresh();
    ZButton* check = Find<ZButton>("ZSysSettingPage_ZButtonUI_CheckUpdate");
    ZLabelUI* status = Find<ZLabelUI>("ZSysSettingPage_ZLableUI_VersionStatu");
    ASSERT_TRUE(check && status);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZTestCfg::m_vCfg["UpdateDescUrl"] = c.url.toStdString();
        QTest::mouseClick(check, Qt::LeftButton);
        const QString want = ZTextConvert::Text(QString::fromUtf8(c.status));
        // The answer comes over the network after the click has returned, so the label is polled
        // until it shows the expected text.
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return status->m_strText == want; }))
            << status->m_strText.toStdString();
    }
    ZTestCfg::m_vCfg = Json::Value();
}

// Answers name their requester; one whose sender is another page or no
// signed number at all is not this page's, and reading it stops nothing.
TEST_F(SysSettingPage, AnswersForOtherRequestersAreIgnored)
{
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<ZMsgDlg*>(w);
            if (dlg && dlg->isVisible()) {
                // Counts every message dialog whatever its title, so a reaction to either of the
                // two commands would be noticed.
                ++asked;
                dlg->OnClicked(dlg->m_pBtnCancel);
            }
        }
    });
    answer.start(20);
    const auto post = [](const char* name, const Json::Value& sender) {
        Json::Value v(Json::objectValue);
        v["SenderID"] = sender;
        v["DownURL"] = "http://h/other.pkg";
        ZCmd::PostCmd(QString::fromLatin1(name), sCmdParam(0, 0, v));
    };
    // The values cover each way a sender can miss: UINT64_MAX and 1.8e19 exceed the largest signed
    // number, about 9.2e18; 0.5 would become 0 if cut to an integer; the text has the right digits
    // in the wrong type; and the null value names nobody.
    const std::pair<const char*, Json::Value> senders[] = {
        { "another page", Json::Int64(Page().Identity() + 1) },
        { "beyond every signed number", Json::UInt64(UINT64_MAX) },
        { "a whole real beyond every signed number", 1.8e19 },
        { "a fraction", 0.5 },
        { "the identity as text", std::to_string(Page().Identity()) },
        { "none", Json::Value() },
    };
    for (const auto& [note, sender] : senders) {
        SCOPED_TRACE(note);
        post("AppNotNeedUpdate", sender);
        post("AppNeedUpdate", sender);
        Deliver();
        // Checked after both commands have been delivered, for each sender, so a failure names the
        // sender that got through.
        EXPECT_EQ(asked, 0);
    }
    // The page's own answer still asks.
    post("AppNeedUpdate", Json::Int64(Page().Identity()));
    EXPECT_TRUE(TestHelper::WaitUntil([&] { return asked == 1; }));
    answer.stop();
}

} // namespace

