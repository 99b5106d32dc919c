/*
 * Wraps a tray icon and its context menu, and reports a chosen entry by the id it was added with.
 * Each action keeps that id as its object name, so one slot serves the whole menu.
 */
#include "app/shell/ZTray.h"
#include <QAction>

ZTray::ZTray(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QString>("CString");
    m_TrayIcon.setContextMenu(&m_Menu);
}

ZTray::~ZTray()
{
    // The icon does not own the menu, so the link is cut before the members are destroyed.
    m_TrayIcon.setContextMenu(nullptr);
}

void ZTray::SetIcon(const QIcon& icon)
{
    m_TrayIcon.setIcon(icon);
}

void ZTray::SetIcon(QString path)
{
    m_TrayIcon.setIcon(QIcon(path));
}

void ZTray::SetToolTip(QString text)
{
    m_TrayIcon.setToolTip(text);
}

void ZTray::AddItem(QString id, QString text)
{
    QAction* action = m_Menu.addAction(text);
    action->setObjectName(id);
    connect(action, &QAction::triggered, this, &ZTray::OnActionTriggered);
}

void ZTray::AddSeparator()
{
    m_Menu.addSeparator();
}

void ZTray::Show(bool show)
{
    m_TrayIcon.setVisible(show);
}

void ZTray::OnActionTriggered()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        emit TrayMenuItemClicked(action->objectName());
}
