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
