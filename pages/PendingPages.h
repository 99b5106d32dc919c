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

// Floating virtual-keyboard windows.
class ZVKeyBoardWnd {
public:
    static void CloseAllWnd() {}
    static bool IsExistVisibleWnd() { return false; }
    static void ShowVKeyBoard(QString devType, QString guid, bool force, int mode);
    static bool IsVisible(QString, QString) { return false; }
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

#undef PELLAN_PENDING_SINGLETON
