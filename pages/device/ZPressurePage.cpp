/*
 * Shows the stored pressure curve for editing and lets the user try it out. Button clicks write a
 * preset or the default through the model, then read the configuration back and pass it to
 * SetUIStatus, which places the handles and redraws the sample; device messages enter at that same
 * point. Pen events take a separate path: tabletEvent sets the pressure on the test square and the
 * bar first and then begins, extends or ends the stroke. Buttons are told apart by object name.
 */
#include "pages/device/ZPressurePage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/text/ZTextConvert.h"
#include "common/text/ZUtf8Text.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZShell.h"
#include "pages/device/ZPressureControlUI.h"
#include "pages/device/ZPressureTestUI.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZProgressBar.h"

#include <QCursor>
#include <QTabletEvent>
#include <QVBoxLayout>
#include <cmath>

using namespace ZPageParts;

namespace {

const QString kBar = QStringLiteral("ZVProgressBarUI_PenPressure");
// The digit after this prefix is the preset's number; Build writes it and OnClicked reads it back.
const QString kPresetPrefix = QStringLiteral("ZPressurePage_ZButtonUI_Pressure");
// Side of the curve and test squares, and also the scale the preset points are given in: changing
// it would shift the presets as well.
constexpr int kFrame = 188;

using ZUtf8Text::U;

ZLabelUI* TipLabel(const QString& text, int w, int h, bool centred = false)
{
    ZLabelUI* label = LeftLabel(QString(), text, ZColorCfg::dwColor_TipText, 2, w, h);
    if (centred)
        label->m_TextOption.setAlignment(Qt::AlignCenter);
    label->setToolTip(label->m_strText);
    return label;
}

// Either inner point at the origin counts as no curve. The first point is not asked, since the
// origin is a valid start for a curve.
bool EmptyCurve(const sUIPenConfig& c)
{
    return (c.Ctr1X == 0 && c.Ctr1Y == 0) || (c.Ctr2X == 0 && c.Ctr2Y == 0);
}

} // namespace

ZPressurePage::ZPressurePage(QWidget* parent) : QWidget(parent) { Build(); }

// The name is more than a label: OnClicked chooses the action by it.
ZButton* ZPressurePage::ImageButton(const QString& name, const QString& normal, const QString& hot, int w, int h)
{
    ZButton* button = ZButton::Create(name, QString(), ZColorCfg::dwColor_Text, 2, w, h);
    SetNormal(*button, normal);
    SetHot(*button, hot);
    connect(button, &ZButton::Clicked, this, &ZPressurePage::OnClicked);
    return button;
}

// Stacks the curve block over the test block. The curve square gets its size here, before
// SetUIStatus first places the handles, because their positions are worked out from that size.
void ZPressurePage::Build()
{
    auto* box = new ZVBoxUI;
    box->AddSpace(30);

    auto* curveHead = new ZHBoxUI;
    curveHead->setFixedHeight(15);
    curveHead->AddSpace(20);
    curveHead->Add(TipLabel(U("压力曲线"), 148, 15));
    ZButton* reset = ImageButton(QStringLiteral("CButtonUI_DefualtCoefficient"), QStringLiteral("reset_normal.png"),
                                 QStringLiteral("reset_hot.png"), 23, 15);
    reset->setToolTip(ZTextConvert::Text(U("恢复默认值")));
    curveHead->Add(reset);
    curveHead->AddStretch();
    box->Add(curveHead);
    box->AddSpace(4);

    auto* curveRow = new ZHBoxUI;
    curveRow->setFixedHeight(kFrame);
    ZLabelUI* output = TipLabel(U("输出"), 20, kFrame, true);
    output->m_nTextAngle = 90;
    curveRow->Add(output);
    m_pControlUI = new ZPressureControlUI;
    m_pControlUI->setFixedSize(kFrame, kFrame);
    m_pControlUI->m_clrBK = QColor(255, 255, 255, 51);
    m_pControlUI->setToolTip(ZTextConvert::Text(U("移动圆点调整笔尖压感")));
    curveRow->Add(m_pControlUI);
    curveRow->AddSpace(12);
    auto* presets = new ZVBoxUI;
    // Wide enough for the end labels; the buttons keep their size.
    presets->setFixedWidth(30);
    presets->Add(TipLabel(U("轻柔"), 0, 12));
    // Runs from the soft end to the hard one; number 3, in the middle, stands for the default
    // curve.
    for (int i = 1; i <= 5; ++i) {
        presets->AddSpace(10);
        presets->Add(ImageButton(kPresetPrefix + QString::number(i), QStringLiteral("pres%1_normal.png").arg(i),
                                 QStringLiteral("pres%1_hot.png").arg(i), 21, 20));
    }
    presets->AddSpace(10);
    presets->Add(TipLabel(U("坚硬"), 0, 12));
    // The column is 30 wide and a button 21, so the right margin takes up the other 9.
    for (ZButton* b : presets->findChildren<ZButton*>())
        b->m_rcMargin = ZQX::RECT{0, 0, 9, 0};
    curveRow->Add(presets);
    curveRow->AddStretch();
    box->Add(curveRow);
    ZLabelUI* pressure = TipLabel(U("压力"), kFrame, 12, true);
    pressure->m_rcMargin = ZQX::RECT{20, 0, 0, 0};
    box->Add(pressure);
    box->AddStretch();

    auto* testHead = new ZHBoxUI;
    testHead->setFixedHeight(15);
    testHead->AddSpace(20);
    testHead->Add(TipLabel(U("压感测试"), 148, 15));
    ZButton* clear = ImageButton(QStringLiteral("CButtonUI_Clear"), QStringLiteral("clean_normal.png"),
                                 QStringLiteral("clean_hot.png"), 23, 15);
    clear->setToolTip(ZTextConvert::Text(U("清除")));
    testHead->Add(clear);
    testHead->AddStretch();
    box->Add(testHead);
    box->AddSpace(4);

    auto* testRow = new ZHBoxUI;
    testRow->setFixedHeight(kFrame);
    testRow->AddSpace(20);
    m_pTestUI = new ZPressureTestUI;
    m_pTestUI->setFixedSize(kFrame, kFrame);
    m_pTestUI->m_clrBK = QColor(92, 92, 92);
    m_pTestUI->setCursor(Qt::CrossCursor);
    testRow->Add(m_pTestUI);
    testRow->AddSpace(12);
    auto* bar = new ZVProgressBar;
    bar->setObjectName(kBar);
    bar->setFixedWidth(11);
    bar->m_clrBK = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZPressurePage_Progress_BK")));
    bar->SetProgressColor(ZColorCfg::dwColor_Pellan);
    // The range stays at this value whatever the device's maximum is; SetPenPreesure scales to the
    // bar's own range, and only the label beside it follows the device.
    bar->SetRange(8191);
    bar->SetValue(0);
    m_pTestUI->SetProBar(bar);
    testRow->Add(bar);
    testRow->AddSpace(5);
    auto* scale = new ZVBoxUI;
    scale->setFixedWidth(50);
    // Shown until SetUIStatus puts in the device's own maximum.
    m_pMaxLabel = TipLabel(QStringLiteral("8191"), 50, 20);
    scale->Add(m_pMaxLabel);
    scale->AddStretch();
    scale->Add(TipLabel(QStringLiteral("0"), 50, 20));
    testRow->Add(scale);
    testRow->AddStretch();
    box->Add(testRow);
    box->AddSpace(4);

    ZButton* senior = ZButton::Create(QStringLiteral("CButtonUI_SeniorSetting"), U("高级设置"),
                                      ZColorCfg::dwColor_Text, 2, 200, 32);
    senior->m_clrBK = QColor(128, 128, 128, 128);
    senior->m_clrHotBK = QColor(234, 79, 23, 128);
    senior->m_szRound = ZQX::SIZE{4, 4};
    senior->m_rcMargin = ZQX::RECT{20, 0, 0, 0};
    connect(senior, &ZButton::Clicked, this, &ZPressurePage::OnClicked);
    box->Add(senior);
    // No road leads to the advanced settings yet.
    senior->hide();
    box->AddSpace(75);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(box);
}

ZVProgressBar* ZPressurePage::ProBar() const { return findChild<ZVProgressBar*>(kBar); }

// Brings the whole page into line with a configuration. The parameter can change: an empty curve
// is replaced by the default and read back, so the caller then holds the default too. `clear`
// wipes the test square before the sample is drawn; changes of the curve alone pass false.
void ZPressurePage::SetUIStatus(sUIPenConfig& config, bool clear)
{
    m_pMaxLabel->SetText(QString::number(DevInterface::GetCurTabletInfo().maxP));
    if (EmptyCurve(config)) {
        DevInterface::SetDefaultPenCoefficient();
        DevInterface::GetPenConfig(config);
    }
    m_pControlUI->SetPoint(ZQX::POINT{config.Ctr0X, config.Ctr0Y}, ZQX::POINT{config.Ctr1X, config.Ctr1Y},
                           ZQX::POINT{config.Ctr2X, config.Ctr2Y});
    if (clear)
        m_pTestUI->Clear();
    m_pTestUI->DrawSinLine();
}

// Gives three x, y pairs in a 188-pixel square, y upwards. Preset 1 has its middle point at (32,
// 143), so light pressure already gives much output; preset 5 has it at (147, 36), so output comes
// late. For 3 or a number outside 1 to 5 it returns false and leaves pts untouched.
bool ZPressurePage::PresetPoints(int preset, int pts[6])
{
    static const int kPresets[5][6] = {
        {6, 0, 32, 143, 67, 184},
        {6, 0, 70, 137, 125, 163},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 126, 72, 143, 97},
        {0, 0, 147, 36, 159, 58},
    };
    if (preset < 1 || preset > 5 || preset == 3)
        return false;
    std::copy(kPresets[preset - 1], kPresets[preset - 1] + 6, pts);
    return true;
}

void ZPressurePage::SetPressureCoefficient(int preset)
{
    int p[6];
    // PresetPoints fails for number 3 and for unknown numbers, and these end at the default curve.
    if (PresetPoints(preset, p))
        ZShell::SetPressureControlPoint(kFrame, kFrame, p[0], p[1], p[2], p[3], p[4], p[5]);
    else
        OnDefualtCoefficient();
    // Reads back what was stored, so the handles show the stored curve and not the preset's raw
    // numbers.
    sUIPenConfig config;
    if (DevInterface::GetPenConfig(config))
        SetUIStatus(config, false);
    update();
}

// Restores the default in the model first; the page is refreshed only if the configuration can
// then be read.
void ZPressurePage::OnDefualtCoefficient()
{
    DevInterface::SetDefaultPenCoefficient();
    sUIPenConfig config;
    if (DevInterface::GetPenConfig(config))
        SetUIStatus(config, false);
    update();
}

void ZPressurePage::OnSeniorSetting()
{
    // Open when closed, committed and closed when open.
    ZSeniorSettingPage* popup = ZSeniorSettingPage::GetInstance();
    if (popup->isVisible())
        popup->OnOK();
    else
        popup->ShowModal();
}

// Takes a pressure from 0 to 1 and feeds the test square in device units and the bar in its own:
// 0.5 with a maximum of 8191 gives 4095. Away from the test square the bar falls to 0 and the
// square keeps its last value.
void ZPressurePage::SetPenPreesure(float pressure)
{
    ZVProgressBar* bar = ProBar();
    const QPoint at = m_pTestUI->mapFromGlobal(QCursor::pos());
    const bool inside = at.x() >= 0 && at.y() >= 0 && at.x() < m_pTestUI->width() && at.y() < m_pTestUI->height();
    if (!inside) {
        if (bar)
            bar->SetValue(0);
        return;
    }
    // NaN would pass through a clamp, so a value that is not finite is made 0 first.
    const double p = std::isfinite(pressure) ? std::clamp(double(pressure), 0.0, 1.0) : 0.0;
    m_pTestUI->SetPressValue(int(std::trunc(DevInterface::GetCurTabletInfo().maxP * p)));
    if (bar)
        bar->SetValue(unsigned(std::trunc(bar->GetRange() * p)));
}

// In each case the pressure is set before the stroke is touched, so a new point is drawn with its
// own pressure and not the one before.
void ZPressurePage::tabletEvent(QTabletEvent* e)
{
    const QPoint global = e->globalPosF().toPoint();
    switch (e->type()) {
    case QEvent::TabletRelease:
        SetPenPreesure(0);
        m_pTestUI->OnLButtonUp();
        break;
    case QEvent::TabletPress:
        // A press without pressure starts no stroke. Accepting it also keeps Qt from making a
        // mouse press out of it.
        if (e->pressure() == 0) {
            e->accept();
            return;
        }
        SetPenPreesure(float(e->pressure()));
        m_pTestUI->SetLMouseDown(global, true);
        break;
    case QEvent::TabletMove:
        SetPenPreesure(float(e->pressure()));
        m_pTestUI->OnMouseMoveTablet(global);
        break;
    default:
        break;
    }
    // Left unaccepted, the event lets Qt send a matching mouse event, which is how a pen can also
    // work the buttons and the curve handles.
    e->ignore();
}

// A preset's number is what follows the prefix: a name ending in "Pressure4" gives 4. The reset
// button shares the path of preset 3.
void ZPressurePage::OnClicked(ZButton* button)
{
    const QString name = button->objectName();
    if (name == QLatin1String("CButtonUI_Clear"))
        m_pTestUI->Clear();
    else if (name == QLatin1String("CButtonUI_DefualtCoefficient"))
        SetPressureCoefficient(3);
    else if (name == QLatin1String("CButtonUI_SeniorSetting"))
        OnSeniorSetting();
    else if (name.startsWith(kPresetPrefix))
        SetPressureCoefficient(name.mid(kPresetPrefix.size()).toInt());
}

void ZPressurePage::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::DevConnected || name == ZMsg::ConfigIndexChanged || name == ZMsg::DevConfigChanged ||
        name == ZMsg::ReLoadPen) {
        // Another device or configuration makes the old strokes meaningless, so the test square is
        // cleared. If no configuration can be read, the page stays as it is.
        sUIPenConfig config;
        if (DevInterface::GetPenConfig(config))
            SetUIStatus(config, true);
    } else if (name == ZMsg::DevDisConnected) {
        // The pen may vanish in the middle of a stroke with no release to follow, so pressure and
        // stroke are ended here.
        m_pTestUI->SetPressValue(0);
        if (ZVProgressBar* bar = ProBar())
            bar->SetValue(0);
        m_pTestUI->OnLButtonUp();
    }
    // "PressureControlPointChanged": the pen page redraws the sample once it
    // has stored the new curve.
}
