#include "pages/keys/ZDialSettingPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"
#include "model/IMainWnd.h"
#include "model/ZPageParts.h"
#include "model/ZSystemSetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZListUI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"
#include "skin/ZUI.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <QFontMetrics>
#include <QMouseEvent>

using namespace ZPageParts;

ZDialSettingPage* ZDialSettingPage::m_pInstance = nullptr;

namespace {

const QString kOK = QStringLiteral("ZDialSettingPage_OK");
const QString kCancel = QStringLiteral("ZDialSettingPage_Cancel");
const QString kReverse = QStringLiteral("ZDialSettingPage_COptionUI_Reverse");
const QString kSlider = QStringLiteral("ZDialSettingPage_ZSliderUI_Sensibility");
const QString kTitle = QStringLiteral("ZDialSettingPage_ZLableUI_Title");
const QString kGroupItem = QStringLiteral("ZDialSettingPage_COptionUI_Group%1");
const QString kGroupOptions = QStringLiteral("Group_MKey");
const QString kComboArrow = QStringLiteral("dest='-34,12,-10,36' ");
const int kTitleHeight = 53;
const int kCollapsed = 48;
const int kAnimMs = 300;

// The skin's colours of the pop-up: panels and the hover behind items.
QColor PanelColour() { return QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK); }
QColor HoverColour() { return QColor::fromRgba(ZColorCfg::dwColor_SwitchOptHotBK); }

// Header of each function class, in the order the commit tests them.
struct ClassHeader {
    const char* header;
    int cls;
    const char* app;
};
const ClassHeader kHeaders[] = {
    {"ZDialSettingPage_COptionUI_DefaultPage", sMuxFunc_Pellan::Class_Default, nullptr},
    {"ZDialSettingPage_COptionUI_KeyBordPage", sMuxFunc_Pellan::Class_Custom, nullptr},
    {"ZDialSettingPage_COptionUI_MouseKeyPage", sMuxFunc_Pellan::Class_Mouse, nullptr},
    {"ZDialSettingPage_COptionUI_MultimediaPage", sMuxFunc_Pellan::Class_Multimedia, nullptr},
    {"ZDialSettingPage_COptionUI_NoFunctionPage", sMuxFunc_Pellan::Class_None, nullptr},
    {"ZDialSettingPage_COptionUI_PhotoshopPage", sMuxFunc_Pellan::Class_AppQuickFuncs, "Photoshop"},
    {"ZDialSettingPage_COptionUI_LigtroomPage", sMuxFunc_Pellan::Class_AppQuickFuncs, "Lightroom"},
    {"ZDialSettingPage_COptionUI_PremierePage", sMuxFunc_Pellan::Class_AppQuickFuncs, "Premiere Pro"},
    {"ZDialSettingPage_COptionUI_ClipStudioPaintPage", sMuxFunc_Pellan::Class_AppQuickFuncs, "Clip Studio Paint"},
    {"ZDialSettingPage_COptionUI_TVPaintAnimationPage", sMuxFunc_Pellan::Class_AppQuickFuncs, "TVPaint Animation"},
};

QString TitleOf(uint32_t type)
{
    switch (type) {
    case sUIMKeyInfo::Type_TouchStrip: return QStringLiteral("滑动条设置");
    case sUIMKeyInfo::Type_TouchRing: return QStringLiteral("滑动环设置");
    case sUIMKeyInfo::Type_Dial: return QStringLiteral("Dial设置");
    case sUIMKeyInfo::Type_Scroller: return QStringLiteral("Scroller设置");
    default: return QString();
    }
}

// Object name of a header's panel ("Pannel") or body ("Body").
QString PanelPart(const ZOptionUI* header, const char* part) { return ZJson::String(header->m_vUserData, part); }

const QString kItemImage = QStringLiteral("dest='-35,6,-11,30' ");

// Normal, hot, selected and selected-hot pictures of an option; null skips one.
void SetStateImages(sProperty_UI& option, std::array<const char*, 4> files, const QString& at)
{
    if (files[0])
        SetNormal(option, QString::fromLatin1(files[0]), at);
    if (files[1])
        SetHot(option, QString::fromLatin1(files[1]), at);
    if (files[2])
        SetSelected(option, QString::fromLatin1(files[2]), at);
    if (files[3])
        option.SetSelectedHotImage(SkinImage(QString::fromLatin1(files[3])), at);
}

// A grey rounded panel of the settings above the groups; presses inside
// never start a drag.
ZVBoxUI* SettingPanel(ZQX::RECT inset)
{
    auto* panel = new ZVBoxUI;
    panel->EnableTransmitMousePressEvent(false);
    panel->m_clrBK = PanelColour();
    panel->m_szRound = ZQX::SIZE{10, 10};
    panel->SetInset(inset);
    return panel;
}

} // namespace

ZDialSettingPage* ZDialSettingPage::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZDialSettingPage(nullptr);
    return m_pInstance;
}

void ZDialSettingPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

ZDialSettingPage::ZDialSettingPage(QWidget* parent) : ZControlUI(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Popup);
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(370, 578);
    setAttribute(Qt::WA_TranslucentBackground, true);
    ZUI::SetWidgetBackColor(this, Qt::transparent);
    setAutoFillBackground(true);

    m_strHeaderGroup = QStringLiteral("ZDialSettingPage:") + ZStrCoding::LongToStr(reinterpret_cast<qintptr>(this));
    connect(&m_Tween, &ZHeightTween::Stepped, this, &ZDialSettingPage::OnAnimStep);
    connect(&m_Tween, &ZHeightTween::TimeIsUp, this, &ZDialSettingPage::FinishAnimation);
    Build();
}

ZDialSettingPage::~ZDialSettingPage()
{
    FinishAnimation();
    StopFilter();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// --- Building ---------------------------------------------------------------

void ZDialSettingPage::Build()
{
    auto* outer = new ZVBoxUI;
    outer->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SettingPageBK);
    outer->m_szRound = ZQX::SIZE{4, 4};
    outer->SetInset(ZQX::RECT{14, 18, 5, 10});
    outer->Add(BuildTopBar());
    outer->Add(BuildBody());
    ZUI::SetShadowEffect(outer, ZColorCfg::GetColor(QStringLiteral("Shadow")));

    auto* layout = new ZVBox;
    layout->setContentsMargins(5, 5, 5, 5);
    layout->Add(outer);
    setLayout(layout);
}

ZHBoxUI* ZDialSettingPage::BuildTopBar()
{
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(52);
    bar->Add(LeftLabel(kTitle, QStringLiteral("Dial设置"), ZColorCfg::dwColor_Text, 36, 0, 52));
    return bar;
}

ZVBoxUI* ZDialSettingPage::BuildBody()
{
    m_pBody = new ZVBoxUI;
    m_pBody->setObjectName(QStringLiteral("ZDialSettingPage_ZVBox_Body"));
    m_pBody->EnableScroll(true, false);
    m_pBody->EnableTransmitMousePressEvent(false);
    auto add = [this](ZControlUI* c) {
        m_pBody->Add(c);
        m_pBody->AddSpace(12);
    };
    add(BuildSetingPanel_Reverse());
    add(BuildSetingPanel_Sensibility());
    ZControlUI* line = m_pBody->AddHLine(0, 0, 0, 1);
    line->m_clrBK = QColor::fromRgba(g_nSkinType == 0 ? 0x66FFFFFF : 0xFF333333);
    m_pBody->AddSpace(12);
    add(BuildSetingPanel_Group());
    add(BuildSetingPanel_Default());
    add(BuildSetingPanel_Keyboard());
    add(BuildSetingPanel_Mouse());
    add(BuildSetingPanel_Multimedia());
    add(BuildSetingPanel_Photoshop());
    add(BuildSetingPanel_Ligtroom());
    add(BuildSetingPanel_Premiere());
    add(BuildSetingPanel_ClipStudioPaint());
    add(BuildSetingPanel_TVPaintAnimation());
    add(BuildSetingPanel_NoFunctionPage());
    return m_pBody;
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Reverse()
{
    ZVBoxUI* panel = SettingPanel(ZQX::RECT{14, 7, 14, 7});
    panel->Add(CreateSwitch(kReverse, QStringLiteral("反向"), QStringLiteral("反转Dial/Touch键值在不同方向上的功能")));
    panel->setFixedHeight(panel->ItemsTotalHeight());
    return panel;
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Sensibility()
{
    ZVBoxUI* panel = SettingPanel(ZQX::RECT{14, 14, 14, 14});
    panel->Add(LeftLabel(QString(), QStringLiteral("灵敏度"), ZColorCfg::dwColor_Text, 5, 0, 20));
    panel->AddSpace(20);

    auto* slider = new ZSliderUI(ZSliderUI::Horizontal, true);
    slider->setObjectName(kSlider);
    slider->m_nMin = 1;
    slider->m_nMax = 3;
    slider->m_nTicks = 2;
    slider->setFixedHeight(14);
    slider->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SliderBK);
    slider->m_rcInset = ZQX::RECT{10, 6, 10, 6};
    slider->m_clrFore = slider->m_clrHotFore = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    slider->m_szThumb = ZQX::SIZE{12, 12};
    slider->SetThumbImage(new QImage(SkinImage(QStringLiteral("dot_normal.png"))));
    slider->SetThumbImage_Hot(new QImage(SkinImage(QStringLiteral("dot_hot.png"))));
    slider->SetValue(1, false);
    panel->Add(slider);

    auto* scale = new ZHBoxUI;
    scale->setFixedHeight(20);
    scale->SetInset(ZQX::RECT{8, 0, 10, 0});
    ZLabelUI* normal = LeftLabel(QString(), QStringLiteral("正常"), ZColorCfg::dwColor_TipText, 2, 0, 20);
    ZLabelUI* high = LeftLabel(QString(), QStringLiteral("高灵敏度"), ZColorCfg::dwColor_TipText, 2, 0, 20);
    high->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scale->Add(normal);
    scale->Add(high);
    panel->Add(scale);
    panel->setFixedHeight(panel->ItemsTotalHeight());
    return panel;
}

ZCombUI* ZDialSettingPage::BuildSetingPanel_Group()
{
    m_pCombGroup = new ZCombUI;
    m_pCombGroup->setObjectName(QStringLiteral("ZDialSettingPage_ZCombUI_Group"));
    m_pCombGroup->setFixedHeight(48);
    m_pCombGroup->m_pPopupParent = this;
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
    UpdateCombImg_Group(m_pCombGroup);
    connect(m_pCombGroup, &ZCombUI::ItemSelected, this, &ZDialSettingPage::OnItemSelected);
    return m_pCombGroup;
}

// --- Control kinds ----------------------------------------------------------

ZHBoxUI* ZDialSettingPage::CreateSwitch(const QString& name, const QString& title, const QString& description)
{
    auto* row = new ZHBoxUI;
    auto* texts = new ZVBoxUI;
    texts->Add(LeftLabel(QString(), title, ZColorCfg::dwColor_Text, 5, 0, 30));
    const int lines = TextWidth(description, 2) / 230 + 1;
    const QFont* font = ZFontMng::Font(2);
    const int lineHeight = font ? QFontMetrics(*font).height() : 16;
    texts->Add(LeftLabel(QString(), description, ZColorCfg::dwColor_TipText, 2, 0, lineHeight * lines));
    texts->setFixedHeight(texts->ItemsTotalHeight());
    row->Add(texts);
    row->AddSpace(5);

    auto* toggle = ZOptionUI::Create(name, QString(), QColor::fromRgba(ZColorCfg::dwColor_Text), 2, 36, 20, QString());
    SetStateImages(*toggle, {"check_normal.png", "check_hot.png", "check_selected.png", "check_selectedhot.png"},
                   QString());
    const int rowHeight = texts->GetFixedHeight() + 5;
    const int pad = (rowHeight - 20) / 2;
    toggle->m_rcMargin = ZQX::RECT{0, pad, 0, rowHeight - 20 - pad};
    connect(toggle, &ZOptionUI::SelectChanged, this, &ZDialSettingPage::OnSelectChanged);
    row->Add(toggle);
    row->setFixedHeight(rowHeight);
    return row;
}

// An option of the editor's kinds: left-aligned text, grey while hot.
ZOptionUI* ZDialSettingPage::NewOption(const QString& name, const QString& text, int font, int height,
                                       const QString& group, int leftMargin, int rightMargin)
{
    auto* option = ZOptionUI::Create(name, text, QColor::fromRgba(ZColorCfg::dwColor_Text), font, 0, height, group);
    option->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->m_rcTextInset = ZQX::RECT{leftMargin, 0, rightMargin, 0};
    option->m_clrHotBK = HoverColour();
    option->m_clrSelectedBK = Qt::transparent;
    connect(option, &ZOptionUI::SelectChanged, this, &ZDialSettingPage::OnSelectChanged);
    return option;
}

ZOptionUI* ZDialSettingPage::CreateOpt_Header(const QString& name, const QString& text, const QString& group)
{
    ZOptionUI* header = NewOption(name, text, 5, 48, group, 14, 0);
    header->m_clrHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    header->m_szRound = ZQX::SIZE{7, 7};
    SetStateImages(*header, {"titleopt_up.png", "titleopt_up_hot.png", "titleopt_down.png", "titleopt_down_hot.png"},
                   QStringLiteral("dest='-35,12,-11,36' "));
    return header;
}

ZOptionUI* ZDialSettingPage::CreateOpt(const QString& name, const QString& text, const QString& group)
{
    ZOptionUI* item = NewOption(name, text, 4, 36, group, 14, 40);
    item->setToolTip(item->m_strText);
    item->m_clrSelectedHotBK = HoverColour();
    SetStateImages(*item, {"radio_normal.png", "radio_normalhot.png", "radio_selected.png", "radio_selected.png"},
                   kItemImage);
    return item;
}

ZOptionUI* ZDialSettingPage::CreateCheckBox(const QString& name, const QString& text)
{
    ZOptionUI* item = NewOption(name, text, 2, 36, QString(), 14, 0);
    item->m_clrHotText = item->m_clrSelectedHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    item->m_clrSelectedHotBK = HoverColour();
    SetStateImages(*item, {"check2_normal.png", "check2_normalhot.png", "check2_selected.png", nullptr}, kItemImage);
    return item;
}

ZEditUI* ZDialSettingPage::CreateEdit_EKey(const QString& name, const QString& clearName)
{
    auto* edit = new ZEditUI(nullptr, QMargins(10, 5, 5, 5));
    edit->SetName(name);
    edit->setFixedHeight(48);
    edit->SetFont(5);
    edit->SetTextColor(QColor::fromRgba(ZColorCfg::dwColor_Text));
    edit->SetBkColor(QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK));
    edit->EnableIme(false);
    edit->m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    edit->m_clrBorder = QColor::fromRgba(ZColorCfg::dwColor_Edit_BD);
    edit->m_clrHotBorder = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    edit->m_szRound = ZQX::SIZE{10, 10};
    edit->GetEdit()->installEventFilter(this);

    ZButton* clear = ZButton::Create(clearName, QString(), 0xFF000000, 10, 19, 19);
    SetNormal(*clear, QStringLiteral("dele_normal.png"));
    SetHot(*clear, QStringLiteral("dele_hot.png"));
    clear->setParent(edit);
    clear->move(250, 14);
    clear->raise();
    connect(clear, &ZButton::Clicked, this, &ZDialSettingPage::OnClicked);
    return edit;
}

// --- Opening, loading, committing -------------------------------------------

QPoint ZDialSettingPage::DefaultPos(QSize mainWindow, QSize popup)
{
    return QPoint(mainWindow.width() - popup.width() - 30, (mainWindow.height() - popup.height()) / 2 - 10);
}

QPoint ZDialSettingPage::DragPos(QPoint fixed, QPoint delta, QSize popup, QSize parent)
{
    QPoint p(std::max(0, fixed.x() + delta.x()), std::max(0, fixed.y() + delta.y()));
    if (p.x() + popup.width() / 2 > parent.width())
        p.setX(parent.width() - popup.width() / 2);
    if (p.y() + popup.height() / 2 > parent.height())
        p.setY(parent.height() - popup.height() / 2);
    return p;
}

void ZDialSettingPage::ShowModal(bool hideMousePanel)
{
    QPoint at = m_ptRemembered;
    if (at.x() == -9999) {
        QWidget* main = IMainWnd::Widget();
        if (!main)
            main = parentWidget() ? parentWidget()->window() : nullptr;
        at = main ? DefaultPos(main->size(), size()) : QPoint(0, 0);
    }
    SetFixedXY(ZQX::POINT{at.x(), at.y()});
    if (QWidget* mouse = findChild<QWidget*>(QStringLiteral("ZDialSettingPage_ZVBox_Mouse")))
        mouse->setVisible(!hideMousePanel);
    show();
    raise();
    m_bEditing = true;
    if (!m_bFiltering) {
        qApp->installEventFilter(this);
        m_bFiltering = true;
    }
}

void ZDialSettingPage::StopFilter()
{
    if (m_bFiltering) {
        qApp->removeEventFilter(this);
        m_bFiltering = false;
    }
}

void ZDialSettingPage::LoadShortkeyInfo(int index, sUIMKeyInfo& info, QString callerTag)
{
    m_nKeyIndex = index;
    if (&info != &m_KeyInfo)
        m_KeyInfo = info;
    m_strCallerTag = callerTag;

    if (auto* title = findChild<ZLabelUI*>(kTitle))
        title->SetText(TitleOf(m_KeyInfo.MKeyType));
    QString cw = QStringLiteral("顺时针"), ccw = QStringLiteral("逆时针");
    if (m_KeyInfo.MKeyType == sUIMKeyInfo::Type_TouchStrip) {
        cw = QStringLiteral("上划");
        ccw = QStringLiteral("下划");
    } else if (m_KeyInfo.MKeyType == sUIMKeyInfo::Type_Scroller) {
        cw = QStringLiteral("向上滚动");
        ccw = QStringLiteral("向下滚动");
    }
    if (auto* label = findChild<ZLabelUI*>(QStringLiteral("ZDialSettingPage_ZLableUI_Clockwise")))
        label->SetText(cw);
    if (auto* label = findChild<ZLabelUI*>(QStringLiteral("ZDialSettingPage_ZLableUI_Anticlockwise")))
        label->SetText(ccw);

    if (ZOptionUI* reverse = Option(kReverse))
        reverse->Selected(m_KeyInfo.Reverse, false);
    if (auto* slider = findChild<ZSliderUI*>(kSlider))
        slider->SetValue(m_KeyInfo.Sensibility, false);
    InitComb_Group(m_pCombGroup, m_KeyInfo);
    SetUIStatus(m_KeyInfo);
}

void ZDialSettingPage::GetShortkeyInfo(int& index, sUIMKeyInfo& info, QString& callerTag)
{
    index = m_nKeyIndex;
    info = m_KeyInfo;
    callerTag = m_strCallerTag;
}

void ZDialSettingPage::InitComb_Group(ZCombUI* combo, const sUIMKeyInfo& info)
{
    if (!combo)
        return;
    combo->RemoveAll();
    int current = 0;
    const int n = static_cast<int>(info.mapMuxFunc.size());
    for (int i = 0; i < n; ++i) {
        auto* item = ZOptionUI::Create(kGroupItem.arg(i), QString(), QColor::fromRgba(ZColorCfg::dwColor_Text), 4, 0,
                                       40, kGroupOptions);
        item->m_strText = ZTextConvert::Text(QStringLiteral("功能")) + QString::number(i + 1);
        item->m_nUserData = i;
        item->m_clrHotText = item->m_clrSelectedText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
        item->m_clrBK = item->m_clrHotBK = PanelColour();
        item->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        item->m_rcTextInset = ZQX::RECT{32, 0, 0, 0};
        if (i < 4) {
            const QString at = QStringLiteral("dest='10,12,26,28' ");
            item->SetNormalBKImage(SkinImage(QStringLiteral("dial%1_normal.png").arg(i + 1)), at);
            item->SetHotBKImage(SkinImage(QStringLiteral("dial%1_hot.png").arg(i + 1)), at);
            SetSelected(*item, QStringLiteral("dial%1_hot.png").arg(i + 1), at);
        }
        connect(item, &ZOptionUI::SelectChanged, this, &ZDialSettingPage::OnSelectChanged);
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

void ZDialSettingPage::UpdateCombImg_Group(ZCombUI* combo)
{
    if (!combo)
        return;
    if (m_KeyInfo.mapMuxFunc.size() < 2) {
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
    const int n = m_KeyInfo.CurGroupIndex + 1;
    if (n >= 1 && n <= 4) {
        const QString at = QStringLiteral("dest='14,16,30,32' ");
        combo->SetNormalBKImage(SkinImage(QStringLiteral("dial%1_normal.png").arg(n)), at);
        combo->SetHotBKImage(SkinImage(QStringLiteral("dial%1_hot.png").arg(n)), at);
    }
    combo->update();
}

void ZDialSettingPage::SetUIStatus(const sUIMKeyInfo& info)
{
    sMuxFunc_Pellan f;
    info.GetMuxFunc(info.CurGroupIndex, f);
    UpdateCombImg_Group(m_pCombGroup);
    SetUIStatus_Default(f);
    SetUIStatus_Keyboard(f);
    SetUIStatus_Mouse(f);
    SetUIStatus_Multimedia(f);
    for (const char* app : sMuxFunc_Pellan::kQuickFuncApps)
        SetUIStatus_App(f, QString::fromLatin1(app));

    QString header = QStringLiteral("ZDialSettingPage_COptionUI_NoFunctionPage");
    bool unknownApp = false;
    if (f.CurMuxFuncClass == sMuxFunc_Pellan::Class_AppQuickFuncs) {
        unknownApp = true;
        for (const ClassHeader& h : kHeaders)
            if (h.app && f.AppName == QLatin1String(h.app)) {
                header = QString::fromLatin1(h.header);
                unknownApp = false;
            }
    } else {
        for (const ClassHeader& h : kHeaders)
            if (!h.app && h.cls == f.CurMuxFuncClass)
                header = QString::fromLatin1(h.header);
    }
    if (unknownApp) {
        // An application no panel shows: no header, so a commit keeps the
        // group's class and application as they are.
        for (ZOptionUI* h : Headers()) {
            h->Selected(false, false);
            if (ZVBoxUI* panel = m_pBody->findChild<ZVBoxUI*>(PanelPart(h, "Pannel"))) {
                if (ZVBoxUI* body = PanelBody(panel))
                    body->setVisible(false);
                panel->setFixedHeight(panel->ItemsTotalHeight());
            }
        }
        m_pBody->Relayout();
        return;
    }
    if (ZOptionUI* option = Option(header)) {
        option->Selected(true, false);
        ExpandOptPanel(option, true, false);
    }
}

void ZDialSettingPage::UpdateDataToKeyInfo()
{
    m_KeyInfo.Reverse = IsSelected(kReverse);
    if (auto* slider = findChild<ZSliderUI*>(kSlider))
        m_KeyInfo.Sensibility = slider->GetValue();
    sMuxFunc_Pellan* g = m_KeyInfo.GetMuxFunc(m_KeyInfo.CurGroupIndex);
    if (!g)
        g = m_KeyInfo.CreateMuxFuncItem(m_KeyInfo.CurGroupIndex);
    if (!g)
        return;
    UpdateData_Default(*g);
    UpdateData_Mouse(*g);
    UpdateData_Multimedia(*g);
    for (const char* app : sMuxFunc_Pellan::kQuickFuncApps)
        UpdateData_App(*g, QString::fromLatin1(app));

    for (const ClassHeader& h : kHeaders) {
        if (!IsSelected(QString::fromLatin1(h.header)))
            continue;
        g->CurMuxFuncClass = h.cls;
        if (h.app)
            g->AppName = QString::fromLatin1(h.app);
        return;
    }
    g->CurMuxFuncClass = sMuxFunc_Pellan::Class_AppQuickFuncs;
}

void ZDialSettingPage::OnOK()
{
    if (!m_bEditing)
        return;
    m_bEditing = false;
    StopFilter();
    UpdateDataToKeyInfo();
    sCmdParam param(0, 0, Json::Value());
    ZCmd::SendCmd(kOK, param);
    // A closed editor hands nothing back to a later, stray commit.
    m_strCallerTag.clear();
    hide();
}

void ZDialSettingPage::Cancel()
{
    m_bEditing = false;
    m_strCallerTag.clear();
    StopFilter();
    hide();
    ZCmd::PostCmd(kCancel, sCmdParam(0, 0, Json::Value()), false);
}

void ZDialSettingPage::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::DevConnected || name == ZMsg::DevDisConnected || name == ZMsg::UpDateDevList)
        Cancel();
}

// --- Reactions --------------------------------------------------------------

void ZDialSettingPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    const QString name = option->objectName();
    if (option->GetGroup() == m_strHeaderGroup) {
        ExpandOptPanel(option, false, true);
    } else if (name == kReverse || name == QLatin1String("ZDialSettingPage_COptionUI_Ctrl")
               || name == QLatin1String("ZDialSettingPage_COptionUI_Alt")
               || name == QLatin1String("ZDialSettingPage_COptionUI_Shift")) {
        UpdateDataToKeyInfo();
    } else if (!m_bLoadingGroups && m_pCombGroup && m_pCombGroup->GetItemIndex(option) >= 0) {
        // Every group item switches by its own number.
        const int index = static_cast<int>(option->m_nUserData);
        if (index != m_KeyInfo.CurGroupIndex)
            SwitchGroup(index);
    }
}

void ZDialSettingPage::SwitchGroup(int index)
{
    UpdateDataToKeyInfo();
    m_KeyInfo.CurGroupIndex = index;
    SetUIStatus(m_KeyInfo);
}

void ZDialSettingPage::OnItemSelected(ZCombUI* combo, int)
{
    if (combo && combo == m_pCombGroup)
        combo->ExpandList(false);
}

void ZDialSettingPage::OnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == QLatin1String("ZDialSettingPage_ZButtonUI_ClearKeysR"))
        OnClearKeys(true);
    else if (name == QLatin1String("ZDialSettingPage_ZButtonUI_ClearKeysL"))
        OnClearKeys(false);
}

// The panel headers of this editor. The group is named after the editor's
// address, so it may still list headers of a removed editor at that address
// that wait for their deletion.
std::vector<ZOptionUI*> ZDialSettingPage::Headers() const
{
    std::vector<ZOptionUI*> own;
    for (ZOptionUI* h : ZOptionUIGroupMng::OptionUIList(m_strHeaderGroup))
        if (isAncestorOf(h))
            own.push_back(h);
    return own;
}

ZOptionUI* ZDialSettingPage::Option(const QString& name) const { return findChild<ZOptionUI*>(name); }

bool ZDialSettingPage::IsSelected(const QString& name) const
{
    ZOptionUI* option = Option(name);
    return option && option->IsSelected();
}

void ZDialSettingPage::Select(const QString& name)
{
    if (ZOptionUI* option = Option(name))
        option->Selected(true, false);
}

// --- Accordion --------------------------------------------------------------

void ZDialSettingPage::ExpandOptPanel(ZOptionUI* header, bool scrollAlways, bool animate)
{
    if (!header || !m_pBody)
        return;
    FinishAnimation();
    ZVBoxUI* panel = m_pBody->findChild<ZVBoxUI*>(PanelPart(header, "Pannel"));
    ZVBoxUI* body = m_pBody->findChild<ZVBoxUI*>(PanelPart(header, "Body"));
    if (!panel || !body)
        return;
    body->setVisible(true);
    const int target = panel->ItemsTotalHeight();

    ZVBoxUI* animated = nullptr;
    for (ZOptionUI* other : Headers()) {
        if (other == header)
            continue;
        ZVBoxUI* otherPanel = m_pBody->findChild<ZVBoxUI*>(PanelPart(other, "Pannel"));
        ZVBoxUI* otherBody = m_pBody->findChild<ZVBoxUI*>(PanelPart(other, "Body"));
        if (!otherPanel || !otherBody || !otherBody->IsInnerVisible())
            continue;
        if (animate && !animated) {
            animated = otherPanel;
            m_Anim.closing = otherBody;
            ExpandAB(otherPanel, otherPanel->ItemsTotalHeight(), kCollapsed, panel, kCollapsed, target, kAnimMs);
            continue;
        }
        otherPanel->setFixedHeight(kCollapsed);
        panel->setFixedHeight(target);
        otherBody->setVisible(false);
        otherPanel->setFixedHeight(otherPanel->ItemsTotalHeight());
    }
    if (!animated) {
        if (animate)
            ExpandAB(nullptr, 0, 0, panel, kCollapsed, target, kAnimMs);
        else
            panel->setFixedHeight(target);
    }
    m_Anim.panel = panel;
    m_Anim.scrollAlways = scrollAlways;
    if (!IsAnimating())
        FinishAnimation();
}

void ZDialSettingPage::ExpandAB(ZControlUI* a, int a0, int a1, ZControlUI* b, int b0, int b1, int ms)
{
    m_Tween.Start(a, a0, a1, b, b0, b1, ms);
    if (!m_Tween.IsRunning())
        return;
    setEnabled(false);
    OnAnimStep();
}

void ZDialSettingPage::OnAnimStep()
{
    if (m_pBody)
        m_pBody->Relayout();
    update();
}

// Puts the panels at their final heights and ends the expansion, whether the
// animation ran out, was overtaken by another one or the editor goes away.
void ZDialSettingPage::FinishAnimation()
{
    if (m_Tween.Finish())
        setEnabled(true);
    if (m_Anim.closing) {
        m_Anim.closing->setVisible(false);
        if (auto* closingPanel = qobject_cast<ZVBoxUI*>(m_Tween.Closing()))
            closingPanel->setFixedHeight(closingPanel->ItemsTotalHeight());
    }
    ZVBoxUI* panel = m_Anim.panel;
    const bool scrollAlways = m_Anim.scrollAlways;
    m_Anim = Anim();
    if (panel && m_pBody) {
        m_pBody->Relayout();
        int pos = 0;
        if (m_pBody->GetItemPos(panel, pos) && (scrollAlways || pos < m_pBody->VScrollPos()))
            m_pBody->VScrollTo(pos);
    }
}

void ZDialSettingPage::hideEvent(QHideEvent* e)
{
    FinishAnimation();
    ZControlUI::hideEvent(e);
}

// --- Mouse and keyboard -----------------------------------------------------

void ZDialSettingPage::mousePressEvent(QMouseEvent* e)
{
    m_ptPress = e->localPos().toPoint();
    m_bDragging = true;
}

void ZDialSettingPage::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bDragging || !parentWidget())
        return;
    const ZQX::POINT fixed = GetFixedXY();
    const QPoint p = DragPos(QPoint(fixed.x, fixed.y), e->localPos().toPoint() - m_ptPress, size(),
                             parentWidget()->size());
    m_ptRemembered = p;
    SetFixedXY(ZQX::POINT{p.x(), p.y()});
}

void ZDialSettingPage::mouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }

bool ZDialSettingPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool keyEdit = (m_pEditKeysR && watched == m_pEditKeysR->GetEdit())
                         || (m_pEditKeysL && watched == m_pEditKeysL->GetEdit());
    if (keyEdit && (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ModifiedChange)) {
        if (type == QEvent::KeyPress)
            CaptureKey(watched, event);
        return true;
    }
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    ZScrollBarUI* bar = m_pBody ? m_pBody->GetScrollBar() : nullptr;
    if (type == QEvent::MouseButtonPress && m_bFiltering) {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint local = mapFromGlobal(me->globalPos());
        if (!rect().contains(local)) {
            OnOK();
            return false;
        }
        if (local.y() < kTitleHeight || !m_pBody)
            return false;
        QWidget* under = childAt(local);
        const bool overBody = under && ZUI::AIsChildOfB(under, m_pBody, true);
        if (ZControlUI* control = ZControlUI::FromObject(under)) {
            static const QStringList kOwnDrag = {QStringLiteral("ZScrollBarUI"), QStringLiteral("ZSliderUI"),
                                                 QStringLiteral("ZButton"), QStringLiteral("ZEditUI")};
            if (bar && !kOwnDrag.contains(control->GetClass()))
                bar->DoMousePressEvent(me);
        }
        return !overBody;
    }
    if (bar && m_bFiltering && (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonRelease)
            bar->DoMouseReleaseEvent(me);
        else
            bar->DoMouseMoveEvent(me);
    }
    return QObject::eventFilter(watched, event);
}
