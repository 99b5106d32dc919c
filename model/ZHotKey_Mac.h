// System-wide hot keys registered by name. Every name that is first used
// gets the next id from 1024 on; ids are never reused. A press of a
// registered combination emits its name. Main thread only.
#pragma once
#include <QMap>
#include <QObject>
#include <QString>

typedef QString CString;

class ZHotKey_Mac : public QObject {
    Q_OBJECT
public:
    struct sHotKeyItem {
        quintptr hotKeyRef = 0;   // the backend's grab, 0 while none
        quint32 nID = 0;
    };
    static constexpr quint32 kFirstID = 1024;

    static ZHotKey_Mac* GetInstance();
    static void Release();
    ~ZHotKey_Mac() override;

    // Program modifier bits: 1 Option/Alt, 2 Control, 4 Shift, 8 Command.
    // False for every failure; the name then has no entry.
    static bool RegisterHotKey(QString name, unsigned modifiers, unsigned keyCode);
    static void UnRegisterHotKey(QString name);
    static quint32 GetHotKeyID(QString name);
    static QString GetHotKeyNameByID(quint32 id);
    static void RemoveHotKey(QString name);
    static sHotKeyItem* FindHotKey(QString name);
    static void SendSignal_HotKeyActivated(QString name);
    // The backend's press of the grab with this id.
    static void CallBack_HandleHotKey(quint32 id);

signals:
    void HotKeyActivated(CString strHotKeyName);

private:
    ZHotKey_Mac();
    static ZHotKey_Mac* m_pInstance;
    static QMap<QString, sHotKeyItem> m_mapHotKeyNameToID;
    static quint32 m_nNextID;
    static bool m_bHandlerInstalled;
};
