/*
 * Shows a tablet's picture with a button on its keys, tells the function of the key under the
 * pointer in a tip, and opens the editors. Device commands run through OnCmd and DeviceCommand to
 * LoadDev, which rebuilds the buttons only for a new layout name but refreshes the switches every
 * time. Selecting a button opens the key or dial editor under a caller tag; the editor's OK
 * command returns through OnCmd, which has the result fetched by the same tag and stored. A
 * button's object name decides how selection and hover treat it.
 */
#include "pages/keys/ZPlateShortcutPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "model/DevInterface.h"
#include "model/ZShell.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "pages/keys/ZKeySettingPage.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/sDevLayout.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZMenuBar.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using ZKeyButtons::kHideTip;
// The tablet's tips: beside their key, clear of the other keys and controls.
ZKeyButtons::TipStyle TabletTipStyle()
{
    ZKeyButtons::TipStyle style;
    style.clearOfOthers = true;
    return style;
}
const ZKeyButtons::TipStyle kTabletTipStyle = TabletTipStyle();

// The empty option is included, so leaving it hides the tip just as leaving a key does.
bool IsKeyButtonName(const QString& name)
{
    return name == ZKeyButtons::ObjectName(IDevLayout::KeyType_HKey) ||
           name == ZKeyButtons::ObjectName(IDevLayout::KeyType_SKey) ||
           name == ZKeyButtons::ObjectName(IDevLayout::KeyType_MKey) ||
           name == QLatin1String(ZKeyButtons::kEmptyOptionName);
}

} // namespace

unsigned char g_Respond_QueryKeyGroupIndex = 0;

// There are two tags because each editor's result is fetched by its tag, which keeps key results
// and dial results apart.
const char* const ZPlateShortcutPage::kKeyTag = "ZPlateShortcutPage";
const char* const ZPlateShortcutPage::kDialTag = "ZPlateShortcutPage_MKey";

ZPlateShortcutPage::ZPlateShortcutPage(QWidget* parent) : QWidget(parent) { Build(); }

// At shutdown the application object may be gone before the page. Removing a filter that is not
// installed does nothing, so m_bAppFilter need not be checked.
ZPlateShortcutPage::~ZPlateShortcutPage()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// The record's own defaults: number 0, group 0, a dial, not reversed, sensitivity 1.
sUIMKeyInfo ZPlateShortcutPage::DefaultDial() { return sUIMKeyInfo(); }

// ---- construction ----

void ZPlateShortcutPage::Build()
{
    m_pRoot = new ZVBoxUI;
    m_pRoot->AddStretch();
    m_pRoot->Add(BuildBody());
    m_pRoot->Add(BuildBottomBar());
    m_pRoot->AddSpace(40);
    m_pDevStatus = BuildDevStatus();
    m_pDevStatus->SetFloat(true);
    m_pDevStatus->SetFixedXY(ZQX::POINT(-28, 190));
    m_pRoot->Add(m_pDevStatus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pRoot);
}

ZHBoxUI* ZPlateShortcutPage::BuildBody()
{
    m_pBody = new ZHBoxUI;
    m_pBody->setFixedHeight(452);
    m_pBody->AddSpace(40);
    m_pDevImg = new ZControlUI;
    // This size holds until LoadDev sets that of the layout; the body around it keeps its height
    // of 452.
    m_pDevImg->setFixedSize(720, 452);
    m_pBody->Add(m_pDevImg);
    m_pBody->AddStretch();
    return m_pBody;
}

// ---- device and key buttons ----

void ZPlateShortcutPage::LoadDev()
{
    if (!m_pDevImg)
        return;
    sDevLayout layout;
    DevInterface::GetDevMarkInfo(layout);
    if (layout.DevName != m_strLayoutName) {
        m_strLayoutName = layout.DevName;
        // A negative size in the layout becomes 0, since Qt widgets do not take negative sizes.
        m_pDevImg->setFixedSize(std::max(layout.width, 0), std::max(layout.height, 0));
        m_pDevImg->SetNormalImage(ZDevImgMng::LoadImg(layout.DevPicPath));
        CreateKeys(m_pDevImg, layout);
    }
    // Read on each call, after any new buttons exist, so a changed configuration shows even when
    // the layout stays the same.
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    SetUIStatus(config);
    sTabletInfo info = DevInterface::GetCurTabletInfo();
    SetUIStatus(info, config);

    sDevCfg_ForClient caps;
    if (IDevCfg::GetDevCfgInfo(info.sDevType, caps) && caps.EnableKeyGroup)
        DevInterface::QueryKeyGroupIndex();
}

void ZPlateShortcutPage::WireKey(ZOptionUI* button)
{
    connect(button, &ZOptionUI::SelectChanged, this, &ZPlateShortcutPage::OnSelectChanged);
    button->installEventFilter(this);
}

void ZPlateShortcutPage::CreateKeys(ZControlUI* picture, sDevLayout& layout)
{
    // The tip may still point at a button of the former layout, so that is forgotten before the
    // new buttons are made. The tip itself is built once and reused.
    m_Tip.key = nullptr;
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    ZKeyButtons::KeyOptions options;
    options.wire = [this](ZOptionUI* button) { WireKey(button); };
    m_pEmptyOpt = ZKeyButtons::CreateKeys(picture, m_strLayoutName, layout, config, options).empty;
    if (!m_Tip.Exists())
        Build_Tab_LabAndComb();
}

// Adds a single button to the picture, wired like those from CreateKeys. Its object name comes
// from the kind, which is what selection and hover go by.
ZOptionUI* ZPlateShortcutPage::CreateKeyItem(QString layoutName, sDevKey& key, IDevLayout::emKeyType kind,
                                             int index, QString group)
{
    ZOptionUI* button = ZKeyButtons::CreateKeyItem(m_pDevImg, layoutName, key, kind, index, group,
                                                   ZKeyButtons::ObjectName(kind));
    WireKey(button);
    return button;
}

void ZPlateShortcutPage::Build_Tab_LabAndComb()
{
    if (!m_Tip.Exists())
        m_Tip = ZKeyButtons::BuildKeyTip(this, kTabletTipStyle);
}

void ZPlateShortcutPage::OnMouseEnterKeyBtn(ZButton* button)
{
    if (!button || !m_Tip.Exists())
        return;
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    const QString name = button->objectName();
    QString text;
    if (name == ZKeyButtons::ObjectName(IDevLayout::KeyType_HKey) ||
        name == ZKeyButtons::ObjectName(IDevLayout::KeyType_SKey)) {
        sUIShortkeyInfo key;
        config.GetShortkeyInfo(button->m_strUserData, key);
        // Key-group keys get no tip, and one left over from another key is taken away.
        if (ZKeyButtons::IsKeyGroupKey(key.EKFunc)) {
            m_Tip.Hide();
            return;
        }
        text = key.GetFuncText(info.sDevType, false);
    } else if (name == ZKeyButtons::ObjectName(IDevLayout::KeyType_MKey)) {
        sUIMKeyInfo dial = DefaultDial();
        config.GetMKeyInfo(button->m_strUserData, dial);
        text = dial.GetText();
    } else {
        return;
    }
    ZKeyButtons::ShowKeyTip(m_Tip, this, button, text, kTabletTipStyle);
}

// Serves two installations: on the key buttons for hover, and on the application for presses
// outside the tip while its tab 1 is current. It ends in the base class, which returns false, so
// no event is swallowed.
bool ZPlateShortcutPage::eventFilter(QObject* obj, QEvent* event)
{
    if (!m_Tip.Exists())
        return QWidget::eventFilter(obj, event);
    if (IsKeyButtonName(obj->objectName())) {
        if (event->type() == QEvent::Enter) {
            OnMouseEnterKeyBtn(qobject_cast<ZButton*>(obj));
        } else if (event->type() == QEvent::Leave) {
            const bool dial = obj->objectName() == ZKeyButtons::ObjectName(IDevLayout::KeyType_MKey);
            // A dial's tip stays open unless tab 0 is current, so the pointer can move into it;
            // the press check below closes it then.
            if (!dial || m_Tip.tab->m_pTabWidget->currentIndex() == 0)
                m_Tip.Hide();
        }
    } else if (event->type() == QEvent::MouseButtonPress && m_Tip.tab->isVisible() &&
               m_Tip.tab->m_pTabWidget->currentIndex() == 1) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The press can belong to any widget, so its position is taken in screen coordinates and
        // mapped into the tip.
        const QPoint inTip = m_Tip.tab->mapFromGlobal(press->globalPos());
        if (!m_Tip.tab->rect().contains(inTip)) {
            // Removed before posting, because a press that a widget does not accept travels on to
            // its parents and would come by here again. The cleared flag lets the next dial
            // selection install the filter anew.
            qApp->removeEventFilter(this);
            m_bAppFilter = false;
            ZCmd::PostCmd(kHideTip, sCmdParam(), false);
        }
    }
    return QWidget::eventFilter(obj, event);
}

void ZPlateShortcutPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    const QString name = option->objectName();
    if (name == ZKeyButtons::ObjectName(IDevLayout::KeyType_HKey) ||
        name == ZKeyButtons::ObjectName(IDevLayout::KeyType_SKey))
        OnTabletKeySelcted(option);
    else if (name == ZKeyButtons::ObjectName(IDevLayout::KeyType_MKey))
        OnTabletMKeySelcted(option);
    else if (name == "COptionUI_HardShortcutKey")
        OnUsingHardShortcutKey(option);
    else if (name == "COptionUI_SoftShortcutKey")
        OnUsingSoftShortcutKey(option);
    else if (name == "COptionUI_UsingComplexKey")
        OnUsingComplexKey(option);
    else if (name == "COptionUI_UsingTouchMonitor")
        OnUsingTouchMonitor(option);
    else if (name == "COptionUI_Multimedia")
        OnUsingMultimedia(option);
}

void ZPlateShortcutPage::OnTabletKeySelcted(ZButton* button)
{
    const QString keyName = button->m_strUserData;
    sUIShortkeyInfo info;
    ZShell::GetHSKeyInfo(keyName, info);
    ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
    editor->ShowModal(info, ZKeySettingPage::Setting_Key, ZKeySettingPage::Page_Tablet, keyName);
    // This tag must be the one OnSetKeyInfo asks for, or the edited key would not be found.
    editor->LoadShortkeyInfo(keyName, 0, info, QLatin1String(kKeyTag));

    // Keep the editor clear of the key.
    const QPoint p = button->mapTo(this, QPoint(0, 0));
    const ZQX::POINT at = editor->GetFixedXY();
    // A key at x 600 that is 40 wide needs the editor at 690 or beyond. An editor at 650 that is
    // 400 wide goes to the left of the key instead, to 600 - 400 - 10 = 190; its y stays.
    if (at.x < p.x() + button->width() + 50)
        editor->SetFixedXY(ZQX::POINT(p.x() - editor->GetFixedWidth() - 10, at.y));
}

void ZPlateShortcutPage::OnTabletMKeySelcted(ZButton* button)
{
    ZKeyButtons::OpenDialEditor(int(button->m_nUserData), QLatin1String(kDialTag));
    // The flag records that the filter is on the application, until eventFilter takes it off.
    if (!m_bAppFilter) {
        qApp->installEventFilter(this);
        m_bAppFilter = true;
    }
}

void ZPlateShortcutPage::OnSetKeyInfo(Json::Value&)
{
    // The result is fetched by tag, not read from the command's value; the callback puts the
    // selection back on the empty option.
    ZKeyButtons::StoreKeyHandBack(QLatin1String(kKeyTag), [this] { SelectEmpty(); });
}

void ZPlateShortcutPage::OnSetMKeyInfo(Json::Value&)
{
    ZKeyButtons::StoreDialHandBack(QLatin1String(kDialTag), [this] { SelectEmpty(); });
}

void ZPlateShortcutPage::SelectEmpty()
{
    // The pointer is null until CreateKeys has run, and a cancel or OK command may come before
    // that.
    if (m_pEmptyOpt)
        m_pEmptyOpt->Selected(true, true);
}

// ---- commands ----

void ZPlateShortcutPage::DeviceCommand(sCmdParam& param)
{
    if (ZKeyPadTypes::IsKeyPad(DevInterface::GetCurTabletInfo().sDevType))
        return;
    // Commands whose whole payload is kSelfTag come from the page's own changes and are not
    // answered with a repair and reload.
    if (ZJson::ToText(param.vParam) == QLatin1String(ZKeyButtons::kSelfTag))
        return;
    // A missing configuration is repaired for its own device type only;
    // showing the keys writes nothing.
    ZKeyButtons::RepairCurrentConfig();
    // Follows the repair so that LoadDev reads the configuration as it is afterwards.
    LoadDev();
}

void ZPlateShortcutPage::OnCmd(QString name, sCmdParam& param)
{
    if (name == ZMsg::DevConnected || name == ZMsg::ConfigIndexChanged || name == ZMsg::DevConfigChanged) {
        DeviceCommand(param);
    } else if (name == ZMsg::ShortcutPage_RelayoutItems) {
        OnRelayoutItems();
    } else if (name == ZMsg::PowerInfo) {
        OnPowerInfo(param);
    } else if (name == ZMsg::CurKeyGroupIndex) {
        OnCurKeyGroupIndex(param);
    } else if (name == ZMsg::SelectKeyGroup) {
        OnSelectKeyGroup(param);
    } else if (name == ZMsg::ZKeySettingPanel_OK) {
        // Only a visible page stores the result; the selection is put back in either case.
        if (isVisible())
            OnSetKeyInfo(param.vParam);
        SelectEmpty();
    } else if (name == ZMsg::ZDialSettingPage_OK) {
        if (isVisible())
            OnSetMKeyInfo(param.vParam);
        SelectEmpty();
    } else if (name == ZMsg::ZKeySettingPanel_Cancel || name == ZMsg::ZDialSettingPage_Cancel) {
        SelectEmpty();
    } else if (name == kHideTip) {
        // The command comes from eventFilter, after a press outside the tip.
        if (m_Tip.Exists())
            m_Tip.tab->hide();
        SelectEmpty();
    }
}
