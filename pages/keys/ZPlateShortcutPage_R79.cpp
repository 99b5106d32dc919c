/*
 * Steps the pad through its key groups, edits their names and decides when new display content
 * goes out. Typed text is parked in m_Pending with the device, configuration and group it belongs
 * to, and the paths that switch groups flush it through StorePendingName before they select
 * another one. The page's buttons act on the current device through DevInterface, while the pad's
 * own keys arrive as commands and act on the reporting device through IEKeySetting. Both end in
 * UpdateGroupIndexAndName, which reads the stored state back into the panel.
 */
#include "pages/keys/ZPlateShortcutPage_R79.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZColorCfg.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/ZTextConvert.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "pages/keys/R79Display.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "settings/records/sTabletInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZSliderUI.h"

using namespace ZPageParts;

namespace {

const QString kGroupUp = QStringLiteral("ZButtonUI_GroupUp");
const QString kGroupDown = QStringLiteral("ZButtonUI_GroupDown");
const QString kGroupIndex = QStringLiteral("ZLableUI_GoupIndex");
const QString kGroupName = QStringLiteral("ZEditUI_GroupName");
// Groups are numbered 0 to 5 in the code, and the panel shows them as 1 to 6.
constexpr int kGroups = 6;

// The application in front, in the form paths are compared in.
QString FrontApp() { return ZDirObj::QualifyFile(ZSys::GetAppPathOfForegroundWindow().trimmed()); }
// Goes through the same trimming and qualifying as FrontApp, so that the two results can be
// compared as plain strings.
QString OwnApp() { return ZDirObj::QualifyFile(ZGlobal::GetAppFullPath().trimmed()); }

// The front application seen at the previous tick, for the whole process.
QString& LastFrontApp()
{
    // Starts empty, so the first tick that finds an application in front counts as a change.
    static QString path;
    return path;
}

ZButton* GroupButton(const QString& name, const QString& image)
{
    ZButton* b = ZButton::Create(name, QString(), ZColorCfg::dwColor_Text, 4, 24, 24);
    SetNormal(*b, image, QStringLiteral("dest='4,0,20,24'"));
    SetHotBK(*b, QStringLiteral("Rect2.png"));
    return b;
}

ZLabelUI* Caption(const QString& text)
{
    ZLabelUI* l = ZLabelUI::Create(QString(), text, ZColorCfg::dwColor_TipText, 2, 0, 16);
    return l;
}

} // namespace

ZPlateShortcutPage_R79::ZPlateShortcutPage_R79(QWidget* parent)
    : ZKeyPadPage(QStringLiteral("ZPlateShortcutPage_R79_"), parent),
      m_pDisplayTimer(new QTimer),
      m_pNameTimer(new QTimer)
{
    // Only wired here; the polling begins in BeforeLoad.
    connect(m_pDisplayTimer.get(), &QTimer::timeout, this, &ZPlateShortcutPage_R79::OnTimeOut);
    // Each start() in OnTextChanged restarts the wait, so one timeout follows a whole burst of
    // typing.
    m_pNameTimer->setSingleShot(true);
    m_pNameTimer->setInterval(kNamePauseMs);
    connect(m_pNameTimer.get(), &QTimer::timeout, this, &ZPlateShortcutPage_R79::StorePendingName);
    Build(110, 110);
}

ZPlateShortcutPage_R79::~ZPlateShortcutPage_R79()
{
    // The edit loses its focus while it goes: that is no longer for this page.
    if (m_pNameEdit)
        disconnect(m_pNameEdit->GetEdit(), nullptr, this, nullptr);
    // Text typed less than 600 ms ago is still waiting at this point and would be lost. The timers
    // are members and outlive this body, so StorePendingName can still stop the name timer.
    StorePendingName();
}

bool ZPlateShortcutPage_R79::IsOwnType(const QString& devType) const { return ZKeyPadTypes::IsR79(devType); }

// ---- building ----

void ZPlateShortcutPage_R79::BuildSettings(ZVBoxUI* column)
{
    column->Add(BuildSetingPanel_Group());
    column->AddSpace(20);
    column->Add(BuildSetingPanel_Time());
}

ZHBoxUI* ZPlateShortcutPage_R79::BuildSetingPanel_Group()
{
    auto* panel = new ZHBoxUI;
    panel->setFixedHeight(84);
    panel->m_szRound = ZQX::SIZE{10, 10};
    panel->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK);

    auto* left = new ZVBoxUI;
    left->setFixedWidth(165);
    left->AddSpace(18);
    ZLabelUI* current = Caption(QString::fromUtf8("当前组"));
    left->Add(current);
    left->AddSpace(8);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(24);
    row->AddStretch();
    ZButton* down = GroupButton(kGroupDown, QStringLiteral("toleft.png"));
    row->Add(down);
    row->AddSpace(4);
    // The text is a placeholder; UpdateGroupIndexAndName finds the label by its object name and
    // writes the real number.
    ZLabelUI* index = ZLabelUI::Create(kGroupIndex, QStringLiteral("3"), ZColorCfg::dwColor_Text, 5, 32, 24);
    index->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_MainWindow_Bk);
    index->m_szRound = ZQX::SIZE{5, 5};
    row->Add(index);
    row->AddSpace(4);
    ZButton* up = GroupButton(kGroupUp, QStringLiteral("toright.png"));
    row->Add(up);
    row->AddStretch();
    left->Add(row);
    panel->Add(left);
    // Both buttons share one slot, and OnOtherButton tells them apart by object name, so they must
    // keep the names it compares with.
    for (ZButton* b : {down, up})
        connect(b, &ZButton::Clicked, this, &ZKeyPadPage::OnClicked);

    panel->AddVLine(ZColorCfg::dwColor_HLine, 16, 16, 1);

    auto* right = new ZVBoxUI;
    right->AddSpace(18);
    ZLabelUI* caption = Caption(QString::fromUtf8("组名称"));
    caption->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->m_rcTextInset = ZQX::RECT{25, 0, 0, 0};
    right->Add(caption);
    right->AddSpace(8);
    m_pNameEdit = ZEditUI::Create(kGroupName, ZColorCfg::dwColor_Text, 2, 145, 24);
    // A framed field that says what it takes while it is empty.
    m_pNameEdit->SetMargins(QMargins(15, 2, 15, 2));
    m_pNameEdit->SetBkColor(QColor::fromRgba(ZColorCfg::dwColor_MainWindow_Bk));
    m_pNameEdit->m_szRound = ZQX::SIZE{5, 5};
    // Two pixels wide: a rounded frame of one shows at half strength.
    m_pNameEdit->m_rcBorder = ZQX::RECT{2, 2, 2, 2};
    m_pNameEdit->m_clrBorder = SkinColor("Field_BD");
    m_pNameEdit->GetEdit()->setPlaceholderText(ZTextConvert::Text(QStringLiteral("输入组名称")));
    m_pNameEdit->m_rcMargin = ZQX::RECT{24, 0, 24, 0};
    // A change of text only parks the name; editingFinished, which comes on Enter or loss of
    // focus, stores it without waiting for the timer.
    connect(m_pNameEdit, &ZEditUI::TextChanged, this, &ZPlateShortcutPage_R79::OnTextChanged);
    connect(m_pNameEdit->GetEdit(), &QLineEdit::editingFinished, this, &ZPlateShortcutPage_R79::StorePendingName);
    right->Add(m_pNameEdit);
    panel->Add(right);
    return panel;
}

// ---- device ----

void ZPlateShortcutPage_R79::BeforeLoad() { m_pDisplayTimer->start(kDisplayPollMs); }

void ZPlateShortcutPage_R79::AfterLoad() { UpdateGroupIndexAndName(true); }

void ZPlateShortcutPage_R79::RefreshDevice(sUITabletConfig& config)
{
    ZSliderUI::SafeSetValue(this, QStringLiteral("ZSliderUI_Time"), config.DormantTime, true);
}

// A stored key alters only what the keys say, so just the key texts are asked for, not the whole
// display.
void ZPlateShortcutPage_R79::AfterKeyStored() { R79_UpdateLCD(R79Display::Show_KeyTexts, QString()); }

// ---- key groups ----

void ZPlateShortcutPage_R79::UpdateGroupIndexAndName(bool send)
{
    // A name typed for the group shown so far goes there first.
    StorePendingName();
    // Read after the store above, so a name just typed for this group comes back instead of the
    // older one.
    const int group = DevInterface::GetCurKeyGroup();
    const QString name = DevInterface::GetKeyGroupName(DevInterface::GetCurCfg(), group);
    // Equal text is left alone, so a field being edited is not rewritten by its own stored name.
    if (m_pNameEdit && m_pNameEdit->GetText() != name)
        m_pNameEdit->SetText(name, false);
    if (auto* label = findChild<ZLabelUI*>(kGroupIndex))
        label->SetText(QString::number(group + 1));
    // OnKeyGroupUpOrDown passes false when it has already sent content for another application.
    if (send)
        R79_UpdateLCD(R79Display::Show_All, QString());
}

// Moves one group on or back and wraps at the ends: up from 5 gives 0, down from 0 gives 5. Other
// buttons are ignored.
void ZPlateShortcutPage_R79::OnOtherButton(ZButton* button)
{
    const QString name = button->objectName();
    const int group = DevInterface::GetCurKeyGroup();
    int next = 0;
    if (name == kGroupUp)
        next = group >= kGroups - 1 ? 0 : group + 1;
    else if (name == kGroupDown)
        next = group <= 0 ? kGroups - 1 : group - 1;
    else
        return;
    StorePendingName();
    DevInterface::SelectKeyGroup(next);
    UpdateGroupIndexAndName(true);
}

void ZPlateShortcutPage_R79::OnTextChanged(ZEditUI* edit, QString text)
{
    if (edit != m_pNameEdit)
        return;
    // Stored when the edit is left or typing pauses, not at every key.
    const QString device = DevInterface::GetCurTabletInfo().sDevType;
    // There is one slot for a waiting name. If it holds text for another device, configuration or
    // group, that text is stored before the slot is overwritten.
    if (m_Pending.pending && (m_Pending.device != device || m_Pending.config != DevInterface::GetCurCfg() ||
                              m_Pending.group != DevInterface::GetCurKeyGroup()))
        StorePendingName();
    m_Pending = PendingName{true, device, DevInterface::GetCurCfg(), DevInterface::GetCurKeyGroup(), text};
    m_pNameTimer->start();
}

void ZPlateShortcutPage_R79::StorePendingName()
{
    m_pNameTimer->stop();
    if (!m_Pending.pending)
        return;
    // Cleared before the store, so a call that comes back here during it finds nothing to do.
    // Repeated calls from the timer, the edit and the destructor then store a name once.
    m_Pending.pending = false;
    // The device in front may have changed meanwhile (or been unplugged):
    // the name goes to the model it was typed for, not to the current one.
    DevInterface::SetKeyGroupName(m_Pending.device, m_Pending.config, m_Pending.group, m_Pending.text);
}

// Works on the model that sent the command, which need not be the one shown. The direction is the
// reverse of the page's buttons: from index 2, up leads to 1 here but to 3 in OnOtherButton.
void ZPlateShortcutPage_R79::OnKeyGroupUpOrDown(sCmdParam& param, bool up)
{
    const Json::Value& v = param.vParam;
    const QString id = ZJson::Text(v, "UUID");
    sTabletInfo info;
    DevInterface::GetDevInfo(id, info);
    const QString type = info.sDevType;
    const int group = IEKeySetting::GetKeyCfgGroupNum(type);
    // The device's up key goes to the lower number.
    const int next = up ? (group <= 0 ? kGroups - 1 : group - 1) : (group >= kGroups - 1 ? 0 : group + 1);
    StorePendingName();
    IEKeySetting::SelectKeyCfgGroup(type, next);
    ZCmd::PostCmd(ZMsg::UIConfigChanged, sCmdParam(), true);

    const QString front = FrontApp();
    if (front == OwnApp()) {
        // An open key tip of the same model still shows the old group's key, so it is filled again
        // as if the mouse had just entered that key.
        if (ZKeyPadTypes::Is(DevInterface::GetCurTabletInfo().sDevType, type) && KeyTip() && KeyTip()->isVisible() &&
            TipKey())
            OnMouseEnterKeyBtn(qobject_cast<ZButton*>(TipKey()));
        UpdateGroupIndexAndName(true);
    } else {
        // The display follows the application in front. The panel is then refreshed with false, or
        // the edited configuration would replace what was just sent.
        R79_UpdateLCD(R79Display::Show_All, front);
        UpdateGroupIndexAndName(false);
    }
}

// True tells the caller that the command was one of the two group keys and has been handled.
bool ZPlateShortcutPage_R79::OnAnyDeviceCmd(const QString& name, sCmdParam& param)
{
    if (name == ZMsg::KeyGroupUp)
        OnKeyGroupUpOrDown(param, true);
    else if (name == ZMsg::KeyGroupDown)
        OnKeyGroupUpOrDown(param, false);
    else
        return false;
    return true;
}

// ---- display content ----

void ZPlateShortcutPage_R79::R79_UpdateLCD(int type, QString appPath) { R79Display::Update(type, appPath); }

void ZPlateShortcutPage_R79::OnTimeOut()
{
    const QString front = FrontApp();
    if (front != LastFrontApp())
        R79_UpdateLCD(R79Display::Show_All, front);
    // The path is shared by the whole process, so with several pages polling, the first to notice
    // a change sends it and the others see none.
    LastFrontApp() = front;
}
