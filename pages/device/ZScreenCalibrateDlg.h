// Full-screen calibration of a pen display: nine cross-hair targets shown one
// after the other; the driver (in calibration mode) reports the raw point of
// each touch, and the ninth point has the calibration computed and stored.
#pragma once

#include "common/base/ZQXTypes.h"
#include "common/bus/ICmdMsgHandler.h"

#include <QDialog>
#include <vector>

class ZButton;
class ZCanvasUI;
class ZLabelUI;

class ZScreenCalibrateDlg : public QDialog, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZScreenCalibrateDlg* GetInstance();
    static void Release() {}   // lives until the application ends
    ~ZScreenCalibrateDlg() override;

    // Starts a calibration on `display` (global coordinates); does not block.
    void ShowModal(QWidget* parent, QRect display, QString uuid);
    void OnCmd(QString name, sCmdParam& param) override;

    // The nine targets of a dialog w x h pixels for a tablet turned by
    // `rotation`, row by row from the top; all (0, 0) for other rotations.
    static std::vector<ZQX::POINT> Targets(int w, int h, int rotation);

    const std::vector<ZQX::POINT>& TargetPoints() const { return m_vTargets; }
    int Received() const { return m_nCount; }
    bool IsReady() const { return m_bReady; }
    ZCanvasUI* Canvas() const { return m_pCanvas; }

public slots:
    void OnClicked(ZButton* button);
    void HideDlg();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    ZScreenCalibrateDlg();
    void Get9Ponit();
    void RelayoutUI();
    void OnPoint(int x, int y);
    void Restart();
    static void DrawPoints(ZCanvasUI* canvas, QPainter& painter, const QRect& rect, void* self);

    ZLabelUI* m_pPrompt = nullptr;
    ZButton* m_pBtnDefault = nullptr;
    ZButton* m_pBtnRestart = nullptr;
    ZButton* m_pBtnClose = nullptr;
    ZCanvasUI* m_pCanvas = nullptr;
    std::vector<ZQX::POINT> m_vPoints;
    std::vector<ZQX::POINT> m_vTargets;
    QRect m_rcDisplay{QPoint(0, 0), QPoint(399, 149)};
    ZQX::SIZE m_szTarget{11, 11};
    int m_nCount = 0;
    QString m_strUUID;
    bool m_bReady = false;
    static ZScreenCalibrateDlg* m_pInstance;
};
