// Floating ring that shows which function group of a dial the user is
// stepping through on the device. It closes itself after four seconds
// without news and then tells the driver to leave its switching state.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "skin/ZControlUI.h"
#include "skin/ZRing.h"

#include <QTimer>
#include <QWidget>

struct sUIMKeyInfo;
class ZLabelUI;

// The ring of four group arcs.
class ZDialUI : public ZControlUI {
    Q_OBJECT
public:
    explicit ZDialUI(int bandWidth);
    QString GetClass() override { return QStringLiteral("ZDialUI"); }

    ZRing m_Ring;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class ZMuxFuncIndexWnd : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZMuxFuncIndexWnd* GetInstance();
    // The indicator lives until the program ends.
    static void Release() {}
    ~ZMuxFuncIndexWnd() override;

    void OnCmd(QString name, sCmdParam& param) override;
    void OnMuxKeyDown(sCmdParam& param);
    void LoadInfo(sUIMKeyInfo& key, int currentGroup);
    // Tells the driver, then hides.
    void HideWind();
    static QString ItemName(int i);

    // Top-left corner that centres a window of `size` on `screen`.
    static QPoint CentredPos(const QRect& screen, QSize size);

    ZDialUI* DialUI() const { return m_pDialUI; }
    ZLabelUI* FuncClassLabel() const { return m_pLabFuncClass; }
    int TickCount() const { return m_nTickCount; }

public slots:
    void OnTimeOut();

private:
    ZMuxFuncIndexWnd();
    void BuildItems();
    void ReloadDial0();

    QTimer m_Timer;
    int m_nTickCount = 0;
    ZLabelUI* m_pLabFuncClass = nullptr;
    ZDialUI* m_pDialUI = nullptr;

    static ZMuxFuncIndexWnd* m_pInstance;
};
