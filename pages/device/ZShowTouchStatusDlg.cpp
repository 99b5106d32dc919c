#include "pages/device/ZShowTouchStatusDlg.h"

#include "common/bus/ZMsgNames.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZGlobal.h"
#include "skin/ZBoxUI.h"
#include "skin/ZUI.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

ZShowTouchStatusDlg* ZShowTouchStatusDlg::m_pInstance = nullptr;

ZShowTouchStatusDlg* ZShowTouchStatusDlg::GetInstance(QWidget* parent)
{
    if (!m_pInstance) {
        m_pInstance = new ZShowTouchStatusDlg(parent);
        m_pInstance->setModal(true);
    }
    return m_pInstance;
}

ZShowTouchStatusDlg::ZShowTouchStatusDlg(QWidget* parent) : QDialog(parent)
{
    // Frameless and on top; the dialog type keeps it a window of its own
    // also when the main window is its parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ZUI::SetWidgetBackColor(this, QColor::fromRgba(0xFF080808));
    setAttribute(Qt::WA_TranslucentBackground);
    m_pBox = new ZVBoxUI;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBox);
    connect(&m_Timer, &QTimer::timeout, this, &ZShowTouchStatusDlg::OnTimeOut_Updata);
    hide();
}

ZShowTouchStatusDlg::~ZShowTouchStatusDlg()
{
    delete m_pImg;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

QRect ZShowTouchStatusDlg::PrimaryGeometry()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
}

void ZShowTouchStatusDlg::ShowHalf(bool touchOn)
{
    if (!m_pImg)
        return;
    const int w = m_pImg->width(), h = m_pImg->height() / 2;
    m_pBox->SetNormalImage(new QImage(m_pImg->copy(0, touchOn ? 0 : h, w, h)));
    m_pBox->SetBkColor(Qt::transparent);
}

void ZShowTouchStatusDlg::ShowModal(QWidget*, bool touchOn)
{
    delete m_pImg;
    m_pImg = ZResLoader::GetImgP(QStringLiteral("ScreenTouch.png"));
    const int w = m_pImg ? m_pImg->width() : 0, h = m_pImg ? m_pImg->height() / 2 : 0;
    ShowHalf(touchOn);
    const QRect g = PrimaryGeometry();
    setFixedSize(w, h);
    move(g.right() - w - 10, g.bottom());
    m_shownAt = ZGlobal::Time_GetMonotonic();
    m_Timer.start(kTickMs);
    show();
}

void ZShowTouchStatusDlg::OnTimeOut_Updata()
{
    // Placed by the time shown (the monotonic clock), not by the ticks seen:
    // a busy program that misses ticks shows and hides it on time all the
    // same. A time before the start (a clock moved back) starts it again.
    const qint64 now = ZGlobal::Time_GetMonotonic();
    if (now < m_shownAt)
        m_shownAt = now;
    const qint64 shown = now - m_shownAt;
    if (shown >= kRiseMs + kHoldMs) {
        m_Timer.stop();
        hide();
        return;
    }
    const QRect g = PrimaryGeometry();
    const int risen = int(std::min<qint64>(kRisePx, shown / kTickMs * 2));
    move(g.right() - 248, g.bottom() - risen);
}

void ZShowTouchStatusDlg::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::TouchON)
        ShowHalf(true);
    else if (name == ZMsg::TouchOFF)
        ShowHalf(false);
    else if (name == ZMsg::MsgType_Exit)
        hide();
}
