// Toast that says touch input was switched on or off: rises from the bottom
// edge of the primary screen at its right, stays about five seconds, hides.
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QDialog>
#include <QTimer>

class ZVBoxUI;

class ZShowTouchStatusDlg : public QDialog, public ICmdMsgHandler {
    Q_OBJECT
public:
    // Created on first use with that parent; modal while shown.
    static ZShowTouchStatusDlg* GetInstance(QWidget* parent);
    static void Release() {}   // lives until the process ends
    ~ZShowTouchStatusDlg() override;

    void ShowModal(QWidget* parent, bool touchOn);
    void OnCmd(QString name, sCmdParam& param) override;
    void RelayoutUI() {}

    // The toast rises 2 pixels a tick (kTickMs, by the program's clock) to
    // its final height, then stays kHoldMs before it hides.
    static constexpr int kTickMs = 30;
    static constexpr int kRisePx = 134;
    static constexpr int kRiseMs = kRisePx / 2 * kTickMs;
    static constexpr int kHoldMs = 170 * kTickMs;
    QTimer& Timer() { return m_Timer; }
    ZVBoxUI* Box() const { return m_pBox; }

public slots:
    void OnTimeOut_Updata();

private:
    explicit ZShowTouchStatusDlg(QWidget* parent);
    void ShowHalf(bool touchOn);
    static QRect PrimaryGeometry();

    ZVBoxUI* m_pBox = nullptr;
    QImage* m_pImg = nullptr;
    QTimer m_Timer;
    qint64 m_shownAt = 0;   // by the program's monotonic clock
    static ZShowTouchStatusDlg* m_pInstance;
};
