/*
 * Builds the work-area page and keeps its controls in step with the stored area record, of which
 * the page holds no copy. A user's choice passes through OnItemSelected or OnSelectChanged to
 * ZShell or DevInterface in a sUIAreaConfig. Except for the all-screens option, SetUIStatus then
 * spreads that record over the rotation options, combo box, mapping picture and edits. Bus
 * messages enter through OnCmd and mostly end in SetUIStatus too, while a drag in the picture only
 * refreshes the edits and stores the area on release. Controls are found again by object name, so
 * names given while building must match those looked up later.
 */
#include "pages/device/ZWorkAreaPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/sys/ZDisplay.h"
#include "common/sys/ZSysMac.h"
#include "common/text/ZStrCoding.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZShell.h"
#include "pages/device/ZScreenMappingUI.h"
#include "settings/records/TabletArea.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZListUI.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

using namespace ZPageParts;

namespace {

const QString kAllScreen = QStringLiteral("COptionUI_AllScreen");
const QString kEdits = QStringLiteral("ZHBoxUI_Edits");
const QString kRotateGroup = QStringLiteral("Group_Rotate");
const int kAngles[] = {0, 90, 180, 270};

// The same name serves to create, find and recognise an option: 90 gives "COptionUI_Rotate90". An
// angle outside kAngles gives a name that BuildRotations never assigned.
QString RotateName(int angle) { return QStringLiteral("COptionUI_Rotate%1").arg(angle); }

// Centres a control of height h in the 40-pixel bottom bar.
void CentreInBar(ZControlUI* c, int h) { c->m_rcMargin.top = (40 - h) / 2; }

} // namespace

ZWorkAreaPage::ZWorkAreaPage(QWidget* parent) : QWidget(parent)
{
    auto* root = new ZVBoxUI;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding root to the layout makes it a child of the page, so Qt deletes it together with the
    // page.
    layout->addWidget(root);
    root->AddSpace(27);
    root->Add(BuildTopBar());
    root->AddSpace(13);
    m_pMappingUI = new ZScreenMappingUI;
    root->Add(m_pMappingUI);
    root->Add(BuildBottomBar());
    root->AddSpace(60);
    setFocusPolicy(Qt::ClickFocus);
    // The registration carries this page's pointer, so the destructor has to remove the same pair
    // of function and pointer.
    ZSysMac::RegisterDisplayChangedCallback(&ZWorkAreaPage::CallBack_DisplayChanged, this);
}

ZWorkAreaPage::~ZWorkAreaPage()
{
    ZSysMac::RemoveDisplayChangedCallback(&ZWorkAreaPage::CallBack_DisplayChanged, this);
}

// ---- building ----

ZControlUI* ZWorkAreaPage::BuildTopBar()
{
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(32);
    bar->AddStretch();
    const QString text = QStringLiteral("所有屏幕");
    const int textW = TextWidth(text, 2);
    // A text up to 80 pixels wide gets a 100-pixel option and a wider one its own width plus 20,
    // so 81 gives 101 and the width never jumps.
    ZOptionUI* all = ZOptionUI::Create(kAllScreen, text, QColor::fromRgba(ZColorCfg::dwColor_Text), 2,
                                       textW > 80 ? textW + 20 : 100, 32, QString());
    all->m_clrHotText = all->m_clrSelectedText = all->m_clrSelectedHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    all->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    all->m_szRound = ZQX::SIZE(7, 7);
    all->m_clrBorder = Qt::white;
    all->m_clrHotBorder = all->m_clrSelectedBorder = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    connect(all, &ZOptionUI::SelectChanged, this, &ZWorkAreaPage::OnSelectChanged);
    bar->Add(all);
    bar->AddStretch();
    return bar;
}

ZControlUI* ZWorkAreaPage::BuildBottomBar()
{
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(40);
    bar->AddStretch();
    bar->Add(BuildEdits());
    bar->AddSpace(20);
    bar->Add(BuildRotations());
    bar->AddSpace(20);
    m_pCombArea = BuildCombo();
    bar->Add(m_pCombArea);
    bar->AddStretch();
    return bar;
}

ZControlUI* ZWorkAreaPage::BuildEdits()
{
    auto* row = new ZHBoxUI;
    row->setObjectName(kEdits);
    struct Field { const char* name; const char* image; };
    // FillEdits looks these edits up by the names given here, so a renamed edit would simply stay
    // empty. The order of the table is only the order on screen.
    const Field fields[] = {{"ZEditUI_Top", "area_top.png"}, {"ZEditUI_Bottom", "area_bottom.png"},
                            {"ZEditUI_Left", "area_left.png"}, {"ZEditUI_Right", "area_right.png"}};
    int width = 0;
    for (const Field& f : fields) {
        if (width > 0) {
            row->AddSpace(10);
            width += 10;
        }
        auto* group = new ZHBoxUI;
        group->setFixedSize(43, 25);
        group->SetInset(ZQX::RECT(2, 2, 2, 2));
        SetNormal(*group, QString::fromLatin1(f.image));
        ZEditUI* edit = ZEditUI::Create(QString::fromLatin1(f.name), 0xFFFFFFFF, 0, 0, 0);
        edit->SetMargins(QMargins(3, 3, 3, 3));
        edit->SetBkColor(Qt::transparent);
        edit->m_clrHotBK = Qt::transparent;
        edit->EnableIme(false);
        edit->SetMaxChar(5);
        // The edits show the area but take no typing; their text comes from FillEdits.
        edit->setEnabled(false);
        edit->GetEdit()->installEventFilter(this);
        group->Add(edit);
        row->Add(group);
        width += 43;
    }
    // Four groups of 43 pixels and three gaps of 10 make the row 202 pixels wide.
    row->setFixedSize(width, 30);
    // A height of 30 leaves a top margin of 5; the rotation row with 24 gets 8 and the combo box
    // with 32 gets 4.
    CentreInBar(row, 30);
    return row;
}

ZControlUI* ZWorkAreaPage::BuildRotations()
{
    auto* row = new ZHBoxUI;
    int width = 0;
    for (int angle : kAngles) {
        if (width > 0) {
            row->AddSpace(10);
            width += 10;
        }
        const QString text = QStringLiteral("%1°").arg(angle);
        // The 30 extra pixels are the left inset of 26, which clears the 24-pixel radio picture,
        // and 4 spare pixels on the right.
        const int w = TextWidth(text, 4) + 30;
        ZOptionUI* opt = ZOptionUI::Create(RotateName(angle), text, QColor::fromRgba(ZColorCfg::dwColor_Text), 4, w,
                                           24, kRotateGroup);
        opt->m_clrSelectedText = opt->m_clrSelectedHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
        opt->m_clrSelectedBK = Qt::transparent;
        opt->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        opt->m_rcTextInset.left = 26;
        const QString dest = QStringLiteral("dest='0,0,24,24' ");
        SetNormal(*opt, QStringLiteral("radio_normal.png"), dest);
        SetHot(*opt, QStringLiteral("radio_normalhot.png"), dest);
        SetSelected(*opt, QStringLiteral("radio_selected.png"), dest);
        connect(opt, &ZOptionUI::SelectChanged, this, &ZWorkAreaPage::OnSelectChanged);
        row->Add(opt);
        width += w;
    }
    row->setFixedSize(width, 24);
    CentreInBar(row, 24);
    return row;
}

ZCombUI* ZWorkAreaPage::BuildCombo()
{
    struct Item { const char* name; const char* text; };
    // The order matters: SetUIStatus selects by position, with 2 for the custom area and the
    // stored model number for the others. The names matter as well, since OnItemSelected chooses
    // its action by them.
    const Item items[] = {{"CButtonUI_AllTablet", "全板区域"},
                          {"CButtonUI_ScreenRatio", "与屏幕等比例"},
                          {"CButtonUI_CustomArea", "自定义区域"}};
    // Wide enough for the longest choice beside the arrow.
    int widest = 0;
    for (const Item& it : items)
        widest = std::max(widest, TextWidth(QString::fromUtf8(it.text), 4));
    auto* combo = new ZCombUI;
    // The sum is the left inset of 15, the widest text, the right inset of 34 and 4 spare pixels.
    // A widest text of 120 needs 173 and gets the minimum of 188, while 150 gets 203.
    combo->setFixedSize(std::max(188, 15 + widest + 34 + 4), 32);
    CentreInBar(combo, 32);
    const QColor back = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("Comb_BK")));
    const QColor accent = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    combo->SetBkColor(back);
    combo->m_clrHotBK = combo->m_clrSelectedHotBK = back;
    combo->m_clrText = QColor::fromRgba(ZColorCfg::dwColor_Text);
    combo->m_clrHotText = combo->m_clrSelectedHotText = accent;
    combo->m_nFontID = 4;
    combo->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    combo->m_rcTextInset.left = 15;
    combo->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    combo->m_szRound = ZQX::SIZE(5, 5);
    combo->m_clrBorder = SkinColor("Field_BD");
    combo->m_clrHotBorder = accent;
    combo->m_rcTextInset.right = 34;
    const QString dest = QStringLiteral("dest='-29,3,-5,27' ");
    combo->SetNormalImage(SkinImage(QStringLiteral("comb_up.png")), dest);
    combo->SetHotImage(SkinImage(QStringLiteral("combhot_up.png")), dest);
    combo->SetExpandImage(SkinImage(QStringLiteral("comb_down.png")), dest);
    combo->SetExpandHotImage(SkinImage(QStringLiteral("combhot_down.png")), dest);

    ZListUI& list = combo->GetList();
    list.SetInset(ZQX::RECT(5, 5, 5, 5));
    list.m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    list.m_szRound = ZQX::SIZE(5, 5);
    list.m_clrBorder = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("Comb_ListBD")));
    list.SetBkColor(QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("Comb_ListBK"))));
    list.m_nDropWidth = 0;
    list.m_nMaxDropHeight = 200;

    for (const Item& it : items) {
        ZButton* b = ZButton::Create(QString::fromLatin1(it.name), QString::fromUtf8(it.text),
                                     ZColorCfg::dwColor_Text, 4, 0, 32);
        b->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        b->m_rcTextInset.left = 10;
        b->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
        b->m_clrBorder = Qt::transparent;
        b->m_clrHotBorder = accent;
        b->m_clrHotText = b->m_clrSelectedHotText = accent;
        b->setToolTip(b->m_strText);
        combo->AddItem(b, 32, true);
    }
    // The first item is selected before the signal is connected, so building the page cannot run
    // OnItemSelected and change the area.
    combo->SelectItem(0, false);
    connect(combo, &ZCombUI::ItemSelected, this, &ZWorkAreaPage::OnItemSelected);
    return combo;
}

// ---- records ----

sUIAreaConfig ZWorkAreaPage::StoredRecord()
{
    sUIAreaConfig cfg;
    DevInterface::GetAreaConfig(cfg);
    return cfg;
}

void ZWorkAreaPage::FillEdits(const sUIAreaConfig& cfg)
{
    // The record is used only for its model. The numbers come from the mapping picture, so the
    // picture must have loaded the same record before this runs; SetUIStatus sees to that order.
    if (!TabletArea::IsCustom(cfg.AreaModel))
        return;
    const ZQX::RECTF r = m_pMappingUI->GetRatioRectF();
    const std::pair<const char*, float> values[] = {
        {"ZEditUI_Left", r.left}, {"ZEditUI_Top", r.top}, {"ZEditUI_Right", r.right}, {"ZEditUI_Bottom", r.bottom}};
    for (const auto& v : values)
        if (auto* edit = findChild<ZEditUI*>(QString::fromLatin1(v.first)))
            edit->SetText(ZStrCoding::FloatToStr(v.second, 3), false);
}

// Shows a record on every control of the page. It can also store one: turning the all-screens
// option on from here notifies OnSelectChanged, which hands the full screen area to DevInterface.
void ZWorkAreaPage::SetUIStatus(sUIAreaConfig& cfg)
{
    ZOptionUI::SafeSelected(this, RotateName(cfg.RotateAngle), true, false);
    // An angle such as 45 belongs to none of the four options, so all are cleared instead of
    // leaving the previous one marked.
    if (cfg.RotateAngle != 0 && cfg.RotateAngle != 90 && cfg.RotateAngle != 180 && cfg.RotateAngle != 270)
        for (int angle : kAngles)
            ZOptionUI::SafeSelected(this, RotateName(angle), false, false);

    QWidget* edits = findChild<QWidget*>(kEdits);
    const bool custom = TabletArea::IsCustom(cfg.AreaModel);
    m_pCombArea->SelectItem(custom ? 2 : cfg.AreaModel, false);
    if (edits)
        edits->setVisible(custom);
    // The picture is loaded before the edits are filled, because FillEdits reads its ratios back
    // from the picture.
    m_pMappingUI->LoadConfig(cfg);
    if (custom)
        FillEdits(cfg);

    if (auto* all = findChild<ZOptionUI*>(kAllScreen)) {
        // A screen number of -1 means all screens, the value OnAllScreens writes. The option is
        // touched only when its state differs, so showing the same record again does not store the
        // area again.
        const bool want = cfg.ScreenNum == -1;
        if (want != all->IsSelected())
            all->Selected(want, want);   // only the change to selected stores the full screen area
        // The choice of all screens makes sense only with two or more displays, and it is not
        // offered for a tablet that is itself a display.
        const bool penDisplay = DevInterface::GetCurTabletInfo().Has(sTabletInfo::bMonitor);
        all->setVisible(!penDisplay && ZDisplay::GetCount() >= 2);
    }
}

// ---- slots ----

void ZWorkAreaPage::OnItemSelected(ZCombUI* combo, int)
{
    if (combo != m_pCombArea)
        return;
    // The list is closed before the lookups, so it is also shut when one of the returns below is
    // taken.
    combo->ExpandList(false);
    ZControlUI* item = combo->GetItemAt(combo->GetCurSel());
    if (!item)
        return;
    sUIAreaConfig cfg;
    // The action follows the item's object name and not the index passed in. An item with an
    // unknown name leaves the area and the controls as they are.
    const QString name = item->objectName();
    if (name == QLatin1String("CButtonUI_AllTablet"))
        ZShell::SetAllTabletArea(cfg);
    else if (name == QLatin1String("CButtonUI_ScreenRatio"))
        ZShell::SetScreenRatio(cfg);
    else if (name == QLatin1String("CButtonUI_CustomArea"))
        ZShell::SetCustomArea(cfg);
    else
        return;
    SetUIStatus(cfg);
    combo->ExpandList(false);
}

void ZWorkAreaPage::OnSelectChanged(ZOptionUI* option)
{
    const QString name = option->objectName();
    if (name == kAllScreen) {
        OnAllScreens(option->IsSelected());
        return;
    }
    for (int angle : kAngles) {
        if (name == RotateName(angle) && m_pMappingUI) {
            sUIAreaConfig cfg;
            ZShell::RotateTablet(angle, cfg);
            SetUIStatus(cfg);
            return;
        }
    }
}

void ZWorkAreaPage::OnAllScreens(bool selected)
{
    sUIAreaConfig cfg;
    // The stored record is the base for the change, so without one nothing is sent and the other
    // settings cannot be overwritten by defaults.
    if (!DevInterface::GetAreaConfig(cfg))
        return;
    if (selected) {
        cfg.ScreenNum = -1;
        cfg.ScreenMapAreaLeft = 0;
        cfg.ScreenMapAreaRight = 1;
        cfg.ScreenMapAreaTop = 0;
        cfg.ScreenMapAreaBottom = 1;
    } else {
        // Leaving all screens goes to the first display; the mapped part of the screen stays as it
        // was stored.
        cfg.ScreenNum = 0;
    }
    DevInterface::UsingConfig(cfg);
    // Only the picture is reloaded, since the option that led here already shows its new state.
    m_pMappingUI->LoadConfig(cfg);
}

// Steps to the next display and wraps after the last. With two displays an ordinary tablet goes 0,
// 1, -1 (all screens) and 0 again, while a pen display goes 0, 1, 0 and skips all screens.
void ZWorkAreaPage::SwitchDisplay()
{
    const int n = ZDisplay::GetCount();
    sUIAreaConfig cfg = StoredRecord();
    int next = cfg.ScreenNum + 1;
    if (next >= n)
        next = DevInterface::GetCurTabletInfo().Has(sTabletInfo::bMonitor) ? 0 : -1;
    ZShell::SelecteScreen(next, cfg);
    SetUIStatus(cfg);
    m_pMappingUI->LoadDev();
}

void ZWorkAreaPage::OnScreenResized(int) { PostDisplayRefresh(); }

void ZWorkAreaPage::PostDisplayRefresh()
{
    ZCmd::PostCmd(ZMsg::LumivexChanged, sCmdParam(), false);
    ZCmd::PostCmd(ZMsg::UpdateVKeyWndPosition, sCmdParam(), false);
    ZCmd::PostCmd(ZMsg::CaptureScreen, sCmdParam(), false);
}

// May run on any thread, so it only posts messages and touches neither the page nor its controls.
// The redraw follows when OnCmd receives LumivexChanged.
void ZWorkAreaPage::CallBack_DisplayChanged(unsigned, unsigned, void*)
{
    ZCmd::PostCmd(ZMsg::LumivexChanged, sCmdParam(), false);
    ZCmd::PostCmd(ZMsg::DPIChanged, sCmdParam(), false);
    ZCmd::PostCmd(ZMsg::UpdateVKeyWndPosition, sCmdParam(), false);
}

// ---- bus ----

void ZWorkAreaPage::ShowDisplayChange()
{
    sUIAreaConfig cfg = StoredRecord();
    SetUIStatus(cfg);
    // A proportional area depends on the shape of the display, so it is worked out again after a
    // change. The result in fresh is not passed to SetUIStatus; LoadDev follows to refresh the
    // picture.
    if (cfg.AreaModel == sUIAreaConfig::Area_ScreenRatio) {
        sUIAreaConfig fresh;
        ZShell::SetScreenRatio(fresh);
    }
    m_pMappingUI->LoadDev();
    // OnCmd has no branch for this message, so it does not lead back here. Posting LumivexChanged
    // instead would start another reload each time.
    ZCmd::PostCmd(ZMsg::CaptureScreen, sCmdParam(), false);
}

void ZWorkAreaPage::OnCmd(QString name, sCmdParam& param)
{
    if (name == ZMsg::DevConnected || name == ZMsg::DevConfigChanged) {
        m_pMappingUI->LoadDev();
        sUIAreaConfig cfg = StoredRecord();
        SetUIStatus(cfg);
    } else if (name == ZMsg::CORE_MONITOR_CHANGED || name == ZMsg::LumivexChanged) {
        // The driver may have written the display: shown once the tree took
        // the file in.
        QPointer<ZWorkAreaPage> self(this);
        // The page may be destroyed before the reload reports back, so the callback holds a
        // QPointer, which is then null. The flag it receives is ignored, and the stored record is
        // shown either way.
        DevInterface::ReloadConfig([self](bool) {
            if (self)
                self->ShowDisplayChange();
        });
    } else if (name == ZMsg::TabletMapAreaChanged) {
        // Messages during a drag only update the numbers in the edits. The area is handed to
        // DevInterface once, when the message says the button is up.
        const bool buttonUp = ZJson::Bool(param.vParam, "LButtonUp");
        sUIAreaConfig cfg;
        m_pMappingUI->GetConfig(cfg);
        FillEdits(cfg);
        if (buttonUp)
            DevInterface::UsingConfig(cfg);
    } else if (name == ZMsg::SelectedScreenChanged) {
        const int index = ZJson::ToInt(param.vParam);
        sUIAreaConfig cfg;
        ZShell::SelecteScreen(index, cfg);
        SetUIStatus(cfg);
        // The newly chosen display may have another shape, so a proportional area is set again for
        // it, as in ShowDisplayChange.
        if (cfg.AreaModel == sUIAreaConfig::Area_ScreenRatio) {
            sUIAreaConfig fresh;
            ZShell::SetScreenRatio(fresh);
        }
        m_pMappingUI->LoadDev();
    } else if (name == ZMsg::HotKeySwitchDisplay) {
        SwitchDisplay();
    } else if (name == ZMsg::SetTabAreaModelToCustomArea) {
        // Does the same as picking the custom area in the combo box, but on request from the bus.
        sUIAreaConfig cfg;
        ZShell::SetCustomArea(cfg);
        SetUIStatus(cfg);
        m_pCombArea->ExpandList(false);
    }
}

// ---- events ----

bool ZWorkAreaPage::eventFilter(QObject* obj, QEvent* e) { return QWidget::eventFilter(obj, e); }

// Returning false leaves the native event to Qt's own handling.
bool ZWorkAreaPage::nativeEvent(const QByteArray&, void*, long*) { return false; }

void ZWorkAreaPage::changeEvent(QEvent* e)
{
    if (static_cast<int>(e->type()) == 208)   // screen orientation change
        PostDisplayRefresh();
    // The base class gets the event whatever its type.
    QWidget::changeEvent(e);
}
