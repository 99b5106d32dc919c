// Control kinds of the dial editor.
#include "pages/keys/ZDialControls.h"

#include "common/res/ZColorCfg.h"
#include "common/text/ZStrCoding.h"
#include "model/ZPageParts.h"
#include "pages/keys/PageColours.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZFontMng.h"

#include <QFontMetrics>
#include <array>

using namespace ZPageParts;

namespace {

// Makes the option, switch and key-field widgets of the dial editor, setting their fonts, colours,
// insets and state pictures. Headers, radio items and check boxes start from the shared NewOption
// and then add what differs between them; the switch row builds its toggle directly. Options pass
// their selection signal on to SelectChanged of this object and the clear button its click to
// Clicked, so the editor connects to one sender only. The caller places each returned control in a
// layout.
const QString kItemImage = QStringLiteral("dest='-35,6,-11,30' ");

// The hover behind items, in the skin's colour.
using PageColours::HoverColour;

// Normal, hot, selected and selected-hot pictures of an option; null skips one.
void SetStateImages(sProperty_UI& option, std::array<const char*, 4> files, const QString& at)
{
    if (files[0])
        SetNormal(option, QString::fromLatin1(files[0]), at);
    if (files[1])
        SetHot(option, QString::fromLatin1(files[1]), at);
    if (files[2])
        SetSelected(option, QString::fromLatin1(files[2]), at);
    // Check boxes rely on this test, as CreateCheckBox passes null for the selected-hot picture.
    if (files[3])
        option.SetSelectedHotImage(SkinImage(QString::fromLatin1(files[3])), at);
}

} // namespace

QString ZDialControls::GroupName(const QString& prefix) const
{
    // The owner's address makes the name differ between editors that exist at the same time; an
    // editor created later at the same address gets the same name again.
    return prefix + ZStrCoding::LongToStr(reinterpret_cast<qintptr>(m_pOwner));
}

ZHBoxUI* ZDialControls::CreateSwitch(const QString& name, const QString& title, const QString& description)
{
    auto* row = new ZHBoxUI;
    auto* texts = new ZVBoxUI;
    texts->Add(LeftLabel(QString(), title, ZColorCfg::dwColor_Text, 5, 0, 30));
    // Estimates the wrapped lines for a column taken as 230 px wide: a text of 500 px gives 500 /
    // 230 + 1 = 3 lines, and a width of 0 still gives one.
    const int lines = TextWidth(description, 2) / 230 + 1;
    const QFont* font = ZFontMng::Font(2);
    const int lineHeight = font ? QFontMetrics(*font).height() : 16;
    texts->Add(LeftLabel(QString(), description, ZColorCfg::dwColor_TipText, 2, 0, lineHeight * lines));
    // Measured only after both labels are in, because the row height below is derived from this
    // value.
    texts->setFixedHeight(texts->ItemsTotalHeight());
    row->Add(texts);
    row->AddSpace(5);

    auto* toggle = ZOptionUI::Create(name, QString(), QColor::fromRgba(ZColorCfg::dwColor_Text), 2, 36, 20, QString());
    SetStateImages(*toggle, {"check_normal.png", "check_hot.png", "check_selected.png", "check_selectedhot.png"},
                   QString());
    const int rowHeight = texts->GetFixedHeight() + 5;
    // Centres the 20 px toggle. With texts 46 px high the row is 51, pad is 31 / 2 = 15 and the
    // bottom margin 51 - 20 - 15 = 16, so an odd pixel goes below.
    const int pad = (rowHeight - 20) / 2;
    toggle->m_rcMargin = ZQX::RECT{0, pad, 0, rowHeight - 20 - pad};
    // The toggle does not come from NewOption, so it needs its own connection.
    connect(toggle, &ZOptionUI::SelectChanged, this, &ZDialControls::SelectChanged);
    row->Add(toggle);
    row->setFixedHeight(rowHeight);
    return row;
}

// An option of the editor's kinds: left-aligned text, grey while hot.
ZOptionUI* ZDialControls::NewOption(const QString& name, const QString& text, int font, int height,
                                    const QString& group, int leftMargin, int rightMargin)
{
    auto* option = ZOptionUI::Create(name, text, QColor::fromRgba(ZColorCfg::dwColor_Text), font, 0, height, group);
    option->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->m_rcTextInset = ZQX::RECT{leftMargin, 0, rightMargin, 0};
    option->m_clrHotBK = HoverColour();
    // Selection shows through the picture alone; callers that want a background on a selected item
    // under the mouse set m_clrSelectedHotBK themselves.
    option->m_clrSelectedBK = Qt::transparent;
    connect(option, &ZOptionUI::SelectChanged, this, &ZDialControls::SelectChanged);
    return option;
}

ZOptionUI* ZDialControls::CreateOpt_Header(const QString& name, const QString& text, const QString& group)
{
    ZOptionUI* header = NewOption(name, text, 5, 48, group, 14, 0);
    header->m_clrHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    header->m_szRound = ZQX::SIZE{7, 7};
    // The 24 px high picture is centred in the 48 px header: (48 - 24) / 2 = 12, hence 12 to 36.
    // In the 36 px items kItemImage uses 6 to 30 for the same reason.
    SetStateImages(*header, {"titleopt_up.png", "titleopt_up_hot.png", "titleopt_down.png", "titleopt_down_hot.png"},
                   QStringLiteral("dest='-35,12,-11,36' "));
    return header;
}

ZOptionUI* ZDialControls::CreateOpt(const QString& name, const QString& text, const QString& group)
{
    // The right inset of 40 keeps the text clear of the picture, whose left edge lies 35 px from
    // the right.
    ZOptionUI* item = NewOption(name, text, 4, 36, group, 14, 40);
    item->setToolTip(item->m_strText);
    item->m_clrSelectedHotBK = HoverColour();
    SetStateImages(*item, {"radio_normal.png", "radio_normalhot.png", "radio_selected.png", "radio_selected.png"},
                   kItemImage);
    return item;
}

ZOptionUI* ZDialControls::CreateCheckBox(const QString& name, const QString& text)
{
    ZOptionUI* item = NewOption(name, text, 2, 36, QString(), 14, 0);
    item->m_clrHotText = item->m_clrSelectedHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    item->m_clrSelectedHotBK = HoverColour();
    SetStateImages(*item, {"check2_normal.png", "check2_normalhot.png", "check2_selected.png", nullptr}, kItemImage);
    return item;
}

ZEditUI* ZDialControls::CreateEdit_EKey(const QString& name, const QString& clearName)
{
    auto* edit = new ZEditUI(nullptr, QMargins(10, 5, 5, 5));
    edit->SetName(name);
    edit->setFixedHeight(48);
    edit->SetFont(5);
    edit->SetTextColor(QColor::fromRgba(ZColorCfg::dwColor_Text));
    edit->SetBkColor(QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK));
    // Without an input method, key presses reach the field as keys instead of being taken up for
    // composition.
    edit->EnableIme(false);
    edit->m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    // The frame every field of the skin has.
    edit->m_clrBorder = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("Field_BD")));
    edit->m_clrHotBorder = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    edit->m_szRound = ZQX::SIZE{10, 10};

    ZButton* clear = ZButton::Create(clearName, QString(), 0xFF000000, 10, 19, 19);
    SetNormal(*clear, QStringLiteral("dele_normal.png"));
    SetHot(*clear, QStringLiteral("dele_hot.png"));
    // As a child of the field the button moves with it and is deleted with it. Its place is fixed:
    // 14 centres 19 px in the 48 px height, while 250 does not follow the field's width.
    clear->setParent(edit);
    clear->move(250, 14);
    clear->raise();
    connect(clear, &ZButton::Clicked, this, &ZDialControls::Clicked);
    return edit;
}
