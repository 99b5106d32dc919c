/*
 * Lays out a key pad page as a device picture, a settings column and a floating status column,
 * then keeps them in step with the current device. Commands enter through OnCmd, which drops them
 * unless the current device is of the page's family. Device changes lead to LoadDev, which
 * rebuilds the keys when the layout name differs and then refreshes key states, sliders and status
 * icons from the configuration. Slider moves go the other way, to DevInterface or ZShell. Build
 * has to run before a device can be loaded, since LoadDev returns while there is no picture.
 */
#include "pages/keys/ZKeyPadPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZShell.h"
#include "pages/keys/ZKeyButtons.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sTabletInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZSliderUI.h"

#include <QApplication>
#include <algorithm>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>
#include <QVBoxLayout>

using namespace ZPageParts;

namespace {

// Roles of the page's names; the page's prefix goes before each.
const QString kGuide = QStringLiteral("ZButtonUI_Guide");
const QString kSpaceBattery = QStringLiteral("SpaceName_Battery");
const QString kSpaceBluetooth = QStringLiteral("SpaceName_BlueTooth");

// The slider names are used bare, without the page's prefix: OnSliderValueChanged compares them
// with the sender's object name as it stands.
const QString kBrightness = QStringLiteral("ZSliderUI_Brightness");
const QString kTime = QStringLiteral("ZSliderUI_Time");
using ZKeyButtons::kHideTip;

constexpr int kStatusX = -28;
// A starting height; RelayoutStatus replaces it once the column's real height is known.
constexpr int kStatusY = 190;

} // namespace

// Builds nothing here: Build calls the pure virtual BuildSettings, which cannot be reached while
// the base class is still being constructed.
ZKeyPadPage::ZKeyPadPage(const QString& prefix, QWidget* parent) : QWidget(parent), m_strPrefix(prefix) {}

ZKeyPadPage::~ZKeyPadPage()
{
    // qApp is null once the application object is gone. Qt ignores the removal of a filter that
    // was not installed, so m_bAppFilter need not be checked.
    if (qApp)
        qApp->removeEventFilter(this);
}

// ---- building ----

void ZKeyPadPage::Build(int spaceBefore, int spaceAfter)
{
    m_pRoot = new ZVBoxUI;
    m_pRoot->AddStretch();

    m_pBody = new ZHBoxUI;
    m_pBody->setFixedHeight(452);
    m_pBody->AddSpace(spaceBefore);
    m_pDevPicture = new ZControlUI;
    m_pDevPicture->setFixedSize(720, 452);
    m_pBody->Add(m_pDevPicture);
    m_pBody->AddSpace(spaceAfter);
    auto* column = new ZVBoxUI;
    column->setFixedWidth(360);
    column->AddStretch();
    BuildSettings(column);
    column->AddStretch();
    m_pBody->Add(column);
    m_pStatus = BuildDevStatus();
    // Floated and placed by coordinates, so the column can overlap the body's left edge instead of
    // standing in the row after the settings.
    m_pStatus->SetFloat(true);
    m_pStatus->SetFixedXY(ZQX::POINT{kStatusX, kStatusY});
    m_pBody->Add(m_pStatus);
    m_pRoot->Add(m_pBody);
    m_pRoot->AddSpace(94);

    // The layout makes m_pRoot a child of the page, so Qt deletes it together with the page.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pRoot);
}

// valueName and sliderName have to match the names OnSliderValueChanged looks for; a slider under
// another name moves without changing a label or the device. The initial text stands until the
// first value change.
ZVBoxUI* ZKeyPadPage::BuildSliderPanel(const QString& caption, const QString& valueName, const QString& initial,
                                       const QString& sliderName, int min, int max)
{
    auto* panel = new ZVBoxUI;
    panel->setFixedHeight(84);
    panel->SetInset(ZQX::RECT{39, 0, 39, 0});
    panel->m_szRound = ZQX::SIZE{10, 10};
    panel->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK);

    auto* row = new ZHBoxUI;
    row->setFixedHeight(50);
    row->SetInset(ZQX::RECT{7, 0, 7, 0});
    row->Add(LeftLabel(QString(), caption, ZColorCfg::dwColor_Text, 5, 0, 0));
    ZLabelUI* value = ZLabelUI::Create(valueName, initial, ZColorCfg::dwColor_Text, 5, 80, 0);
    value->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->Add(value);
    panel->Add(row);

    auto* slider = new ZSliderUI(ZSliderUI::Horizontal, true);
    slider->setObjectName(sliderName);
    slider->setFixedHeight(14);
    slider->m_nMin = min;
    slider->m_nMax = max;
    slider->m_nTicks = 4;
    // An inset of 6 above and below leaves 2 of the slider's 14 pixels for the bar, while the
    // thumb is 12 high.
    slider->m_rcInset = ZQX::RECT{8, 6, 8, 6};
    slider->m_rcBKInset = ZQX::RECT{8, 6, 8, 6};
    slider->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SliderBK);
    slider->m_clrFore = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    slider->m_clrHotFore = QColor::fromRgba(0xFF007684);
    slider->m_szThumb = ZQX::SIZE{12, 12};
    slider->SetThumbImage(ZResLoader::GetImgP(QStringLiteral("dot_normal.png")));
    slider->SetThumbImage_Hot(ZResLoader::GetImgP(QStringLiteral("dot_hot.png")));
    connect(slider, &ZSliderUI::ValueChanged, this, &ZKeyPadPage::OnSliderValueChanged);
    panel->Add(slider);
    return panel;
}

ZVBoxUI* ZKeyPadPage::BuildSetingPanel_Time()
{
    // The slider's value is a step from 0 to 4, not a time; DormantText turns the step into the
    // label's text.
    return BuildSliderPanel(QString::fromUtf8("休眠时间"), QStringLiteral("ZLabelUI_Time"), QStringLiteral("1hr"), kTime,
                            0, 4);
}

ZVBoxUI* ZKeyPadPage::BuildDevStatus()
{
    auto* column = new ZVBoxUI;
    column->setFixedWidth(40);
    column->m_clrBK = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZDevDetailPage_LeftPanel_BK")));
    column->m_szRound = ZQX::SIZE{10, 10};
    column->SetInset(ZQX::RECT{8, 0, 0, 0});
    column->AddStretch();
    m_pBattery = ZLabelUI::Create(QString(), QString(), ZColorCfg::dwColor_Text, 4, 24, 24);
    // A full battery is shown until OnPowerInfo brings a charge rate.
    m_pBattery->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("battery_100.png")));
    column->Add(m_pBattery);
    column->AddSpace(8)->setObjectName(Name(kSpaceBattery));
    m_pBluetooth = ZLabelUI::Create(QString(), QString(), ZColorCfg::dwColor_Text, 4, 24, 24);
    m_pBluetooth->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("Bluetooth.png")));
    column->Add(m_pBluetooth);
    column->AddSpace(8)->setObjectName(Name(kSpaceBluetooth));
    ZButton* guide = ZButton::Create(Name(kGuide), QString(), ZColorCfg::dwColor_Text, 4, 24, 24);
    guide->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("guide.png")));
    connect(guide, &ZButton::Clicked, this, &ZKeyPadPage::OnClicked);
    column->Add(guide);
    column->AddStretch();
    column->setFixedHeight(column->ItemsTotalHeight() + 24);
    return column;
}

// ---- device ----

bool ZKeyPadPage::IsOwnDeviceCurrent() const { return IsOwnType(DevInterface::GetCurTabletInfo().sDevType); }

void ZKeyPadPage::LoadDev()
{
    if (!m_pDevPicture)
        return;
    sTabletInfo info = DevInterface::GetCurTabletInfo();
    if (!IsOwnType(info.sDevType))
        return;
    BeforeLoad();
    sDevLayout layout;
    DevInterface::GetDevMarkInfo(layout);
    // The picture and key buttons are kept while the layout name stays the same, so a mere
    // configuration change refreshes states without recreating buttons.
    if (layout.DevName != m_strLayoutName) {
        m_strLayoutName = layout.DevName;
        m_pDevPicture->setFixedSize(std::max(layout.width, 0), std::max(layout.height, 0));
        m_pDevPicture->SetNormalImage(ZDevImgMng::LoadImg(layout.DevPicPath));
        CreateKeys(m_pDevPicture, layout);
    }
    sUITabletConfig config;
    DevInterface::GetTabletConfig(config);
    // Comes after CreateKeys, because the states are set on the buttons of the current layout.
    SetUIStatus(config);
    SetUIStatus(info, config);
    AfterLoad();
}

void ZKeyPadPage::SetUIStatus(sTabletInfo& info, sUITabletConfig& config)
{
    RefreshDevice(config);
    if (!m_pStatus || !m_pBattery || !m_pBluetooth)
        return;
    const bool battery = info.Has(sTabletInfo::bBattery);
    const bool bluetooth = info.bBluetoothConnected;
    m_pStatus->show();
    m_pBattery->setVisible(battery);
    m_pBluetooth->setVisible(bluetooth);
    if (auto* space = m_pStatus->findChild<ZControlUI*>(Name(kSpaceBattery)))
        space->setVisible(bluetooth);
    if (auto* space = m_pStatus->findChild<ZControlUI*>(Name(kSpaceBluetooth)))
        space->setVisible(battery);
    // Measured after the icons and gaps are shown or hidden, and before RelayoutStatus, which
    // centres the column by this height.
    m_pStatus->setFixedHeight(m_pStatus->ItemsTotalHeight() + 24);
    RelayoutStatus();
}

void ZKeyPadPage::RelayoutStatus()
{
    if (!m_pStatus || !m_pBody)
        return;
    // With the body at 452 and a column of 72, y is (452 - 72) / 2 = 190.
    m_pStatus->SetFixedXY(ZQX::POINT{kStatusX, (m_pBody->GetFixedHeight() - m_pStatus->GetFixedHeight()) / 2});
    m_pBody->Relayout();
}

QString ZKeyPadPage::BatteryImage(int rate)
{
    const int r = std::clamp(rate, 0, 100);
    // Rates round down to tens, except that 90 and above use the full picture: 89 gives
    // battery_80.png, 7 gives battery_0.png and 95 gives battery_100.png.
    return QStringLiteral("battery_%1.png").arg(r >= 90 ? 100 : r / 10 * 10);
}


void ZKeyPadPage::OnPowerInfo(sCmdParam& param)
{
    const Json::Value& v = param.vParam;
    const int rate = ZJson::ExactInt(v, "PowerRate");
    // The picture is updated even while the icon is hidden; whether it shows is decided in
    // SetUIStatus.
    if (m_pBattery)
        m_pBattery->SetNormalImage(ZResLoader::GetImgP(BatteryImage(rate)));
}

// ---- sliders and buttons ----

void ZKeyPadPage::OnSliderValueChanged(ZSliderUI* slider, int value)
{
    if (!slider)
        return;
    const QString name = slider->objectName();
    // Only a value other than the stored one is stored (showing the page
    // sets the sliders); the device is told either way.
    sUITabletConfig stored;
    // When the configuration cannot be read, known is false and the value goes through ZShell
    // without a comparison.
    const bool known = DevInterface::GetTabletConfig(stored);
    sUITabletConfig wanted = stored;
    if (name == kBrightness) {
        if (auto* label = findChild<ZLabelUI*>(QStringLiteral("ZLabelUI_Brightness")))
            label->SetText(QString::number(value));
        // Set on a copy, so stored keeps the old brightness for the comparison below.
        wanted.SetBrightness(value);
        // During a drag the label follows the thumb, but neither the device nor the configuration
        // is touched.
        if (slider->m_bDragging)
            return;
        if (known && wanted.Brightness == stored.GetBrightness())
            DevInterface::SetBrightness(value);   // the device told, nothing written
        else
            ZShell::SetBrightness(value);
    } else if (name == kTime) {
        if (auto* label = findChild<ZLabelUI*>(QStringLiteral("ZLabelUI_Time")))
            label->SetText(ZPageParts::DormantText(value));
        if (slider->m_bDragging)
            return;
        if (known && value == stored.GetDormantTime())
            DevInterface::SetDormantTime(value);
        else
            ZShell::SetDormantTime(value);
    }
}

void ZKeyPadPage::OnClicked(ZButton* button)
{
    if (!button)
        return;
    if (button->objectName() == Name(kGuide))
        QDesktopServices::openUrl(QUrl(AppConfig::GetUrl_Manual()));
    else
        OnOtherButton(button);
}

// Does nothing by default, for a pad whose page has no button besides the guide.
void ZKeyPadPage::OnOtherButton(ZButton*) {}

// ---- commands ----

bool ZKeyPadPage::OnAnyDeviceCmd(const QString&, sCmdParam&) { return false; }

void ZKeyPadPage::SelectEmptyOption()
{
    // Shared last step of an editor's OK or Cancel and of hiding the tip. The option may not exist
    // yet.
    if (m_pEmptyOpt)
        m_pEmptyOpt->Selected(true, true);
}

void ZKeyPadPage::OnCmd(QString name, sCmdParam& param)
{
    // The derived page sees the command first, whatever device is current; the family check is
    // made when it does not take the command.
    if (OnAnyDeviceCmd(name, param) || !IsOwnDeviceCurrent())
        return;
    if (name == ZMsg::DevConnected || name == ZMsg::ConfigIndexChanged || name == ZMsg::DevConfigChanged) {
        OnDevCmd(param);
    } else if (name == QLatin1String("ShortcutPage_RelayoutItems")) {
        RelayoutStatus();
    } else if (name == ZMsg::PowerInfo) {
        OnPowerInfo(param);
    } else if (name == ZMsg::ZKeySettingPanel_OK) {
        // A hidden page must not store an editor's result as its own, yet it still resets its
        // selection.
        if (isVisible())
            OnSetKeyInfo(param.vParam);
        SelectEmptyOption();
    } else if (name == ZMsg::ZDialSettingPage_OK) {
        if (isVisible())
            OnSetMKeyInfo(param.vParam);
        SelectEmptyOption();
    } else if (name == ZMsg::ZKeySettingPanel_Cancel || name == ZMsg::ZDialSettingPage_Cancel) {
        SelectEmptyOption();
    } else if (name == kHideTip) {
        m_Tip.Hide();
        SelectEmptyOption();
    }
}

void ZKeyPadPage::OnDevCmd(sCmdParam& param)
{
    // Notices carrying the key buttons' own tag are skipped, so a change made from there does not
    // reload the page.
    if (ZJson::ToText(param.vParam) == QLatin1String(ZKeyButtons::kSelfTag))
        return;
    // Showing the keys writes nothing.
    ZKeyButtons::RepairCurrentConfig();
    // Loaded after the repair, so the page shows the configuration as the repair left it.
    LoadDev();
}
