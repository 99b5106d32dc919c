// Key-function editor: the single instance, its construction and its opening.
#include "pages/keys/ZKeySettingPage.h"

#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZUI.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QVBoxLayout>

ZKeySettingPage* ZKeySettingPage::m_pInstance = nullptr;

std::function<QString()> ZKeySettingPage::m_fnChooseFile = [] {
    return QFileDialog::getOpenFileName(nullptr, QString(), QStringLiteral("/Applications"), QStringLiteral("*.*"));
};

namespace {

const char* const kAllPanels[] = {"Keyboard", "Mouse", "Tool", "Multimedia", "ShowUIWnd", "PreciseMode",
                                  "Scroll", "VKeyboard", "RunApp", "FixedPress", "NoFunction"};
const char* const kVKeyBoardPanels[] = {"VKeyboard", "Mouse", "PreciseMode", "Scroll", "FixedPress"};
const char* const kSKeyPanels[] = {"Mouse", "PreciseMode", "Scroll", "FixedPress"};
// Panels a key pad cannot use.
const char* const kKeyPadHidden[] = {"VKeyboard", "FixedPress", "PreciseMode", "Scroll", "Tool"};

QString Box(const char* word) { return QStringLiteral("ZKeySettingPage_ZVBox_") + QLatin1String(word); }
QString Space(const char* word) { return QStringLiteral("ZControlUI_Space_") + QLatin1String(word); }

// The container whose content widget holds `w`, or null.
ZContainerUI* HostOf(QWidget* w)
{
    QWidget* content = w ? w->parentWidget() : nullptr;
    auto* host = content ? qobject_cast<ZContainerUI*>(content->parentWidget()) : nullptr;
    return host && host->GetContent() == content ? host : nullptr;
}

} // namespace

ZKeySettingPage* ZKeySettingPage::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZKeySettingPage(nullptr);
    return m_pInstance;
}

void ZKeySettingPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void ZKeySettingPage::ReBuild()
{
    ZContainerUI* host = m_pInstance ? HostOf(m_pInstance) : nullptr;
    const ZQX::POINT at = m_pInstance ? m_pInstance->GetFixedXY() : ZQX::POINT{0, 0};
    if (m_pInstance)
        m_pInstance->Cancel();
    delete m_pInstance;
    m_pInstance = new ZKeySettingPage(nullptr);
    if (host) {
        // Back where the old one floated, hidden until a key is edited.
        host->Add(m_pInstance);
        m_pInstance->SetFloat(true);
        m_pInstance->SetFixedXY(at);
        m_pInstance->hide();
    }
}

ZKeySettingPage::ZKeySettingPage(QWidget* parent) : ZControlUI(parent)
{
    for (ZQX::POINT& p : m_ptRemembered)
        p = ZQX::POINT{-9999, -9999};
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(364, 518);
    setAttribute(Qt::WA_TranslucentBackground, true);
    ZUI::SetWidgetBackColor(this, Qt::transparent);
    setAutoFillBackground(true);
    connect(&m_Tween, &ZHeightTween::Stepped, this, [this] {
        m_pBody->Relayout();
        update();
    });
    connect(&m_Tween, &ZHeightTween::TimeIsUp, this, &ZKeySettingPage::EndAnimation);
    Build();
}

ZKeySettingPage::~ZKeySettingPage()
{
    m_Tween.Finish();
    StopFilter();
    // A container that held the editor must not lay out a freed child.
    if (ZContainerUI* host = HostOf(this))
        host->Detach(this);
    // Containers hand their children to deferred deletion: the options leave
    // their groups now, since a new editor may get this address and so the
    // names of these groups.
    for (ZOptionUI* option : findChildren<ZOptionUI*>())
        option->SetGroup(QString());
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

QString ZKeySettingPage::GroupName(const char* prefix) const
{
    return QLatin1String(prefix) + QString::number(reinterpret_cast<quintptr>(this));
}

void ZKeySettingPage::Build()
{
    auto* frame = new ZVBoxUI;
    frame->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SettingPageBK);
    frame->m_szRound = ZQX::SIZE{4, 4};
    frame->SetInset(ZQX::RECT{14, 10, 0, 10});
    frame->Add(BuildTopBar());
    frame->AddSpace(8);
    frame->Add(BuildBody());
    frame->EnableScroll(false, false);
    ZUI::SetShadowEffect(frame, ZColorCfg::GetColor(QStringLiteral("Shadow")));

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(frame);
    setLayout(layout);

    if (auto* first = findChild<ZOptionUI*>(QStringLiteral("ZKeySettingPage_COptionUI_ShowDriverWnd")))
        first->Selected(true, false);
}

ZHBoxUI* ZKeySettingPage::BuildTopBar()
{
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(30);
    ZEditUI* name = CreateEdit(QStringLiteral("ZKeySettingPage_ZEdit_CustomKeyName"), ZColorCfg::dwColor_Text, 5, 0, 29);
    name->SetMaxChar(15);
    name->SetMargins(QMargins(10, 0, 5, 0));
    name->m_szRound = ZQX::SIZE{4, 4};
    name->SetDefaultText(QStringLiteral("点击重命名"), QColor::fromRgba(ZColorCfg::dwColor_TipText));
    name->m_clrHotBK = Qt::transparent;
    name->SetBkColor(Qt::transparent);
    name->SetTextColor(QColor::fromRgba(ZColorCfg::dwColor_Text));
    name->GetEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    name->GetEdit()->installEventFilter(this);
    bar->Add(name);
    bar->AddSpace(10);
    return bar;
}

ZVBoxUI* ZKeySettingPage::BuildBody()
{
    m_pBody = new ZVBoxUI;
    m_pBody->EnableTransmitMousePressEvent(false);
    m_pBody->EnableScroll(true, false);
    if (ZScrollBarUI* bar = m_pBody->m_pVScrollBar) {
        bar->setFixedWidth(12);
        bar->m_clrThumb = QColor::fromRgba(0xFF9A4829);
        bar->m_szThumbRound = ZQX::SIZE{5, 5};
        bar->m_bKeepSpace = false;
    }
    struct Entry {
        ZVBoxUI* (ZKeySettingPage::*build)();
        const char* space;  // name of the spacer after the panel, or null
        bool stopsPress;    // the spacer keeps presses from the pop-up
    };
    static const Entry kPanels[] = {
        {&ZKeySettingPage::BuildSetingPanel_Keyboard, nullptr, false},
        {&ZKeySettingPage::BuildSetingPanel_Mouse, "Mouse", false},
        {&ZKeySettingPage::BuildSetingPanel_Tool, "Tool", false},
        {&ZKeySettingPage::BuildSetingPanel_Multimedia, nullptr, false},
        {&ZKeySettingPage::BuildSetingPanel_ShowUIWnd, nullptr, false},
        {&ZKeySettingPage::BuildSetingPanel_PreciseMode, "PreciseMode", false},
        {&ZKeySettingPage::BuildSetingPanel_Scroll, "Scroll", false},
        {&ZKeySettingPage::BuildSetingPanel_VKeyboard, "VKeyboard", false},
        {&ZKeySettingPage::BuildSetingPanel_RunApp, nullptr, true},
        {&ZKeySettingPage::BuildSetingPanel_FixedPress, "FixedPress", true},
        {&ZKeySettingPage::BuildSetingPanel_NoFunctionPage, nullptr, true},
    };
    for (const Entry& e : kPanels) {
        m_pBody->Add((this->*e.build)());
        ZControlUI* space = m_pBody->AddSpace(8);
        if (e.space)
            space->setObjectName(Space(e.space));
        if (e.stopsPress)
            space->EnableTransmitMousePressEvent(false);
    }
    // BuildSetingPanel_Plugin builds a plugin panel, but the editor shows none.
    return m_pBody;
}

QWidget* ZKeySettingPage::MainWindowForPlacement() const
{
    if (QWidget* main = IMainWnd::Widget())
        return main;
    if (QWidget* main = ZUI::GetMainWindow(QStringLiteral("MainWindow")))
        return main;
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool ZKeySettingPage::PlacementFor(emPageType page, QSize window, ZQX::POINT& at) const
{
    const int y = (window.height() - height()) / 2 - 10;
    switch (page) {
    case Page_VKeyboard:
        at = ZQX::POINT{100, y};
        return true;
    case Page_Tablet:
    case Page_Pen:
    case Page_KeyPad: {
        const ZQX::POINT& kept = m_ptRemembered[page];
        at = kept.x != -9999 ? kept : ZQX::POINT{window.width() - width() - 30, y};
        return true;
    }
    }
    return false;
}

void ZKeySettingPage::ShowModal(const sUIShortkeyInfo& record, emSettingType type, emPageType page, QString keyName)
{
    EndAnimation();
    m_KeyInfo = record;
    m_nSettingType = type;
    m_nPageType = page;

    ZQX::POINT at;
    if (QWidget* main = MainWindowForPlacement(); main && PlacementFor(page, main->size(), at))
        SetFixedXY(at);

    const sTabletInfo dev = DevInterface::GetCurTabletInfo();
    if (type == Setting_VKey) {
        ShowOrHideVKBoardNoFunctions(false);
    } else if (keyName.isEmpty() || keyName.at(0) != QLatin1Char('S')) {
        ShowOrHideVKBoardNoFunctions(true);
        ShowOrHideSKeyNoFunctions(true);
    } else {
        ShowOrHideSKeyNoFunctions(false);
    }
    ShowOrHidNoHKeyDevFunctions(dev.hbtnNum != 0);

    const bool keyPad = ZKeyPadTypes::IsKeyPad(dev.sDevType);
    SetShown(QStringLiteral("ZKeySettingPage_ToolItem_SwitchScreen"), !keyPad);
    SetShown(QStringLiteral("ZKeySettingPage_ToolItem_SwitchBrush"), !keyPad && type != Setting_Eraser);
    SetShown(QStringLiteral("ZKeySettingPage_ToolItem_Eraser"), !keyPad && type == Setting_Eraser);
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_Tool_Body"));
    if (type == Setting_Eraser) {
        SetShown(Box("Scroll"), false);
        SetShown(Space("Scroll"), false);
    }
    if (!keyPad) {
        SetShown(Box("Tool"), true);
        SetShown(Space("Tool"), true);
    } else {
        for (const char* word : kKeyPadHidden) {
            SetShown(Box(word), false);
            SetShown(Space(word), false);
        }
    }
    UpdateVKeyboardList(dev.sDevType, m_KeyInfo.VKeyBoardNum);
    // An open panel follows the new height of its body.
    for (const char* word : kAllPanels)
        FitHeight(Box(word));
    m_pBody->Relayout();

    show();
    raise();
    m_bEditing = true;
    if (!m_bFiltering) {
        QCoreApplication::instance()->installEventFilter(this);
        m_bFiltering = true;
    }
}

void ZKeySettingPage::ShowOrHideVKBoardNoFunctions(bool show)
{
    for (const char* word : kVKeyBoardPanels) {
        SetShown(Box(word), show);
        SetShown(Space(word), show);
    }
}

void ZKeySettingPage::ShowOrHideSKeyNoFunctions(bool show)
{
    for (const char* word : kSKeyPanels) {
        SetShown(Box(word), show);
        SetShown(Space(word), show);
    }
}

void ZKeySettingPage::ShowOrHidNoHKeyDevFunctions(bool show)
{
    SetShown(QStringLiteral("ZKeySettingPage_COptionUI_ShowEKView"), show);
    SetShown(QStringLiteral("ZControlUI_Space_ShowEKView"), show);
    FitHeight(QStringLiteral("ZKeySettingPage_ZVBox_ShowUIWnd_Body"));
}

ZControlUI* ZKeySettingPage::Find(const QString& name) const
{
    for (QWidget* w : findChildren<QWidget*>(name)) {
        if (ZControlUI* control = ZControlUI::FromObject(w))
            return control;
    }
    return nullptr;
}

void ZKeySettingPage::SetShown(const QString& name, bool show)
{
    if (ZControlUI* control = Find(name))
        control->setVisible(show);
}

void ZKeySettingPage::FitHeight(const QString& name)
{
    if (auto* box = qobject_cast<ZVBoxUI*>(Find(name))) {
        box->setFixedHeight(box->ItemsTotalHeight());
        box->Relayout();
    }
}

void ZKeySettingPage::StopFilter()
{
    if (m_bFiltering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_bFiltering = false;
}
