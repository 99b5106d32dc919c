// Small modal message box: title bar with close button, centred message, OK and/or Cancel.
#pragma once

#include <QDialog>

class ZMenuBar;
class QPushButton;

class ZTipDlg : public QDialog {
    Q_OBJECT
public:
    enum { ResultClosed = 0, ResultOK = 1, ResultCancel = 2 };
    enum { BtnOK = 1, BtnCancel = 2 };

    ZTipDlg(const QString& title, const QString& message, int buttons, QWidget* parent = nullptr);
    // Runs a 400 x 200 dialog without parent; returns how it was closed.
    static int ShowMsg(const QString& title, const QString& message, int buttons);
    int GetResult() const { return m_nResult; }
    QPushButton* GetOKButton() const { return m_pOK; }
    QPushButton* GetCancelButton() const { return m_pCancel; }

public slots:
    void OnClose() { Finish(ResultClosed); }
    void OnOK() { Finish(ResultOK); }
    void OnCancel() { Finish(ResultCancel); }

private:
    void BuildContent();
    void Finish(int result);

    ZMenuBar* m_pTitleBar = nullptr;
    QWidget* m_pMsgArea = nullptr;
    QWidget* m_pBtnRow = nullptr;
    QString m_strTitle;
    QString m_strMsg;
    int m_nResult = ResultClosed;
    int m_nBtnMask = 0;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};
