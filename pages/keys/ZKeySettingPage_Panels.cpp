// Key-function editor: the function panels, their controls, the keyboard
// list with its tip and the plugin panel.
#include "pages/keys/ZKeySettingPage.h"

#include "model/ZPageParts.h"
#include "pages/keys/KeyFuncOptions.h"
#include "common/res/ZColorCfg.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZTextConvert.h"
#include "services/plugins/ZPluginMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZMenuBar.h"
#include "skin/ZSliderUI.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <QFontMetrics>
#include <QTabWidget>
#include <iterator>

using namespace ZPageParts;
using KeyFuncOptions::Item;

namespace {

const ZQX::RECT kPanelInset{0, 0, 0, 0};
// The skin's colours of the pop-up: panels, the hover behind items, and
// the small captions; they read in both skins.
QColor PanelColour() { return QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK); }
QColor HoverColour() { return QColor::fromRgba(ZColorCfg::dwColor_SwitchOptHotBK); }

// fromRgba keeps the alpha byte, which the plain QColor constructor for a packed colour ignores.
QColor Argb(unsigned colour) { return QColor::fromRgba(colour); }

// Gives a new heap copy for setters that take an image pointer; this helper does not keep track of
// it.
QImage* SkinImageP(const QString& name) { return new QImage(SkinImage(name)); }

// The captions are UTF-8 literals, so they are decoded as such and not as Latin-1, which is used
// for the object names.
QString U(const char* text) { return QString::fromUtf8(text); }

} // namespace

// ---- control builders ----

ZOptionUI* ZKeySettingPage::CreateOpt_Header(const QString& name, const QString& text, const QString& group)
{
    // Builds the clickable title of an accordion panel. Headers share one group, which
    // ExpandOptPanel walks to find the panels it has to fold.
    ZOptionUI* header = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 5, 0, 37, group);
    header->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->m_rcTextInset = ZQX::RECT{21, 0, 0, 0};
    header->setToolTip(header->m_strText);
    // An alpha of 51 out of 255 tints the selected header at 20 percent, so the panel colour shows
    // through.
    header->m_clrSelectedBK = QColor(234, 79, 23, 51);
    header->m_szRound = ZQX::SIZE{4, 4};
    // A change of selection is what opens the panel, through OnSelectChanged and ExpandOptPanel.
    connect(header, &ZOptionUI::SelectChanged, this, &ZKeySettingPage::OnSelectChanged);
    // A click on a header is the user's choice, also on the one already selected.
    connect(header, &ZButton::Clicked, this, &ZKeySettingPage::OnClicked);
    return header;
}

// Builds a choice within a group. Its object name has to be the one in the option table, because
// SelectValue and SelectedValue find the widget by that name.
ZOptionUI* ZKeySettingPage::CreateOpt(const QString& name, const QString& text, const QString& group)
{
    ZOptionUI* option = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 4, 0, 36, group);
    option->m_clrSelectedText = Argb(ZColorCfg::dwColor_Pellan);
    option->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->m_TextOption.setWrapMode(QTextOption::NoWrap);
    option->m_rcTextInset = ZQX::RECT{31, 0, 40, 0};
    // Long captions stay on one line and are shortened, so the tooltip is where the full text can
    // be read.
    option->m_bElideText = true;
    option->setToolTip(option->m_strText);
    option->m_clrBK = Qt::transparent;
    // Selection shows in the text colour, not in the background, which stays clear unless the
    // mouse is over the item.
    option->m_clrSelectedBK = Qt::transparent;
    option->m_clrHotBK = HoverColour();
    option->m_clrSelectedHotBK = HoverColour();
    connect(option, &ZOptionUI::SelectChanged, this, &ZKeySettingPage::OnSelectChanged);
    return option;
}

// Builds a modifier box. Unlike the options of CreateOpt it is given no group, since several
// modifiers can be ticked together and TickedBits adds them up.
ZOptionUI* ZKeySettingPage::CreateCheckBox(const QString& name, const QString& text)
{
    ZOptionUI* box = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 4, 0, 36, QString());
    box->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->m_rcTextInset = ZQX::RECT{21, 0, 0, 0};
    box->m_clrBK = Qt::transparent;
    box->m_clrSelectedBK = Qt::transparent;
    box->m_clrHotBK = HoverColour();
    box->m_clrSelectedHotBK = HoverColour();
    // The mark is 24 by 24, and running from 6 to 30 centres it in the 36-high row.
    const QString at = QStringLiteral("dest='-35,6,-11,30' ");
    SetNormal(*box, QStringLiteral("check2_normal.png"), at);
    SetHot(*box, QStringLiteral("check2_normalhot.png"), at);
    SetSelected(*box, QStringLiteral("check2_selected.png"), at);
    connect(box, &ZOptionUI::SelectChanged, this, &ZKeySettingPage::OnSelectChanged);
    return box;
}

// Common look of the edit fields. The frame takes the accent colour under the mouse, and callers
// adjust margins afterwards where they need to.
ZEditUI* ZKeySettingPage::CreateEdit(const QString& name, unsigned colour, int font, int width, int height)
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

// Variant of CreateEdit for capturing keys; the text it shows is the combination, not typed
// characters.
ZEditUI* ZKeySettingPage::CreateEdit_EKey(const QString& name, unsigned colour, int font, int width, int height)
{
    ZEditUI* edit = CreateEdit(name, colour, font, width, height);
    edit->SetMargins(QMargins(10, 5, 5, 5));
    // With an input method active, presses could be composed into text before they arrive as plain
    // key events for the filter.
    edit->EnableIme(false);
    // Same colour as the normal background, so the field does not change its fill under the mouse.
    edit->m_clrHotBK = Argb(ZColorCfg::GetColor(QStringLiteral("Comb_BK")));
    return edit;
}

// Builds one entry of the keyboard list, with a picture of the keyboard's layout on the left and a
// radio mark on the right. UpdateVKeyboardList adds the user data that identifies the keyboard.
ZOptionUI* ZKeySettingPage::CreateOpt_VKeyBoard(const QString& name, const QString& text, const QString& group,
                                                int layout)
{
    ZOptionUI* item = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 4, 0, 36, group);
    item->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The text starts at 60, clear of the layout picture, which ends at 49.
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
    // The layout indexes the image table, so values outside 0 to 3 get no picture. QRect made from
    // two points includes both corners, so the picture area is 40 by 33.
    if (layout >= 0 && layout < 4)
        decoration->SetImg(SkinImageP(QLatin1String(kLayoutImages[layout])), QRect(QPoint(10, 3), QPoint(49, 35)),
                           ZQX::RECT());
    // Added even without a picture, so each entry has an item under this name.
    item->m_ImgSet.AddItem(decoration, QStringLiteral("LayoutType"));
    connect(item, &ZOptionUI::SelectChanged, this, &ZKeySettingPage::OnSelectChanged);
    return item;
}

ZVBoxUI* ZKeySettingPage::CreateToolItem(const QString& boxName, const QString& optName, const QString& text,
                                         const QString& group)
{
    auto* box = new ZVBoxUI;
    box->setObjectName(boxName);
    // 36 for the option and 5 for the space below it.
    box->setFixedHeight(41);
    box->Add(CreateOpt(optName, text, group));
    box->AddSpace(5);
    return box;
}

// ---- panel frame ----

ZVBoxUI* ZKeySettingPage::PanelFrame(const QString& word, const QString& headerName, const QString& headerText,
                                     bool bodyFirst)
{
    // Frame shared by the panels: an outer box holding a header and a body. The builder fills the
    // body and then calls FinishPanel, which sets the heights and folds it.
    auto* panel = new ZVBoxUI;
    panel->setObjectName(QStringLiteral("ZKeySettingPage_ZVBox_") + word);
    panel->m_clrBK = PanelColour();
    panel->m_szRound = ZQX::SIZE{4, 4};
    panel->SetInset(kPanelInset);
    auto* body = new ZVBoxUI;
    // The body's name follows from the panel's, so the word Mouse gives
    // ZKeySettingPage_ZVBox_Mouse_Body. BodyOf and the height update in UpdateVKeyboardList depend
    // on this pattern.
    body->setObjectName(panel->objectName() + QStringLiteral("_Body"));
    ZOptionUI* header = CreateOpt_Header(headerName, headerText, GroupName("ZKeySettingPage:"));
    // The header stores names, not pointers, and ExpandOptPanel resolves them below m_pBody, so
    // they have to be unique there.
    header->m_vUserData["Pannel"] = panel->objectName().toStdString();
    header->m_vUserData["Body"] = body->objectName().toStdString();
    // Used by panels that have nothing to open. The body is given height 0, so the panel is as
    // high as its header whether open or folded.
    if (bodyFirst) {
        body->setFixedHeight(0);
        panel->Add(body);
        panel->Add(header);
    } else {
        panel->Add(header);
        panel->Add(body);
    }
    return panel;
}

// Must come after the body is filled, since it fixes the heights from the items present at that
// moment.
void ZKeySettingPage::FinishPanel(ZVBoxUI* panel, ZVBoxUI* body, int bodyExtra)
{
    // An empty body keeps the height it already has, such as the 0 set by PanelFrame.
    if (body->GetItemCount() > 0)
        body->setFixedHeight(body->ItemsTotalHeight() + bodyExtra);
    // Hidden before the panel is measured, so the panel starts at its folded height and
    // ExpandOptPanel can grow it later.
    body->hide();
    panel->setFixedWidth(319);
    panel->setFixedHeight(panel->ItemsTotalHeight());
}

namespace {

// Finds the body by the name PanelFrame gave it; a panel made in another way would give null here.
ZVBoxUI* BodyOf(ZVBoxUI* panel) { return panel->findChild<ZVBoxUI*>(panel->objectName() + QStringLiteral("_Body")); }

// Adds an indented column to the body. The caller has to fix its height after filling it and
// before FinishPanel measures the body.
ZVBoxUI* InnerBox(ZVBoxUI* body, int left)
{
    auto* inner = new ZVBoxUI;
    inner->SetInset(ZQX::RECT{left, 0, 14, 0});
    body->Add(inner);
    return inner;
}

} // namespace

// ---- panels ----

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_Keyboard()
{
    // The key field in this panel works with the filter: eventFilter takes the presses, AddKeyCode
    // stores them, and SetUIStatus writes the resulting combination back as text.
    ZVBoxUI* panel = PanelFrame(QStringLiteral("Keyboard"), QStringLiteral("ZKeySettingPage_COptionUI_KeyBordPage"),
                                U("键盘按键"), false);
    panel->EnableTransmitMousePressEvent(false);
    ZVBoxUI* body = BodyOf(panel);
    ZVBoxUI* inner = InnerBox(body, 25);
    inner->AddSpace(6);
    // A line high, so the letters that reach below it are not cut.
    inner->Add(LeftLabel(QString(), U("输入键值"), ZColorCfg::dwColor_TipText, 2, 0, 16));
    inner->AddSpace(3);
    // Kept as a member because SetUIStatus writes to it and eventFilter compares the event's
    // target with it.
    m_pKeyEdit = CreateEdit_EKey(QStringLiteral("ZKeySettingPage_ZEdit_Keys"), ZColorCfg::dwColor_Text, 2, 0, 29);
    // Installed on the inner edit, the object that receives the key events, so capture does not
    // hang on the filter used for mouse presses.
    m_pKeyEdit->GetEdit()->installEventFilter(this);
    ZButton* clear = ZButton::Create(QStringLiteral("ZKeySettingPage_ButtonUI_ClearKeys"), QString(), 0xFF000000, 10,
                                     19, 19);
    SetNormal(*clear, QStringLiteral("dele_normal.png"));
    SetHot(*clear, QStringLiteral("dele_hot.png"));
    clear->setParent(m_pKeyEdit);
    // The button lies on top of the field and outside the layout, so it is placed by hand. The
    // field is 319 - 25 - 14 = 280 wide, and 258 + 19 = 277 leaves 3 at the right; 5 above and
    // below fit the height of 29.
    clear->move(258, 5);
    connect(clear, &ZButton::Clicked, this, &ZKeySettingPage::OnClicked);
    inner->Add(m_pKeyEdit);
    inner->AddSpace(5);
    ZLabelUI* hint = LeftLabel(QString(), U("请使用键盘输入有效的组合键以创建快捷方式"), ZColorCfg::dwColor_TipText, 2, 0, 38);
    hint->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->m_TextOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    inner->Add(hint);
    // Fixed before FinishPanel, which adds this height into that of the body.
    inner->setFixedHeight(inner->ItemsTotalHeight());
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_Mouse()
{
    ZVBoxUI* panel = PanelFrame(QStringLiteral("Mouse"), QStringLiteral("ZKeySettingPage_COptionUI_MouseKeyPage"),
                                U("鼠标按键"), false);
    ZVBoxUI* body = BodyOf(panel);
    body->AddSpace(5);
    // One table drives both the widgets built here and their loading and reading back, so a new
    // mouse function needs just a table entry.
    for (const Item& item : KeyFuncOptions::kMouse) {
        body->Add(CreateOpt(QLatin1String(item.name), U(item.text), GroupName("MouseKeyFunc:")));
        body->AddSpace(5);
    }
    body->AddHLine(ZColorCfg::dwColor_HLine, 14, 14, 1);
    body->AddSpace(5);
    // The modifiers below the line go with the chosen mouse button and are stored apart from it,
    // in ModifyKeyForMouse.
    for (const Item& item : KeyFuncOptions::kModifiers) {
        ZOptionUI* box = CreateCheckBox(QLatin1String(item.name), U(item.text));
        box->setToolTip(ZTextConvert::Text(U("组合键使用")));
        body->Add(box);
        body->AddSpace(5);
    }
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_Tool()
{
    ZVBoxUI* panel = PanelFrame(QStringLiteral("Tool"), QStringLiteral("ZKeySettingPage_COptionUI_SwitchPage"),
                                U("工具"), false);
    ZVBoxUI* body = BodyOf(panel);
    body->AddSpace(5);
    const QString group = GroupName("SwichFunc:");
    // Runs by index because kToolBoxes is matched to kTools by position; both tables need the same
    // order, and the box table at least as many entries.
    for (size_t i = 0; i < std::size(KeyFuncOptions::kTools); ++i) {
        const Item& item = KeyFuncOptions::kTools[i];
        body->Add(CreateToolItem(QLatin1String(KeyFuncOptions::kToolBoxes[i]), QLatin1String(item.name),
                                 U(item.text), group));
    }
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_Multimedia()
{
    ZVBoxUI* panel = PanelFrame(QStringLiteral("Multimedia"),
                                QStringLiteral("ZKeySettingPage_COptionUI_MultimediaPage"), U("多媒体"), false);
    ZVBoxUI* body = BodyOf(panel);
    body->AddSpace(5);
    // OnSelectChanged gets no special case for these options; SelectedValue picks the choice up
    // when the panels are read.
    for (const Item& item : KeyFuncOptions::kMedia) {
        body->Add(CreateOpt(QLatin1String(item.name), U(item.text), GroupName("MultimediaFunc:")));
        body->AddSpace(5);
    }
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_ShowUIWnd()
{
    ZVBoxUI* panel = PanelFrame(QStringLiteral("ShowUIWnd"), QStringLiteral("ZKeySettingPage_COptionUI_ShowUIWndPage"),
                                U("显示功能"), false);
    ZVBoxUI* body = BodyOf(panel);
    const QString group = GroupName("ShowFunc:");
    // The space comes before each option here, so one more is needed after the last.
    for (const Item& item : KeyFuncOptions::kShow) {
        body->AddSpace(5);
        body->Add(CreateOpt(QLatin1String(item.name), U(item.text), group));
    }
    body->AddSpace(5)->setObjectName(QStringLiteral("ZControlUI_Space_ShowEKView"));
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::SliderPanel(const QString& word, const QString& headerName, const QString& headerText,
                                      const QString& sliderName, const QString& left, const QString& right,
                                      bool disabledColour)
{
    // Shared by the precise and scroll panels, which differ in names, captions and the disabled
    // colour. The slider name passed in must be the one SetUIStatus and UpdateDataToKeyInfo look
    // for.
    ZVBoxUI* panel = PanelFrame(word, headerName, headerText, false);
    ZVBoxUI* body = BodyOf(panel);
    ZVBoxUI* inner = InnerBox(body, 25);
    inner->AddSpace(20);
    auto* slider = new ZSliderUI(ZSliderUI::Horizontal, true);
    slider->setObjectName(sliderName);
    slider->m_nMin = 1;
    slider->m_nMax = 5;
    // Values 1 to 5 lie four steps apart.
    slider->m_nTicks = 4;
    slider->setFixedHeight(14);
    slider->m_clrBK = Argb(ZColorCfg::dwColor_Text);
    slider->m_rcBKInset = ZQX::RECT{10, 6, 10, 6};
    slider->m_clrFore = Argb(ZColorCfg::dwColor_Pellan);
    slider->m_clrHotFore = Argb(ZColorCfg::dwColor_Pellan);
    slider->m_rcInset = ZQX::RECT{8, 6, 8, 6};
    slider->m_szThumb = ZQX::SIZE{13, 13};
    slider->SetThumbImage(SkinImageP(QStringLiteral("dot_normal.png")));
    slider->SetThumbImage_Hot(SkinImageP(QStringLiteral("dot_hot.png")));
    if (disabledColour)
        slider->m_clrDisabledBK = Argb(0xFFC0C0C0);
    // Starts at the minimum until SetUIStatus brings the value of the record.
    slider->SetValue(1, false);
    inner->Add(slider);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(30);
    row->SetInset(ZQX::RECT{8, 0, 10, 0});
    row->Add(LeftLabel(QString(), left, ZColorCfg::dwColor_Text, 2, 0, 0));
    ZLabelUI* high = ZLabelUI::Create(QString(), right, ZColorCfg::dwColor_Text, 2, 0, 0);
    high->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->Add(high);
    inner->Add(row);
    inner->setFixedHeight(inner->ItemsTotalHeight());
    // Leaves 5 free below the captions.
    FinishPanel(panel, body, 5);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_PreciseMode()
{
    return SliderPanel(QStringLiteral("PreciseMode"), QStringLiteral("ZKeySettingPage_COptionUI_PreciseMode"),
                       U("精确模式"), QStringLiteral("ZKeySettingPage_ZSlider_PreciseV"), U("精确"), U("超精确"), false);
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_Scroll()
{
    return SliderPanel(QStringLiteral("Scroll"), QStringLiteral("ZKeySettingPage_COptionUI_Scroll"), U("平移/卷动"),
                       QStringLiteral("ZKeySettingPage_ZSlider_ScrollV"), U("低灵敏度"), U("高灵敏度"), true);
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_VKeyboard()
{
    ZVBoxUI* panel = PanelFrame(QStringLiteral("VKeyboard"), QStringLiteral("ZKeySettingPage_COptionUI_VKeyboard"),
                                U("虚拟键盘"), false);
    ZVBoxUI* body = BodyOf(panel);
    body->AddSpace(10);
    // The tip and the list fill the same place; UpdateVKeyboardList shows one and hides the other.
    m_pVKeyboardTip = BuildVKeyboardList_TipPanel();
    body->Add(m_pVKeyboardTip);
    m_pVKeyboardList = new ZVBoxUI;
    m_pVKeyboardList->SetInset(ZQX::RECT{15, 0, 1, 0});
    body->Add(m_pVKeyboardList);
    // Until the list has been filled the tip is what shows, so the panel is measured with the tip
    // alone.
    m_pVKeyboardList->hide();
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_RunApp()
{
    ZVBoxUI* panel = PanelFrame(QStringLiteral("RunApp"), QStringLiteral("ZKeySettingPage_COptionUI_RunAppPage"),
                                U("运行程序"), false);
    panel->EnableTransmitMousePressEvent(false);
    ZVBoxUI* body = BodyOf(panel);
    ZVBoxUI* inner = InnerBox(body, 21);
    inner->AddSpace(5);
    inner->Add(LeftLabel(QString(), U("选择程序"), ZColorCfg::dwColor_TipText, 2, 0, 16));
    inner->AddSpace(5);
    // The field can be typed in directly or filled by OnBrowse; in both cases UpdateDataToKeyInfo
    // takes the path from here.
    ZEditUI* path = CreateEdit(QStringLiteral("ZKeySettingPage_ZEdit_AppPath"), ZColorCfg::dwColor_Text, 2, 0, 32);
    path->SetDefaultText(U("应用/文件/URL地址"), QColor::fromRgba(ZColorCfg::dwColor_TipText));
    path->SetMargins(QMargins(10, 5, 5, 5));
    path->m_clrHotBK = Argb(ZColorCfg::GetColor(QStringLiteral("Comb_BK")));
    inner->Add(path);
    inner->AddSpace(5);
    const QString browseText = U("浏览");
    // The width follows the caption plus 20, so a longer word still fits.
    ZButton* browse = ZButton::Create(QStringLiteral("ZKeySettingPage_ButtonUI_Browse"), browseText,
                                      ZColorCfg::dwColor_Pellan, 2, TextWidth(browseText, 2) + 20, 16);
    browse->m_clrHotText = Qt::white;
    browse->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(browse, &ZButton::Clicked, this, &ZKeySettingPage::OnClicked);
    inner->Add(browse);
    inner->AddSpace(5);
    inner->setFixedHeight(inner->ItemsTotalHeight());
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_FixedPress()
{
    // This function has no settings, so the panel is a header over an empty body and selecting it
    // is the whole choice.
    ZVBoxUI* panel = PanelFrame(QStringLiteral("FixedPress"), QStringLiteral("ZKeySettingPage_COptionUI_FixedPressPage"),
                                U("笔压固定"), true);
    // With no body to open, the accent colour on the text helps to mark the selection.
    if (auto* header = panel->findChild<ZOptionUI*>(QStringLiteral("ZKeySettingPage_COptionUI_FixedPressPage")))
        header->m_clrSelectedText = Argb(ZColorCfg::dwColor_Pellan);
    FinishPanel(panel, BodyOf(panel), 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_NoFunctionPage()
{
    // LoadShortkeyInfo falls back to this header for kinds that have no panel, so a layout without
    // it would open with no header selected for them.
    ZVBoxUI* panel = PanelFrame(QStringLiteral("NoFunction"),
                                QStringLiteral("ZKeySettingPage_COptionUI_NoFunctionPage"), U("无功能"), true);
    if (auto* header = panel->findChild<ZOptionUI*>(QStringLiteral("ZKeySettingPage_COptionUI_NoFunctionPage")))
        header->m_clrSelectedText = Argb(ZColorCfg::dwColor_Pellan);
    FinishPanel(panel, BodyOf(panel), 0);
    return panel;
}

// ---- keyboard list ----

QString ZKeySettingPage::OptGroupName_VKeyBoard(bool bNew)
{
    // Kept between calls, so callers that pass false join the group of the current list.
    static QString name;
    // A fresh name for each rebuild keeps the new entries out of the group of the ones just
    // removed.
    if (bNew || name.isEmpty())
        name = QStringLiteral("Group_VKeyBoard:") + QString::number(static_cast<qint64>(ZGlobal::Time_GetTime()));
    return name;
}

// Shown in place of the list while there are no keyboards: two lines of text and a button that
// leads to the keyboard manager.
ZVBoxUI* ZKeySettingPage::BuildVKeyboardList_TipPanel()
{
    auto* tip = new ZVBoxUI;
    tip->AddSpace(20);
    for (const auto& line : {std::make_pair(U("您没有添加任何键盘"), 36), std::make_pair(U("需要添加键盘后才能执行相关操作"), 4)}) {
        ZLabelUI* label = ZLabelUI::Create(QString(), line.first, ZColorCfg::dwColor_Text, line.second, 0, 0);
        const QFontMetrics metrics(*ZFontMng::Font(line.second));
        // Estimates the wrapped lines from the text width over 242 per line. A width of 100 gives
        // 0 + 1 = 1 line, and 300 gives 1 + 1 = 2; exactly 242 already counts as two.
        label->setFixedHeight(metrics.height() * (TextWidth(line.first, line.second) / 242 + 1));
        tip->Add(label);
    }
    tip->AddSpace(20);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(32);
    // Equal stretches on both sides keep the button centred.
    row->AddStretch();
    const QString text = U("创建键盘");
    ZButton* create = ZButton::Create(QStringLiteral("ZKeySettingPanel2_ButtonUI_CreateVKeyboard"), text,
                                      ZColorCfg::dwColor_Text, 4, TextWidth(text, 4) + 60, 32);
    create->m_clrBK = Qt::transparent;
    create->m_clrHotBK = QColor(119, 72, 55);
    create->m_clrHotText = Argb(ZColorCfg::dwColor_Pellan);
    connect(create, &ZButton::Clicked, this, &ZKeySettingPage::OnClicked);
    row->Add(create);
    row->AddStretch();
    tip->Add(row);
    tip->AddSpace(20);
    tip->setFixedHeight(tip->ItemsTotalHeight());
    return tip;
}

// Rebuilds the list for one device and selects the entry at index; an index that matches no entry,
// such as -1, selects none. Run it before SetUIStatus, which looks for the record's keyboard among
// these entries.
void ZKeySettingPage::UpdateVKeyboardList(QString devKey, int index)
{
    if (!m_pVKeyboardList)
        return;
    m_pVKeyboardList->RemoveAll();
    std::vector<QString> ids;
    ZVKeyboardMng::GetVKeyboardIDList(devKey, ids);
    const QString group = OptGroupName_VKeyBoard(true);
    ZOptionUI* chosen = nullptr;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        const ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(devKey, ids[i]);
        // An id without a keyboard is skipped, yet i still advances. With the second of three ids
        // unknown, the entries get 0 and 2, so the numbers remain positions in the id list, as
        // VKeyBoardNum expects.
        if (!kb)
            continue;
        ZOptionUI* item = CreateOpt_VKeyBoard(QStringLiteral("ZKeySettingPage_ZOptionUI_VKeyBoardItem"), kb->CustomName,
                                              group, kb->GetLayout());
        item->m_strUserData = ids[i];
        item->m_nUserData = i;
        m_pVKeyboardList->Add(item);
        m_pVKeyboardList->AddSpace(5);
        if (i == index)
            chosen = item;
    }
    m_pVKeyboardList->setFixedHeight(m_pVKeyboardList->ItemsTotalHeight());
    if (chosen)
        chosen->Selected(true, false);
    // Visibility is settled before the heights are fitted below, because a hidden box must not add
    // to them.
    m_pVKeyboardList->setVisible(!ids.empty());
    m_pVKeyboardTip->setVisible(ids.empty());
    // The body goes first, since the panel's height is made up from it.
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_VKeyboard_Body"));
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_VKeyboard"));
}

// ---- plugin panel ----

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_Plugin()
{
    // Upper part: one option per plugin. Lower part: a tab control with one page of functions per
    // plugin. SwitchPluginPage links the two through the plugin path.
    ZVBoxUI* panel = PanelFrame(QStringLiteral("Plugin"), QStringLiteral("ZKeySettingPage_COptionUI_PluginPage"),
                                U("插件"), false);
    ZVBoxUI* body = BodyOf(panel);
    std::vector<PluginMng::sPluginInfo> plugins;
    PluginMng::ZPluginMng::GetPlugins(plugins);
    auto* tab = new ZTabCtrl;
    tab->setObjectName(QStringLiteral("ZKeySettingPage_CTabLayoutUI_Plugin"));
    int tallest = 0;
    body->AddSpace(5);
    for (PluginMng::sPluginInfo& plugin : plugins) {
        ZOptionUI* option = CreateOpt(QStringLiteral("ZKeySettingPage_COptionUI_PluginItem"), plugin.PluginName,
                                      GroupName("Plugins:"));
        option->m_strUserData = plugin.AppPath;
        body->Add(option);
        ZVBoxUI* page = BuildSetingPanel_PluginFuncsPage(plugin);
        // The tab gets the height of its tallest page, so switching plugins does not change the
        // panel's height. Pages of 82, 123 and 41 give 123, and with no plugins it is 0.
        tallest = std::max(tallest, page->minimumHeight());
        // The tab title is left empty because pages are switched through the options above.
        tab->m_pTabWidget->addTab(page, QString());
    }
    tab->setFixedHeight(tallest);
    body->Add(tab);
    FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeySettingPage::BuildSetingPanel_PluginFuncsPage(PluginMng::sPluginInfo& plugin)
{
    auto* page = new ZVBoxUI;
    // SwitchPluginPage finds the page by this path, and GetPluginSelecteInfo uses it to name the
    // group it reads.
    page->m_strUserData = plugin.AppPath;
    const QString lang = ZTextConvert::GetCurLangName();
    for (const sPluginFuncItem& func : plugin.FuncItems) {
        // The path is part of the group name, so a choice made for one plugin does not clear the
        // choice on another plugin's page.
        ZOptionUI* item = CreateOpt(QStringLiteral("ZKeySettingPage_COptionUI_PluginFuncItem"),
                                    plugin.TextToCurLangText(func.FuncName, lang),
                                    QStringLiteral("Group:") + plugin.AppPath);
        // Path and command travel together, so a selected item is enough to fill both plugin
        // fields of the record.
        item->m_strUserData = PluginAppPathAndCmdToJsStr(plugin.AppPath, func.cmd);
        page->Add(item);
        page->AddSpace(5);
    }
    // Three functions of 36 with 5 below each give 123; the panel builder reads this back as the
    // minimum height.
    page->setFixedHeight(page->ItemsTotalHeight());
    return page;
}
