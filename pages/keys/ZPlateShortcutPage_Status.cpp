// The express-key page's switch row, hidden sleep-time row, device status
// column, and the key-group marking.
#include "pages/keys/ZPlateShortcutPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZLogFile.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZUtf8Text.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZShell.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/sDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZProgressBar.h"

#include <QDesktopServices>
#include <QUrl>

using namespace ZPageParts;

namespace {

using ZUtf8Text::U;

// These object names are also the lookup keys: both SetUIStatus methods find the switches by them,
// so a switch must be created under the same constant.
const QString kHardSwitch = QStringLiteral("COptionUI_HardShortcutKey");
const QString kDialSwitch = QStringLiteral("COptionUI_UsingComplexKey");
const QString kSoftSwitch = QStringLiteral("COptionUI_SoftShortcutKey");
const QString kMediaSwitch = QStringLiteral("COptionUI_Multimedia");
const QString kTouchSwitch = QStringLiteral("COptionUI_UsingTouchMonitor");
// Behind the switches and the sleep-time row: dark in the dark skin, light in the white one.
QColor BarBack() { return SkinColor("ZPlateShortcutPage_Switch_BK"); }

// A null widget is skipped, so the result of a lookup can be passed in directly.
void SetVisible(QWidget* w, bool visible)
{
    if (w)
        w->setVisible(visible);
}

} // namespace

// ---- bottom bar ----

ZVBoxUI* ZPlateShortcutPage::BuildBottomBar()
{
    auto* bar = new ZVBoxUI;
    bar->setFixedHeight(64);

    auto* row = new ZHBoxUI;
    row->setFixedHeight(32);
    row->AddStretch();
    row->Add(CreateOpt(kHardSwitch, U("启用硬快捷键"), QString()));
    // The gap carries a name so that SetUIStatus can hide it together with its switch; otherwise a
    // hidden switch would leave a double gap in the row.
    row->AddSpace(20)->setObjectName(QStringLiteral("Space_HardShortcutKey"));
    row->Add(CreateOpt(kDialSwitch, U("启用Dial"), QString()));
    row->AddSpace(20);
    row->Add(CreateOpt(kSoftSwitch, U("启用软快捷键"), QString()));
    row->AddSpace(20)->setObjectName(QStringLiteral("Space_SoftShortcutKey"));
    row->Add(CreateOpt(kMediaSwitch, U("启用多媒体功能"), QString()));
    row->AddSpace(20)->setObjectName(QStringLiteral("Space_Multimedia"));
    row->Add(CreateOpt(kTouchSwitch, U("启用触摸"), QString()));
    row->AddStretch();
    // Fixed space after the closing stretch pushes the switches left of the centre.
    row->AddSpace(60);
    bar->Add(row);

    auto* sleepLine = new ZHBoxUI;
    sleepLine->setFixedHeight(32);
    sleepLine->AddStretch();
    auto* sleepRow = new ZHBoxUI;
    // SetUIStatus hides this inner row by its name. The bar has a fixed height of 64, so its size
    // does not change when the row goes.
    sleepRow->setObjectName(QStringLiteral("SpaceName_Dormant"));
    sleepRow->setFixedSize(260, 21);
    sleepRow->m_clrBK = BarBack();
    sleepRow->m_szRound = ZQX::SIZE{12, 12};
    ZLabelUI* caption = ZLabelUI::Create(QString(), U("休眠时间"), ZColorCfg::dwColor_Text, 0, 0, 21);
    sleepRow->Add(caption);
    sleepRow->AddStretch();
    m_pSleepTime = new ZCombUI;
    m_pSleepTime->setFixedSize(130, 21);
    m_pSleepTime->m_clrText = QColor::fromRgba(ZColorCfg::dwColor_Text);
    m_pSleepTime->m_clrHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    m_pSleepTime->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right-aligned text stops 40 pixels short of the edge, which keeps it clear of the arrow.
    m_pSleepTime->m_rcTextInset = ZQX::RECT{0, 0, 40, 0};
    const QString arrow = QStringLiteral("dest='-34,0,-10,21' ");
    SetNormal(*m_pSleepTime, QStringLiteral("comb_down.png"), arrow);
    SetHot(*m_pSleepTime, QStringLiteral("combhot_down.png"), arrow);
    m_pSleepTime->SetExpandImage(SkinImage(QStringLiteral("comb_up.png")), arrow);
    m_pSleepTime->SetExpandHotImage(SkinImage(QStringLiteral("combhot_up.png")), arrow);
    m_pSleepTime->m_List.SetInset(ZQX::RECT{5, 5, 5, 5});
    m_pSleepTime->m_List.m_clrBK = BarBack();
    m_pSleepTime->m_pPopupParent = this;
    connect(m_pSleepTime, &ZCombUI::ItemSelected, this, &ZPlateShortcutPage::OnItemSelected);
    sleepRow->Add(m_pSleepTime);
    sleepLine->Add(sleepRow);
    sleepLine->AddStretch();
    sleepLine->AddSpace(100);
    bar->Add(sleepLine);

    InitComb_SleepTime(m_pSleepTime);
    return bar;
}

// Builds one switch of the bottom row and connects it to OnSelectChanged. The name must be unique
// on the page, since the state is later set by looking the switch up.
ZOptionUI* ZPlateShortcutPage::CreateOpt(QString name, QString text, QString group)
{
    ZOptionUI* option =
        ZOptionUI::Create(name, text, QColor::fromRgba(ZColorCfg::dwColor_Text), 0, 148, 21, group);
    connect(option, &ZOptionUI::SelectChanged, this, &ZPlateShortcutPage::OnSelectChanged);
    option->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->m_rcTextInset = ZQX::RECT{27, 0, 0, 0};
    // Replaces the width of 148 given at creation. Of the 77 extra pixels 27 are the left text
    // inset, and the other 50 leave room for the switch image; a text 80 pixels wide gives 157.
    option->setFixedWidth(TextWidth(text, 0) + 77);
    option->m_clrBK = BarBack();
    option->m_szRound = ZQX::SIZE{10, 10};
    const QString dest = QStringLiteral("dest='-39,2,-1,21' ");
    SetNormal(*option, QStringLiteral("check_normal.png"), dest);
    SetSelected(*option, QStringLiteral("check_selected.png"), dest);
    SetHot(*option, QStringLiteral("check_hot.png"), dest);
    option->SetSelectedHotImage(SkinImage(QStringLiteral("check_selectedhot.png")), dest);
    return option;
}

// Clears the list before filling it, so a second call does not double the entries. The items share
// one option group, which makes them alternatives to each other.
void ZPlateShortcutPage::InitComb_SleepTime(ZCombUI* combo)
{
    combo->RemoveAll();
    static const char* const kTimes[] = {"无", "15mins", "30mins", "1hr", "1.5hr", "2hr"};
    for (const char* t : kTimes) {
        ZOptionUI* item = ZOptionUI::Create(QStringLiteral("OptName_DormantItem"), U(t),
                                            QColor::fromRgba(ZColorCfg::dwColor_Text), 0, 0, 21,
                                            QStringLiteral("Group_DormantTime"));
        item->m_clrHotText = item->m_clrSelectedText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
        item->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->m_rcTextInset = ZQX::RECT{0, 0, 14, 0};
        combo->AddItem(item, 21, true);
    }
    combo->SelectItem(0, true);
}

void ZPlateShortcutPage::OnItemSelected(ZCombUI*, int) {}

// ---- status column ----

ZVBoxUI* ZPlateShortcutPage::BuildDevStatus()
{
    // Battery, Bluetooth and guide stand one below the other between two stretches. The gaps are
    // named because SetUIStatus shows and hides them along with the icons.
    auto* column = new ZVBoxUI;
    column->setFixedWidth(40);
    column->m_szRound = ZQX::SIZE{10, 10};
    column->SetInset(ZQX::RECT{8, 0, 0, 0});
    column->AddStretch();

    m_pBattery = new ZHProgressBar;
    m_pBattery->setObjectName(QStringLiteral("ZBattery_Progress"));
    m_pBattery->setFixedSize(24, 24);
    // With a range of 100 the value is the charge in percent. It stays at 0 until OnPowerInfo
    // brings a reading.
    m_pBattery->SetRange(100);
    m_pBattery->SetValue(0);
    // The charge in the skin's text colour, which its outline is drawn to stand beside.
    m_pBattery->SetProgressColor(ZColorCfg::dwColor_Text);
    // Keeps the charge inside the outline of the 24 by 24 picture: 24 - 3 - 4 leaves 17 across and
    // 24 - 7 - 7 leaves 10 down.
    m_pBattery->m_rcInset = ZQX::RECT{3, 7, 4, 7};
    SetNormal(*m_pBattery, QStringLiteral("battery.png"));
    column->Add(m_pBattery);
    column->AddSpace(8)->setObjectName(QStringLiteral("SpaceName_Battery"));

    m_pBluetooth = ZLabelUI::Create(QString(), QString(), ZColorCfg::dwColor_Text, 4, 24, 24);
    SetNormal(*m_pBluetooth, QStringLiteral("Bluetooth.png"));
    column->Add(m_pBluetooth);
    column->AddSpace(8)->setObjectName(QStringLiteral("SpaceName_BlueTooth"));

    ZButton* guide = ZButton::Create(QStringLiteral("ZButtonUI_Guide"), QString(), ZColorCfg::dwColor_Text, 4, 24, 24);
    SetNormal(*guide, QStringLiteral("guide.png"));
    SetHot(*guide, QStringLiteral("guide_hot.png"));
    connect(guide, &ZButton::Clicked, this, &ZPlateShortcutPage::OnClicked);
    column->Add(guide);
    column->AddStretch();
    // The height is fixed because OnRelayoutItems computes the position from it. SetUIStatus
    // repeats this sum after it changes which icons are visible.
    column->setFixedHeight(column->ItemsTotalHeight() + 24);
    return column;
}

void ZPlateShortcutPage::OnClicked(ZButton* button)
{
    if (button && button->objectName() == QLatin1String("ZButtonUI_Guide"))
        QDesktopServices::openUrl(QUrl(AppConfig::GetUrl_Manual()));
}

void ZPlateShortcutPage::OnRelayoutItems()
{
    // Can be called before the page is fully built; without all three parts there is nothing to
    // place.
    if (!m_pDevStatus || !m_pBody || !m_pRoot)
        return;
    // Centres the column on the body and then lowers it by 15 pixels: a body of 500 and a column
    // of 100 give (500 - 100 + 30) / 2 = 215 instead of 200.
    const int y = (m_pBody->GetFixedHeight() - m_pDevStatus->GetFixedHeight() + 30) / 2;
    m_pDevStatus->SetFixedXY(ZQX::POINT(-28, y));
    m_pRoot->Relayout();
}

// ---- switches ----

void ZPlateShortcutPage::Switch(void (*operation)(bool, sUITabletConfig&), ZOptionUI* option)
{
    if (!m_pDevImg)
        return;
    // Starts out default-constructed. The operation has to fill it, because SetUIStatus takes the
    // state of all the switches and key buttons from it, not just of the one clicked.
    sUITabletConfig config;
    operation(option->IsSelected(), config);
    SetUIStatus(config);
    update();
}

// The five handlers differ only in the ZShell function they pass on; Switch does the rest.
void ZPlateShortcutPage::OnUsingHardShortcutKey(ZOptionUI* option) { Switch(&ZShell::EnableHKey, option); }
void ZPlateShortcutPage::OnUsingComplexKey(ZOptionUI* option) { Switch(&ZShell::UsingComplexKey, option); }
void ZPlateShortcutPage::OnUsingSoftShortcutKey(ZOptionUI* option) { Switch(&ZShell::UsingSoftShortcutKey, option); }
void ZPlateShortcutPage::OnUsingMultimedia(ZOptionUI* option) { Switch(&ZShell::UsingMultimedia, option); }
void ZPlateShortcutPage::OnUsingTouchMonitor(ZOptionUI* option) { Switch(&ZShell::UsingTouchMonitor, option); }

// Brings the switches and the key buttons on the picture in line with the configuration. Does
// nothing until the picture exists, as the buttons are its children.
void ZPlateShortcutPage::SetUIStatus(sUITabletConfig& config)
{
    if (!m_pDevImg)
        return;
    const struct {
        const QString& name;
        sUITabletConfig::emTabFuncOpt option;
    } switches[] = {{kHardSwitch, sUITabletConfig::TabOpt_HKey},
                    {kSoftSwitch, sUITabletConfig::TabOpt_SKey},
                    {kMediaSwitch, sUITabletConfig::TabOpt_Multimedia},
                    {kDialSwitch, sUITabletConfig::TabOpt_MKey},
                    {kTouchSwitch, sUITabletConfig::TabOpt_TouchScreen}};
    for (const auto& s : switches)
        ZOptionUI::SafeSelected(this, s.name, config.IsEnable(s.option), false);

    const bool hard = config.IsEnable(sUITabletConfig::TabOpt_HKey);
    const bool soft = config.IsEnable(sUITabletConfig::TabOpt_SKey);
    const bool dial = config.IsEnable(sUITabletConfig::TabOpt_MKey);
    // Only direct children are wanted: the key buttons sit on the picture itself, and their object
    // names tell soft keys, hard keys and dials apart.
    const QList<ZOptionUI*> keys = m_pDevImg->findChildren<ZOptionUI*>(QString(), Qt::FindDirectChildrenOnly);
    for (ZOptionUI* key : keys) {
        const QString name = key->objectName();
        bool on = false;
        if (name == ZKeyButtons::ObjectName(IDevLayout::KeyType_SKey)) {
            on = soft;
        } else if (name == ZKeyButtons::ObjectName(IDevLayout::KeyType_HKey)) {
            sUIShortkeyInfo info;
            // The button's user data is the index of its key, which is also how the configuration
            // finds the function stored for it.
            config.GetShortkeyInfo(EKeyType_HKey, int(key->m_nUserData), info);
            // A key that selects a key group stays visible even when the hard keys are switched
            // off, because it carries the mark of the active group. It is disabled in return, and
            // the continue keeps the common lines below from undoing both.
            if (ZKeyButtons::IsKeyGroupKey(info.EKFunc)) {
                key->setEnabled(false);
                key->setVisible(true);
                continue;
            }
            on = hard;
        } else if (name == ZKeyButtons::ObjectName(IDevLayout::KeyType_MKey)) {
            on = dial;
        } else {
            // Other options on the picture keep their state.
            continue;
        }
        key->setEnabled(on);
        key->setVisible(on);
    }
    // The tip may belong to a button that has just been hidden or disabled.
    m_Tip.Hide();
}

// Fits the page to what the device has: a switch is shown only where info, the layout or the
// catalogue says there is something to switch. The other overload sets the on and off states; this
// one decides what is visible.
void ZPlateShortcutPage::SetUIStatus(sTabletInfo& info, sUITabletConfig& config)
{
    const bool hasSoft = info.sbtnNum != 0, hasHard = info.hbtnNum != 0;
    SetVisible(Find<QWidget>(kSoftSwitch), hasSoft);
    SetVisible(Find<QWidget>(QStringLiteral("Space_SoftShortcutKey")), hasSoft);
    SetVisible(Find<QWidget>(kHardSwitch), hasHard);
    SetVisible(Find<QWidget>(QStringLiteral("Space_HardShortcutKey")), hasHard);

    if (auto* dial = Find<ZOptionUI>(kDialSwitch)) {
        sDevLayout layout;
        DevInterface::GetDevMarkInfo(layout);
        // Whether there is a dial comes from the layout and not from info, which supplies only its
        // type.
        dial->setVisible(!layout.MKeys.empty());
        // Only the first dial's type is looked at, so one caption stands for all dials of the
        // device.
        dial->SetText(info.MKeyType[0] == int(sUIMKeyInfo::Type_Scroller) ? U("启用Scroller") : U("启用Dial"));
        dial->setToolTip(dial->m_strText);
        // The caption has just changed and may be longer or shorter than the one CreateOpt
        // measured.
        dial->setFixedWidth(TextWidth(dial->m_strText, dial->m_nFontID) + 90);
    }
    const bool touch = info.Has(sTabletInfo::bIsTouchMonitor), media = info.Has(sTabletInfo::bMultimedia);
    SetVisible(Find<QWidget>(kTouchSwitch), touch);
    SetVisible(Find<QWidget>(kMediaSwitch), media);
    SetVisible(Find<QWidget>(QStringLiteral("Space_Multimedia")), media);

    // Preset with the default dial, so that the type tested below has a defined value if the
    // configuration holds no entry for dial 0.
    sUIMKeyInfo first = DefaultDial();
    config.GetMKeyInfo(0, first);
    if (first.MKeyType == sUIMKeyInfo::Type_Dial)
        DevInterface::EnableOption(DevInterface::Opt_Wheel, false);

    sDevCfg_ForClient caps;
    // Without a catalogue entry for this layout name the options are left as they are and no
    // switch is hidden here.
    if (IDevCfg::GetDevCfgInfo(m_strLayoutName, caps)) {
        if (caps.bMultimedia)
            DevInterface::EnableOption(DevInterface::Opt_Multimedia,
                                       config.IsEnable(sUITabletConfig::TabOpt_Multimedia));
        if (caps.isTouchMonitor)
            DevInterface::EnableOption(DevInterface::Opt_Touch, config.IsEnable(sUITabletConfig::TabOpt_TouchScreen));
        // Overrules the visibility set from hbtnNum above, so it has to come after it. The keys
        // themselves are not touched, only the switch and its gap.
        if (caps.HideEnableHKey) {
            SetVisible(Find<QWidget>(kHardSwitch), false);
            SetVisible(Find<QWidget>(QStringLiteral("Space_HardShortcutKey")), false);
        }
    }
    SetVisible(Find<QWidget>(QStringLiteral("SpaceName_Dormant")), false);

    if (m_pDevStatus && m_pBattery && m_pBluetooth) {
        m_pDevStatus->show();
        const bool battery = info.Has(sTabletInfo::bBattery), bluetooth = info.bBluetoothConnected;
        m_pBattery->setVisible(battery);
        m_pBluetooth->setVisible(bluetooth);
        SetVisible(Find<QWidget>(QStringLiteral("SpaceName_Battery")), bluetooth);
        SetVisible(Find<QWidget>(QStringLiteral("SpaceName_BlueTooth")), battery);
        // The height depends on which icons are shown, and OnRelayoutItems derives the position
        // from the height, so the order is visibility, height, position.
        m_pDevStatus->setFixedHeight(m_pDevStatus->ItemsTotalHeight() + 24);
        OnRelayoutItems();
    }
}

// ---- battery and key groups ----

void ZPlateShortcutPage::OnPowerInfo(sCmdParam& param)
{
    if (!m_pBattery)
        return;
    const int rate = ZJson::Int(param.vParam, "PowerRate");
    const int status = ZJson::Int(param.vParam, "PowerStatus");
    // A negative rate is raised to 0 first, since the conversion to unsigned would turn -1 into a
    // huge value.
    m_pBattery->SetValue(unsigned(std::max(rate, 0)));
    m_pBattery->setToolTip(QStringLiteral("%1%").arg(rate));
    // Any status other than 0 selects the second battery picture.
    m_pBattery->SetNormalImage(ZResLoader::GetImgP(status != 0 ? QStringLiteral("battery_c.png")
                                                               : QStringLiteral("battery.png")));
}

// Searches the hard-key buttons on the picture for the one whose stored function selects the given
// group, counted from 0. Returns the first match, or null if the picture is missing or no key is
// assigned to that group.
ZOptionUI* ZPlateShortcutPage::FindOpt_GroupKey(int group)
{
    if (!m_pDevImg)
        return nullptr;
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    const QString hard = ZKeyButtons::ObjectName(IDevLayout::KeyType_HKey);
    for (ZOptionUI* key : m_pDevImg->findChildren<ZOptionUI*>(hard, Qt::FindDirectChildrenOnly)) {
        sUIShortkeyInfo info;
        config.GetShortkeyInfo(EKeyType_HKey, int(key->m_nUserData), info);
        if (ZKeyButtons::IsKeyGroupKey(info.EKFunc) && info.KeyGroupNum == group)
            return key;
    }
    return nullptr;
}

void ZPlateShortcutPage::OnCurKeyGroupIndex(sCmdParam& param)
{
    sTabletInfo reported;
    DevInterface::GetDevInfo(ZJson::String(param.vParam, "UUID"), reported);
    // The comparison is by model, so an answer from a second pad of the same model is accepted
    // too.
    if (reported.sDevType != DevInterface::GetCurTabletInfo().sDevType)
        return;
    // The driver has answered for this device: asking again tells nothing new.
    g_Respond_QueryKeyGroupIndex = 1;
    // The driver counts the groups from 1; below that the device named none.
    const int index = ZJson::Int(param.vParam, "Index");
    if (index < 1)
        return;
    // The page counts from 0: a reported index of 3 means group 2 here.
    const int group = index - 1;
    ZOptionUI* key = FindOpt_GroupKey(group);
    // A group that no key on the pad selects is neither marked nor made current.
    if (!key)
        return;
    key->Selected(true, false);
    g_Log.WriteLog(QStringLiteral("ZPlateShortcutPage::OnCurKeyGroupIndex:") +
                   QString::fromStdString(param.vParam.toStyledString()));
    DevInterface::SelectKeyGroup(group);
}

// Handles a group chosen on a device. KeyGroupNum is used as it comes, without the subtraction in
// OnCurKeyGroupIndex, because it is compared directly with the number stored in the key.
void ZPlateShortcutPage::OnSelectKeyGroup(sCmdParam& param)
{
    const int group = ZJson::Int(param.vParam, "KeyGroupNum");
    sTabletInfo device;
    DevInterface::GetDevInfo(ZJson::String(param.vParam, "UUID"), device);
    // Stored for the model that sent the command, and announced below, even when the page shows
    // another one; only the marking and the tip depend on the current device.
    IEKeySetting::SelectKeyCfgGroup(device.sDevType, group);
    ZCmd::PostCmd(ZMsg::UIConfigChanged, sCmdParam(), true);
    ZCmd::PostCmd(ZMsg::UpdateKeyViewWnd, param, false);
    if (device.sDevType != DevInterface::GetCurTabletInfo().sDevType)
        return;
    if (ZOptionUI* key = FindOpt_GroupKey(group))
        key->Selected(true, false);
    // An open tip still describes its key in the former group, so it is filled again through the
    // mouse-enter path. The key pointer is tested first because the tip may have none.
    if (m_Tip.Exists() && m_Tip.tab->isVisible() && m_Tip.key)
        OnMouseEnterKeyBtn(qobject_cast<ZButton*>(m_Tip.key.data()));
}
