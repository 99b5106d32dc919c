// Opens one panel and closes another at the same time by stepping their
// fixed heights from the event loop (the editors' accordion).
#pragma once

#include "skin/ZControlUI.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ZHeightTween : public QObject {
    Q_OBJECT
public:
    explicit ZHeightTween(QObject* parent = nullptr);

    // Moves a from aFrom to aTo and b from bFrom to bTo over ms milliseconds;
    // either control may be null. ms <= 0 puts both at their ends at once.
    void Start(ZControlUI* a, int aFrom, int aTo, ZControlUI* b, int bFrom, int bTo, int ms);
    bool IsRunning() const { return m_Timer.isActive(); }
    // Stops and puts both controls at their end heights when it was running;
    // returns whether it was.
    bool Finish();
    // The control being closed, null when none or when it was deleted.
    ZControlUI* Closing() const { return m_a; }

signals:
    void Stepped();    // heights changed part of the way
    void TimeIsUp();   // the time ran out; the receiver ends it with Finish()

private:
    void OnTick();

    QPointer<ZControlUI> m_a, m_b;
    int m_aFrom = 0, m_aTo = 0, m_bFrom = 0, m_bTo = 0, m_ms = 0;
    QTimer m_Timer;
    QElapsedTimer m_Clock;
};
