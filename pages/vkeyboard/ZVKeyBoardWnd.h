// The floating on-screen keyboard: a frameless window above all others that
// never takes the focus; a click on a key makes the driver perform the key's
// function. One window per keyboard (device RD code and keyboard GUID),
// created on first show and kept until CloseAllWnd.
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <map>

class ZButton;
class ZHBoxUI;
class ZLabelUI;
class ZRingArc;
class ZRingUI;
class ZVBoxUI;
class ZVKeyboard;
struct sButtonLayoutInfo;

class ZVKeyBoardWnd : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    // Auto-hide delay of a preview show (mode > 0).
    static constexpr int kPreviewMs = 2000;

    // Shows, re-shows or hides (toggle: same keyboard, visible, force false)
    // the window of keyboard (rd, guid); mode 0 keeps it open, a positive mode
    // hides it kPreviewMs after the last such call.
    static void ShowVKeyBoard(QString rd, QString guid, bool force, int mode);
    static bool IsVisible(QString rd, QString guid);
    static bool IsExistVisibleWnd();
    static void CloseAllWnd();
    static void SetTransparency(QString rd, QString guid, int mode);
    // The stored window of the keyboard, or null.
    static ZVKeyBoardWnd* FindWnd(const QString& rd, const QString& guid);

    ZVKeyBoardWnd();
    ~ZVKeyBoardWnd() override;

    void ShowVKeyBoardEx(QString rd, QString guid, bool force, int mode);
    void SetTransparencyEx(QString rd, QString guid, int mode);
    void UpdateKeyList();
    void UpdateButtonsMouseEnterAndLeaveStatus();
    void CheckIsEnableMove() {}
    void OnCmd(QString name, sCmdParam& param) override;

    QString RDCode() const { return m_strRD; }
    QString KeyboardID() const { return m_strGUID; }
    ZRingUI* Ring() const { return m_pRing; }
    ZVBoxUI* Body() const { return m_pBody; }
    ZLabelUI* Title() const { return m_pTitle; }
    ZHBoxUI* Bar() const { return m_pBar; }
    ZHBoxUI* RingBar() const { return m_pRingBar; }
    bool IsHideAfterClick() const { return m_bHideAfterClick; }
    bool IsStayOpen() const { return m_bStayOpen; }
    bool IsDragging() const { return m_bDragging; }
    QRect LastGeometry() const { return m_rcLast; }
    const QTimer& Timer() const { return m_Timer; }

public slots:
    void OnClicked(ZButton* button);
    void OnEKeyUIClicked(ZButton* button);
    void OnRingArcClicked(ZRingUI* ring, ZRingArc* arc);
    void OnTimeOut();
    void HideWnd();
    void PostVisibleStatuMsg();
    // p := the top-left corner for showing the window centred on the cursor.
    void MakePos(QPoint& p);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // A new stored window showing the keyboard; null when the store lacks it.
    static ZVKeyBoardWnd* CreateWnd(const QString& rd, const QString& guid, bool force, int mode);
    void BuildFrame();
    ZHBoxUI* BuildBar(const QString& pinName, const QString& closeName, ZButton*& pin, ZButton*& close,
                      bool withTitle);
    ZButton* BarButton(const QString& name, const char* normal, const char* hot);
    void BuildRows(const ZVKeyboard* kb, const sButtonLayoutInfo& g);
    void BuildRing(const ZVKeyboard* kb, const sButtonLayoutInfo& g);
    ZButton* KeyButton(const ZVKeyboard* kb, int index, const sButtonLayoutInfo& g);
    void SizeBarButtons(ZButton* pin, ZButton* close, int side, int margin);
    void SendKey(int index);
    void ApplyOpacity(const ZVKeyboard* kb);
    void SetTitle(const QString& name);
    void HostAndShow(bool wasHidden, QPoint pos);

    QString m_strRD;
    QString m_strGUID;
    ZVBoxUI* m_pFrame = nullptr;
    ZHBoxUI* m_pBar = nullptr;
    ZLabelUI* m_pTitle = nullptr;
    ZButton* m_pPin = nullptr;
    ZButton* m_pClose = nullptr;
    ZVBoxUI* m_pBody = nullptr;
    ZRingUI* m_pRing = nullptr;
    ZHBoxUI* m_pRingBar = nullptr;
    ZButton* m_pRingPin = nullptr;
    ZButton* m_pRingClose = nullptr;
    bool m_bHideAfterClick = true;
    bool m_bDragging = false;
    QPoint m_ptDragAnchor;
    QRect m_rcLast;   // null until the first hide or drag
    QTimer m_Timer;
    bool m_bStayOpen = false;
    // Whether the window system blends the window's clear parts with what
    // lies behind; without it the window is opaque and shaped by a mask.
    bool m_bBlends = true;

    static std::map<QString, ZVKeyBoardWnd*> m_mapVKeyBoardWnd;
};
