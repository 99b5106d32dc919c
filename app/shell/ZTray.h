// The program's icon in the tray with its context menu; menu items are
// named by ids, and choosing one emits its id.
#pragma once
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

typedef QString CString;

class ZTray : public QObject {
    Q_OBJECT
public:
    explicit ZTray(QObject* parent = nullptr);
    ~ZTray() override;

    void SetIcon(const QIcon& icon);
    void SetIcon(QString path);
    void SetToolTip(QString text);
    void AddItem(QString id, QString text);
    void AddSeparator();
    void Show(bool show);

    QSystemTrayIcon& TrayIcon() { return m_TrayIcon; }
    QMenu& Menu() { return m_Menu; }

signals:
    void TrayMenuItemClicked(CString id);

public slots:
    void OnActionTriggered();

private:
    QSystemTrayIcon m_TrayIcon;
    QMenu m_Menu;
};
