// Hidden floating copy of the current device's key layout: the device
// picture with the key buttons of the express-key page and a label in the
// middle. It follows the device commands of the bus to keep the layout
// current; nothing in the program shows it.
#pragma once

#include "common/base/ZQXTypes.h"
#include "common/bus/ICmdMsgHandler.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class QImage;
class ZControlUI;
class ZLabelUI;
class ZOptionUI;
struct sDevKey;
struct sDevLayout;

class ZModWnd : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZModWnd* GetInstance();
    // The window lives until the program ends.
    static void Release() {}
    // Tells the driver that the dial display closed.
    ~ZModWnd() override;

    void OnCmd(QString name, sCmdParam& param) override;
    void LoadDev();
    void CreateKeys(ZControlUI* picture, sDevLayout& layout);
    // The show operation: {"UUID", "appPath", "mkeyNum", "show"}.
    void OnKeyDown(sCmdParam& param);
    // Mails 38 (dial display closed) and hides.
    void HideWind();

    ZControlUI* LayoutControl() const { return m_pLayoutCtrl; }
    ZLabelUI* Label() const { return m_pLabel; }
    ZOptionUI* EmptyOption() const { return m_pEmptyOpt; }
    QString LayoutName() const { return m_strLayoutName; }
    QTimer& Timer() { return m_Timer; }
    int TickCount() const { return m_nTickCount; }

public slots:
    void OnTimeOut();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    ZModWnd();

    QTimer m_Timer;
    int m_nTickCount = 0;
    ZLabelUI* m_pLabel = nullptr;
    ZControlUI* m_pLayoutCtrl = nullptr;
    QString m_strLayoutName;
    bool m_bDrag = false;
    ZQX::POINT m_ptPress;
    ZOptionUI* m_pEmptyOpt = nullptr;

    static ZModWnd* m_pInstance;
};
