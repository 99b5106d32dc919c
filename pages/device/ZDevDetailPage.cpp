/*
 * Builds the device part of the main window and keeps it in step with the current device. A top
 * bar holds the device combo, a left bar holds options and pens, and a tab control holds the
 * pages; selecting an option ends in ShowPage. Bus commands enter through OnCmd, which refreshes
 * the combo, switches pages or opens pop-ups, while user choices such as another device go out as
 * posted commands. Two timers poll the device for battery power and for the key-group index, the
 * latter just while its answer can matter. The constructor creates shared pop-ups and the
 * destructor releases them.
 */
#include "pages/device/ZDevDetailPage.h"

#include "model/DevInterface.h"
#include "pages/device/ZAppListDlg.h"
#include "model/ZPageParts.h"
#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZDevImgMng.h"
#include "common/sys/ZDisplay.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"
#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZDigitalPenPage.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/device/ZWorkAreaPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeyButtons.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZKeyViewWnd.h"
#include "pages/keys/ZModWnd.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "pages/services/ZGuidPage.h"
#include "pages/services/ZSysSettingPage.h"
#include "pages/keys/ZPlateShortcutPage.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "pages/keys/ZPlateShortcutPage_R73.h"
#include "pages/keys/ZPlateShortcutPage_R79.h"
#include "services/plugins/ZPluginMng.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sTabletInfo.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZImgView.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZUI.h"
#include "pages/vkeyboard/ZVKeyBoardMngPage.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>


using namespace ZPageParts;

namespace {

// Shared by the left bar's options and the pens, which puts them in one selection group.
const QString kPagesGroup = QStringLiteral("Group:MainWindow_Pages");
// Object name of the highlight in a device row; the combo handlers find the highlight by it.
const QString kDevItemStatus = QStringLiteral("ZControlUI_DevItemSlectedStatuUI");
// The options of the left bar that show pages.
const char* const kPageOptions[] = {"Opt_Dev", "Opt_Area", "Opt_VKeyBoard", "Opt_Setting"};

QString Text(const char* text) { return ZTextConvert::Text(QString::fromUtf8(text)); }

} // namespace

ZDevDetailPage::ZDevDetailPage(QWidget* parent) : QWidget(parent)
{
    // The timers exist before Build, because Build installs an event filter on the tablet page and
    // that filter uses m_pKeyGroupTimer.
    m_pPowerTimer = std::make_unique<QTimer>();
    m_pKeyGroupTimer = std::make_unique<QTimer>();
    m_pConnectTipTimer = std::make_unique<QTimer>();
    Build();
    ZScreenCalibrateDlg::GetInstance();
    ZShowEKeyValueDlg::GetInstance(nullptr);
    ZMuxFuncIndexWnd::GetInstance();
    ZKeySettingPage::GetInstance()->hide();
    ZDialSettingPage::GetInstance()->hide();
    ZModWnd::GetInstance();
    // Last, since it selects an option and connects timers that the steps above created.
    InitDlg();
}

ZDevDetailPage::~ZDevDetailPage()
{
    WatchApplication(false);
    // Removed while the timers still exist: eventFilter starts and stops m_pKeyGroupTimer when
    // this page is shown or hidden.
    if (m_pExpressPage)
        m_pExpressPage->removeEventFilter(this);
    // Children dying below must not reach a page that is half gone.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // These pop-ups are shared instances reached through static functions, so they are given back
    // explicitly and not left to this page's own members.
    ZMuxFuncIndexWnd::Release();
    ZShowEKeyValueDlg::Release();
    ZScreenCalibrateDlg::Release();
    ZKeySettingPage::Release();
    ZDialSettingPage::Release();
    ZDevSettingPage::Release();
    ZSeniorSettingPage::Release();
    ZModWnd::Release();
    m_pPowerTimer.reset();
    m_pKeyGroupTimer.reset();
    m_pConnectTipTimer.reset();
}

// Stacks the top bar above a row made of the left bar and the tabs, then adds the pop-ups as
// floating children of the same root. The tab control must exist before BuildPages fills it.
void ZDevDetailPage::Build()
{
    auto* root = new ZVBoxUI;
    root->setObjectName(QStringLiteral("ZDevDetailPage_Root"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);

    root->Add(BuildTopBar());
    auto* body = new ZHBoxUI;
    body->Add(BuildLeftPanel());
    m_pTabCtrl = new ZTabCtrl;
    m_pTabCtrl->setAutoFillBackground(false);
    BuildPages();
    body->Add(m_pTabCtrl);
    root->Add(body);

    // Floating children, placed by their own handling.
    ZControlUI* floating[] = {ZKeySettingPage::GetInstance(), ZDialSettingPage::GetInstance(),
                              ZAppListDlg::Instance(this), ZDevSettingPage::GetInstance(),
                              ZSeniorSettingPage::GetInstance()};
    for (ZControlUI* child : floating) {
        // Marked as floating before being added, so that the box does not reserve room for them
        // among the bars and pages.
        child->SetFloat(true);
        root->Add(child);
    }
    m_pConnectTip = CreateUI_DevConnectedTip();
    m_pConnectTip->SetFloat(true);
    root->Add(m_pConnectTip);
    // Below the top bar: the device combo stays in reach while the tip shows.
    m_pConnectTip->SetFixedXY(ZQX::POINT{64, 48});
    // Hidden until a change of the device list calls for it.
    m_pConnectTip->setVisible(false);
}

ZControlUI* ZDevDetailPage::BuildTopBar()
{
    auto* bar = new ZHBoxUI;
    bar->setObjectName(QStringLiteral("ZDevDetailPage_TopBar"));
    bar->setFixedHeight(44);
    bar->AddSpace(28);
    auto* logo = new ZControlUI;
    logo->setFixedSize(70, 32);
    logo->m_rcMargin.top = 6;
    logo->SetNormalBKImage(SkinImage(QStringLiteral("logo.png")), QStringLiteral("dest='0,2,28,30'"));
    bar->Add(logo);
    bar->AddSpace(37);

    m_pDevComb = new ZCombUI;
    m_pDevComb->setObjectName(QStringLiteral("ZDevDetailPage_ZCombUI_Dev"));
    m_pDevComb->setFixedSize(140, 36);
    m_pDevComb->m_rcMargin.top = 4;
    m_pDevComb->SetText(QStringLiteral("Pellan"));
    m_pDevComb->m_nFontID = 35;
    m_pDevComb->m_TextOption.setAlignment(Qt::Alignment(129));
    m_pDevComb->m_rcTextInset = ZQX::RECT{0, 4, 0, 0};
    // White on the dark skin; the skin's text colour keeps it readable on the light one.
    m_pDevComb->m_clrText = QColor::fromRgba(ZColorCfg::dwColor_Text);
    m_pDevComb->m_clrHotText = QColor::fromRgba(0xFFEA4F17);
    ZListUI& list = m_pDevComb->m_List;
    list.m_nDropWidth = 247;
    list.m_nMaxDropHeight = 164;
    m_pDevComb->SetListXY(QPoint(-35, 0));
    // The skin's list colours, opaque: the names are drawn in the skin's text colour.
    list.m_clrBK = SkinColor("Comb_ListBK");
    list.SetInset(ZQX::RECT{5, 5, 5, 5});
    list.m_szRound = ZQX::SIZE{4, 4};
    list.m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    list.m_clrBorder = SkinColor("Comb_ListBD");
    ZUI::SetShadowEffect(&list, ZColorCfg::GetColor(QStringLiteral("Shadow")));
    // A chosen entry is turned into a device switch; opening the list renews the highlight of the
    // current device.
    connect(m_pDevComb, &ZCombUI::ItemSelected, this, &ZDevDetailPage::OnCombItemSelected);
    connect(m_pDevComb, &ZCombUI::ExpandStatuChanged, this, &ZDevDetailPage::OnExpandStatuChanged);
    bar->Add(m_pDevComb);
    bar->AddSpace(10);
    bar->AddSpace(20);
    bar->AddStretch();
    return bar;
}

ZControlUI* ZDevDetailPage::BuildLeftPanel()
{
    m_pLeftBar = new ZVBoxUI;
    m_pLeftBar->setObjectName(QStringLiteral("ZDevDetailPage_LeftBar"));
    m_pLeftBar->setFixedWidth(56);
    m_pLeftBar->AddSpace(64);
    m_pLeftPanel = new ZVBoxUI;
    m_pLeftPanel->setFixedSize(56, 425);
    m_pLeftPanel->SetNormalBKImage(SkinImage(QStringLiteral("left_bar.png")), QString());
    m_pLeftBar->Add(m_pLeftPanel);
    m_pLeftBar->AddStretch();

    // Creates one option from a base image name, "tablet" giving tablet_normal.png,
    // tablet_selected.png and tablet_hot.png. The object name matters most: OnSelectChanged
    // chooses the page by it, and SelectOption and EnableOptions search for it.
    auto option = [this](const char* name, const char* caption, const QString& image) {
        ZOptionUI* opt = ZOptionUI::Create(QString::fromLatin1(name), QString(), QColor(0, 0, 0, 0), 4, 56, 39,
                                           kPagesGroup);
        SetNormal(*opt, image + QStringLiteral("_normal.png"));
        SetSelected(*opt, image + QStringLiteral("_selected.png"));
        SetHot(*opt, image + QStringLiteral("_hot.png"));
        opt->setToolTip(Text(caption));
        connect(opt, &ZOptionUI::SelectChanged, this, &ZDevDetailPage::OnSelectChanged);
        m_pLeftPanel->Add(opt);
    };
    m_pLeftPanel->AddSpace(82);
    option("Opt_Dev", "设备", QStringLiteral("tablet"));
    m_pLeftPanel->AddSpace(8);
    option("Opt_Area", "工作区域", QStringLiteral("area"));
    m_pLeftPanel->AddSpace(8);
    option("Opt_VKeyBoard", "虚拟键盘", QStringLiteral("vkeyboard"));
    m_pLeftPanel->AddSpace(8);

    m_pPenList = new ZVBoxUI;
    m_pPenList->setObjectName(QStringLiteral("ZDevDetailPage_ZVBoxUI_Pens"));
    // Starts with the size of a single option, 56 x 39, although kPenCount options are put in it.
    m_pPenList->setFixedSize(56, 39);
    m_pPenList->EnableScroll(false, false);
    // One option for each pen id is created up front, numbered from 0; EnableOptions walks the
    // same range of ids.
    for (int id = 0; id < kPenCount; ++id)
        m_pPenList->Add(CreateUI_PenOpt(id, kPagesGroup));
    m_pLeftPanel->Add(m_pPenList);
    m_pLeftPanel->AddSpace(16);
    ZControlUI* line = m_pLeftPanel->AddHLine(0, 8, 2, 1);
    // A faint line: the skin's colour with its alpha (the box helper keeps only the RGB).
    line->m_clrBK = SkinColor("ZDevDetailPage_LeftPanel_Line");
    line->setObjectName(QStringLiteral("ZDevDetailPage_ZControlUI_HLine_Pen"));
    m_pLeftPanel->AddSpace(16);
    option("Opt_Setting", "设置", QStringLiteral("setting"));
    // The settings option's normal picture is the program's gear.
    if (auto* setting = m_pLeftPanel->findChild<ZOptionUI*>(QStringLiteral("Opt_Setting")))
        SetNormal(*setting, QStringLiteral("setting.png"), QStringLiteral("dest='16,8,40,32'"));
    return m_pLeftBar;
}

// The order of the addTab calls fixes the tab numbers: tablet 0, work area 1, pen 2, virtual
// keyboard 3, R73 4, R79 5, guide 6, settings 7. The Page_ constants given to ShowPage depend on
// it, so a new page goes at the end or the constants change too.
void ZDevDetailPage::BuildPages()
{
    QTabWidget* tabs = m_pTabCtrl->m_pTabWidget;
    m_pExpressPage = new ZPlateShortcutPage(nullptr);
    m_pExpressPage->installEventFilter(this);   // the key-group query follows it
    tabs->addTab(m_pExpressPage, Text("数位板"));
    tabs->addTab(new ZWorkAreaPage(nullptr), Text("工作区域"));
    tabs->addTab(new ZDigitalPenPage(nullptr), Text("数位笔"));
    tabs->addTab(new ZVKeyBoardMngPage(nullptr), Text("虚拟键盘"));
    tabs->addTab(new ZPlateShortcutPage_R73(nullptr), Text("数位板"));
    tabs->addTab(new ZPlateShortcutPage_R79(nullptr), Text("数位板"));
    tabs->addTab(new ZGuidPage(nullptr), Text("指南页"));
    tabs->addTab(new ZSysSettingPage(nullptr), Text("软件设置页"));
}

// Selects the first page and wires the timers. The power timer starts here with 10 seconds for an
// early first reading; the key-group timer waits until a device or the tablet page gives it a
// reason to run.
void ZDevDetailPage::InitDlg()
{
    SelectOption(QStringLiteral("Opt_Dev"));
    connect(m_pPowerTimer.get(), &QTimer::timeout, this, &ZDevDetailPage::OnTimeOut_PowerQuery);
    m_pPowerTimer->start(10000);
    connect(m_pKeyGroupTimer.get(), &QTimer::timeout, this, &ZDevDetailPage::OnTimeOut_QueryKeyGroupIndex);
    connect(m_pConnectTipTimer.get(), &QTimer::timeout, this, &ZDevDetailPage::OnTimeOut_ConnectTip);
}

int ZDevDetailPage::CurrentPage() const { return m_pTabCtrl->m_pTabWidget->currentIndex(); }

// Selects an option by object name as if the user had picked it, so the page change runs through
// OnSelectChanged. A name without an option does nothing.
void ZDevDetailPage::SelectOption(const QString& name)
{
    if (auto* opt = findChild<ZOptionUI*>(name))
        opt->Selected(true, true);
}

// Chooses the tablet page by model type: the R73 and R79 keypads have pages of their own, and
// other types, including unknown ones, share the general page.
int ZDevDetailPage::PageOfModel(const QString& devType)
{
    if (ZKeyPadTypes::IsR73(devType))
        return Page_R73;
    if (ZKeyPadTypes::IsR79(devType))
        return Page_R79;
    return Page_Dev;
}

void ZDevDetailPage::ShowPageOfModel()
{
    const int page = PageOfModel(DevInterface::GetCurTabletInfo().sDevType);
    // The left bar leads to pages for tablets, so it disappears while a keypad model's own page is
    // shown.
    m_pLeftBar->setVisible(page == Page_Dev);
    m_pTabCtrl->ShowPage(page);
}

void ZDevDetailPage::OnSelectChanged(ZOptionUI* option)
{
    // The signal also arrives for the option that loses its selection; without this test the old
    // option would switch the page as well.
    if (!option || !option->IsSelected())
        return;
    const QString name = option->objectName();
    // Handled apart from the others because its page is not fixed but depends on the connected
    // model.
    if (name == QLatin1String("Opt_Dev")) {
        OnSelectDev();
        return;
    }
    // Stays -1 for a name that matches none of the branches, and the current page then remains.
    int page = -1;
    if (name == QLatin1String("Opt_Area")) {
        ZCmd::PostCmd(ZMsg::CaptureScreen);
        page = Page_Area;
    } else if (name.startsWith(QLatin1String("Opt_PenItem"))) {
        // The pen id is carried in the option's user data. It is set as current before ReLoadPen
        // is posted, so that the reload finds the new pen.
        DevInterface::SetCurPen(int(option->m_nUserData), true);
        if (isVisible())
            ZCmd::PostCmd(ZMsg::ReLoadPen);
        page = Page_Pen;
    } else if (name == QLatin1String("Opt_VKeyBoard")) {
        if (ZVKeyBoardMngPage* vk = ZVKeyBoardMngPage::GetInstance())
            vk->UpdateUIStatus(QString());
        page = Page_VKeyBoard;
    } else if (name == QLatin1String("Opt_Setting")) {
        ZCmd::PostCmd(QStringLiteral("UpdateSysSettingPage"));
        page = Page_Setting;
    }
    if (page >= 0)
        m_pTabCtrl->ShowPage(page);
}

void ZDevDetailPage::OnSelectDev()
{
    ShowPageOfModel();
    ZCmd::PostCmd(QStringLiteral("ShortcutPage_RelayoutItems"));
}

// Tells the buttons apart by object name; for the removal of a pen, the pen id comes from the
// button's user data.
void ZDevDetailPage::OnBtnClicked(ZButton* button)
{
    if (!button)
        return;
    if (button->objectName() == QLatin1String("ZButtonUI_RemovePen"))
        OnRemovePen(int(button->m_nUserData));
    else if (button->objectName() == QLatin1String("ZButtonUI_CloseDevConnectedTip"))
        OnCloseDevConnectedTip();
}

// ---- device combo ----

void ZDevDetailPage::InitComb_Dev(ZCombUI* combo)
{
    if (!combo)
        return;
    if (ZScrollBarUI* bar = combo->m_List.GetVScrollBar()) {
        bar->setFixedWidth(12);
        bar->m_clrThumb = QColor::fromRgba(0xFF9A4829);
        bar->m_szThumbRound = ZQX::SIZE{5, 5};
    }
    // Rebuilding the rows would lose an open list, so its state is kept here and restored at the
    // end.
    const bool wasOpen = combo->IsExpand();
    combo->RemoveAll();
    std::vector<QString> ids;
    DevInterface::GetDevList(ids);
    const sTabletInfo current = DevInterface::GetCurTabletInfo();
    int currentRow = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The row number is taken from the list and not from i, because spacer rows lie between
        // the devices: with three devices they sit at rows 0, 2 and 4, so the second one is row 2.
        if (ids[i] == current.UUID)
            currentRow = combo->m_List.GetItemCount();
        combo->AddItem(CreateCombItem_Dev(ids[i]), 50, true);
        if (i + 1 < ids.size())
            combo->AddItem(new ZControlUI, 4, false);
    }
    const QString name = current.sDevType.isEmpty() ? QString() : current.GetProductName();
    combo->SetText(name);
    // The combo is as wide as the name plus 24 pixels, which holds the arrow drawn from 18 to 2
    // pixels before the right edge.
    combo->setFixedWidth(TextWidth(name, combo->m_nFontID) + 24);
    // currentRow is still -1 when the current device is not in the list; the test relies on
    // GetItemAt giving null for it.
    if (ZControlUI* row = combo->GetItemAt(currentRow))
        if (auto* mark = row->findChild<ZOptionUI*>(kDevItemStatus))
            mark->Selected(true, false);
    // With one device or none there is nothing to switch to, so the combo is disabled and its
    // arrow removed.
    const bool several = ids.size() > 1;
    combo->setEnabled(several);
    if (several) {
        SetNormal(*combo, QStringLiteral("down1.png"), QStringLiteral("dest='-18,10,-2, 26'"));
        SetHot(*combo, QStringLiteral("down1_hot.png"), QStringLiteral("dest='-18,10,-2, 26'"));
    } else {
        // The cast tells the compiler which overload is meant; a bare nullptr could fit several
        // pointer types.
        combo->SetNormalImage(static_cast<QImage*>(nullptr));
        combo->SetHotImage(static_cast<QImage*>(nullptr));
    }
    if (wasOpen)
        combo->ExpandList(true);
}

// Builds one row of the device list from three layers: the entry that carries the data, a box with
// picture and name, and the highlight over both. The UUID in m_strUserData is what
// OnCombItemSelected and OnExpandStatuChanged read back.
ZControlUI* ZDevDetailPage::CreateCombItem_Dev(const QString& uuid)
{
    sTabletInfo info;
    DevInterface::GetDevInfo(uuid, info);
    const QString name = info.GetProductName();
    auto* entry = new ZHBoxUI;
    entry->setObjectName(QStringLiteral("ZDevDetailPage_DevItem"));
    entry->setFixedHeight(50);
    entry->SetText(name);
    // The entry carries the name as its text but paints it transparent, as the label inside draws
    // the visible one.
    entry->m_clrText = Qt::transparent;
    entry->m_strUserData = uuid;

    auto* inner = new ZHBoxUI;
    inner->m_clrBK = Qt::transparent;
    inner->m_szRound = ZQX::SIZE{4, 4};
    inner->m_clrHotBK = QColor(204, 204, 204, 51);
    inner->AddSpace(8);
    auto* picture = new ZImgView;
    picture->setFixedSize(50, 50);
    picture->SetBackColor(Qt::transparent);
    sDevLayout layout;
    // A model without layout data or picture still gets its row, just with an empty picture box.
    if (IDevLayout::GetDevMarkInfo(info.sDevType, layout))
        if (QImage* img = ZDevImgMng::LoadImg(layout.DevPicPath))
            picture->SetImg(img);
    // Picture and label let the mouse through, so hovering and clicking act on the row beneath
    // them.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->Add(picture);
    inner->AddSpace(10);
    ZLabelUI* label = LeftLabel(QString(), name, ZColorCfg::dwColor_Text, 4, 0, 50);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->Add(label);
    entry->Add(inner);

    ZOptionUI* mark = ZOptionUI::Create(kDevItemStatus, QString(), Qt::black, 2, 0, 50,
                                        QStringLiteral("ZDevDetailPage_DevGroup"));
    mark->m_szRound = ZQX::SIZE{4, 4};
    mark->m_clrHotBK = QColor(204, 204, 204, 51);
    mark->m_clrSelectedBK = QColor(204, 204, 204, 51);
    mark->SetFloat(true);
    mark->SetFixedXY(ZQX::POINT{0, 0});
    // The list is 247 wide with insets of 5 on both sides, which leaves 237 for the highlight.
    mark->setFixedSize(237, 50);
    // Disabled because it lies over the whole row and is meant for display; clicks should select
    // the row.
    mark->setEnabled(false);
    entry->Add(mark);
    return entry;
}

// Asks for the switch with a posted command and changes nothing here itself; the combo's text
// follows when InitComb_Dev runs again.
void ZDevDetailPage::OnCombItemSelected(ZCombUI* combo, int index)
{
    if (combo != m_pDevComb)
        return;
    if (ZControlUI* entry = combo->GetItemAt(index)) {
        Json::Value param(Json::objectValue);
        param["UUID"] = ZStrCoding::QStringToUTF8(entry->m_strUserData);
        ZCmd::PostCmd(ZMsg::SwitchDev, sCmdParam(0, 0, param));
    }
    combo->ExpandList(false);
}

// Sets the highlight again whenever the list opens, since the current device may have changed
// after the rows were built.
void ZDevDetailPage::OnExpandStatuChanged(ZCombUI* combo)
{
    if (combo != m_pDevComb || !combo->IsExpand())
        return;
    const QString uuid = DevInterface::GetCurTabletInfo().UUID;
    for (int i = 0; i < combo->m_List.GetItemCount(); ++i) {
        ZControlUI* entry = combo->GetItemAt(i);
        // Spacer rows have empty user data, so an empty UUID, as with no current device, would
        // match them; the last test prevents that.
        if (entry && entry->m_strUserData == uuid && !uuid.isEmpty())
            if (auto* mark = entry->findChild<ZOptionUI*>(kDevItemStatus))
                mark->Selected(true, false);
    }
}

// ---- bus ----

void ZDevDetailPage::OnCmd(QString name, sCmdParam& param)
{
    // The branches compare the command name in turn, and unknown names fall through without
    // effect. Parameters are read from this JSON value by key.
    const Json::Value& v = param.vParam;
    if (name == ZMsg::DevConnected) {
        OnConnected(param);
    } else if (name == ZMsg::DevDisConnected) {
        // The open key and dial editors are ended before the combo is rebuilt for the remaining
        // devices.
        ZKeySettingPage::GetInstance()->OnOK();
        ZDialSettingPage::GetInstance()->OnOK();
        InitComb_Dev(m_pDevComb);
    } else if (name == ZMsg::UpDateDevList) {
        InitComb_Dev(m_pDevComb);
        ShowDevConenctedTip();
    } else if (name == ZMsg::ZAppListDlg_OK) {
        OnAppListDlgOK();
    } else if (name == ZMsg::ShowEKeysValue) {
        OnShowEKeysValue(param);
    } else if (name == ZMsg::ShowVKeyBoard) {
        sTabletInfo info;
        DevInterface::GetDevInfo(ZJson::String(v, "UUID"), info);
        if (ZVKeyboard* keyboard = ZVKeyboardMng::FindVKeyboardByIndex(info.sDevType, ZJson::Int(v, "VKeyBoardNum")))
            ZVKeyBoardWnd::ShowVKeyBoard(info.sDevType, keyboard->GUID, false, 0);
    } else if (name == ZMsg::HKeyDown) {
        sTabletInfo info;
        // A key press from a device that can no longer be found is dropped.
        if (!DevInterface::GetDevInfo(ZJson::String(v, "UUID"), info))
            return;
        sUITabletConfig config;
        // The key view appears just when the configuration of that device type can be read and has
        // the option switched on.
        if (IEKeySetting::GetTabletConfig(info.sDevType, QString(), config) && config.IsEnable(sUITabletConfig::TabOpt_KeyView))
            ZKeyViewWnd::GetInstance()->ShowKeyView(ZJson::String(v, "UUID"), ZJson::String(v, "appPath"),
                                                    ZJson::Int(v, "HKeyNum"));
    } else if (name == ZMsg::PreciseMode) {
        ZPreciseModeWnd::GetInstance()->Show(ZJson::Int(v, "PreciseV"), ZJson::String(v, "UUID"));
    } else if (name == ZMsg::PenChanged) {
        OnPenChanged(param);
    } else if (name == QLatin1String("CMD_PLUGIN_DOWN_FINISH")) {
        // The plugin manager is initialised again before the key page is rebuilt, because the page
        // is to show the new set of plugins; the posted command then informs other receivers.
        PluginMng::ZPluginMng::InitPluginMng();
        ZKeySettingPage::GetInstance()->ReBuild();
        ZCmd::PostCmd(QStringLiteral("CMD_RELOAD_LOCAL_PLUGIN"), sCmdParam(0, 0, Json::Value(0)));
    } else if (name == QLatin1String("CMD_LOCAL_PLUGIN_DELETED")) {
        PluginMng::ZPluginMng::InitPluginMng();
        ZKeySettingPage::GetInstance()->ReBuild();
    } else if (name == ZMsg::ShowVKeyBoardMngPage) {
        SelectOption(QStringLiteral("Opt_VKeyBoard"));
    } else if (name == QLatin1String("GuideClose")) {
        // The options are enabled before one of them is selected, so that the bar is usable again
        // when the device page returns.
        OnGuidClose();
        SelectOption(QStringLiteral("Opt_Dev"));
    } else if (name == QLatin1String("SettingClose")) {
        OnAppSettingClose();
        SelectOption(QStringLiteral("Opt_Dev"));
    }
}

// Brings the page in line with a newly connected device: the combo, the page for its model, the
// pens, the brightness, the power level and the key-group index. The device details are read once
// at the start and used for the checks that follow.
void ZDevDetailPage::OnConnected(sCmdParam&)
{
    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    InitComb_Dev(m_pDevComb);
    // Called directly and not left to the selection below, so the right model page appears even if
    // Opt_Dev is already selected.
    ShowPageOfModel();
    SelectOption(QStringLiteral("Opt_Dev"));
    UpdatePenList(-1);
    // For models with a screen, the stored brightness is sent to the device again on connection.
    if (info.Has(sTabletInfo::bLCD)) {
        sUITabletConfig config;
        DevInterface::GetTabletConfig(config);
        DevInterface::SetBrightness(config.GetBrightness());
    }
    DevInterface::QueryCurDevPower();
    sDevCfg_ForClient caps;
    if (IDevCfg::GetDevCfgInfo(info.sDevType, caps) && caps.EnableKeyGroup) {
        // Reset before the query, because a value of 1 left from the previous device would make
        // KeyGroupQueryServes refuse to poll.
        g_Respond_QueryKeyGroupIndex = 0;
        DevInterface::QueryKeyGroupIndex();
    }
    // Starts a poll every half second, or ends one that an earlier device left running.
    if (KeyGroupQueryServes())
        m_pKeyGroupTimer->start(500);
    else
        m_pKeyGroupTimer->stop();
}

void ZDevDetailPage::OnShowEKeysValue(const sCmdParam& param)
{
    const QString dev = ZJson::String(param.vParam, "DevRDCode").trimmed();
    if (dev.isEmpty())
        return;
    const QString app = ZJson::String(param.vParam, "AppPath").trimmed();
    sUIAreaConfig area;
    DevInterface::GetAreaConfig(area);
    const QList<QScreen*> screens = ZDisplay::QScreens();
    // A screen number outside the existing screens falls back to the first: with two screens, 1
    // stays 1 while 2 becomes 0.
    const int index = area.ScreenNum > 0 && area.ScreenNum < ZDisplay::GetCount() ? area.ScreenNum : 0;
    // The list may hold fewer screens than the index suggests; an empty rectangle is passed on
    // then.
    QRect rect = index < screens.size() ? screens[index]->availableGeometry() : QRect();
    rect.adjust(0, 0, -1, -1);
    ZShowEKeyValueDlg::GetInstance(nullptr)->ShowModal(this, rect, dev, app);
}

void ZDevDetailPage::OnAppListDlgOK()
{
    ZAppListDlg::AddChosenApp();
}

// Enables the page options and the pens again after the guide or the settings page closes. Options
// that are not found are passed over.
void ZDevDetailPage::EnableOptions()
{
    for (const char* name : kPageOptions)
        if (auto* opt = findChild<ZOptionUI*>(QString::fromLatin1(name)))
            opt->setEnabled(true);
    for (int id = 0; id < kPenCount; ++id)
        if (auto* opt = m_pPenList->findChild<ZOptionUI*>(OptName_Pen(id)))
            opt->setEnabled(true);
}

void ZDevDetailPage::OnGuidClose() { EnableOptions(); }
void ZDevDetailPage::OnAppSettingClose() { EnableOptions(); }
void ZDevDetailPage::OnSelectGuide()
{
    // The guide is no option's page: with none selected, its close selects
    // the device's option again, which shows the device's page.
    for (const char* name : kPageOptions)
        if (auto* opt = findChild<ZOptionUI*>(QString::fromLatin1(name)))
            opt->Selected(false, false);
    m_pTabCtrl->ShowPage(Page_Guid);
}

// ---- timers ----

void ZDevDetailPage::OnTimeOut_PowerQuery()
{
    // The first tick comes 10 seconds after the start; from then on the interval is 180000 ms,
    // three minutes. The test avoids setting the interval again on later ticks.
    if (m_pPowerTimer->interval() != 180000)
        m_pPowerTimer->setInterval(180000);
    DevInterface::QueryCurDevPower();
}

// Tells whether polling for the key-group index still makes sense: no answer is noted yet, the
// tablet page is visible, the model supports key groups and at least one key has a key-group
// function. The cheap tests come first, ahead of the configuration lookups, as this runs twice a
// second during polling.
bool ZDevDetailPage::KeyGroupQueryServes() const
{
    if (g_Respond_QueryKeyGroupIndex == 1 || !m_pExpressPage || !m_pExpressPage->isVisible())
        return false;
    sDevCfg_ForClient caps;
    if (!IDevCfg::GetDevCfgInfo(DevInterface::GetCurTabletInfo().sDevType, caps) || !caps.EnableKeyGroup)
        return false;
    sUITabletConfig config;
    if (!DevInterface::GetTabletConfig(config))
        return false;
    for (const auto& key : config.HKeys)
        if (ZKeyButtons::IsKeyGroupKey(key.second.EKFunc))
            return true;
    return false;
}

// Tests the conditions again on each tick, so the poll ends by itself once the answer is in or the
// last key-group key is reassigned.
void ZDevDetailPage::OnTimeOut_QueryKeyGroupIndex()
{
    if (KeyGroupQueryServes())
        DevInterface::QueryKeyGroupIndex();
    else
        m_pKeyGroupTimer->stop();
}

bool ZDevDetailPage::eventFilter(QObject* object, QEvent* event)
{
    // Pen options are recognised by their name prefix, and their events go to a separate handler
    // whose result is final.
    if (object->objectName().startsWith(QLatin1String("Opt_PenItem")))
        return PenOptionFilter(object, event);
    if (object == m_pExpressPage && event->type() == QEvent::Hide) {
        // No polling while the tablet page is hidden; showing it again resumes the poll if it
        // still serves a purpose.
        m_pKeyGroupTimer->stop();
    } else if (object == m_pExpressPage && event->type() == QEvent::Show) {
        if (!m_pKeyGroupTimer->isActive() && KeyGroupQueryServes())
            m_pKeyGroupTimer->start(500);
    }
    if (event->type() == QEvent::MouseButtonPress && m_pConnectTip && m_pConnectTip->isVisible()) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPos();
        // A press outside the connection tip closes it and ends the watch. The tip's own area is
        // tested in global coordinates because the press may belong to another widget, and the
        // event still goes on to its target.
        if (!m_pConnectTip->rect().contains(m_pConnectTip->mapFromGlobal(global))) {
            m_pConnectTip->setVisible(false);
            WatchApplication(false);
        }
    }
    return QWidget::eventFilter(object, event);
}
