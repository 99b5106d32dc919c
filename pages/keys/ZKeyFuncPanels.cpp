// The panel list of the key-function editor: building, what is shown, values in and out.
#include "pages/keys/ZKeyFuncPanels.h"

#include "common/res/ZColorCfg.h"
#include "common/text/ZTextConvert.h"
#include "common/text/ZUtf8Text.h"
#include "model/ZPageParts.h"
#include "pages/keys/KeyFuncOptions.h"
#include "pages/keys/PageColours.h"
#include "pages/keys/ZKeyComboInput.h"
#include "pages/keys/ZKeyFuncControls.h"
#include "pages/keys/ZKeyFuncEdit.h"
#include "pages/keys/ZVKeyboardChoice.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"

#include <iterator>

using namespace ZPageParts;
using KeyFuncOptions::Item;

namespace {

// Builds the scrolling list of function panels and moves values between its controls and a key
// record. BuildBody creates the panels from a table; afterwards the controls are found again by
// object name through Find, so names given while building must match those used later. Offer and
// UpdateVKeyboardList change what is visible, and FitPanels then brings the panel heights into
// line. Show writes a record into the controls, Read takes the values back, and SelectedFunc tells
// from the selected header which kind applies.
const char* const kAllPanels[] = {"Keyboard", "Mouse", "Tool", "Multimedia", "ShowUIWnd", "PreciseMode",
                                  "Scroll", "VKeyboard", "RunApp", "FixedPress", "NoFunction"};

// Must give the same name as PanelFrame does for the word, or Offer and FitHeight would not find
// the panel.
QString Box(const char* word) { return QStringLiteral("ZKeySettingPage_ZVBox_") + QLatin1String(word); }
QString Space(const char* word) { return QStringLiteral("ZControlUI_Space_") + QLatin1String(word); }
using PageColours::Argb;
using ZUtf8Text::U;

} // namespace

// ---- building ----

ZVBoxUI* ZKeyFuncPanels::BuildBody()
{
    m_pBody = new ZVBoxUI;
    m_pBody->EnableTransmitMousePressEvent(false);
    m_pBody->EnableScroll(true, false);
    if (ZScrollBarUI* bar = m_pBody->m_pVScrollBar) {
        bar->setFixedWidth(12);
        bar->m_clrThumb = ZScrollBarUI::AccentThumb();
        bar->m_szThumbRound = ZQX::SIZE{5, 5};
        bar->m_bKeepSpace = false;
    }
    // One row per panel, in the order they appear in the list. The member pointer lets a single
    // loop build them all, each followed by its own 8 px spacer.
    struct Entry {
        ZVBoxUI* (ZKeyFuncPanels::*build)();
        const char* space;  // name of the spacer after the panel, or null
        bool stopsPress;    // the spacer keeps presses from the pop-up
    };
    static const Entry kPanels[] = {
        {&ZKeyFuncPanels::BuildSetingPanel_Keyboard, nullptr, false},
        {&ZKeyFuncPanels::BuildSetingPanel_Mouse, "Mouse", false},
        {&ZKeyFuncPanels::BuildSetingPanel_Tool, "Tool", false},
        {&ZKeyFuncPanels::BuildSetingPanel_Multimedia, nullptr, false},
        {&ZKeyFuncPanels::BuildSetingPanel_ShowUIWnd, nullptr, false},
        {&ZKeyFuncPanels::BuildSetingPanel_PreciseMode, "PreciseMode", false},
        {&ZKeyFuncPanels::BuildSetingPanel_Scroll, "Scroll", false},
        {&ZKeyFuncPanels::BuildSetingPanel_VKeyboard, "VKeyboard", false},
        {&ZKeyFuncPanels::BuildSetingPanel_RunApp, nullptr, true},
        {&ZKeyFuncPanels::BuildSetingPanel_FixedPress, "FixedPress", true},
        {&ZKeyFuncPanels::BuildSetingPanel_NoFunctionPage, nullptr, true},
    };
    for (const Entry& e : kPanels) {
        m_pBody->Add((this->*e.build)());
        ZControlUI* space = m_pBody->AddSpace(8);
        // Offer looks spacers up by this name. One without a name is out of its reach and stays
        // when its panel is hidden.
        if (e.space)
            space->setObjectName(Space(e.space));
        if (e.stopsPress)
            space->EnableTransmitMousePressEvent(false);
    }
    // The plugin panel (ZKeyPluginChoice) is none of them.
    return m_pBody;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_Keyboard()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("Keyboard"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_KeyBordPage"), U("键盘按键"), false);
    panel->EnableTransmitMousePressEvent(false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    // The inner box carries the indent of 25 px, so the items added to it need none of their own.
    ZVBoxUI* inner = ZKeyFuncControls::InnerBox(body, 25);
    inner->AddSpace(6);
    // A line high, so the letters that reach below it are not cut.
    inner->Add(LeftLabel(QString(), U("输入键值"), ZColorCfg::dwColor_TipText, 2, 0, 16));
    inner->AddSpace(3);
    inner->Add(m_KeyInput.Build());
    inner->AddSpace(5);
    ZLabelUI* hint = LeftLabel(QString(), U("请使用键盘输入有效的组合键以创建快捷方式"), ZColorCfg::dwColor_TipText, 2, 0, 38);
    hint->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Breaks between any two characters where no word boundary fits, so a long translation stays
    // inside the width; the 38 px give it more than one line.
    hint->m_TextOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    inner->Add(hint);
    // Set after the last item and before FinishPanel: the body's height is summed from this one,
    // so an item added later would be cut off.
    inner->setFixedHeight(inner->ItemsTotalHeight());
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_Mouse()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("Mouse"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_MouseKeyPage"), U("鼠标按键"), false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    body->AddSpace(5);
    for (const Item& item : KeyFuncOptions::kMouse) {
        // The group name is the same on each pass, so choosing one mouse function deselects the
        // previous one.
        body->Add(m_Controls.CreateOpt(QLatin1String(item.name), U(item.text), m_Controls.GroupName("MouseKeyFunc:")));
        body->AddSpace(5);
    }
    body->AddHLine(ZColorCfg::dwColor_HLine, 14, 14, 1);
    body->AddSpace(5);
    for (const Item& item : KeyFuncOptions::kModifiers) {
        // Modifiers are check boxes, as they combine with each other and with the mouse function
        // chosen above the line.
        ZOptionUI* box = m_Controls.CreateCheckBox(QLatin1String(item.name), U(item.text));
        box->setToolTip(ZTextConvert::Text(U("组合键使用")));
        body->Add(box);
        body->AddSpace(5);
    }
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_Tool()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("Tool"), QStringLiteral("ZKeySettingPage_COptionUI_SwitchPage"),
                                           U("工具"), false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    body->AddSpace(5);
    const QString group = m_Controls.GroupName("SwichFunc:");
    for (size_t i = 0; i < std::size(KeyFuncOptions::kTools); ++i) {
        // kTools and kToolBoxes run in parallel: entry i of one belongs to entry i of the other,
        // and Offer uses the same index for its flags. A tool added to one array must be added to
        // the other at the same place.
        const Item& item = KeyFuncOptions::kTools[i];
        body->Add(m_Controls.CreateToolItem(QLatin1String(KeyFuncOptions::kToolBoxes[i]), QLatin1String(item.name),
                                            U(item.text), group));
    }
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_Multimedia()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("Multimedia"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_MultimediaPage"), U("多媒体"), false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    // With this gap on top and one after each 36 px option, two options would make a body of 5 + 2
    // * 41 = 87 px.
    body->AddSpace(5);
    for (const Item& item : KeyFuncOptions::kMedia) {
        body->Add(m_Controls.CreateOpt(QLatin1String(item.name), U(item.text), m_Controls.GroupName("MultimediaFunc:")));
        body->AddSpace(5);
    }
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_ShowUIWnd()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("ShowUIWnd"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_ShowUIWndPage"), U("显示功能"), false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    const QString group = m_Controls.GroupName("ShowFunc:");
    for (const Item& item : KeyFuncOptions::kShow) {
        // Here the gap goes before each option, which leaves the closing gap as a separate spacer
        // that can be named.
        body->AddSpace(5);
        body->Add(m_Controls.CreateOpt(QLatin1String(item.name), U(item.text), group));
    }
    // Offer hides this spacer together with the key-view option, so the body loses 36 + 5 = 41 px
    // and the gaps between the other options stay as they are.
    body->AddSpace(5)->setObjectName(QStringLiteral("ZControlUI_Space_ShowEKView"));
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

// The precise-mode and scroll panels share this layout and differ in names, texts and the disabled
// colour. The box in the body holds 20 px of space, the 14 px slider and the 30 px label row, 64
// px in all; bodyExtra makes the body 69 px.
ZVBoxUI* ZKeyFuncPanels::SliderPanel(const QString& word, const QString& headerName, const QString& headerText,
                                     const QString& sliderName, const QString& left, const QString& right,
                                     bool disabledColour)
{
    ZVBoxUI* panel = m_Controls.PanelFrame(word, headerName, headerText, false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    ZVBoxUI* inner = ZKeyFuncControls::InnerBox(body, 25);
    inner->AddSpace(20);
    auto* slider = new ZSliderUI(ZSliderUI::Horizontal, true);
    slider->setObjectName(sliderName);
    slider->m_nMin = 1;
    slider->m_nMax = 5;
    // The range 1 to 5 has 4 steps between its ends. A change of the range needs this number
    // changed with it.
    slider->m_nTicks = 4;
    slider->setFixedHeight(14);
    slider->m_clrBK = Argb(ZColorCfg::dwColor_Text);
    // Insets of 6 px above and below leave a track 2 px thick in the 14 px slider.
    slider->m_rcBKInset = ZQX::RECT{10, 6, 10, 6};
    slider->m_clrFore = Argb(ZColorCfg::dwColor_Pellan);
    slider->m_clrHotFore = Argb(ZColorCfg::dwColor_Pellan);
    slider->m_rcInset = ZQX::RECT{8, 6, 8, 6};
    slider->m_szThumb = ZQX::SIZE{13, 13};
    slider->SetThumbImage(new QImage(SkinImage(QStringLiteral("dot_normal.png"))));
    slider->SetThumbImage_Hot(new QImage(SkinImage(QStringLiteral("dot_hot.png"))));
    if (disabledColour)
        slider->m_clrDisabledBK = Argb(0xFFC0C0C0);
    // Starts at the lower end of the range, the value it holds until Show sets the record's.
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
    ZKeyFuncControls::FinishPanel(panel, body, 5);
    return panel;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_PreciseMode()
{
    return SliderPanel(QStringLiteral("PreciseMode"), QStringLiteral("ZKeySettingPage_COptionUI_PreciseMode"),
                       U("精确模式"), QStringLiteral("ZKeySettingPage_ZSlider_PreciseV"), U("精确"), U("超精确"), false);
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_Scroll()
{
    return SliderPanel(QStringLiteral("Scroll"), QStringLiteral("ZKeySettingPage_COptionUI_Scroll"), U("平移/卷动"),
                       QStringLiteral("ZKeySettingPage_ZSlider_ScrollV"), U("低灵敏度"), U("高灵敏度"), true);
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_VKeyboard()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("VKeyboard"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_VKeyboard"), U("虚拟键盘"), false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    body->AddSpace(10);
    body->Add(m_Keyboards.BuildVKeyboardList_TipPanel());
    ZVBoxUI* list = m_Keyboards.BuildList();
    body->Add(list);
    // Hidden before FinishPanel measures, so the body starts with room for the tip panel but not
    // for the list. UpdateVKeyboardList fits the heights again later.
    list->hide();
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_RunApp()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("RunApp"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_RunAppPage"), U("运行程序"), false);
    panel->EnableTransmitMousePressEvent(false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    ZVBoxUI* inner = ZKeyFuncControls::InnerBox(body, 21);
    inner->AddSpace(5);
    inner->Add(LeftLabel(QString(), U("选择程序"), ZColorCfg::dwColor_TipText, 2, 0, 16));
    inner->AddSpace(5);
    ZEditUI* path =
        m_Controls.CreateEdit(QStringLiteral("ZKeySettingPage_ZEdit_AppPath"), ZColorCfg::dwColor_Text, 2, 0, 32);
    path->SetDefaultText(U("应用/文件/URL地址"), QColor::fromRgba(ZColorCfg::dwColor_TipText));
    // Replaces the margins CreateEdit has set, so it has to follow that call.
    path->SetMargins(QMargins(10, 5, 5, 5));
    // Same colour as the normal background, so hovering changes the border alone.
    path->m_clrHotBK = Argb(ZColorCfg::GetColor(QStringLiteral("Comb_BK")));
    inner->Add(path);
    inner->AddSpace(5);
    const QString browseText = U("浏览");
    // The width follows the translated text: a text of 30 px gives a button of 50 px. The
    // clickable area thus ends shortly after the words.
    ZButton* browse = ZButton::Create(QStringLiteral("ZKeySettingPage_ButtonUI_Browse"), browseText,
                                      ZColorCfg::dwColor_Pellan, 2, TextWidth(browseText, 2) + 20, 16);
    browse->m_clrHotText = Qt::white;
    browse->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_Controls.Report(browse);
    inner->Add(browse);
    inner->AddSpace(5);
    inner->setFixedHeight(inner->ItemsTotalHeight());
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

// This panel is a header with nothing to unfold. The empty body is still needed, because
// ExpandOptPanel returns early when it cannot find the body named in the header's JSON, and the
// other panels would then stay open.
ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_FixedPress()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("FixedPress"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_FixedPressPage"), U("笔压固定"), true);
    // Found by name because PanelFrame returns the panel and not the header. With no body to show,
    // the text colour marks the choice.
    if (auto* header = panel->findChild<ZOptionUI*>(QStringLiteral("ZKeySettingPage_COptionUI_FixedPressPage")))
        header->m_clrSelectedText = Argb(ZColorCfg::dwColor_Pellan);
    ZKeyFuncControls::FinishPanel(panel, ZKeyFuncControls::BodyOf(panel), 0);
    return panel;
}

ZVBoxUI* ZKeyFuncPanels::BuildSetingPanel_NoFunctionPage()
{
    // The header name must equal ZKeyFuncEdit::kNoFunctionHeader, which HeaderOf returns for
    // records without a matching kind.
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("NoFunction"),
                                           QStringLiteral("ZKeySettingPage_COptionUI_NoFunctionPage"), U("无功能"), true);
    if (auto* header = panel->findChild<ZOptionUI*>(QStringLiteral("ZKeySettingPage_COptionUI_NoFunctionPage")))
        header->m_clrSelectedText = Argb(ZColorCfg::dwColor_Pellan);
    ZKeyFuncControls::FinishPanel(panel, ZKeyFuncControls::BodyOf(panel), 0);
    return panel;
}

// ---- what is shown ----

ZControlUI* ZKeyFuncPanels::Find(const QString& name) const
{
    if (!m_pBody)
        return nullptr;
    // Takes the first widget of that name that is also a ZControlUI; others with the same name are
    // passed over. Null means not found, and the callers here then skip the control.
    for (QWidget* w : m_pBody->findChildren<QWidget*>(name)) {
        if (ZControlUI* control = ZControlUI::FromObject(w))
            return control;
    }
    return nullptr;
}

ZOptionUI* ZKeyFuncPanels::Header(const char* name) const { return qobject_cast<ZOptionUI*>(Find(QLatin1String(name))); }

void ZKeyFuncPanels::SetShown(const QString& name, bool show)
{
    // An unknown name is ignored, which lets Offer ask for a spacer for each word though some
    // panels have none with a name.
    if (ZControlUI* control = Find(name))
        control->setVisible(show);
}

void ZKeyFuncPanels::FitHeight(const QString& name)
{
    if (auto* box = qobject_cast<ZVBoxUI*>(Find(name))) {
        // The height is fixed before the relayout, so the items are placed within the new size.
        box->setFixedHeight(box->ItemsTotalHeight());
        box->Relayout();
    }
}

void ZKeyFuncPanels::Offer(const KeyFuncOffer::Offer& offer)
{
    // Panel and spacer go together; hiding the panel alone would leave its 8 px gap in the list.
    for (const auto& [word, shown] : offer.panels) {
        SetShown(Box(word), shown);
        SetShown(Space(word), shown);
    }
    SetShown(QStringLiteral("ZKeySettingPage_COptionUI_ShowEKView"), offer.keyView);
    SetShown(QStringLiteral("ZControlUI_Space_ShowEKView"), offer.keyView);
    // Only the body is fitted here. The panel around it keeps its old height until FitPanels runs.
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_ShowUIWnd_Body"));
    // offer.tools must have an entry for each tool box, in the order of kToolBoxes.
    for (size_t i = 0; i < std::size(KeyFuncOptions::kToolBoxes); ++i)
        SetShown(QLatin1String(KeyFuncOptions::kToolBoxes[i]), offer.tools[i]);
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_Tool_Body"));
}

void ZKeyFuncPanels::UpdateVKeyboardList(const QString& devKey, int index)
{
    if (!m_Keyboards.List())
        return;
    m_Keyboards.Update(devKey, index);
    // The body comes first, since the panel's height is summed from it; the other way round the
    // panel would take the old value.
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_VKeyboard_Body"));
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_VKeyboard"));
}

// Needs the list made by BuildBody. A folded panel is measured with its body hidden and keeps its
// header height, so calling this opens nothing.
void ZKeyFuncPanels::FitPanels()
{
    // An open panel follows the new height of its body.
    for (const char* word : kAllPanels)
        FitHeight(Box(word));
    m_pBody->Relayout();
}

// ---- values ----

void ZKeyFuncPanels::SelectValue(const Item* items, size_t count, int value)
{
    for (size_t i = 0; i < count; ++i) {
        // Each option is set, not just the matching one, so a value that no item has clears the
        // selection left by an earlier record.
        if (auto* option = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name))))
            option->Selected(items[i].value == value, false);
    }
}

int ZKeyFuncPanels::SelectedValue(const Item* items, size_t count) const
{
    for (size_t i = 0; i < count; ++i) {
        auto* option = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name)));
        if (option && option->IsSelected())
            return items[i].value;
    }
    // Nothing selected reads as 0, the same result as a selected item whose value is 0.
    return 0;
}

void ZKeyFuncPanels::TickBits(const Item* items, size_t count, int bits)
{
    for (size_t i = 0; i < count; ++i) {
        // With items of 1, 2 and 4, bits of 5 tick the first and third and clear the second. An
        // item of value 0 would stay unticked.
        if (auto* box = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name))))
            box->Selected((bits & items[i].value) != 0, false);
    }
}

int ZKeyFuncPanels::TickedBits(const Item* items, size_t count) const
{
    int bits = 0;
    for (size_t i = 0; i < count; ++i) {
        auto* box = qobject_cast<ZOptionUI*>(Find(QLatin1String(items[i].name)));
        // Builds the mask from the boxes alone: a bit that no item carries is lost when a record
        // goes through Show and back through Read.
        if (box && box->IsSelected())
            bits |= items[i].value;
    }
    return bits;
}

void ZKeyFuncPanels::Show(const sUIShortkeyInfo& record)
{
    using namespace KeyFuncOptions;
    // Every kind's values are loaded, not just those of the record's own kind, so the user finds
    // them when opening another panel. The key combination is shown separately, by ZKeyComboInput.
    SelectValue(kMouse, std::size(kMouse), record.MouseKeyFun);
    TickBits(kModifiers, std::size(kModifiers), record.ModifyKeyForMouse);
    SelectValue(kTools, std::size(kTools), record.ToolFun);
    SelectValue(kMedia, std::size(kMedia), record.Multimedia);
    SelectValue(kShow, std::size(kShow), record.ShowFunc);
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_PreciseV"))))
        slider->SetValue(record.PreciseV, false);
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_ScrollV"))))
        slider->SetValue(record.ScrollV, false);
    if (auto* path = qobject_cast<ZEditUI*>(Find(QStringLiteral("ZKeySettingPage_ZEdit_AppPath"))))
        path->SetText(record.AppPath, false);
}

void ZKeyFuncPanels::Read(sUIShortkeyInfo& r) const
{
    using namespace KeyFuncOptions;
    // The values are read whichever header is selected, hidden controls included. EKFunc is left
    // alone; the caller gets the kind from SelectedFunc.
    r.MouseKeyFun = SelectedValue(kMouse, std::size(kMouse));
    r.ModifyKeyForMouse = static_cast<uint16_t>(TickedBits(kModifiers, std::size(kModifiers)));
    r.ToolFun = SelectedValue(kTools, std::size(kTools));
    r.Multimedia = SelectedValue(kMedia, std::size(kMedia));
    r.ShowFunc = SelectedValue(kShow, std::size(kShow));
    // Without its control the field keeps what the record held, whereas the option values above
    // become 0 when their controls are absent.
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_PreciseV"))))
        r.PreciseV = slider->GetValue();
    if (auto* slider = qobject_cast<ZSliderUI*>(Find(QStringLiteral("ZKeySettingPage_ZSlider_ScrollV"))))
        r.ScrollV = slider->GetValue();
    if (auto* path = qobject_cast<ZEditUI*>(Find(QStringLiteral("ZKeySettingPage_ZEdit_AppPath"))))
        r.AppPath = path->GetText();
}

uint32_t ZKeyFuncPanels::SelectedFunc() const
{
    for (const ZKeyFuncEdit::Header& h : ZKeyFuncEdit::Headers()) {
        // BuildBody makes no text panel, so this kind cannot be picked here and its table entry is
        // passed over.
        if (h.func == sUIShortkeyInfo::Func_Text)
            continue;
        ZOptionUI* header = Header(h.name);
        if (header && header->IsSelected())
            return h.func;
    }
    // The plugin header is not in Headers() and is asked for separately, after the others. The
    // result is 0 when the no-function header or none at all is selected.
    ZOptionUI* plugin = Header(ZKeyFuncEdit::kPluginHeader);
    return plugin && plugin->IsSelected() ? static_cast<uint32_t>(sUIShortkeyInfo::Func_Plugin) : 0u;
}
