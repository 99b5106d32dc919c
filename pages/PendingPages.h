// Stand-ins for pages, pop-ups and overlays that the main window and the
// device hub create or call but that are not in this tree yet. Each keeps
// the name and the members its callers use, with the least behaviour; the
// real classes replace them (and this file) when they arrive.
#pragma once

#include "skin/ZControlUI.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// Program settings page (slides in over the main window; tab 7 of the hub).
class ZSysSettingPage : public ZControlUI {
    Q_OBJECT
public:
    explicit ZSysSettingPage(QWidget* parent = nullptr) : ZControlUI(parent) { setFixedSize(1000, 642); }
    void ScrollToTop() {}
};

class ZGuidPage : public ZControlUI {
    Q_OBJECT
public:
    explicit ZGuidPage(QWidget* parent = nullptr) : ZControlUI(parent) {}
};

class ZWorkAreaPage : public QWidget {
    Q_OBJECT
public:
    explicit ZWorkAreaPage(QWidget* parent = nullptr) : QWidget(parent) {}
};

class ZDigitalPenPage : public ZControlUI {
    Q_OBJECT
public:
    explicit ZDigitalPenPage(QWidget* parent = nullptr) : ZControlUI(parent) {}
};

class ZPlateShortcutPage : public ZControlUI {
    Q_OBJECT
public:
    explicit ZPlateShortcutPage(QWidget* parent = nullptr) : ZControlUI(parent) {}
};

class ZPlateShortcutPage_R73 : public ZControlUI {
    Q_OBJECT
public:
    explicit ZPlateShortcutPage_R73(QWidget* parent = nullptr) : ZControlUI(parent) {}
};

class ZPlateShortcutPage_R79 : public ZControlUI {
    Q_OBJECT
public:
    explicit ZPlateShortcutPage_R79(QWidget* parent = nullptr) : ZControlUI(parent) {}
};

// Virtual-keyboard tab; the constructed page is the instance.
class ZVKeyBoardMngPage : public ZControlUI {
    Q_OBJECT
public:
    explicit ZVKeyBoardMngPage(QWidget* parent = nullptr);
    ~ZVKeyBoardMngPage() override;
    static ZVKeyBoardMngPage* GetInstance() { return m_pInstance; }
    void UpdateUIStatus(QString keyboardId);
    QString m_strLastUpdate;   // what the last refresh was asked for
    int m_nUpdates = 0;

private:
    static ZVKeyBoardMngPage* m_pInstance;
};

// Floating virtual-keyboard windows.
class ZVKeyBoardWnd {
public:
    static void CloseAllWnd() {}
    static bool IsExistVisibleWnd() { return false; }
    static void ShowVKeyBoard(QString devType, QString guid, bool force, int mode);
};

// Single pop-ups hosted by the hub; the hub may become their parent, so the
// instance is held weakly.
#define PELLAN_PENDING_SINGLETON(Class)                     \
public:                                                     \
    static Class* GetInstance();                            \
    static void Release();                                  \
                                                            \
private:                                                    \
    static QPointer<Class> m_pInstance;

class ZDevSettingPage : public ZControlUI {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZDevSettingPage)
public:
    void ShowModal() { show(); }
};

class ZSeniorSettingPage : public ZControlUI {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZSeniorSettingPage)
};

class ZKeySettingPage : public ZControlUI {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZKeySettingPage)
public:
    void OnOK() { hide(); }
    void Cancel() { hide(); }
    void ReBuild() {}
};

class ZDialSettingPage : public ZControlUI {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZDialSettingPage)
public:
    void OnOK() { hide(); }
    void Cancel() { hide(); }
};

class ZScreenCalibrateDlg : public QWidget {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZScreenCalibrateDlg)
};

class ZMuxFuncIndexWnd : public QWidget {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZMuxFuncIndexWnd)
};

class ZModWnd : public QWidget {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZModWnd)
};

class ZKeyViewWnd : public QWidget {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZKeyViewWnd)
public:
    void ShowKeyView(QString uuid, QString appPath, int key);
    QString m_strShownFor;   // "uuid|appPath|key" of the last call
};

class ZPreciseModeWnd : public QWidget {
    Q_OBJECT
    PELLAN_PENDING_SINGLETON(ZPreciseModeWnd)
public:
    void Show(int value, QString uuid) { setVisible(!isVisible()); (void)value; (void)uuid; }
};

class ZShowTouchStatusDlg : public QWidget {
    Q_OBJECT
public:
    static ZShowTouchStatusDlg* GetInstance(QWidget* parent);
    static void Release();
    void ShowModal(QWidget* parent, bool on);
    bool m_bOn = false;

private:
    static QPointer<ZShowTouchStatusDlg> m_pInstance;
};

class ZShowEKeyValueDlg : public QWidget {
    Q_OBJECT
public:
    static ZShowEKeyValueDlg* GetInstance(QWidget* parent);
    static void Release();
    // Shows the key functions of the device and application, or hides a shown overlay.
    void ShowModal(QWidget* parent, QRect screenArea, QString devRDCode, QString appPath);
    QRect m_rcArea;
    QString m_strDev, m_strApp;

private:
    static QPointer<ZShowEKeyValueDlg> m_pInstance;
};

#undef PELLAN_PENDING_SINGLETON
