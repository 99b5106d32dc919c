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

    // Ticks at the final height before the toast hides.
    static constexpr int kHoldTicks = 170;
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
    int m_nStep = 0;
    int m_nHeld = 0;
    static ZShowTouchStatusDlg* m_pInstance;
};
