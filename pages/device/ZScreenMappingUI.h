// Picture of the work-area mapping: all displays side by side (each with a
// grab of its contents, taken while the picture is shown) above the device
// picture turned by the tablet rotation. The mapped screen part and the
// mapped tablet part can be dragged; a click on a display selects it. Keeps
// its own copy of the area record and tells the page of every change on the
// bus; storing is the page's business.
#pragma once

#include "common/base/ZQXRectF.h"
#include "common/bus/ICmdMsgHandler.h"
#include "settings/records/sUIAreaConfig.h"
#include "skin/ZControlUI.h"

#include <QCursor>
#include <QPixmap>
#include <vector>

class ZScreenMappingUI : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZScreenMappingUI(QWidget* parent = nullptr);
    ~ZScreenMappingUI() override;

    // Everything again for the current device.
    void LoadDev();
    void LoadConfig(sUIAreaConfig cfg);
    void GetConfig(sUIAreaConfig& cfg) const { cfg = m_cfg; }
    // The tablet area in the picture frame, as fractions of the work area.
    ZQX::RECTF GetRatioRectF() const;
    void CaptureScreen();
    // 0 in the screen area, else 1 in the tablet area, else -1.
    int HitTest(ZQX::POINT p);

    // r reshaped about its centre to the aspect ratio of ratioOf, then
    // shifted into bound. Unchanged when ratioOf has no width or height.
    static void AdjustRectRatioTo(ZQX::RECT bound, ZQX::RECT& r, ZQX::RECT ratioOf);
    // After an edge drag: the other dimension follows the ratio of ratioOf
    // about r's centre, shifted into bound; hit codes other than 1, 3, 5, 7
    // (and a ratioOf without size) leave r.
    static void AdjustRectRatioWithHitCode(ZQX::RECT bound, ZQX::RECT& r, ZQX::RECT ratioOf, int hitCode);
    // r's two corners turned about the device picture's centre by the
    // current (negated) angle, as they come.
    ZQX::RECT GetRotatedRect(ZQX::RECT& r) const;

    void OnCmd(QString name, sCmdParam& param) override;

    // What the picture is built of (read by tests and the page).
    struct Screen {
        ZQX::RECT rc;
        QPixmap* grab = nullptr;   // none until the picture is shown
        QRect source;              // what is grabbed, in the screen's own pixels
    };
    const std::vector<Screen>& Screens() const { return m_vScreens; }
    ZQX::RECT AllScreenRect() const { return m_rcAllScreen; }
    ZQX::RECT ScreenArea() const { return m_rcScreenArea; }
    ZQX::RECT DevRect() const { return m_rcDev; }
    ZQX::RECT RotatedDevRect() const { return m_rcRotatedDev; }
    ZQX::RECT RotatedWorkArea() const { return m_rcRotatedWork; }
    ZQX::RECT TabletArea() const { return m_rcTablet; }
    int SelectedScreen() const { return m_nSelScreen; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ResetScreensRect();
    // The displays' contents, when due and the picture is shown: a hidden
    // page does not wait for the window server.
    void GrabScreens();
    void ResetDevRect();
    void ResetRects();
    void SetTabletRotateDegree(int angle);
    void AdjustRect_RotatedTablet();
    void UpdateUIAreaConfig(int hitCode);
    void ClearScreens();
    int ScreenAt(ZQX::POINT p) const;
    void SelectScreenAt(ZQX::POINT p);
    void SetCursorFor(int hitCode, bool arrowOtherwise);
    ZQX::RECT Turned(ZQX::RECT r) const;   // GetRotatedRect, normalised
    static void PostAreaChanged(int buttonUp, int kind);

    QCursor m_curVer{Qt::SizeVerCursor};
    QCursor m_curHor{Qt::SizeHorCursor};
    QCursor m_curMove{Qt::SizeAllCursor};
    bool m_bMoved = false;
    bool m_bPressed = false;
    ZQX::POINT m_ptLast;
    int m_nSelRect = -1;      // -1 none, 0 screen area, 1 tablet area
    int m_nHitCode = -1;
    int m_nSelScreen = 0;     // -1 all displays
    ZQX::RECT m_rcAllScreen;
    ZQX::RECT m_rcScreenArea;
    std::vector<Screen> m_vScreens;
    bool m_bGrabDue = false;
    ZQX::RECT m_rcDev;
    ZQX::RECT m_rcWorkArea;
    int m_nAngle = 0;         // -RotateAngle
    ZQX::RECT m_rcRotatedDev;
    ZQX::RECT m_rcRotatedWork;
    ZQX::RECT m_rcTablet;
    QImage* m_pDevImg = nullptr;
    QImage* m_pRotatedImg = nullptr;
    int m_nPicW = 300;
    int m_nPicH = 200;
    sUIAreaConfig m_cfg;
    bool m_bDragged = false;
};
