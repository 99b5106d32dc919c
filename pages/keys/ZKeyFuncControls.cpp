// Control kinds of the key-function editor's panels.
#include "pages/keys/ZKeyFuncControls.h"

#include "common/res/ZColorCfg.h"
#include "model/ZPageParts.h"
#include "pages/keys/PageColours.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"

using namespace ZPageParts;

namespace {

// Makes the styled options, check boxes, edits and panel frames of the editor and passes their
// signals on through two signals of its own. A panel is made in a fixed order: PanelFrame creates
// frame, header and empty body, the caller fetches the body with BodyOf and fills it, and
// FinishPanel then fixes the heights and folds it. Header, panel and body are tied together by
// object names alone, so a renamed body is no longer found.
const ZQX::RECT kPanelInset{0, 0, 0, 0};
// The skin's colours of the pop-up: panels and the hover behind items; they
// read in both skins.
using PageColours::PanelColour;
using PageColours::HoverColour;

using PageColours::Argb;

} // namespace

// The owner's address follows the prefix in decimal: an owner at 0x1000 turns "ShowFunc:" into
// "ShowFunc:4096". Equal prefixes therefore give one radio group within an editor.
QString ZKeyFuncControls::GroupName(const char* prefix) const
{
    return QLatin1String(prefix) + QString::number(reinterpret_cast<quintptr>(m_pOwner));
}

void ZKeyFuncControls::Report(ZOptionUI* option)
{
    connect(option, &ZOptionUI::SelectChanged, this, &ZKeyFuncControls::SelectChanged);
}

void ZKeyFuncControls::Report(ZButton* button)
{
    connect(button, &ZButton::Clicked, this, &ZKeyFuncControls::Clicked);
}

ZOptionUI* ZKeyFuncControls::CreateOpt_Header(const QString& name, const QString& text, const QString& group)
{
    ZOptionUI* header = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 5, 0, 37, group);
    header->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->m_rcTextInset = ZQX::RECT{21, 0, 0, 0};
    header->setToolTip(header->m_strText);
    header->m_clrSelectedBK = QColor(234, 79, 23, 51);
    header->m_szRound = ZQX::SIZE{4, 4};
    // The two calls take different overloads: this one hooks SelectChanged, and the cast below
    // selects the one for Clicked. Without the cast SelectChanged would be connected twice.
    Report(header);
    // A click on a header is the user's choice, also on the one already selected.
    Report(static_cast<ZButton*>(header));
    return header;
}

ZOptionUI* ZKeyFuncControls::CreateOpt(const QString& name, const QString& text, const QString& group)
{
    ZOptionUI* option = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 4, 0, 36, group);
    option->m_clrSelectedText = Argb(ZColorCfg::dwColor_Pellan);
    option->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->m_TextOption.setWrapMode(QTextOption::NoWrap);
    option->m_rcTextInset = ZQX::RECT{31, 0, 40, 0};
    option->m_bElideText = true;
    // The tooltip carries the full text, which the option itself cuts when it does not fit on its
    // single line.
    option->setToolTip(option->m_strText);
    option->m_clrBK = Qt::transparent;
    option->m_clrSelectedBK = Qt::transparent;
    option->m_clrHotBK = HoverColour();
    option->m_clrSelectedHotBK = HoverColour();
    Report(option);
    return option;
}

ZOptionUI* ZKeyFuncControls::CreateCheckBox(const QString& name, const QString& text)
{
    // The empty group name keeps the box out of the radio groups, so several modifiers can be
    // ticked together.
    ZOptionUI* box = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 4, 0, 36, QString());
    box->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->m_rcTextInset = ZQX::RECT{21, 0, 0, 0};
    box->m_clrBK = Qt::transparent;
    box->m_clrSelectedBK = Qt::transparent;
    box->m_clrHotBK = HoverColour();
    box->m_clrSelectedHotBK = HoverColour();
    const QString at = QStringLiteral("dest='-35,6,-11,30' ");
    SetNormal(*box, QStringLiteral("check2_normal.png"), at);
    SetHot(*box, QStringLiteral("check2_normalhot.png"), at);
    SetSelected(*box, QStringLiteral("check2_selected.png"), at);
    Report(box);
    return box;
}

ZEditUI* ZKeyFuncControls::CreateEdit(const QString& name, unsigned colour, int font, int width, int height)
{
    ZEditUI* edit = ZEditUI::Create(name, colour, font, width, height);
    edit->SetTextColor(Argb(colour));
    edit->SetMargins(QMargins(10, 0, 5, 0));
    edit->SetBkColor(Argb(ZColorCfg::GetColor(QStringLiteral("Comb_BK"))));
    edit->m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    edit->m_clrBorder = Argb(ZColorCfg::GetColor(QStringLiteral("Field_BD")));
    edit->m_clrHotBorder = Argb(ZColorCfg::dwColor_Pellan);
    edit->m_szRound = ZQX::SIZE{4, 4};
    return edit;
}

ZEditUI* ZKeyFuncControls::CreateEdit_EKey(const QString& name, unsigned colour, int font, int width, int height)
{
    ZEditUI* edit = CreateEdit(name, colour, font, width, height);
    edit->SetMargins(QMargins(10, 5, 5, 5));
    // Without an input method, strokes arrive as key events that ZKeyComboInput can catch, not as
    // composed text.
    edit->EnableIme(false);
    edit->m_clrHotBK = Argb(ZColorCfg::GetColor(QStringLiteral("Comb_BK")));
    return edit;
}

// The option of 36 px and its 5 px gap share one box of 41 px, so hiding the box takes the gap
// away with it and leaves no double space between the remaining tools.
ZVBoxUI* ZKeyFuncControls::CreateToolItem(const QString& boxName, const QString& optName, const QString& text,
                                          const QString& group)
{
    auto* box = new ZVBoxUI;
    box->setObjectName(boxName);
    box->setFixedHeight(41);
    box->Add(CreateOpt(optName, text, group));
    box->AddSpace(5);
    return box;
}

ZVBoxUI* ZKeyFuncControls::PanelFrame(const QString& word, const QString& headerName, const QString& headerText,
                                      bool bodyFirst)
{
    auto* panel = new ZVBoxUI;
    panel->setObjectName(QStringLiteral("ZKeySettingPage_ZVBox_") + word);
    panel->m_clrBK = PanelColour();
    panel->m_szRound = ZQX::SIZE{4, 4};
    panel->SetInset(kPanelInset);
    auto* body = new ZVBoxUI;
    body->setObjectName(panel->objectName() + QStringLiteral("_Body"));
    ZOptionUI* header = CreateOpt_Header(headerName, headerText, HeaderGroup());
    header->m_vUserData["Pannel"] = panel->objectName().toStdString();
    header->m_vUserData["Body"] = body->objectName().toStdString();
    if (bodyFirst) {
        // Panels with the body on top start from a body of height 0, which FinishPanel leaves
        // alone as long as nothing was added.
        body->setFixedHeight(0);
        panel->Add(body);
        panel->Add(header);
    } else {
        panel->Add(header);
        panel->Add(body);
    }
    return panel;
}

void ZKeyFuncControls::FinishPanel(ZVBoxUI* panel, ZVBoxUI* body, int bodyExtra)
{
    // An empty body keeps the height it has, so bodyExtra has an effect just where there are
    // items.
    if (body->GetItemCount() > 0)
        body->setFixedHeight(body->ItemsTotalHeight() + bodyExtra);
    // Hidden before the panel is measured, so the panel comes out as high as its 37 px header,
    // whichever of the two was added first.
    body->hide();
    panel->setFixedWidth(319);
    panel->setFixedHeight(panel->ItemsTotalHeight());
}

ZVBoxUI* ZKeyFuncControls::BodyOf(ZVBoxUI* panel)
{
    return panel->findChild<ZVBoxUI*>(panel->objectName() + QStringLiteral("_Body"));
}

ZVBoxUI* ZKeyFuncControls::InnerBox(ZVBoxUI* body, int left)
{
    // The caller must fix this box's height once it is filled and before FinishPanel, which adds
    // it into the body's height.
    auto* inner = new ZVBoxUI;
    inner->SetInset(ZQX::RECT{left, 0, 14, 0});
    body->Add(inner);
    return inner;
}
