// Small dark floating window shown when the user presses an express key: the
// device's hard keys and dials as on the device, the pressed key highlighted,
// and beside each key its function for the application in front. It hides
// itself 2000 ms after the last press unless pinned, can be dragged and
// reopens where it was left.
#pragma once

#include "common/base/ZQXTypes.h"
#include "common/bus/ICmdMsgHandler.h"

#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

class ZButton;
class ZControlUI;
class ZLabelUI;
class ZOptionUI;
class ZVBoxUI;
struct sDevKey;
struct sDevLayout;
struct sUITabletConfig;

class ZKeyViewWnd : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZKeyViewWnd* GetInstance();
    ~ZKeyViewWnd() override;

    // Shows the window for a pressed hard key of that device and application.
    void ShowKeyView(QString uuid, QString appPath, int keyNum);
    // Where the view shows until the user moves it: at the right of
    // `screen`, 40 pixels in, its height centred.
    static QPoint DefaultPos(const QRect& screen, QSize size);
    // Rebuilds the keys when needed and highlights the pressed one.
    void UpdateKeyList();
    void CreateKeys(ZControlUI* area, sDevLayout& layout);
    ZOptionUI* CreateKeyItem(QWidget* area, const QString& layoutName, const sDevKey& key, int kind, int index,
                             const QString& group);
    ZLabelUI* CreateKeyLab(QWidget* area, const QString& layoutName, const sDevKey& key, int kind, int index,
                           sUITabletConfig& config);
    void OnCmd(QString name, sCmdParam& param) override;

    // Object name of the picture of hard key `index` ("...HKeyItem_3").
    static QString HKeyItemName(int index);
    static QString MKeyItemName(int index);
    // The height the window gets for a layout: the keys' extent plus the
    // frame, or the frame alone when the layout has no hard or dial key.
    static int HeightFor(const sDevLayout& layout);

    ZControlUI* KeyArea() const { return m_pKeyArea; }
    QTimer& HideTimer() { return m_Timer; }
    bool IsPinned() const { return m_bPinned; }
    QString UUID() const { return m_strUUID; }
    QString AppPath() const { return m_strAppPath; }
    int KeyNum() const { return m_nKeyNum; }
    QRect RememberedRect() const { return m_rcWnd; }
    // The key group the keys were last built for (-1 before the first build).
    static int BuiltKeyGroup() { return s_nKeyGroup; }

    static constexpr int kWidth = 212;
    static constexpr int kInitialHeight = 464;
    // How long it stays, by the program's clock, after a show or a press.
    static constexpr int kHideMs = 2000;

public slots:
    void OnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);
    void OnTimeOut();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ZKeyViewWnd();
    void Build();
    // Starts kHideMs, by the program's monotonic clock, before the window hides.
    void StartHideTimer();

    ZVBoxUI* m_pMain = nullptr;
    ZControlUI* m_pKeyArea = nullptr;
    bool m_bRebuild = false;
    QString m_strUUID;
    QString m_strAppPath;
    int m_nKeyNum = 0;
    QString m_strLayoutName;
    bool m_bPressed = false;
    ZQX::POINT m_ptPress;
    QRect m_rcWnd{QPoint(0, 0), QPoint(-1, -1)};   // no position yet
    QTimer m_Timer;
    qint64 m_shownAt = 0;   // by the program's monotonic clock, when the timer started
    bool m_bPinned = false;

    static ZKeyViewWnd* m_pInstance;
    static int s_nKeyGroup;
};
