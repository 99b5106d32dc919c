// Installed-plugins page: one row per plugin of the registry with its icon,
// texts and an uninstall button. Fills itself on "CMD_RELOAD_LOCAL_PLUGIN"
// and drops the row of "CMD_LOCAL_PLUGIN_DELETED". Main thread only.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "services/plugins/sPluginInfo.h"
#include "skin/ZContainerUI.h"

#include <QWidget>

class ZButton;
class ZListUI;

class ZLocalPluginCell : public ZContainerUI {
    Q_OBJECT
public:
    explicit ZLocalPluginCell(const PluginMng::sPluginInfo& info);
    virtual QString GetCellClass() { return QStringLiteral("ZLocalPluginCell"); }
    QString GetPropClass() override { return QStringLiteral("ZLocalPluginCell"); }

    // Ends the plugin's program, deletes its folder and tells the application,
    // once the user has confirmed.
    void OnDelePlugin();
    // Asks the user; true to go on.
    bool ConfirmDelete();
    ZButton* CreateBtn(QString name, QString text, int width);

    const PluginMng::sPluginInfo& Info() const { return m_Info; }

public slots:
    void OnBtnClicked(ZButton* button);

private:
    PluginMng::sPluginInfo m_Info;
};

class ZPage_LocalPlugin : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    ZPage_LocalPlugin();
    void UpdatePluginList();
    void OnCmd(QString name, sCmdParam& param) override;

    ZListUI* List() const { return m_pList; }

private:
    ZListUI* m_pList = nullptr;
};
