// The plugin panel of the key-function editor: a plugin per option and, in a
// tab per plugin, its functions; the choice of a plugin function and its
// text form ("cmd" and "PluginAppPath" in a JSON object). No part of the
// editor adds the panel; the choice reads as none while it is not built.
#pragma once

#include <QPointer>
#include <QString>

class ZKeyFuncControls;
class ZTabCtrl;
class ZVBoxUI;
namespace PluginMng {
struct sPluginInfo;
}

class ZKeyPluginChoice {
public:
    explicit ZKeyPluginChoice(ZKeyFuncControls& controls) : m_Controls(controls) {}

    // The panel from the plugin registry.
    ZVBoxUI* BuildSetingPanel_Plugin();

    static QString PluginAppPathAndCmdToJsStr(QString appPath, QString cmd);
    // False, and both left as they were, when `js` is no JSON; a member that
    // is no text reads as empty.
    static bool JsStrToPluginAppPathAndCmd(QString& js, QString& appPath, QString& cmd);

    // Selects the plugin of that program and shows its functions.
    void SwitchPluginPage(QString appPath);
    void SelectePluginFuncItem(QString appPath, QString cmd);
    // The selected function of the plugin shown; both empty when none is.
    void GetPluginSelecteInfo(QString& appPath, QString& cmd) const;

private:
    ZVBoxUI* BuildSetingPanel_PluginFuncsPage(PluginMng::sPluginInfo& plugin);

    ZKeyFuncControls& m_Controls;
    QPointer<ZTabCtrl> m_pTab;
};
