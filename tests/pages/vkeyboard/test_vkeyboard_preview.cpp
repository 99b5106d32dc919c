// The keyboard preview: the keys each layout shows, and a key edited through
// the key-function editor: stored, saved, announced and shown at once.
#include "tests/pages/vkeyboard/VKeyboardPageFixture.h"

#include "common/bus/ZMsgNames.h"
#include "tests/support/WindowThread.h"
#include "skin/ZRing.h"
#include "pages/vkeyboard/ZRingUI.h"


namespace {

using K = ZVKeyboard;

class VKeyboardPreview : public VKeyboardPage {
protected:
    // A preview shown in the test window, as the tab holds it.
    ZVKeyBoardUI* Show(const QString& guid)
    {
        auto* preview = new ZVKeyBoardUI(guid);
        m_root->Add(preview);
        m_window.show();
        m_root->Relayout();
        m_editor->raise();
        Deliver();
        return preview;
    }
    // What the editor holds now: tag and key index.
    std::pair<QString, int> EditorTarget() const
    {
        QString name, tag;
        int index = -1;
        sUIShortkeyInfo r;
        m_editor->GetShortkeyInfo(name, index, r, tag);
        return {tag, index};
    }
    static QString TextOf(const QString& guid, int index)
    {
        sUIShortkeyInfo r;
        Keyboard(guid)->GetKeyCfg(index, r);
        return r.GetFuncText(QLatin1String(kDev), false);
    }
    int Announced(const QString& guid) const
    {
        int n = 0;
        for (const BusLog::Seen& s : m_bus->seen)
            n += s.name == ZMsg::VKeyBoard_KeySettingChanged && s.param.vParam["RDCode"].asString() == kDev
                 && s.param.vParam["VKeyBoardID"].asString() == guid.toStdString();
        return n;
    }
};

TEST_F(VKeyboardPreview, ListLayoutsShowRowsOfKeys)
{
    struct Case {
        int layout;
        int keys;
        QSize size;
        int perRow;
    };
    const Case cases[] = {
        {K::Layout_Rect, 24, {364, 6 * 36 + 5 * 10 + 40}, 4},
        {K::Layout_VList, 10, {196, 288}, 2},
        {K::Layout_HList, 8, {364, 120}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", " << c.keys << " keys");
        ZVKeyBoardUI* preview = Show(AddKeyboard(c.layout));
        EXPECT_EQ(preview->m_nLayout, c.layout);
        EXPECT_EQ(preview->m_pRing, nullptr);
        EXPECT_EQ(preview->size(), c.size);
        EXPECT_EQ(preview->FindEKeyUI(c.keys), nullptr);
        for (int i = 0; i < c.keys; ++i) {
            ZOptionUI* key = preview->FindEKeyUI(i);
            ASSERT_NE(key, nullptr) << "key " << i;
            EXPECT_EQ(key->objectName(), "ZVKeyBoardUI_ZOptionUI_VKeyBoard_KeyItem_" + QString::number(i));
            EXPECT_EQ(key->m_nUserData, i);
            EXPECT_EQ(key->size(), QSize(72, 36));
            // Keys of a row side by side, the next row below.
            const QPoint at = key->mapTo(preview, QPoint());
            const QPoint first = preview->FindEKeyUI(i / c.perRow * c.perRow)->mapTo(preview, QPoint());
            EXPECT_EQ(at.y(), first.y());
            if (i % c.perRow) {
                EXPECT_GT(at.x(), first.x());
            }
            if (i >= c.perRow) {
                EXPECT_GT(at.y(), preview->FindEKeyUI(i - c.perRow)->mapTo(preview, QPoint()).y());
            }
        }
        m_root->Remove(preview);
    }
}

TEST_F(VKeyboardPreview, KeysShowTheirFunctions)
{
    const QString guid = ZVKeyboardMng::CreateVKeyboard(QLatin1String(kDev), K::Layout_Rect);
    ZVKeyBoardUI* preview = Show(guid);
    for (int i : {0, 7, 23}) {
        ZOptionUI* key = preview->FindEKeyUI(i);
        ASSERT_NE(key, nullptr);
        EXPECT_FALSE(TextOf(guid, i).isEmpty());
        EXPECT_EQ(key->m_strText, TextOf(guid, i));
        EXPECT_EQ(key->toolTip(), key->m_strText);
    }
    EXPECT_FALSE(preview->size().isEmpty());
}

TEST_F(VKeyboardPreview, RingOfQuarterArcsTurnedByAnEighth)
{
    ZVKeyBoardUI* preview = Show(AddKeyboard(K::Layout_Ring));
    ASSERT_NE(preview->m_pRing, nullptr);
    EXPECT_EQ(preview->size(), QSize(360, 360));
    EXPECT_EQ(preview->m_pRing->size(), QSize(360, 360));
    ZRing& ring = preview->m_pRing->m_Ring;
    ASSERT_EQ(ring.GetArcCount(), 4);
    const int starts[] = {45, 135, 225, 315};
    for (int i = 0; i < 4; ++i) {
        const ZRingArc* arc = ring.GetArc(i);
        EXPECT_EQ(arc->m_strName, ZVKeyBoardUI::KeyName(i));
        EXPECT_EQ(arc->m_nUserData, i);
        EXPECT_EQ(arc->m_nSpanAngle, 90);
        EXPECT_EQ(arc->m_nStartAngle, starts[i]);
        EXPECT_EQ(arc->m_strText, TextOf(preview->m_strGUID, i));
    }
    EXPECT_FALSE(preview->size().isEmpty());
}

TEST_F(VKeyboardPreview, MissingKeyboardShowsABareRingAnUnknownLayoutNothing)
{
    ZVKeyBoardUI* missing = Show(QStringLiteral("{gone}"));
    EXPECT_EQ(missing->m_nLayout, 0);
    ASSERT_NE(missing->m_pRing, nullptr);
    EXPECT_EQ(missing->m_pRing->m_Ring.GetArcCount(), 0);

    ZVKeyBoardUI* unknown = Show(AddKeyboard(7));
    EXPECT_EQ(unknown->m_nLayout, 7);
    EXPECT_EQ(unknown->m_pRing, nullptr);
    EXPECT_EQ(unknown->findChild<ZOptionUI*>(), nullptr);
}

TEST_F(VKeyboardPreview, EditingAListKeyStoresSavesAndShowsEachChange)
{
    const QString guid = ZVKeyboardMng::CreateVKeyboard(QLatin1String(kDev), K::Layout_Rect);
    ZVKeyBoardUI* preview = Show(guid);
    ZOptionUI* key = preview->FindEKeyUI(5);
    ASSERT_NE(key, nullptr);
    const QString before = key->m_strText;

    Click(key);
    EXPECT_TRUE(key->IsSelected());
    EXPECT_FALSE(m_editor->isVisible());  // opens from the event loop
    Deliver();
    ASSERT_TRUE(m_editor->isVisible());
    EXPECT_EQ(EditorTarget(), std::make_pair(QStringLiteral("ZVKeyBoardUI"), 5));
    EXPECT_EQ(m_editor->m_nSettingType, ZKeySettingPage::Setting_VKey);
    EXPECT_EQ(m_editor->m_nPageType, ZKeySettingPage::Page_VKeyboard);

    m_bus->seen.clear();
    TypeKey(Qt::Key_A, 38);
    Deliver();
    // Stored and saved at once, announced for the keyboard's window, shown on the key.
    EXPECT_NE(TextOf(guid, 5), before);
    EXPECT_EQ(key->m_strText, TextOf(guid, 5));
    EXPECT_EQ(key->toolTip(), key->m_strText);
    EXPECT_GE(Announced(guid), 1);
    ZVKeyboardMng::Release();
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Load(); }));
    EXPECT_EQ(TextOf(guid, 5), key->m_strText);
    EXPECT_TRUE(key->IsSelected());

    m_bus->seen.clear();
    m_editor->OnOK();
    Deliver();
    EXPECT_EQ(Announced(guid), 1);
    EXPECT_FALSE(key->IsSelected());

    // Cancelling keeps the changes already stored and the highlight.
    ZOptionUI* other = preview->FindEKeyUI(2);
    Click(other);
    Deliver();
    ASSERT_TRUE(m_editor->isVisible());
    TypeKey(Qt::Key_B, 56);
    const QString edited = TextOf(guid, 2);
    m_editor->Cancel();
    Deliver();
    EXPECT_EQ(TextOf(guid, 2), edited);
    EXPECT_EQ(other->m_strText, edited);
    EXPECT_TRUE(other->IsSelected());
}

TEST_F(VKeyboardPreview, EditingARingKeyMarksItsArcUntilConfirmed)
{
    const QString guid = AddKeyboard(K::Layout_Ring);
    ZVKeyBoardUI* preview = Show(guid);
    ZRingUI* ring = preview->m_pRing;
    ZRingArc* top = ring->m_Ring.GetArc(0);  // 45 to 135 degrees
    // A press on the band straight above the centre.
    QTest::mousePress(ring, Qt::LeftButton, Qt::NoModifier, QPoint(180, 180 - 140));
    QTest::mouseRelease(ring, Qt::LeftButton, Qt::NoModifier, QPoint(180, 180 - 140));
    EXPECT_TRUE(top->m_bSelected);
    Deliver();
    ASSERT_TRUE(m_editor->isVisible());
    EXPECT_EQ(EditorTarget().second, 0);

    TypeKey(Qt::Key_A, 38);
    EXPECT_EQ(top->m_strText, TextOf(guid, 0));
    EXPECT_TRUE(top->m_bSelected);
    m_editor->OnOK();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(ring->m_Ring.GetArc(i)->m_bSelected);
}

TEST_F(VKeyboardPreview, HandBacksThatAreNotItsOwnChangeNothing)
{
    const QString guid = ZVKeyboardMng::CreateVKeyboard(QLatin1String(kDev), K::Layout_Rect);
    const QString original = TextOf(guid, 1);
    ZVKeyBoardUI* preview = Show(guid);

    // Another page's edit.
    sUIShortkeyInfo r;
    m_editor->LoadShortkeyInfo(QStringLiteral("HKey1"), 1, r, QStringLiteral("ZPlateShortcutPage"));
    m_editor->ShowModal(r, ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_Tablet, QStringLiteral("HKey1"));
    TypeKey(Qt::Key_A, 38);
    m_editor->OnOK();
    Deliver();
    EXPECT_EQ(TextOf(guid, 1), original);
    EXPECT_EQ(Announced(guid), 0);

    // The device's keyboards replaced while the editor was open: the new
    // preview of another keyboard does not take the old key's answer.
    Click(preview->FindEKeyUI(1));
    Deliver();
    ASSERT_TRUE(m_editor->isVisible());
    Json::Value list(Json::arrayValue);
    list.append(Keyboard(guid)->ToJson());
    list[0]["GUID"] = "{imported}";
    ZVKeyboardMng::ResetDevVKeyboard(QLatin1String(kDev), list);
    m_root->Remove(preview);
    Show(QStringLiteral("{imported}"));
    m_bus->seen.clear();
    TypeKey(Qt::Key_A, 38);
    m_editor->OnOK();
    Deliver();
    EXPECT_EQ(TextOf(QStringLiteral("{imported}"), 1), original);
    EXPECT_EQ(m_bus->Count(ZMsg::VKeyBoard_KeySettingChanged), 0);
}

TEST_F(VKeyboardPreview, AHandBackForAKeyboardThatIsGoneIsDropped)
{
    const QString guid = ZVKeyboardMng::CreateVKeyboard(QLatin1String(kDev), K::Layout_Rect);
    ZVKeyBoardUI* preview = Show(guid);
    Click(preview->FindEKeyUI(3));
    Deliver();
    ASSERT_TRUE(m_editor->isVisible());
    ASSERT_TRUE(ZVKeyboardMng::RemoveVKeyboard(QLatin1String(kDev), guid));
    m_bus->seen.clear();
    TypeKey(Qt::Key_A, 38);
    m_editor->OnOK();
    Deliver();
    EXPECT_EQ(m_bus->Count(ZMsg::VKeyBoard_KeySettingChanged), 0);
    EXPECT_FALSE(QFile::exists(ZVKeyboardMng::FilePath()));
}

TEST_F(VKeyboardPreview, AHiddenPreviewOpensNoEditor)
{
    const QString guid = ZVKeyboardMng::CreateVKeyboard(QLatin1String(kDev), K::Layout_Rect);
    ZVKeyBoardUI hidden(guid);
    ZCmd::PostCmd(ZMsg::ShowKeySettingPage, sCmdParam(0, 0));
    Deliver();
    EXPECT_FALSE(m_editor->isVisible());
}

} // namespace
