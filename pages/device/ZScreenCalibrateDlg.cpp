/*
 * Collects nine raw points, one for each target shown, and hands them over to be saved. ShowModal
 * resets the state, starts calibration mode and posts the relayout command; when that arrives in
 * OnCmd, the targets are computed and m_bReady is set. From then on each CalibrateData command
 * goes to OnPoint, which stores the point and moves on to the next target. m_nCount is both the
 * index of the next point and that of the red target. Whichever way the dialog is hidden, the Hide
 * event ends calibration mode.
 */
#include "pages/device/ZScreenCalibrateDlg.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "model/DevInterface.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZUI.h"

#include <QEvent>
#include <QPainter>

ZScreenCalibrateDlg* ZScreenCalibrateDlg::m_pInstance = nullptr;

namespace {

const QColor kBack(248, 248, 248);
const QString kRelayout = QStringLiteral("RELAYOUT_UI");
const QString kPrompt = QStringLiteral("校准：请点击十字中心的红点");
const QString kFailed = QStringLiteral("校准失败，请重新校准");
// One step below the doubles nearest 7.2 and 6.2, as the driver's targets use.
const double k72 = 7.199999999999999;
const double k62 = 6.199999999999999;

ZButton* Button(const QString& name, const QString& text)
{
    ZButton* b = ZButton::Create(name, text, 0xFF000000, 6, 350, 30);
    b->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    // A frame that stands out from the dialog's white.
    b->m_clrBorder = b->m_clrHotBorder = QColor(118, 118, 118);
    return b;
}

} // namespace

// Creates the dialog on first use. The destructor clears m_pInstance, so a call after the dialog
// was deleted builds a new one instead of returning a dangling pointer.
ZScreenCalibrateDlg* ZScreenCalibrateDlg::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZScreenCalibrateDlg;
    return m_pInstance;
}

ZScreenCalibrateDlg::ZScreenCalibrateDlg() : QDialog(nullptr)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ZUI::SetWidgetBackColor(this, kBack);
    m_vPoints.assign(9, ZQX::POINT());
    m_vTargets.assign(9, ZQX::POINT());

    auto* box = new ZVBox;
    setLayout(box);
    m_pCanvas = new ZCanvasUI;
    m_pCanvas->SetBkColor(kBack);
    // DrawPoints is static and gets the dialog back through this data pointer.
    m_pCanvas->SetPaintFunc(&ZScreenCalibrateDlg::DrawPoints, this);
    box->Add(m_pCanvas);

    m_pPrompt = ZLabelUI::Create(QStringLiteral("ZScreenCalibrateDlg_LabelUI_Prompt"), kPrompt, 0xFF000000, 6, 630, 45);
    m_pBtnClose = Button(QStringLiteral("ZScreenCalibrateDlg_ButtonUI_Close"), QStringLiteral("取消校准"));
    m_pBtnDefault = Button(QStringLiteral("ZScreenCalibrateDlg_CButtonUI_DefaultCalibrate"), QStringLiteral("恢复出厂设置"));
    m_pBtnRestart = Button(QStringLiteral("ZScreenCalibrateDlg_ButtonUI_Restart"), QStringLiteral("重新校准"));
    // As children of the canvas, outside the box layout, the prompt and the buttons lie on top of
    // the drawn targets and stay where RelayoutUI moves them.
    for (QWidget* w : {static_cast<QWidget*>(m_pPrompt), static_cast<QWidget*>(m_pBtnClose),
                       static_cast<QWidget*>(m_pBtnDefault), static_cast<QWidget*>(m_pBtnRestart)})
        w->setParent(m_pCanvas);
    for (ZButton* b : {m_pBtnClose, m_pBtnDefault, m_pBtnRestart})
        connect(b, &ZButton::Clicked, this, &ZScreenCalibrateDlg::OnClicked);
    hide();
}

ZScreenCalibrateDlg::~ZScreenCalibrateDlg()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// ---- opening and layout ----

void ZScreenCalibrateDlg::ShowModal(QWidget*, QRect display, QString uuid)
{
    m_strUUID = uuid;
    m_nCount = 0;
    // Points of an earlier run stay in the vector; m_nCount tells how many belong to this one.
    m_vPoints.resize(9);
    // Points that arrive before the relayout command has been handled are ignored, because the
    // targets do not yet fit the new display.
    m_bReady = false;
    m_pPrompt->SetText(kPrompt);
    DevInterface::StartCalibrate();
    m_rcDisplay = display;
    setFixedSize(display.width(), display.height());
    move(display.topLeft());
    showMaximized();
    m_pBtnRestart->hide();
    ZCmd::PostCmd(kRelayout, sCmdParam(), false);
}

// Row and column positions for the dialog's last pixel W, H. At 1920 x 1080 without rotation the
// columns are 159, 959, 1759 and the rows 149, 539, 929. Turned by 90 or 270 degrees the two
// spacings change places, and the columns are measured back from the right edge: 1080 x 1920 gives
// columns 150, 540, 930 and rows 159, 959, 1759.
std::vector<ZQX::POINT> ZScreenCalibrateDlg::Targets(int w, int h, int rotation)
{
    const int W = w - 1, H = h - 1;
    int xs[3] = {0, 0, 0}, ys[3] = {0, 0, 0};
    if (rotation == 0 || rotation == 180) {
        xs[0] = W / 12, xs[1] = W / 2, xs[2] = 11 * W / 12;
        ys[0] = int(H / k72), ys[1] = H / 2, ys[2] = int(H * k62 / k72);
    } else if (rotation == 90 || rotation == 270) {
        xs[0] = W - int(W * k62 / k72), xs[1] = W - W / 2, xs[2] = W - int(W / k72);
        ys[0] = H / 12, ys[1] = H / 2, ys[2] = 11 * H / 12;
    }
    std::vector<ZQX::POINT> out;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out.push_back(ZQX::POINT(xs[col], ys[row]));
    return out;
}

// Uses the dialog's present size and the stored rotation, so it has to run after the dialog was
// sized for its display.
void ZScreenCalibrateDlg::Get9Ponit()
{
    sUIAreaConfig area;
    DevInterface::GetAreaConfig(area);
    m_vTargets = Targets(width(), height(), area.RotateAngle);
}

void ZScreenCalibrateDlg::RelayoutUI()
{
    Get9Ponit();
    m_pPrompt->move((width() - m_pPrompt->width()) / 2, m_vTargets[1].y + 80);
    const int hc = m_pBtnClose->minimumHeight(), hf = m_pBtnDefault->minimumHeight(),
              hr = m_pBtnRestart->minimumHeight();
    const int y4 = m_vTargets[4].y, y7 = m_vTargets[7].y;
    // Centres the three buttons between the middle and the lowest target of the centre column.
    // With targets at 539 and 929 and buttons 30 high, y0 is 539 + (390 - 90 - 30) / 2 = 674, and
    // the buttons start at 674, 714 and 754.
    const int y0 = y4 + (y7 - y4 - (hc + hf + hr) - 30) / 2;
    m_pBtnClose->move((width() - m_pBtnClose->width()) / 2, y0);
    m_pBtnDefault->move((width() - m_pBtnDefault->width()) / 2, y0 + hc + 10);
    m_pBtnRestart->move((width() - m_pBtnRestart->width()) / 2, y0 + hc + hf + 20);
    m_pCanvas->update();
}

void ZScreenCalibrateDlg::DrawPoints(ZCanvasUI*, QPainter& p, const QRect& rect, void* data)
{
    auto* self = static_cast<ZScreenCalibrateDlg*>(data);
    p.fillRect(rect, kBack);
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Arm length follows the width for the vertical arms too: 1920 pixels give 40, so each arm
    // runs from 10 to 40 pixels off the centre.
    const int L = rect.width() / 48;
    // Shows the targets already touched in black and the current one in red; later ones stay
    // hidden. With m_nCount at 9 no target is red.
    for (int i = 0; i <= self->m_nCount && i < 9 && i < int(self->m_vTargets.size()); ++i) {
        const ZQX::POINT c = self->m_vTargets[i];
        p.setBrush(i == self->m_nCount ? QColor(255, 0, 0) : QColor(Qt::black));
        p.drawEllipse(QRect(QPoint(c.x - 5, c.y - 5), QPoint(c.x + 5, c.y + 5)));
        p.drawLine(c.x - 10, c.y, c.x - L, c.y);
        p.drawLine(c.x + 10, c.y, c.x + L, c.y);
        p.drawLine(c.x, c.y - 10, c.x, c.y - L);
        p.drawLine(c.x, c.y + 10, c.x, c.y + L);
    }
}

// ---- points and buttons ----

void ZScreenCalibrateDlg::OnPoint(int x, int y)
{
    // Guards the write below: m_vPoints has nine entries, and a further point would land behind
    // them.
    if (m_nCount >= 9)
        return;
    // Replaces the failure text, which stays up after a failed run until the first new point.
    if (m_nCount == 0)
        m_pPrompt->SetText(kPrompt);
    m_pBtnRestart->show();
    m_vPoints[m_nCount++] = ZQX::POINT(x, y);
    if (m_nCount < 9) {
        m_pCanvas->update();
        return;
    }
    if (!DevInterface::SaveCalibrate(m_vPoints)) {
        // No fit: the stored calibration stays, and the user starts again
        // at the first target, still in calibration mode.
        Restart();
        // Restart leaves the prompt alone, so the failure text has to be set here.
        m_pPrompt->SetText(kFailed);
        return;
    }
    // Hiding calls EndCalibrate again from event(), so that call has to bear being repeated.
    DevInterface::EndCalibrate();
    hide();
}

void ZScreenCalibrateDlg::Restart()
{
    m_nCount = 0;
    m_vPoints.resize(9);
    m_pCanvas->update();
    m_pBtnRestart->hide();
}

void ZScreenCalibrateDlg::HideDlg()
{
    DevInterface::EndCalibrate();
    hide();
}

void ZScreenCalibrateDlg::OnClicked(ZButton* button)
{
    if (button == m_pBtnClose) {
        HideDlg();
    } else if (button == m_pBtnRestart) {
        Restart();
    } else if (button == m_pBtnDefault) {
        // Calibration mode is ended by the Hide event that follows, not by a direct call here.
        DevInterface::ResetCalibrate();
        hide();
    }
}

void ZScreenCalibrateDlg::OnCmd(QString name, sCmdParam& param)
{
    // A change of displays or the loss of a device abandons the run; points collected so far are
    // not saved.
    if (name == ZMsg::CORE_MONITOR_CHANGED || name == ZMsg::LumivexChanged || name == ZMsg::DevDisConnected) {
        HideDlg();
    } else if (name == ZMsg::MsgType_Exit) {
        close();
    } else if (name == kRelayout) {
        RelayoutUI();
        m_bReady = true;
    } else if (name == ZMsg::CalibrateData) {
        if (isVisible() && m_bReady)
            OnPoint(static_cast<int>(param.nParam1), static_cast<int>(param.nParam2));
    } else if (name == ZMsg::UpDateDevList) {
        // A changed device list matters only if the tablet being calibrated is no longer in it.
        sTabletInfo info;
        if (!DevInterface::GetDevInfo(m_strUUID, info))
            HideDlg();
    }
}

// ---- events ----

bool ZScreenCalibrateDlg::event(QEvent* e)
{
    // Catches the ways out that bypass HideDlg, such as the Escape key, which QDialog answers by
    // hiding itself. Without this the driver would stay in calibration mode.
    if (e->type() == QEvent::Hide)
        DevInterface::EndCalibrate();
    return QDialog::event(e);
}

bool ZScreenCalibrateDlg::eventFilter(QObject* obj, QEvent* e) { return QDialog::eventFilter(obj, e); }
