// The program's door to the global hot keys: registers them by name and
// re-emits every press.
#pragma once
#include <QObject>
#include <QString>

typedef QString CString;

class ZHotKeyMng : public QObject {
    Q_OBJECT
public:
    static ZHotKeyMng* GetInstance();
    static void Release();
    ~ZHotKeyMng() override;

    static bool RegisterHotKey(QString name, unsigned modifiers, unsigned keyCode);
    // Releases the name's previous combination first.
    bool RegisterHotKeyEx(QString name, unsigned modifiers, unsigned keyCode);
    static void UnRegisterHotKey(QString name);
    void UnRegisterHotKeyEx(QString name);

signals:
    void HotKeyActivated(CString name);

public slots:
    void OnHotKey(CString name);

private:
    ZHotKeyMng();
    static ZHotKeyMng* m_pInstance;
};
