// Precise mode: dims the screen under the cursor except a clear window
// around it and has the driver map the whole tablet into that window. A
// second "PreciseMode" hides it; every way of hiding ends precise mode.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "settings/records/sPreciseModeCfg.h"

#include <QWidget>

class ZControlUI;
class ZHBoxUI;
class ZLabelUI;

class ZPreciseModeWnd : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZPreciseModeWnd* GetInstance();
    static void Release();
    ~ZPreciseModeWnd() override;

    // Shows the overlay for level 1 (coarse) .. 5 (fine), or hides it.
    void Show(int level, QString uuid);
    // Sizes the overlay for the cursor and mails the area; false when the
    // cursor is not on the screen the tablet is mapped to.
    bool AdjustMouseArea();
    void OnCmd(QString name, sCmdParam& param) override;

    // The clear window's share of the screen for a level (clamped to 1..5).
    static float Factor(int level);
    // The clear window on a W x H screen with the cursor at (cx, cy) on it.
    struct ClearRect {
        int left = 0, top = 0, w = 0, h = 0;
    };
    static ClearRect ClearRectFor(int level, int W, int H, int cx, int cy);
    // The area mailed for a W x H screen with the cursor at (cx, cy) on it.
    static sPreciseModeCfg AreaFor(int level, int W, int H, int cx, int cy);

    int Level() const { return m_nLevel; }
    ZControlUI* ClearWindow() const { return m_pClear; }
    ZControlUI* TopPanel() const { return m_pTop; }
    ZControlUI* LeftPanel() const { return m_pLeft; }
    ZLabelUI* Label() const { return m_pLabel; }

protected:
    void hideEvent(QHideEvent* e) override;

private:
    ZPreciseModeWnd();
    void Build();
    static QWidget* MainWnd();

    ZControlUI* m_pTop = nullptr;
    ZControlUI* m_pLeft = nullptr;
    ZLabelUI* m_pLabel = nullptr;
    ZHBoxUI* m_pMiddle = nullptr;
    ZControlUI* m_pClear = nullptr;
    int m_nLevel = 1;
    // Whether the window system shows the shade over the screen; without it
    // the overlay keeps to the clear window's frame and its label.
    bool m_bBlends = true;
    QString m_strUUID;
    static ZPreciseModeWnd* m_pInstance;
};
