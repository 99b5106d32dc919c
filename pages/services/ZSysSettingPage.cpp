/*
 * Builds the program settings page in code and keeps its controls in step with the stored
 * settings. The constructor runs Build(), which stacks blocks for version, language, hot keys and
 * autostart in a scrolling box; later updates find most controls again by object name. The
 * language list stays empty until InitUIStatu() runs, which OnCmd() triggers on
 * "UpdateSysSettingPage". Choices are written to ZSystemSetting as soon as they are made, while a
 * new language shows a tip that it needs a restart. Answers to an update check are taken only if
 * they carry this page's own number.
 */
#include "pages/services/ZSysSettingPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZLangMng.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZSystemSetting.h"
#include "settings/catalog/IDevCfg.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZListUI.h"
#include "skin/ZScrollBarUI.h"

#include <QVBoxLayout>

using namespace ZPageParts;

namespace {

// "Current Version: 1.0.1.31": a space after the colon where the label is
// translated, none after the Chinese source ("当前版本:1.0.1.31").
QString CurrentVersionText()
{
    const QString label = ZTextConvert::Text(QStringLiteral("当前版本"));
    const QString colon = label == QStringLiteral("当前版本") ? QStringLiteral(":") : QStringLiteral(": ");
    return label + colon + ZSysSettingPage::AppVersion();
}

// These names link the building code to the later updates. If the two sides stop matching,
// findChild() returns null and the update is skipped without any message.
const char* const kContentBox = "ZSysSettingPage_ZVBoxUI_Content";
const char* const kSubClose = "ZSysSettingPage_ZButtonUI_SubClose";
const char* const kAppVersion = "ZSysSettingPage_ZLableUI_AppVersion";
const char* const kVersionStatus = "ZSysSettingPage_ZLableUI_VersionStatu";
const char* const kCheckUpdate = "ZSysSettingPage_ZButtonUI_CheckUpdate";
const char* const kLangTip = "ZSysSettingPage_ZLableUI_LangTip";
const char* const kLangItem = "ZSysSettingPage_COptionUI_Langitem";
const char* const kStartUp = "ZSysSettingPage_ZOptionUI_StartUp";

// The line under the version that says what the update check found.
constexpr int kStatusGap = 4;
// BuildBody() takes this height and the gap off the 40 pixels below the version block, so their
// sum has to stay at or below 40.
constexpr int kStatusHeight = 20;

ZHBoxUI* Row(int height)
{
    auto* row = new ZHBoxUI;
    row->setFixedHeight(height);
    return row;
}

// A block's fixed height is the sum of its children.
ZVBoxUI* Fit(ZVBoxUI* block)
{
    // Call this after the last child has been added; a child added later is not counted in the
    // height.
    block->setFixedHeight(block->ItemsTotalHeight());
    return block;
}

void Separator(ZVBoxUI* block)
{
    block->AddHLine(0x616061, 0, 0, 1);
    block->AddHLine(0x7B7A7A, 0, 0, 1);
}

QString Restart() { return "(" + ZTextConvert::Text(QStringLiteral("重启软件后生效")) + ")"; }

// A restart tip: elided at the right, its text as tool tip.
ZLabelUI* Tip(const QString& name, int font, int height)
{
    const QString text = Restart();
    // The extra 5 pixels keep the text from being elided at its normal size.
    ZLabelUI* tip = LeftLabel(name, text, ZColorCfg::dwColor_Text, font, TextWidth(text, font) + 5, height);
    tip->m_bElideText = true;
    tip->setToolTip(text);
    return tip;
}

} // namespace

ZSysSettingPage::ZSysSettingPage(QWidget* parent) : ZControlUI(parent)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    Build();
}

ZSysSettingPage::~ZSysSettingPage() = default;

// Meant to run once, from the constructor: it installs the page's layout, and Qt does not accept a
// second layout on a widget that already has one.
ZBoxUI* ZSysSettingPage::Build()
{
    auto* holder = new ZVBoxUI;
    holder->Add(BuildBody());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 5);
    layout->addWidget(holder);
    return holder;
}

ZBoxUI* ZSysSettingPage::BuildBody()
{
    auto* body = new ZHBoxUI;
    body->SetInset(ZQX::RECT(95, 0, 0, 0));
    m_pBody = body;

    auto* panel = new ZVBoxUI;
    panel->setFixedSize(749, 555);
    panel->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    panel->m_clrBorder = QColor(0x4A, 0x4A, 0x4A);
    panel->m_szRound = ZQX::SIZE(5, 5);
    body->Add(panel);

    // A thin white veil, 26 of 255 or about a tenth opaque, under the panel's contents. It floats
    // at a fixed position, is lowered beneath its siblings and lets mouse events through, so it
    // neither shifts nor covers nor blocks the controls.
    auto* layer = new ZControlUI;
    layer->setFixedSize(749, 555);
    layer->m_clrBK = QColor(255, 255, 255, 26);
    layer->m_szRound = ZQX::SIZE(5, 5);
    layer->SetFloat(true);
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    panel->Add(layer);
    layer->SetFixedXY(ZQX::POINT(0, 0));
    layer->lower();

    panel->Add(Build_SubTitleBar());

    auto* content = new ZVBoxUI;
    // ScrollToTop() finds the box by this name.
    content->setObjectName(kContentBox);
    content->setFixedSize(738, 495);
    content->EnableScroll(true, false);
    // Insets of 84 and 85 leave 738 - 84 - 85 = 569 pixels for the blocks.
    content->SetInset(ZQX::RECT(84, 0, 85, 0));
    // Asked for after EnableScroll(), and the styling is skipped when the box has no bar.
    if (ZScrollBarUI* bar = content->GetScrollBar()) {
        bar->setFixedWidth(12);
        bar->m_clrThumb = ZScrollBarUI::AccentThumb();
        bar->m_szThumbRound = ZQX::SIZE(5, 5);
    }
    content->Add(Build_Version());
    content->AddSpace(13);
    // The check's answer takes its room from the space below.
    content->AddSpace(40 - kStatusGap - kStatusHeight);
    content->Add(Build_Lang());
    content->AddSpace(21);
    content->Add(Build_HotKey());
    content->AddSpace(40);
    content->Add(Build_Support());
    panel->Add(content);
    return body;
}

ZBoxUI* ZSysSettingPage::Build_SubTitleBar()
{
    // The title bar's 55 and the content's 495 add up to 550 of the panel's 555 pixels.
    ZHBoxUI* bar = Row(55);
    bar->AddStretch();
    ZButton* close = ZButton::Create(kSubClose, QString(), 0, 4, 24, 24);
    SetNormal(*close, QStringLiteral("close_normal.png"));
    SetHot(*close, QStringLiteral("close_hotR.png"));
    connect(close, &ZButton::Clicked, this, &ZSysSettingPage::OnBtnClicked);
    bar->Add(close);
    return bar;
}

ZBoxUI* ZSysSettingPage::Build_Version()
{
    auto* block = new ZVBoxUI;
    ZHBoxUI* about = Row(34);
    about->AddSpace(19);
    const QString title = ZTextConvert::Text(QStringLiteral("关于")) + QStringLiteral(" Pellan Tablet");
    about->Add(CreateLab(QString(), title, ZColorCfg::dwColor_Text, 5, TextWidth(title, 5), 20));
    const QString rights = QStringLiteral("© 2026 Pellan Digital ") + ZTextConvert::Text(QStringLiteral("版权所有"));
    ZLabelUI* notice = CreateLab(QString(), rights, ZColorCfg::dwColor_Text, 2, 0, 15);
    notice->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    about->Add(notice);
    about->AddSpace(28);
    block->Add(about);
    Separator(block);
    block->AddSpace(13);
    block->AddSpace(11);
    // The version and the check's button; under them, across the row, what
    // the last check the user started found (its answers are longer than
    // the room beside the button).
    ZHBoxUI* version = Row(24);
    version->AddSpace(19);
    const QString current = CurrentVersionText();
    version->Add(CreateLab(kAppVersion, current, ZColorCfg::dwColor_TipText, 4, TextWidth(current, 4) + 5, 24));
    version->AddStretch();
    const QString check = ZTextConvert::Text(QStringLiteral("检查更新"));
    // Measured in font 5 because CreateBtn() draws in font 5; a change there has to be made here
    // as well. The added 24 leaves room around the text.
    version->Add(CreateBtn(kCheckUpdate, check, TextWidth(check, 5) + 24, 24));
    version->AddSpace(28);
    block->Add(version);
    block->AddSpace(kStatusGap);
    ZHBoxUI* answer = Row(kStatusHeight);
    answer->AddSpace(19);
    // Starts out empty; OnCmd() writes the result when an answer to this page's own check arrives.
    answer->Add(CreateLab(kVersionStatus, QString(), ZColorCfg::dwColor_TipText, 4, 0, kStatusHeight));
    answer->AddSpace(28);
    block->Add(answer);
    return Fit(block);
}

ZBoxUI* ZSysSettingPage::Build_Lang()
{
    auto* block = new ZVBoxUI;
    ZHBoxUI* head = Row(18);
    head->AddSpace(19);
    const QString lang = QStringLiteral("语言");
    head->Add(CreateLab(QString(), lang, ZColorCfg::dwColor_Text, 5, TextWidth(lang, 5) + 5, 18));
    ZLabelUI* tip = Tip(kLangTip, 35, 18);
    head->Add(tip);
    // Hidden until the chosen language differs from the running one; ShowTip() then finds it by
    // name.
    tip->hide();
    head->AddStretch();
    block->Add(head);
    block->AddSpace(12);

    auto* combo = new ZCombUI;
    m_pCombLanguage = combo;
    combo->setFixedSize(504, 27);
    combo->m_rcMargin = ZQX::RECT(19, 0, 0, 0);
    // Shown only until InitComb_Language() selects an entry from the real list.
    combo->SetText(QStringLiteral("简体中文"));
    combo->m_rcTextInset = ZQX::RECT(15, 0, 0, 0);
    combo->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    combo->m_nFontID = 4;
    combo->m_clrText = ZGDI::RGBColor(ZColorCfg::dwColor_Text);
    combo->m_clrHotText = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
    combo->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    combo->m_clrBorder = SkinColor("Field_BD");
    combo->m_clrHotBorder = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
    combo->m_szRound = ZQX::SIZE(5, 5);
    // The same rectangle is used for all four arrow pictures, so the arrow stays in place when the
    // list opens or the mouse moves over it.
    const QString dest = QStringLiteral("dest='-34,2,-10,26' ");
    SetNormal(*combo, QStringLiteral("comb_down.png"), dest);
    SetHot(*combo, QStringLiteral("combhot_down.png"), dest);
    combo->SetExpandImage(SkinImage(QStringLiteral("comb_up.png")), dest);
    combo->SetExpandHotImage(SkinImage(QStringLiteral("combhot_up.png")), dest);
    ZListUI& list = combo->GetList();
    list.SetInset(ZQX::RECT(5, 5, 5, 5));
    list.m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    list.m_clrBorder = ZGDI::RGBColor(ZColorCfg::GetColor(QStringLiteral("Comb_ListBD")));
    list.m_clrBK = ZGDI::RGBColor(ZColorCfg::GetColor(QStringLiteral("Comb_ListBK")));
    list.m_szRound = ZQX::SIZE(5, 5);
    // InitComb_Language() adds entries 41 high, so seven of them, 287 pixels, fit before the list
    // has to scroll.
    list.m_nMaxDropHeight = 300;
    // The popup belongs to the page rather than to this block; as a child of the block it would be
    // clipped at the block's fixed height.
    combo->m_pPopupParent = this;
    connect(combo, &ZCombUI::ItemSelected, this, &ZSysSettingPage::OnItemSelected);
    block->Add(combo);

    block->AddSpace(38);
    Separator(block);
    return Fit(block);
}

ZBoxUI* ZSysSettingPage::Build_Support()
{
    auto* block = new ZVBoxUI;
    ZHBoxUI* row = Row(20);
    row->AddSpace(19);
    row->Add(CreateLab(QString(), QStringLiteral("开机自启动"), ZColorCfg::dwColor_Text, 5, 0, 20));
    // The option's state is not read here; InitOpt() sets it from the stored setting.
    row->Add(CreateOpt(kStartUp, QString(), QString()));
    block->Add(row);
    Separator(block);
    return Fit(block);
}

ZLabelUI* ZSysSettingPage::CreateLab(const QString& name, const QString& text, unsigned colour, int font, int width,
                                     int height)
{
    return LeftLabel(name, text, colour, font, width, height);
}

// Options made here report to OnSelectChanged(), which tells them apart by object name. A new
// option therefore needs its own name and a branch there.
ZOptionUI* ZSysSettingPage::CreateOpt(const QString& name, const QString& text, const QString& group)
{
    ZOptionUI* option = ZOptionUI::Create(name, text, Qt::black, 4, 38, 19, group);
    SetNormal(*option, QStringLiteral("check_normal.png"));
    SetSelected(*option, QStringLiteral("check_selected.png"));
    SetHot(*option, QStringLiteral("check_hot.png"));
    option->SetSelectedHotImage(SkinImage(QStringLiteral("check_selectedhot.png")), QString());
    option->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(option, &ZOptionUI::SelectChanged, this, &ZSysSettingPage::OnSelectChanged);
    return option;
}

ZButton* ZSysSettingPage::CreateBtn(const QString& name, const QString& text, int width, int height)
{
    ZButton* button = ZButton::Create(name, text, ZColorCfg::dwColor_Text, 5, width, height);
    connect(button, &ZButton::Clicked, this, &ZSysSettingPage::OnBtnClicked);
    // A frame of the skin's fields: the button has no ground of its own.
    button->m_clrBK = Qt::transparent;
    button->m_clrHotBK = SkinColor("Btn_HotBK");
    button->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    button->m_clrBorder = SkinColor("Field_BD");
    button->m_clrHotBorder = SkinColor("Field_BD");
    button->m_szRound = ZQX::SIZE(10, 10);
    return button;
}

// Gives a box's scroll bar the same look as the content box has. A null box, or one without a bar,
// is left alone.
void ZSysSettingPage::InitScrollbar(ZBoxUI* box)
{
    if (ZScrollBarUI* bar = box ? box->GetScrollBar() : nullptr) {
        bar->setFixedWidth(12);
        bar->m_clrThumb = ZScrollBarUI::AccentThumb();
        bar->m_szThumbRound = ZQX::SIZE(5, 5);
    }
}

void ZSysSettingPage::ScrollToTop()
{
    if (auto* content = findChild<ZVBoxUI*>(kContentBox))
        content->VScrollTo(0);
}

// Reads the version once and keeps it for the rest of the run. An empty result is not kept, so the
// next call asks again.
QString ZSysSettingPage::AppVersion()
{
    static QString version;
    if (version.isEmpty())
        version = AppConfig::GetVersion();
    return version;
}

void ZSysSettingPage::OnCmd(QString name, sCmdParam& param)
{
    // Reloads the languages, the options and the version text from their sources; building the
    // page alone does not do this.
    if (name == QLatin1String("UpdateSysSettingPage")) {
        InitUIStatu();
        return;
    }
    const bool answer = name == QLatin1String("AppNotNeedUpdate") || name == QLatin1String("AppNeedUpdate");
    // Others can start an update check too, and their answers arrive under the same command names.
    // The sender number keeps this page from showing the result of a check it did not ask for.
    if (answer) {
        // Identity() is an address, never the absent 0.
        if (ZJson::ExactInt64(param.vParam, "SenderID") != Identity())
            return;
        if (name == QLatin1String("AppNeedUpdate")) {
            OnAppNeedUpdate(param.vParam);
        } else if (auto* status = findChild<ZLabelUI*>(kVersionStatus)) {
            // A server that never answered may well have a newer version.
            const bool reached = !param.vParam.isObject() || !param.vParam["Reached"].isBool()
                || param.vParam["Reached"].asBool();
            // Only an explicit false in "Reached" gives the cannot-connect text. A missing object,
            // a missing field or a value that is no boolean counts as reached.
            status->SetText(reached ? QStringLiteral("软件已是最新版本") : QStringLiteral("无法连接到更新服务器"));
        }
    } else if (name == QLatin1String("ShowAppNeedUpdateDot")) {
        if (auto* dot = findChild<ZControlUI*>(QStringLiteral("ZSysSettingPage_ZControlUI_RedDot")))
            dot->show();
    }
}

// Brings the controls in line with the current tablet and the stored settings. The language reset
// has to come first, because the list and the version label below read the current language.
void ZSysSettingPage::InitUIStatu()
{
    const sTabletInfo dev = DevInterface::GetCurTabletInfo();
    const int mask = IDevCfg::GetLangs(dev.sDevType);
    // Each language is one bit of the mask. A mask of 4 has a single bit and leaves no choice, so
    // that language is applied right away; a mask of 6 has two, and the user decides.
    if (ZGlobal::BitCount(static_cast<unsigned>(mask)) == 1)
        ZLangMng::ResetText(mask);
    std::vector<sLang> languages;
    ZTextConvert::GetLangList(mask, languages);
    InitComb_Language(m_pCombLanguage, languages);
    InitOpt();
    if (auto* version = findChild<ZLabelUI*>(kAppVersion)) {
        version->SetText(CurrentVersionText());
        // The width was fixed when the label was built. The text may be longer in another
        // language, so it is measured again with the same font and the same 5 pixels extra.
        version->setFixedWidth(TextWidth(version->m_strText, 4) + 5);
    }
}

// Refills the list and decides which entry to show. As long as a fitting entry exists, the stored
// setting is only read, so refreshing the page does not change the user's choice.
void ZSysSettingPage::InitComb_Language(ZCombUI* combo, const std::vector<sLang>& languages)
{
    if (!combo)
        return;
    combo->RemoveAll();
    if (ZScrollBarUI* bar = combo->GetList().GetVScrollBar())
        bar->setFixedWidth(20);
    // The running language is the one the texts use now, the stored one is the setting. They
    // differ while a choice waits for the restart.
    const QString running = ZTextConvert::GetCurLangName().trimmed();
    const QString stored = ZSystemSetting::GetLanguage().trimmed();
    const QString group = QStringLiteral("Group_Language");
    // -1 means not found. The tests for a negative index below make the first match win if a name
    // occurs twice.
    int storedIndex = -1, runningIndex = -1;
    for (size_t i = 0; i < languages.size(); ++i) {
        const sLang& l = languages[i];
        ZOptionUI* item = ZOptionUI::Create(kLangItem, l.ShowName, ZGDI::RGBColor(ZColorCfg::dwColor_Text), 2, 0, 28, group);
        // OnItemSelected() stores this name; the text on display, ShowName, is for the user only.
        item->m_strUserData = l.LangName;
        item->m_nUserData = static_cast<qint64>(i);
        item->m_clrHotText = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
        item->m_clrSelectedText = item->m_clrHotText;
        item->m_clrSelectedHotText = item->m_clrHotText;
        item->m_clrHotBorder = item->m_clrHotText;
        item->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
        // The border keeps its one pixel but is invisible at rest and when selected; only the
        // entry under the mouse shows a coloured one.
        item->m_clrBorder = Qt::transparent;
        item->m_clrSelectedBorder = Qt::transparent;
        item->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        item->m_rcTextInset = ZQX::RECT(14, 0, 0, 0);
        // The list was emptied above, so an entry's position equals i, which SelectItem() depends
        // on below.
        combo->AddItem(item, 41, true);
        if (storedIndex < 0 && !stored.isEmpty() && l.LangName.compare(stored, Qt::CaseInsensitive) == 0)
            storedIndex = static_cast<int>(i);
        if (runningIndex < 0 && l.LangName.compare(running, Qt::CaseInsensitive) == 0)
            runningIndex = static_cast<int>(i);
    }
    // With no languages there is no entry 0 for the fallback at the end to select.
    if (languages.empty())
        return;
    // A stored choice, pending or applied, is shown as it is and nothing is
    // written, so a choice waiting for the restart is not reverted; so is the
    // running language while nothing is stored.
    const int shown = stored.isEmpty() ? runningIndex : storedIndex;
    if (shown >= 0) {
        combo->SelectItem(shown, false);
        // Example: "de" stored and "en" running, both offered. The list shows "de", nothing is
        // written, and the restart tip appears. With nothing stored, "en" is shown without a tip.
        ShowTip(kLangTip, !stored.isEmpty() && running != stored);
        update();
        return;
    }
    // The stored language is not offered: the running one, else the first, is chosen and stored.
    combo->SelectItem(runningIndex >= 0 ? runningIndex : 0, true);
}

// Stores the chosen language but does not switch the running texts; the tip tells the user that a
// restart is needed.
void ZSysSettingPage::OnItemSelected(ZCombUI* combo, int index)
{
    if (!combo || combo != m_pCombLanguage)
        return;
    combo->ExpandList(false);
    // The cast gives null when the index leads to no option, and then nothing is stored.
    auto* item = qobject_cast<ZOptionUI*>(combo->GetItemAt(index));
    if (!item)
        return;
    item->Selected(true, false);
    ZSystemSetting::SetLanguage(item->m_strUserData);
    // The setting is read back after the write, so the tip follows what is really stored. Choosing
    // the running language again hides it.
    ShowTip(kLangTip, ZTextConvert::GetCurLangName() != ZSystemSetting::GetLanguage());
    update();
}

void ZSysSettingPage::ShowTip(const QString& name, bool show)
{
    if (auto* tip = findChild<ZLabelUI*>(name))
        tip->setVisible(show);
}

// Copies the stored settings into the options. The false passed to Selected() keeps this quiet, so
// loading a setting does not come back through OnSelectChanged() as a user's change. Options that
// are not on the page are skipped.
void ZSysSettingPage::InitOpt()
{
    if (auto* start = findChild<ZOptionUI*>(kStartUp))
        start->Selected(ZSystemSetting::IsBootAutomatically(), false);
    if (auto* opt = findChild<ZOptionUI*>(QStringLiteral("ZSysSettingPage_ZOptionUI_AutoUpdate")))
        opt->Selected(ZSystemSetting::IsAutoInstallUpdate(), false);
    if (auto* opt = findChild<ZOptionUI*>(QStringLiteral("ZSysSettingPage_ZOptionUI_ShareData")))
        opt->Selected(ZSystemSetting::IsShareAndCheckData(), false);
    // Skin 0 selects the light option, any other value the dark one.
    const bool light = ZSystemSetting::GetSkin() == 0;
    if (auto* opt = findChild<ZOptionUI*>(QString::fromLatin1(light ? "Skin_Light" : "Skin_Dark")))
        opt->Selected(true, false);
}

// Writes a changed option to its setting at once. The switches store both on and off, while a skin
// option acts only when it is turned on, since the one being left needs no action.
void ZSysSettingPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    const QString name = option->objectName();
    const bool on = option->IsSelected();
    if (name == QLatin1String(kStartUp))
        ZSystemSetting::SetBootAutomatically(on);
    else if (name == QLatin1String("ZSysSettingPage_ZOptionUI_AutoUpdate"))
        ZSystemSetting::SetAutoInstallUpdate(on);
    else if (name == QLatin1String("ZSysSettingPage_ZOptionUI_ShareData"))
        ZSystemSetting::SetShareAndCheckData(on);
    else if (on && (name == QLatin1String("Skin_System") || name == QLatin1String("Skin_Light")
                    || name == QLatin1String("Skin_Dark")))
        OnSetSkin(name);
}

// Only announces the wish to close; whoever handles "SettingClose" has to act on it.
void ZSysSettingPage::OnSubClose() { ZCmd::PostCmd(QStringLiteral("SettingClose"), sCmdParam(0, 0, Json::Value())); }
