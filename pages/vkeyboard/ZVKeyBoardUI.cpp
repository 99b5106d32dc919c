/*
 * Shows one stored keyboard as clickable keys and carries edits of a key back to the store. The
 * layout read in the constructor decides between a ring of arcs and rows of buttons. A click posts
 * ShowKeySettingPage on the message bus; OnCmd receives it and opens the shared editor, whose OK
 * and update messages come back the same way. UpdateEKeySetting then stores the record, saves,
 * announces the change and refreshes the one key. The key index ties these steps together: it is
 * part of the control name and is kept in m_nUserData.
 */
#include "pages/vkeyboard/ZVKeyBoardUI.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "model/DevInterface.h"
#include "pages/keys/PageColours.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/vkeyboard/VKeyboardTablet.h"
#include "settings/records/sTabletInfo.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZRing.h"
#include "pages/vkeyboard/ZRingUI.h"

namespace {

const QString kKeyPrefix = QStringLiteral("ZVKeyBoardUI_ZOptionUI_VKeyBoard_KeyItem");

using VKeyboardTablet::RDCode;

using PageColours::Argb;

} // namespace

const char* const ZVKeyBoardUI::kCallerTag = "ZVKeyBoardUI";

// The GUID must be in place before Keyboard() can look anything up. When the store has no such
// keyboard, m_nLayout keeps its default of 0. The layout is read only here, so a later change of
// layout needs a new preview.
ZVKeyBoardUI::ZVKeyBoardUI(QString guid) : ZContainerUI(nullptr), m_strGUID(std::move(guid))
{
    setFocusPolicy(Qt::ClickFocus);
    if (const ZVKeyboard* kb = Keyboard())
        m_nLayout = kb->GetLayout();
    Build();
}

ZVKeyBoardUI::~ZVKeyBoardUI() = default;

// Index 3 gives the prefix followed by "_3". FindEKeyUI, the arc lookup and the prefix test in
// OnEKeyUIClicked depend on this form.
QString ZVKeyBoardUI::KeyName(int index) { return QStringLiteral("%1_%2").arg(kKeyPrefix).arg(index); }

// Looked up on each call instead of being kept as a pointer, because an import or a restore can
// replace the keyboards while the preview lives. Callers must handle null.
ZVKeyboard* ZVKeyBoardUI::Keyboard() const { return ZVKeyboardMng::FindVKeyboard(RDCode(), m_strGUID); }

// Without a keyboard the text comes from a default-constructed record.
QString ZVKeyBoardUI::KeyText(int index) const
{
    sUIShortkeyInfo record;
    if (const ZVKeyboard* kb = Keyboard())
        kb->GetKeyCfg(index, record);
    return record.GetFuncText(RDCode(), false);
}

void ZVKeyBoardUI::Build()
{
    switch (m_nLayout) {
    case ZVKeyboard::Layout_Ring:
        Build_LayoutRing();
        break;
    case ZVKeyboard::Layout_Rect:
        Build_LayoutRect();
        break;
    case ZVKeyboard::Layout_VList:
        Build_LayoutV();
        break;
    case ZVKeyboard::Layout_HList:
        Build_LayoutH();
        break;
    default:
        break;
    }
}

void ZVKeyBoardUI::Build_LayoutRing()
{
    setFixedSize(360, 360);
    m_pRing = new ZRingUI(112);
    m_pRing->setFixedSize(360, 360);
    ZRing& ring = m_pRing->m_Ring;
    ring.m_clrRing = Argb(ZColorCfg::GetColor(QStringLiteral("ZVKeyBoardUI_Ring_BK")));
    ring.m_bQuadrantText = true;
    connect(m_pRing, &ZRingUI::RingArcClicked, this, &ZVKeyBoardUI::OnRingArcClicked);
    Add(m_pRing);

    const ZVKeyboard* kb = Keyboard();
    const int n = kb ? kb->GetKeyCount() : 0;
    if (n > 0) {
        // Whole degrees only: 8 keys get 45 each, while 7 keys get 51 and leave 3 degrees of the
        // circle uncovered. The test for n > 0 keeps the division from meeting zero.
        const int span = int(360u / unsigned(n));
        const QColor back = Argb(ZColorCfg::GetColor(QStringLiteral("ZVKeyBoardUI_RingArc_BK")));
        const QColor hot = Argb(ZColorCfg::GetColor(QStringLiteral("ZVKeyBoardUI_RingArc_HotBK")));
        for (int i = 0; i < n; ++i) {
            ZRingArc arc(i * span, span, back, KeyName(i));
            arc.m_nUserData = i;
            arc.SetText(KeyText(i));
            arc.m_nFontID = 4;
            arc.m_clrText = Argb(ZColorCfg::dwColor_Text);
            arc.m_clrHotBK = hot;
            arc.m_clrSelectedBK = hot;
            arc.m_clrAccent = Argb(ZColorCfg::dwColor_Pellan);
            ring.m_vArcs.push_back(arc);
        }
    }
    // The turn by 45 degrees comes last, after the arcs were added with start angles counted from
    // 0.
    ring.Rotate(45);
}

void ZVKeyBoardUI::Build_LayoutRect() { BuildList({"ZVKeyBoardUI_Rect_BK", 4, true}); }

void ZVKeyBoardUI::Build_LayoutV() { BuildList({"ZVKeyBoardUI_V_BK", 2, false}); }

void ZVKeyBoardUI::Build_LayoutH() { BuildList({"ZVKeyBoardUI_H_BK", 4, false}); }

void ZVKeyBoardUI::BuildList(const ListShape& shape)
{
    auto* inner = new ZVBoxUI;
    inner->m_szRound = ZQX::SIZE{10, 10};
    inner->m_clrBK = Argb(ZColorCfg::GetColor(QLatin1String(shape.colour)));

    const ZVKeyboard* kb = Keyboard();
    const int count = kb ? kb->GetKeyCount() : 0;
    // Integer division: 10 keys at 4 per row give 2 rows, so keys 8 and 9 get no button.
    const int rows = count / shape.perRow;
    // The rectangle centres its rows and keys with gaps of 10; the lists
    // keep them off the edges and spread them.
    auto edge = [&](ZBoxUI* box, int n) { shape.rect ? box->AddStretch() : box->AddSpace(n); };
    auto gap = [&](ZBoxUI* box) { shape.rect ? box->AddSpace(10) : box->AddStretch(); };

    edge(inner, 14);
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            gap(inner);
        auto* row = new ZHBoxUI;
        row->setFixedHeight(36);
        edge(row, 20);
        for (int k = 0; k < shape.perRow; ++k) {
            if (k > 0)
                gap(row);
            // Keys are numbered row by row: with 4 per row, the third key of the second row is 1 *
            // 4 + 2 = 6.
            const int index = r * shape.perRow + k;
            row->Add(CreateEKeyUI(index, KeyText(index), 72, 36));
        }
        edge(row, 20);
        inner->Add(row);
    }
    edge(inner, 14);

    // Only the rectangle grows with its rows. The lists have fixed sizes: two keys of 72 and two
    // edges of 20 take 184 of the 196 pixels, four keys take 328 of 364, and the stretches share
    // the rest.
    if (shape.rect) {
        setFixedSize(364, inner->ItemsTotalHeight() + 40);
        inner->SetInset(ZQX::RECT{10, 10, 10, 10});
    } else if (shape.perRow == 2) {
        setFixedSize(196, 288);
    } else {
        setFixedSize(364, 120);
    }
    Add(inner);
}

ZOptionUI* ZVKeyBoardUI::CreateEKeyUI(int index, QString text, int width, int height)
{
    // The object's address makes the group name differ between previews that exist at the same
    // time, so their keys do not end up in one group.
    const QString group = QStringLiteral("ZVKeyBoardUI_EKeyGroup:%1").arg(reinterpret_cast<quintptr>(this));
    ZOptionUI* key = ZOptionUI::Create(KeyName(index), text, Argb(ZColorCfg::dwColor_Text), 2, width, height, group);
    key->m_nUserData = index;
    // The label may be elided, so the tooltip carries the whole text.
    key->setToolTip(key->m_strText);
    key->m_rcTextInset = ZQX::RECT{7, 7, 7, 7};
    key->m_TextOption.setWrapMode(QTextOption::NoWrap);
    key->m_bElideText = true;
    const QColor accent = Argb(ZColorCfg::dwColor_Pellan);
    key->m_clrBK = QColor(166, 166, 166);
    key->m_clrHotBK = accent;
    key->m_clrSelectedHotBK = accent;
    // The key being edited stays highlighted after the pointer left it.
    key->m_clrSelectedBK = accent;
    key->m_clrText = Qt::black;
    key->m_clrHotText = Qt::white;
    key->m_rcBorder = ZQX::RECT{3, 3, 3, 3};
    key->m_clrBorder = accent;
    key->m_clrHotBorder = accent;
    key->m_clrSelectedBorder = accent;
    // Half the height as radius gives fully rounded ends, 18 for a key of 36.
    key->m_szRound = ZQX::SIZE{height / 2, height / 2};
    connect(key, &ZButton::Clicked, this, &ZVKeyBoardUI::OnEKeyUIClicked);
    return key;
}

// The search goes through all descendants, which is needed because the buttons sit in row boxes
// inside the inner box. Null for a key that got no button.
ZOptionUI* ZVKeyBoardUI::FindEKeyUI(int index) { return findChild<ZOptionUI*>(KeyName(index)); }

// The editor is not opened directly: the posted index comes back through OnCmd, the same path that
// arcs use.
void ZVKeyBoardUI::OnEKeyUIClicked(ZButton* button)
{
    if (button && button->objectName().startsWith(kKeyPrefix))
        ZCmd::PostCmd(ZMsg::ShowKeySettingPage, sCmdParam(button->m_nUserData, 0));
}

void ZVKeyBoardUI::OnRingArcClicked(ZRingUI* ring, ZRingArc* arc)
{
    if (!ring || !arc)
        return;
    // The arc is selected by hand here and stays so until UpdateEKeySetting clears it when editing
    // is done.
    ring->SelectArc(arc);
    ZCmd::PostCmd(ZMsg::ShowKeySettingPage, sCmdParam(arc->m_nUserData, 0));
}

void ZVKeyBoardUI::OnCmd(QString name, sCmdParam& param)
{
    // A replaced preview waiting for deletion is unparented and so not visible.
    if (!isVisible())
        return;
    if (name == ZMsg::ShowKeySettingPage)
        OpenEditor(int(param.nParam1));
    else if (name == ZMsg::ZKeySettingPanel_OK)
        UpdateEKeySetting(true);
    else if (name == ZMsg::ZKeySettingPage_UpdatedKeySetting)
        UpdateEKeySetting(false);
}

void ZVKeyBoardUI::OpenEditor(int index)
{
    const ZVKeyboard* kb = Keyboard();
    if (!kb)
        return;
    sUIShortkeyInfo record;
    kb->GetKeyCfg(index, record);
    // Recorded before the editor is shown, because UpdateEKeySetting drops answers while this is
    // negative.
    m_nEditKey = index;
    ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
    editor->LoadShortkeyInfo(QString(), index, record, QLatin1String(kCallerTag));
    editor->ShowModal(record, ZKeySettingPage::Setting_VKey, ZKeySettingPage::Page_VKeyboard, QString());
}

void ZVKeyBoardUI::UpdateEKeySetting(bool done)
{
    QString keyName;
    QString tag;
    int index = -1;
    sUIShortkeyInfo record;
    ZKeySettingPage::GetInstance()->GetShortkeyInfo(keyName, index, record, tag);
    if (tag != QLatin1String(kCallerTag))
        return;
    // Only the preview that opened the editor takes its answers: when an
    // import or a restore replaced the device's keyboards while the editor
    // was open, the new preview of another keyboard must not take them, and
    // a keyboard that is gone has nothing to store them in.
    ZVKeyboard* kb = Keyboard();
    if (m_nEditKey < 0 || !kb)
        return;
    // After OK, further editor messages are ignored until OpenEditor runs again.
    if (done)
        m_nEditKey = -1;
    // The store is changed and saved before the message goes out, since the floating window
    // answers it by reading the key anew from the store.
    kb->SetKeyCfg(index, record);
    ZVKeyboardMng::SaveChange();

    Json::Value v(Json::objectValue);
    v["RDCode"] = RDCode().toStdString();
    v["VKeyBoardID"] = m_strGUID.toStdString();
    ZCmd::PostCmd(ZMsg::VKeyBoard_KeySettingChanged, sCmdParam(0, 0, v));

    const QString text = record.GetFuncText(RDCode(), false);
    if (m_pRing) {
        // An arc is found by its control name; if there is none, the selection is still cleared
        // below.
        if (ZRingArc* arc = m_pRing->m_Ring.FindArc(KeyName(index))) {
            arc->SetText(text);
            m_pRing->update();
        }
        if (done)
            m_pRing->SelectArc(nullptr);
        return;
    }
    if (ZOptionUI* key = FindEKeyUI(index)) {
        key->SetText(text);
        key->setToolTip(key->m_strText);
        if (done)
            key->Selected(false, false);
    }
}
