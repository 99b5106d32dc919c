// The keyboard list of the key-function editor's virtual-keyboard panel.
#include "pages/keys/ZVKeyboardChoice.h"

#include "common/res/ZColorCfg.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZUtf8Text.h"
#include "model/ZPageParts.h"
#include "pages/keys/PageColours.h"
#include "pages/keys/ZKeyFuncControls.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"

#include <QFontMetrics>
#include <utility>
#include <vector>

using namespace ZPageParts;

namespace {

using PageColours::HoverColour;
using ZUtf8Text::U;

} // namespace

// The name is kept in a static, so the group last made stays the answer for later calls with bNew
// false. It is the prefix plus the clock's number; a second call with bNew at the same clock value
// gives the same name again.
QString ZVKeyboardChoice::OptGroupName_VKeyBoard(bool bNew)
{
    static QString name;
    if (bNew || name.isEmpty())
        name = QStringLiteral("Group_VKeyBoard:") + QString::number(static_cast<qint64>(ZGlobal::Time_GetTime()));
    return name;
}

ZVBoxUI* ZVKeyboardChoice::BuildVKeyboardList_TipPanel()
{
    m_pTip = new ZVBoxUI;
    m_pTip->AddSpace(20);
    for (const auto& line : {std::make_pair(U("您没有添加任何键盘"), 36), std::make_pair(U("需要添加键盘后才能执行相关操作"), 4)}) {
        ZLabelUI* label = ZLabelUI::Create(QString(), line.first, ZColorCfg::dwColor_Text, line.second, 0, 0);
        const QFontMetrics metrics(*ZFontMng::Font(line.second));
        // The label gets one line height for each started 242 pixels of text. A text 500 pixels
        // wide gives 500 / 242 + 1 = 3 lines; one of exactly 242 already gets 2. The width and the
        // line height must come from the same font number, line.second.
        label->setFixedHeight(metrics.height() * (TextWidth(line.first, line.second) / 242 + 1));
        m_pTip->Add(label);
    }
    m_pTip->AddSpace(20);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(32);
    row->AddStretch();
    const QString text = U("创建键盘");
    ZButton* create = ZButton::Create(QStringLiteral("ZKeySettingPanel2_ButtonUI_CreateVKeyboard"), text,
                                      ZColorCfg::dwColor_Text, 4, TextWidth(text, 4) + 60, 32);
    create->m_clrBK = Qt::transparent;
    create->m_clrHotBK = QColor(119, 72, 55);
    create->m_clrHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    m_Controls.Report(create);
    row->Add(create);
    row->AddStretch();
    m_pTip->Add(row);
    m_pTip->AddSpace(20);
    // Taken last, since the total covers only the items added so far.
    m_pTip->setFixedHeight(m_pTip->ItemsTotalHeight());
    return m_pTip;
}

ZVBoxUI* ZVKeyboardChoice::BuildList()
{
    m_pList = new ZVBoxUI;
    m_pList->SetInset(ZQX::RECT{15, 0, 1, 0});
    return m_pList;
}

// Builds one row of the list. The left inset of 60 keeps the text clear of the layout picture,
// which spans x 10 to 49 of the 36-pixel-high row.
ZOptionUI* ZVKeyboardChoice::CreateOpt_VKeyBoard(const QString& name, const QString& text, const QString& group,
                                                 int layout)
{
    ZOptionUI* item = ZOptionUI::Create(name, text, QColor::fromRgba(ZColorCfg::dwColor_Text), 4, 0, 36, group);
    item->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->m_rcTextInset = ZQX::RECT{60, 0, 40, 0};
    item->m_clrBK = Qt::transparent;
    item->m_clrSelectedBK = Qt::transparent;
    item->m_clrHotBK = HoverColour();
    item->m_clrSelectedHotBK = HoverColour();
    const QString at = QStringLiteral("dest='-35,6,-10,30' ");
    SetNormal(*item, QStringLiteral("radio_normal.png"), at);
    SetHot(*item, QStringLiteral("radio_normalhot.png"), at);
    SetSelected(*item, QStringLiteral("radio_selected.png"), at);
    static const char* const kLayoutImages[] = {"ring.png", "rect.png", "list_v.png", "list_h.png"};
    auto* decoration = new ZUIImg;
    // The range check keeps the index inside the four-entry table. For another layout value the
    // decoration stays without a picture but is still added under "LayoutType".
    if (layout >= 0 && layout < 4)
        decoration->SetImg(new QImage(SkinImage(QLatin1String(kLayoutImages[layout]))),
                           QRect(QPoint(10, 3), QPoint(49, 35)), ZQX::RECT());
    item->m_ImgSet.AddItem(decoration, QStringLiteral("LayoutType"));
    m_Controls.Report(item);
    return item;
}

// Rebuilds the list from scratch on each call, so pointers to earlier items must not be kept
// across it. It does nothing until BuildList has made the list; the tip is optional.
void ZVKeyboardChoice::Update(const QString& devKey, int index)
{
    if (!m_pList)
        return;
    m_pList->RemoveAll();
    std::vector<QString> ids;
    ZVKeyboardMng::GetVKeyboardIDList(devKey, ids);
    // One fresh group name serves the whole fill, so the new items share a group with each other
    // and not with those of an earlier fill.
    const QString group = OptGroupName_VKeyBoard(true);
    ZOptionUI* chosen = nullptr;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        // An id without a keyboard gets no item, but the numbering still counts it. With three ids
        // of which the second has no keyboard, the items carry the numbers 0 and 2, so a number is
        // a position among the ids and not in the list.
        const ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(devKey, ids[i]);
        if (!kb)
            continue;
        ZOptionUI* item = CreateOpt_VKeyBoard(QStringLiteral("ZKeySettingPage_ZOptionUI_VKeyBoardItem"), kb->CustomName,
                                              group, kb->GetLayout());
        item->m_strUserData = ids[i];
        item->m_nUserData = i;
        m_pList->Add(item);
        m_pList->AddSpace(5);
        // An index outside the ids, such as -1, or one whose keyboard was passed over, leaves
        // chosen null and nothing selected.
        if (i == index)
            chosen = item;
    }
    m_pList->setFixedHeight(m_pList->ItemsTotalHeight());
    if (chosen)
        chosen->Selected(true, false);
    // The list and the tip take turns: the same test on the ids shows one and hides the other.
    m_pList->setVisible(!ids.empty());
    if (m_pTip)
        m_pTip->setVisible(ids.empty());
}

// Compares the number Update stored in m_nUserData, not the item's place in the list. The cast
// passes over entries that are not options, and a number without an item changes nothing.
void ZVKeyboardChoice::Select(int32_t number)
{
    for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i) {
        auto* item = qobject_cast<ZOptionUI*>(m_pList->GetItemAt(i));
        if (item && item->m_nUserData == number)
            item->Selected(true, false);
    }
}

// Returns the first selected option's number. When it returns false, `number` keeps the caller's
// value, so the caller must test the result before using it.
bool ZVKeyboardChoice::Selected(int32_t& number) const
{
    for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i) {
        auto* item = qobject_cast<ZOptionUI*>(m_pList->GetItemAt(i));
        if (item && item->IsSelected()) {
            number = static_cast<int32_t>(item->m_nUserData);
            return true;
        }
    }
    return false;
}
