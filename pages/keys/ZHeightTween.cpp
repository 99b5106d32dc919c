/*
 * Changes the heights of up to two controls linearly on a 15 ms timer; progress comes from the
 * clock, not from counted ticks, so a late tick jumps ahead.
 */
#include "pages/keys/ZHeightTween.h"

namespace {

void SetHeight(ZControlUI* control, int h)
{
    if (control)
        control->setFixedHeight(h);
}

} // namespace

ZHeightTween::ZHeightTween(QObject* parent) : QObject(parent)
{
    m_Timer.setInterval(15);
    connect(&m_Timer, &QTimer::timeout, this, &ZHeightTween::OnTick);
}

void ZHeightTween::Start(ZControlUI* a, int aFrom, int aTo, ZControlUI* b, int bFrom, int bTo, int ms)
{
    // A run still in progress is dropped without moving its controls to their ends; call Finish
    // first if they should get there.
    m_Timer.stop();
    m_a = a;
    m_b = b;
    m_aFrom = aFrom;
    m_aTo = aTo;
    m_bFrom = bFrom;
    m_bTo = bTo;
    m_ms = ms;
    if (ms <= 0) {
        SetHeight(a, aTo);
        SetHeight(b, bTo);
        return;
    }
    SetHeight(a, aFrom);
    SetHeight(b, bFrom);
    m_Clock.start();
    m_Timer.start();
}

bool ZHeightTween::Finish()
{
    const bool running = m_Timer.isActive();
    m_Timer.stop();
    if (running) {
        SetHeight(m_a, m_aTo);
        SetHeight(m_b, m_bTo);
    }
    return running;
}

void ZHeightTween::OnTick()
{
    const qint64 t = m_Clock.elapsed();
    if (t >= m_ms) {
        // IsRunning is still true for the receiver, and its Finish call makes the one below do
        // nothing.
        emit TimeIsUp();
        Finish();   // in case the receiver did not
        return;
    }
    // From 0 to 200 over 150 ms, t = 45 gives 60.
    SetHeight(m_a, m_aFrom + static_cast<int>((m_aTo - m_aFrom) * t / m_ms));
    SetHeight(m_b, m_bFrom + static_cast<int>((m_bTo - m_bFrom) * t / m_ms));
    emit Stepped();
}
