// The dial editor: the single instance, its frame with the direction and
// sensitivity settings, opening, loading, committing, the application-wide
// filter while it is open (a press outside commits, a press inside drags the
// list) and dragging the editor.
#include "pages/keys/ZDialSettingPage.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZPageParts.h"
#include "model/ZSystemSetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"
#include "skin/ZUI.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>

using namespace ZPageParts;

// Carries one dial record through an edit, from loading to hand-over. LoadShortkeyInfo puts the
// record into m_Edit and its values into the controls, ShowModal places the window and installs
// the application filter, and OnOK or Cancel removes the filter, reports on the command bus and
// hides the window. In between, the panels hold the choices of one group at a time:
// UpdateDataToKeyInfo writes them into the held record and SetUIStatus shows a group in them, and
// SwitchGroup depends on that order. The event filter also turns presses on the body into
// scrolling.
ZDialSettingPage* ZDialSettingPage::m_pInstance = nullptr;

namespace {

const QString kOK = QStringLiteral("ZDialSettingPage_OK");
const QString kCancel = QStringLiteral("ZDialSettingPage_Cancel");
const QString kReverse = QStringLiteral("ZDialSettingPage_COptionUI_Reverse");
const QString kSlider = QStringLiteral("ZDialSettingPage_ZSliderUI_Sensibility");
const QString kTitle = QStringLiteral("ZDialSettingPage_ZLableUI_Title");
const int kTitleHeight = 53;

// A grey rounded panel of the settings above the groups; presses inside
// never start a drag.
ZVBoxUI* SettingPanel(ZQX::RECT inset)
{
    auto* panel = new ZVBoxUI;
    panel->EnableTransmitMousePressEvent(false);
    panel->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK);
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

// May be called when no editor exists, since deleting a null pointer does nothing. Clearing the
// pointer lets GetInstance build a new editor later.
void ZDialSettingPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

// The parts keep references to one another, so the order of the members in the class matters:
// m_Edit and m_Controls are declared before m_KeyInput, which comes before m_Panels, and
// m_Accordion asks m_Controls for its header group during construction.
ZDialSettingPage::ZDialSettingPage(QWidget* parent)
    : ZControlUI(parent), m_Controls(this), m_KeyInput(m_Controls, m_Edit), m_Groups(this),
      m_Panels(this, m_Controls, m_KeyInput), m_Accordion(this, m_Controls.HeaderGroup())
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Popup);
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(370, 578);
    setAttribute(Qt::WA_TranslucentBackground, true);
    ZUI::SetWidgetBackColor(this, Qt::transparent);
    setAutoFillBackground(true);

    connect(&m_Controls, &ZDialControls::SelectChanged, this, &ZDialSettingPage::OnSelectChanged);
    connect(&m_Groups, &ZDialGroupChoice::Picked, this, [this](int index) {
        // Picking the group already shown changes nothing, so the panels are not written and
        // reloaded for it.
        if (index != m_Edit.Record().CurGroupIndex)
            SwitchGroup(index);
    });
    Build();
}

ZDialSettingPage::~ZDialSettingPage()
{
    // Done first, while the panels still exist; the child widgets are destroyed only later, by the
    // base class.
    m_Accordion.FinishAnimation();
    StopFilter();
    // The constructor is public, so another editor may be destroyed while the shared one lives on;
    // only the shared one clears the pointer.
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
    // The thumb is the only sign of the settings above: it stands out.
    if (ZScrollBarUI* bar = m_pBody->GetScrollBar())
        bar->m_clrThumb = ZScrollBarUI::AccentThumb();
    m_pBody->EnableTransmitMousePressEvent(false);
    // Appends a control with a 12 pixel gap below it. It is also handed to m_Panels.Build, so the
    // function panels are spaced like the settings above them.
    auto add = [this](ZControlUI* c) {
        m_pBody->Add(c);
        m_pBody->AddSpace(12);
    };
    add(BuildSetingPanel_Reverse());
    add(BuildSetingPanel_Sensibility());
    ZControlUI* line = m_pBody->AddHLine(0, 0, 0, 1);
    line->m_clrBK = QColor::fromRgba(g_nSkinType == 0 ? 0x66FFFFFF : 0xFF333333);
    m_pBody->AddSpace(12);
    add(m_Groups.Build(m_Edit.Record()));
    m_Panels.Build(add);
    m_Accordion.SetBody(m_pBody);
    return m_pBody;
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Reverse()
{
    ZVBoxUI* panel = SettingPanel(ZQX::RECT{14, 7, 14, 7});
    panel->Add(
        m_Controls.CreateSwitch(kReverse, QStringLiteral("反向"), QStringLiteral("反转Dial/Touch键值在不同方向上的功能")));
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
    // Three steps, 1 to 3; the captions under the slider name only its two ends.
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
    // Fixed last, because the height is the sum of the items added so far.
    panel->setFixedHeight(panel->ItemsTotalHeight());
    return panel;
}

// --- Opening, loading, committing -------------------------------------------

QPoint ZDialSettingPage::DefaultPos(QSize mainWindow, QSize popup)
{
    // Keeps 30 pixels from the right edge and sits 10 above the middle: a 1200 by 800 window and
    // the 370 by 578 editor give x = 1200 - 370 - 30 = 800 and y = 222 / 2 - 10 = 101.
    return QPoint(mainWindow.width() - popup.width() - 30, (mainWindow.height() - popup.height()) / 2 - 10);
}

QPoint ZDialSettingPage::DragPos(QPoint fixed, QPoint delta, QSize popup, QSize parent)
{
    QPoint p(std::max(0, fixed.x() + delta.x()), std::max(0, fixed.y() + delta.y()));
    // Half the editor may hang over the edge: in a parent 1000 wide an editor 370 wide stops at x
    // = 1000 - 185 = 815.
    if (p.x() + popup.width() / 2 > parent.width())
        p.setX(parent.width() - popup.width() / 2);
    if (p.y() + popup.height() / 2 > parent.height())
        p.setY(parent.height() - popup.height() / 2);
    return p;
}

void ZDialSettingPage::ShowModal(bool hideMousePanel)
{
    QPoint at = m_ptRemembered;
    // An x of -9999 marks an editor not dragged yet. A drag stores its position in m_ptRemembered,
    // and later openings reuse it.
    if (at.x() == -9999) {
        QWidget* main = IMainWnd::Widget();
        if (!main)
            main = parentWidget() ? parentWidget()->window() : nullptr;
        at = main ? DefaultPos(main->size(), size()) : QPoint(0, 0);
    }
    SetFixedXY(ZQX::POINT{at.x(), at.y()});
    // Set both ways on each opening, because the same editor serves the next caller, who may want
    // the panel back.
    if (QWidget* mouse = findChild<QWidget*>(QStringLiteral("ZDialSettingPage_ZVBox_Mouse")))
        mouse->setVisible(!hideMousePanel);
    show();
    raise();
    m_bEditing = true;
    // ShowModal may run again while the editor is open; the flag pairs one installation with one
    // removal in StopFilter.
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

// Settings of the whole record, such as the title, direction and sensitivity, are shown here once
// per load. What depends on the group is left to SetUIStatus, which SwitchGroup calls again for
// another group.
void ZDialSettingPage::LoadShortkeyInfo(int index, sUIMKeyInfo& info, QString callerTag)
{
    m_Edit.Load(index, info, callerTag);
    m_Target = DevInterface::EditTarget();
    m_nLoadedGroup = info.CurGroupIndex;
    const sUIMKeyInfo& held = m_Edit.Record();
    if (auto* title = findChild<ZLabelUI*>(kTitle))
        title->SetText(ZDialFuncEdit::TitleOf(held.MKeyType));
    const auto [cw, ccw] = ZDialFuncEdit::DirectionTexts(held.MKeyType);
    m_KeyInput.SetDirectionTexts(cw, ccw);
    if (ZOptionUI* reverse = findChild<ZOptionUI*>(kReverse))
        reverse->Selected(held.Reverse, false);
    if (auto* slider = findChild<ZSliderUI*>(kSlider))
        slider->SetValue(held.Sensibility, false);
    // The items are rebuilt before SetUIStatus sets the combo's arrow and picture for the current
    // group.
    m_Groups.InitComb_Group(held);
    SetUIStatus(held);
}

void ZDialSettingPage::GetShortkeyInfo(int& index, sUIMKeyInfo& info, QString& callerTag)
{
    m_Edit.Get(index, info, callerTag);
}

void ZDialSettingPage::SetUIStatus(const sUIMKeyInfo& info)
{
    // The panels are filled from a local copy of the group, so showing it does not touch the group
    // stored in the record.
    sMuxFunc_Pellan f;
    info.GetMuxFunc(info.CurGroupIndex, f);
    m_Groups.UpdateCombImg_Group(m_Edit.Record());
    m_Panels.Show(f);
    const QString header = ZDialFuncEdit::HeaderOf(f);
    if (header.isEmpty()) {
        // An application no panel shows: no header, so a commit keeps the
        // group's class and application as they are.
        m_Accordion.CloseAll();
        return;
    }
    // m_Panels.Show leaves the headers alone, so the header of the group's class is selected here
    // and its panel opened.
    if (ZOptionUI* option = m_Panels.Option(header)) {
        option->Selected(true, false);
        m_Accordion.ExpandOptPanel(option, true, false);
    }
}

void ZDialSettingPage::UpdateDataToKeyInfo()
{
    sUIMKeyInfo& held = m_Edit.Record();
    ZOptionUI* reverse = findChild<ZOptionUI*>(kReverse);
    held.Reverse = reverse && reverse->IsSelected();
    if (auto* slider = findChild<ZSliderUI*>(kSlider))
        held.Sensibility = slider->GetValue();
    // Works on the group CurGroupIndex names at this moment, so the index must not move before the
    // panels are read.
    sMuxFunc_Pellan* g = m_Edit.GroupOrNew();
    if (!g)
        return;
    // Read collects the choices of the panels, then the selected header decides the group's class.
    m_Panels.Read(*g);
    ZDialFuncEdit::ApplyHeader(m_Panels.SelectedHeader(), *g);
}

void ZDialSettingPage::OnOK()
{
    // The flag falls before the command is sent, so a second call made while the receivers run
    // returns at once and one edit is committed once.
    if (!m_bEditing)
        return;
    m_bEditing = false;
    StopFilter();
    // Has to precede SendCmd, since receivers fetch the record during that call; for the same
    // reason the caller is forgotten only afterwards.
    UpdateDataToKeyInfo();
    sCmdParam param(0, 0, Json::Value());
    ZCmd::SendCmd(kOK, param);
    m_Edit.ForgetCaller();
    hide();
}

// The panels are not read, and changes already written to the held record stay in that copy,
// because no OK goes out.
void ZDialSettingPage::Cancel()
{
    m_bEditing = false;
    m_Edit.ForgetCaller();
    StopFilter();
    hide();
    ZCmd::PostCmd(kCancel, sCmdParam(0, 0, Json::Value()), false);
}

void ZDialSettingPage::OnCmd(QString name, sCmdParam&)
{
    // The record was loaded for the device current at that time, so a change of devices ends the
    // edit without a commit.
    if (name == ZMsg::DevConnected || name == ZMsg::DevDisConnected || name == ZMsg::UpDateDevList)
        Cancel();
}

// --- Reactions --------------------------------------------------------------

void ZDialSettingPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    const QString name = option->objectName();
    // Headers share one option group; selecting one only opens its panel, and the class is written
    // at the next UpdateDataToKeyInfo.
    if (option->GetGroup() == m_Controls.HeaderGroup()) {
        m_Accordion.ExpandOptPanel(option, false, true);
    } else if (name == kReverse || name == QLatin1String("ZDialSettingPage_COptionUI_Ctrl")
               || name == QLatin1String("ZDialSettingPage_COptionUI_Alt")
               || name == QLatin1String("ZDialSettingPage_COptionUI_Shift")) {
        // Direction and the three modifiers go into the held record at once; other items wait for
        // a group switch or the commit.
        UpdateDataToKeyInfo();
    }
}

void ZDialSettingPage::SwitchGroup(int index)
{
    // Must come first, while CurGroupIndex still names the group on screen. Going from group 0 to
    // 2, the choices land in group 0, then the index moves and group 2 is shown; with the index
    // moved first they would overwrite group 2.
    UpdateDataToKeyInfo();
    m_Edit.Record().CurGroupIndex = index;
    SetUIStatus(m_Edit.Record());
}

void ZDialSettingPage::hideEvent(QHideEvent* e)
{
    // Hiding by any route passes here, so a running panel animation is completed rather than left
    // half way for the next opening.
    m_Accordion.FinishAnimation();
    ZControlUI::hideEvent(e);
}

// --- Mouse ------------------------------------------------------------------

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
    // The press point is local to the editor, which moves along with the pointer, so each delta is
    // just the step since the last move. Pressed at x = 50 and now at 60, an editor at 100 goes to
    // 110, and the pointer is at 50 in it again.
    const QPoint p = DragPos(QPoint(fixed.x, fixed.y), e->localPos().toPoint() - m_ptPress, size(),
                             parentWidget()->size());
    m_ptRemembered = p;
    SetFixedXY(ZQX::POINT{p.x(), p.y()});
}

void ZDialSettingPage::mouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }

bool ZDialSettingPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A filter on the application also sees events sent to objects that are not widgets, such as
    // the native window; skipping those keeps one press from being handled twice.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    ZScrollBarUI* bar = m_pBody ? m_pBody->GetScrollBar() : nullptr;
    if (type == QEvent::MouseButtonPress && m_bFiltering) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The watched widget can be any in the program, so the position goes through global
        // coordinates into the editor's own.
        const QPoint local = mapFromGlobal(me->globalPos());
        if (!rect().contains(local)) {
            OnOK();
            // The press is not consumed: the widget outside still receives it after the commit.
            return false;
        }
        // Presses in the top 53 pixels are left alone, so they can reach mousePressEvent and begin
        // moving the window.
        if (local.y() < kTitleHeight || !m_pBody)
            return false;
        QWidget* under = childAt(local);
        const bool overBody = under && ZUI::AIsChildOfB(under, m_pBody, true);
        if (ZControlUI* control = ZControlUI::FromObject(under)) {
            // These classes use presses and drags themselves; from other controls the press also
            // goes to the scroll bar, so the list can be dragged.
            static const QStringList kOwnDrag = {QStringLiteral("ZScrollBarUI"), QStringLiteral("ZSliderUI"),
                                                 QStringLiteral("ZButton"), QStringLiteral("ZEditUI")};
            if (bar && !kOwnDrag.contains(control->GetClass()))
                bar->DoMousePressEvent(me);
        }
        // Presses over the body continue to their widget. Those beside it, below the title strip,
        // are swallowed and so do not start moving the window.
        return !overBody;
    }
    // Forwarded wherever the pointer is, so a list drag that leaves the editor still follows the
    // pointer and ends on release; the event then goes on as usual.
    if (bar && m_bFiltering && (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonRelease)
            bar->DoMouseReleaseEvent(me);
        else
            bar->DoMouseMoveEvent(me);
    }
    return QObject::eventFilter(watched, event);
}
