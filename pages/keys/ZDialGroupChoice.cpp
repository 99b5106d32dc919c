// The function-group list of the dial editor.
#include "pages/keys/ZDialGroupChoice.h"

#include "common/res/ZColorCfg.h"
#include "common/text/ZTextConvert.h"
#include "model/ZPageParts.h"
#include "pages/keys/PageColours.h"
#include "settings/records/sUIMKeyInfo.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"

using namespace ZPageParts;

namespace {

// Fills and runs the drop-down that picks which function group of a dial record is being edited.
// Build creates the combo and keeps it in m_pCombGroup; InitComb_Group and UpdateCombImg_Group do
// nothing while that pointer is null, so Build has to come first. A pick travels from an item's
// SelectChanged through OnSelectChanged to the Picked signal, which carries the group number. The
// record is only read here; switching the group is left to whoever listens to Picked.
const QString kGroupItem = QStringLiteral("ZDialSettingPage_COptionUI_Group%1");
const QString kGroupOptions = QStringLiteral("Group_MKey");
const QString kComboArrow = QStringLiteral("dest='-34,12,-10,36' ");

using PageColours::PanelColour;

} // namespace

ZCombUI* ZDialGroupChoice::Build(const sUIMKeyInfo& info)
{
    m_pCombGroup = new ZCombUI;
    m_pCombGroup->setObjectName(QStringLiteral("ZDialSettingPage_ZCombUI_Group"));
    m_pCombGroup->setFixedHeight(48);
    m_pCombGroup->m_pPopupParent = m_pPopupParent;
    m_pCombGroup->m_List.m_nMaxDropHeight = 300;
    m_pCombGroup->m_List.SetInset(ZQX::RECT{5, 5, 5, 5});
    m_pCombGroup->m_List.m_clrBK = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("Comb_ListBK")));
    m_pCombGroup->m_clrBK = m_pCombGroup->m_clrHotBK = PanelColour();
    m_pCombGroup->m_clrText = QColor::fromRgba(ZColorCfg::dwColor_Text);
    m_pCombGroup->m_clrHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    m_pCombGroup->m_nFontID = 5;
    m_pCombGroup->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pCombGroup->m_rcTextInset = ZQX::RECT{25, 0, 0, 0};
    m_pCombGroup->m_szRound = ZQX::SIZE{7, 7};
    // Only the arrow, the picture and the enabled state are set from the record here; the items
    // come with InitComb_Group.
    UpdateCombImg_Group(info);
    connect(m_pCombGroup, &ZCombUI::ItemSelected, this, &ZDialGroupChoice::OnItemSelected);
    return m_pCombGroup;
}

void ZDialGroupChoice::InitComb_Group(const sUIMKeyInfo& info)
{
    ZCombUI* combo = m_pCombGroup;
    if (!combo)
        return;
    combo->RemoveAll();
    // Stays 0 when CurGroupIndex matches no item, so an index of 5 in a record of three groups
    // shows the first one.
    int current = 0;
    const int n = static_cast<int>(info.mapMuxFunc.size());
    for (int i = 0; i < n; ++i) {
        auto* item = ZOptionUI::Create(kGroupItem.arg(i), QString(), QColor::fromRgba(ZColorCfg::dwColor_Text), 4, 0,
                                       40, kGroupOptions);
        // Texts count from one, while object names and m_nUserData count from zero: i = 0 gives
        // the name ending in Group0 and the text 功能1.
        item->m_strText = ZTextConvert::Text(QStringLiteral("功能")) + QString::number(i + 1);
        item->m_nUserData = i;
        item->m_clrHotText = item->m_clrSelectedText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
        item->m_clrBK = item->m_clrHotBK = PanelColour();
        item->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        item->m_rcTextInset = ZQX::RECT{32, 0, 0, 0};
        // The pictures are numbered from one as well: i = 3 takes dial4_normal.png, and from i = 4
        // on an item has text only.
        if (i < 4) {
            const QString at = QStringLiteral("dest='10,12,26,28' ");
            item->SetNormalBKImage(SkinImage(QStringLiteral("dial%1_normal.png").arg(i + 1)), at);
            item->SetHotBKImage(SkinImage(QStringLiteral("dial%1_hot.png").arg(i + 1)), at);
            SetSelected(*item, QStringLiteral("dial%1_hot.png").arg(i + 1), at);
        }
        connect(item, &ZOptionUI::SelectChanged, this, &ZDialGroupChoice::OnSelectChanged);
        combo->AddItem(item, 40, true);
        if (i == info.CurGroupIndex) {
            current = i;
            item->Selected(true, false);
        }
    }
    // Selecting shows the item's text; it must not switch or write a group.
    m_bLoadingGroups = true;
    combo->SelectItem(current, true);
    m_bLoadingGroups = false;
}

void ZDialGroupChoice::UpdateCombImg_Group(const sUIMKeyInfo& info)
{
    ZCombUI* combo = m_pCombGroup;
    if (!combo)
        return;
    // With no second group there is nothing to choose, so the arrow and picture go, the text moves
    // left into their place and the combo is disabled.
    if (info.mapMuxFunc.size() < 2) {
        combo->m_rcTextInset.left = 14;
        combo->SetNormalImage(static_cast<QImage*>(nullptr));
        combo->SetHotImage(static_cast<QImage*>(nullptr));
        combo->SetExpandImage(static_cast<QImage*>(nullptr));
        combo->SetExpandHotImage(static_cast<QImage*>(nullptr));
        combo->SetNormalBKImage(static_cast<QImage*>(nullptr));
        combo->SetHotBKImage(static_cast<QImage*>(nullptr));
        combo->setEnabled(false);
        return;
    }
    combo->setEnabled(true);
    SetNormal(*combo, QStringLiteral("comb_down.png"), kComboArrow);
    SetHot(*combo, QStringLiteral("combhot_down.png"), kComboArrow);
    combo->SetExpandImage(SkinImage(QStringLiteral("comb_up.png")), kComboArrow);
    combo->SetExpandHotImage(SkinImage(QStringLiteral("combhot_up.png")), kComboArrow);
    combo->m_rcTextInset.left = 35;
    // Turns the zero-based index into the picture number: CurGroupIndex 2 gives dial3_normal.png.
    const int n = info.CurGroupIndex + 1;
    if (n >= 1 && n <= 4) {
        const QString at = QStringLiteral("dest='14,16,30,32' ");
        combo->SetNormalBKImage(SkinImage(QStringLiteral("dial%1_normal.png").arg(n)), at);
        combo->SetHotBKImage(SkinImage(QStringLiteral("dial%1_hot.png").arg(n)), at);
    }
    combo->update();
}

// Drops changes made while a load selects an item, and options the combo does not hold. Picked may
// also name the group that is already current; the page compares the number before it switches.
void ZDialGroupChoice::OnSelectChanged(ZOptionUI* option)
{
    // Every group item switches by its own number.
    if (option && !m_bLoadingGroups && m_pCombGroup && m_pCombGroup->GetItemIndex(option) >= 0)
        emit Picked(static_cast<int>(option->m_nUserData));
}

// Only closes the list. The change of group has its own path through the item's SelectChanged.
void ZDialGroupChoice::OnItemSelected(ZCombUI* combo, int)
{
    if (combo && combo == m_pCombGroup)
        combo->ExpandList(false);
}
