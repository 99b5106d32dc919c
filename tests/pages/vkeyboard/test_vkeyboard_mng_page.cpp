// The virtual-keyboard tab: list and empty state, creating, editing a key,
// renaming, resizing and deleting keyboards, each saved and announced.
#include "tests/pages/vkeyboard/VKeyboardPageFixture.h"

#include "common/bus/ZMsgNames.h"
#include "skin/ZFontMng.h"
#include "skin/ZMenuBar.h"
#include "skin/ZScrollBarUI.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QTabWidget>

namespace {

using K = ZVKeyboard;

class VKeyboardMngPage : public VKeyboardPage {
protected:
    static int TabOf(ZTabCtrl* tabs) { return tabs->m_pTabWidget->currentIndex(); }
    ZButton* TypeButton(int layout) const
    {
        for (ZButton* b : Page().m_pTypePanel->findChildren<ZButton*>())
            if (b->m_nUserData == layout)
                return b;
        return nullptr;
    }
    ZVKeyBoardMngPage& Page() const { return const_cast<VKeyboardMngPage*>(this)->VKeyboardPage::Page(); }
    // The user leaves the name edit.
    void LeaveNameEdit()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(NameEdit()->GetEdit(), &out);
    }
    // The last post of `name` names this keyboard under `devKey`.
    ::testing::AssertionResult Posted(const QString& name, const char* devKey, const QString& guid) const
    {
        const BusLog::Seen* s = m_bus->Last(name);
        if (!s)
            return ::testing::AssertionFailure() << name.toStdString() << " not posted";
        const Json::Value& v = s->param.vParam;
        if (v[devKey].asString() != kDev || v["VKeyBoardID"].asString() != guid.toStdString())
            return ::testing::AssertionFailure() << name.toStdString() << " carries " << v.toStyledString();
        return ::testing::AssertionSuccess();
    }
    static int SavedCount(const Json::Value& saved) { return int(saved[kDev].size()); }
};

TEST_F(VKeyboardMngPage, ModelWithoutKeyboardsShowsTheEmptyState)
{
    Page().UpdateUIStatus(QString());
    EXPECT_EQ(TabOf(Page().m_pListTabs), 0);
    EXPECT_EQ(TabOf(Page().m_pMainTabs), 0);
    EXPECT_TRUE(Page().m_strCurGUID.isEmpty());
    EXPECT_TRUE(AddButton()->IsInnerVisible());
    EXPECT_FALSE(Page().m_pTypePanel->IsInnerVisible());
    EXPECT_FALSE(m_window.size().isEmpty());

    // Refreshing a model without keyboards keeps the current keyboard.
    Page().m_strCurGUID = QStringLiteral("{elsewhere}");
    Page().UpdateUIStatus(QString());
    EXPECT_EQ(Page().m_strCurGUID, QStringLiteral("{elsewhere}"));
}

TEST_F(VKeyboardMngPage, AddButtonOnlyBelowTwentyKeyboards)
{
    struct Case {
        int keyboards;
        bool add;
    };
    for (const Case& c : {Case{1, true}, Case{19, true}, Case{20, false}, Case{23, false}}) {
        SCOPED_TRACE(c.keyboards);
        while (int(Ids().size()) < c.keyboards)
            AddKeyboard(K::Layout_HList);
        Page().UpdateUIStatus(QString());
        EXPECT_EQ(AddButton()->IsInnerVisible(), c.add);
        // An import may bring more than the page creates: the list shows them all.
        std::vector<ZOptionUI*> options;
        for (const QString& id : Ids())
            if (ZOptionUI* o = Page().FindOpt_VKeyBoard(id))
                options.push_back(o);
        EXPECT_EQ(int(options.size()), c.keyboards);
    }
    // Creating the twentieth hides the button.
    ZVKeyboardMng::Release();
    for (int i = 0; i < 19; ++i)
        AddKeyboard(K::Layout_HList);
    Page().UpdateUIStatus(QString());
    ASSERT_TRUE(AddButton()->IsInnerVisible());
    Page().OnCreateVKeyBoard(K::Layout_Ring);
    EXPECT_FALSE(AddButton()->IsInnerVisible());
}

TEST_F(VKeyboardMngPage, CreateEditRenameAndDeleteAKeyboard)
{
    Page().UpdateUIStatus(QString());
    Click(AddButton());
    ASSERT_TRUE(Page().m_pTypePanel->IsInnerVisible());
    Click(TypeButton(K::Layout_Rect));
    EXPECT_FALSE(Page().m_pTypePanel->IsInnerVisible());

    // Created, saved and current, with nothing announced.
    ASSERT_EQ(Ids().size(), 1u);
    const QString rect = Ids().front();
    EXPECT_EQ(Page().m_strCurGUID, rect);
    EXPECT_EQ(SavedCount(Saved()), 1);
    EXPECT_EQ(Saved()[kDev][0]["LayoutType"].asInt(), K::Layout_Rect);
    EXPECT_EQ(TabOf(Page().m_pMainTabs), 1);
    EXPECT_EQ(NameEdit()->GetText(), Keyboard(rect)->CustomName);
    EXPECT_EQ(Get<ZSliderUI>(QStringLiteral("ZVKeyBoardMngPage_ZSliderUI_Size"))->GetValue(), 1);
    EXPECT_EQ(Keyboard(rect)->Size, 0);
    EXPECT_FALSE(Get<ZOptionUI>(QStringLiteral("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard"))->IsSelected());
    for (const QString& msg : {ZMsg::VKeyboardDeleted, ZMsg::VKeyBoard_NameChanged, ZMsg::VKeyBoard_KeySettingChanged})
        EXPECT_EQ(m_bus->Count(msg), 0) << msg.toStdString();

    // A key edited through the editor: saved, and the keyboard's window told to refresh.
    ZVKeyBoardUI* preview = Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_strGUID, rect);
    const std::string keyBefore = Saved()[kDev][0]["Keys"][0].toStyledString();
    Click(preview->FindEKeyUI(0));
    Deliver();
    ASSERT_TRUE(m_editor->isVisible());
    TypeKey(Qt::Key_A, 38);
    m_editor->OnOK();
    Deliver();
    EXPECT_NE(Saved()[kDev][0]["Keys"][0].toStyledString(), keyBefore);
    EXPECT_TRUE(Posted(ZMsg::VKeyBoard_KeySettingChanged, "RDCode", rect));

    // Renamed when the edit loses the focus.
    NameEdit()->GetEdit()->setText(QStringLiteral("  Drawing  "));
    LeaveNameEdit();
    Deliver();
    EXPECT_EQ(Keyboard(rect)->CustomName, QStringLiteral("Drawing"));
    EXPECT_EQ(Saved()[kDev][0]["CustomName"].asString(), "Drawing");
    EXPECT_TRUE(Posted(ZMsg::VKeyBoard_NameChanged, "RDCode", rect));
    EXPECT_EQ(Page().FindOpt_VKeyBoard(rect)->m_strText, QStringLiteral("Drawing"));
    EXPECT_FALSE(m_window.size().isEmpty());

    Page().OnCreateVKeyBoard(K::Layout_Ring);
    const QString ring = Ids().back();
    EXPECT_EQ(Page().m_strCurGUID, ring);
    EXPECT_FALSE(m_window.size().isEmpty());

    // Cancelled: nothing goes.
    ZButton* del = Get<ZButton>(QStringLiteral("ZVKeyBoardMngPage_ZButtonUI_DeleteVK"));
    AnswerNextQuestion(false);
    Click(del);
    Deliver();
    EXPECT_EQ(Ids().size(), 2u);
    EXPECT_EQ(m_bus->Count(ZMsg::VKeyboardDeleted), 0);

    // Confirmed: deleted, saved, announced; the first remaining becomes current.
    AnswerNextQuestion(true);
    Click(del);
    Deliver();
    EXPECT_EQ(Ids(), std::vector<QString>{rect});
    EXPECT_EQ(SavedCount(Saved()), 1);
    EXPECT_TRUE(Posted(ZMsg::VKeyboardDeleted, "DevRDCode", ring));
    EXPECT_EQ(Page().m_strCurGUID, rect);
    EXPECT_EQ(Preview()->m_strGUID, rect);

    AnswerNextQuestion(true);
    Click(del);
    Deliver();
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(Page().m_strCurGUID.isEmpty());
    EXPECT_EQ(TabOf(Page().m_pListTabs), 0);
    EXPECT_EQ(TabOf(Page().m_pMainTabs), 0);
}

TEST_F(VKeyboardMngPage, LongNamesAreCutTo160PixelsOfTheEditsSkinFont)
{
    AddKeyboard(K::Layout_Rect, QStringLiteral("Pad"));
    Page().UpdateUIStatus(QString());
    ZEditUI* edit = NameEdit();
    // The rule measures in the font of the edit's skin record, not the one it shows.
    const QFontMetrics fm(*ZFontMng::Font(edit->m_nFontID));
    const QFontMetrics shown(edit->GetEdit()->font());
    auto wide = [&](const QString& t) { return fm.horizontalAdvance(t) > 160; };

    QString narrowHere;  // fits the rule's font, too wide in the shown one
    for (int n = 11; n < 100 && narrowHere.isEmpty(); ++n) {
        const QString t(n, QLatin1Char('a'));
        if (!wide(t) && shown.horizontalAdvance(t) > 160)
            narrowHere = t;
    }
    ASSERT_FALSE(narrowHere.isEmpty());

    struct Case {
        const char* what;
        QString typed;
        bool cut;
    };
    const Case cases[] = {
        {"narrow in the rule's font", narrowHere, false},
        {"long", QStringLiteral("abcdefghij") + QString(12, QLatin1Char('W')), true},
        {"long, wide from the start of the cut", QStringLiteral("iiiiiiiiiiiiiiiiiiiiW") + QString(20, QLatin1Char('M')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(wide(c.typed), c.cut);
        edit->GetEdit()->setText(c.typed);
        const QString kept = edit->GetEdit()->text();
        if (!c.cut) {
            EXPECT_EQ(kept, c.typed);
            continue;
        }
        // The longest beginning of at least ten characters that fits.
        ASSERT_TRUE(c.typed.startsWith(kept));
        EXPECT_GE(kept.size(), 10);
        EXPECT_LT(kept.size(), c.typed.size());
        EXPECT_FALSE(wide(kept));
        EXPECT_TRUE(wide(c.typed.left(kept.size() + 1)));
    }
}

TEST_F(VKeyboardMngPage, AnEmptyNameFallsBackToTheStoredOrADefaultName)
{
    struct Case {
        QString stored;
        QString expected;
    };
    const QString rect = AddKeyboard(K::Layout_Rect);
    const QString defaultName = ZVKeyboardMng::CreateVKeyBoardName(QLatin1String(kDev), Keyboard(rect));
    ASSERT_FALSE(defaultName.isEmpty());
    for (const Case& c : {Case{QStringLiteral("Mine"), QStringLiteral("Mine")}, Case{QString(), defaultName}}) {
        SCOPED_TRACE(c.stored.toStdString());
        Keyboard(rect)->CustomName = c.stored;
        Page().UpdateUIStatus(rect);
        NameEdit()->GetEdit()->setText(QStringLiteral("   "));
        LeaveNameEdit();
        EXPECT_EQ(NameEdit()->GetEdit()->text(), c.expected);
        EXPECT_EQ(Keyboard(rect)->CustomName, c.expected);
        EXPECT_EQ(Saved()[kDev][0]["CustomName"].asString(), c.expected.toStdString());
    }
}

TEST_F(VKeyboardMngPage, SlidersStoreSizeAndTransparency)
{
    const QString guid = AddKeyboard(K::Layout_VList);
    Keyboard(guid)->Transparency = 80;
    Page().UpdateUIStatus(QString());
    auto* size = Get<ZSliderUI>(QStringLiteral("ZVKeyBoardMngPage_ZSliderUI_Size"));
    auto* transparency = Get<ZSliderUI>(QStringLiteral("ZVKeyBoardMngPage_ZSliderUI_Transparency"));
    // Shown within the slider's range, the stored value untouched.
    EXPECT_EQ(transparency->GetValue(), 50);
    EXPECT_EQ(Keyboard(guid)->Transparency, 80);

    size->SetValue(4, true);
    transparency->SetValue(20, true);
    EXPECT_EQ(Keyboard(guid)->Size, 4);
    EXPECT_EQ(Keyboard(guid)->Transparency, 20);
    EXPECT_EQ(Saved()[kDev][0]["Size"].asInt(), 4);
    EXPECT_EQ(Saved()[kDev][0]["Transparency"].asInt(), 20);
}

TEST_F(VKeyboardMngPage, EnableBoxFollowsTheWindowOfTheCurrentKeyboard)
{
    AddKeyboard(K::Layout_Rect);
    Page().UpdateUIStatus(QString());
    auto* box = Get<ZOptionUI>(QStringLiteral("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard"));
    box->Selected(true, false);
    // Any window's change re-reads the current keyboard's: none is shown.
    ZCmd::PostCmd(ZMsg::VKeyBoardWndVisibleStatuChanged);
    Deliver();
    EXPECT_FALSE(box->IsSelected());
}

TEST_F(VKeyboardMngPage, RefreshSelectsTheAskedOrTheFirstKeyboard)
{
    const QString a = AddKeyboard(K::Layout_Rect, QStringLiteral("A"));
    const QString b = AddKeyboard(K::Layout_Ring, QStringLiteral("B"));
    Page().UpdateUIStatus(b);
    EXPECT_EQ(Page().m_strCurGUID, b);
    EXPECT_EQ(Preview()->m_strGUID, b);
    Page().UpdateUIStatus(QStringLiteral("{not listed}"));
    EXPECT_EQ(Page().m_strCurGUID, a);

    // An import replaced the device's keyboards.
    Json::Value list(Json::arrayValue);
    list.append(Keyboard(b)->ToJson());
    list[0]["GUID"] = "{imported}";
    ZVKeyboardMng::ResetDevVKeyboard(QLatin1String(kDev), list);
    ZCmd::PostCmd(ZMsg::VKeyboardChanged);
    Deliver();
    EXPECT_EQ(Page().m_strCurGUID, QStringLiteral("{imported}"));
    EXPECT_NE(Page().FindOpt_VKeyBoard(QStringLiteral("{imported}")), nullptr);
    EXPECT_EQ(Page().FindOpt_VKeyBoard(a), nullptr);
}

TEST_F(VKeyboardMngPage, ThePressThatOpensTheTypePanelAndAnyOtherCloseIt)
{
    AddKeyboard(K::Layout_Rect);
    Page().UpdateUIStatus(QString());
    Click(AddButton());
    ASSERT_TRUE(Page().m_pTypePanel->IsInnerVisible());
    Click(AddButton());  // closed by the press, opened again by the click
    EXPECT_TRUE(Page().m_pTypePanel->IsInnerVisible());
    Click(NameEdit());
    EXPECT_FALSE(Page().m_pTypePanel->IsInnerVisible());
}

TEST_F(VKeyboardMngPage, DraggingOnLabelsScrollsTheEditColumn)
{
    AddKeyboard(K::Layout_Rect);
    Page().UpdateUIStatus(QString());
    ZVBoxUI* column = Page().m_pEditColumn;
    ASSERT_GT(column->ItemsTotalHeight(), column->height());
    auto drag = [&](QWidget* from) {
        column->VScrollTo(0);
        const QPoint at = from->rect().center();
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, at + QPoint(0, 60), from->mapToGlobal(at + QPoint(0, 60)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(from, &move);
        QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 60));
        return column->VScrollPos();
    };
    ZLabelUI* label = nullptr;
    for (ZLabelUI* l : column->findChildren<ZLabelUI*>())
        if (l->m_strText == QString::fromUtf8("名称"))
            label = l;
    ASSERT_NE(label, nullptr);
    // Moving down drags the thumb down, as on the bar itself.
    const int byLabel = drag(label);
    EXPECT_GT(byLabel, 0);
    EXPECT_EQ(drag(Get<ZSliderUI>(QStringLiteral("ZVKeyBoardMngPage_ZSliderUI_Size"))), 0);
}

TEST(VKeyboardNameRule, TenCharactersAreNeverCut)
{
    // In a large font ten characters can be wider than the limit.
    QFont big = *ZFontMng::Font(0);
    big.setPixelSize(40);
    const QFontMetrics fm(big);
    const QString w10(10, QLatin1Char('W'));
    ASSERT_GT(fm.horizontalAdvance(w10), ZVKeyBoardMngPage::kNameWidth);
    struct Case {
        QString text;
        int keep;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("ab"), 2},
        {QString(7, QLatin1Char('W')), 7},
        {w10, 10},
        {w10 + QStringLiteral("WWWW"), 14},  // the first ten already too wide: kept as typed
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVKeyBoardMngPage::NameLengthToKeep(c.text, fm), c.keep) << c.text.toStdString();
}

} // namespace
