// The confirmation dialog: title, body, Cancel and/or OK, run modally; grows
// with its texts, can be dragged, ends itself on disconnection or exit.
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QDialog>

class ZVBoxUI;
class ZLabelUI;
class ZButton;

class ZMsgDlg : public QDialog, public ICmdMsgHandler {
    Q_OBJECT
public:
    enum { BtnCancel = 1, BtnOK = 2 };

    ZMsgDlg(QWidget* parent = nullptr, int buttons = BtnCancel | BtnOK);

    // 1 for OK, 0 for Cancel and every other ending.
    int DoModal();
    void UpdateSize();
    void Reset();
    void OnCmd(QString name, sCmdParam& param) override;
    // Heights of title and body for texts of these sizes in a row `available` wide.
    static int TitleHeight(int textWidth, int lineHeight, int available);
    static int BodyHeight(int textWidth, int lineHeight, int available);

    int m_nBtnMask = 0;
    ZVBoxUI* m_pBox = nullptr;
    ZLabelUI* m_pTitle = nullptr;
    ZLabelUI* m_pText = nullptr;
    ZButton* m_pBtnCancel = nullptr;
    ZButton* m_pBtnOK = nullptr;

public slots:
    void OnClicked(ZButton* button);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void BuildItems();

    bool m_bDragging = false;
    QPoint m_ptPress;
};
