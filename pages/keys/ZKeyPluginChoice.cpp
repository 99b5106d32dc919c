// The plugin panel and plugin choice of the key-function editor.
#include "pages/keys/ZKeyPluginChoice.h"

#include "common/base/ZJsonRead.h"
#include "common/text/ZTextConvert.h"
#include "pages/keys/ZKeyFuncControls.h"
#include "services/plugins/ZPluginMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZMenuBar.h"

#include <QTabWidget>
#include <algorithm>
#include <json/json.h>
#include <memory>
#include <vector>

// Shows the registered plugins as options, with a tab page of function options for each, and turns
// the chosen function into text and back. The program path ties the parts together: it is the user
// data of the plugin option and of its page, and part of the group name of its functions. A
// function option carries command and path as JSON, which selecting and reading back both parse.
// Until the panel is built m_pTab is null, and the choice reads as empty.
ZVBoxUI* ZKeyPluginChoice::BuildSetingPanel_Plugin()
{
    ZVBoxUI* panel = m_Controls.PanelFrame(QStringLiteral("Plugin"), QStringLiteral("ZKeySettingPage_COptionUI_PluginPage"),
                                           QString::fromUtf8("插件"), false);
    ZVBoxUI* body = ZKeyFuncControls::BodyOf(panel);
    std::vector<PluginMng::sPluginInfo> plugins;
    PluginMng::ZPluginMng::GetPlugins(plugins);
    m_pTab = new ZTabCtrl;
    m_pTab->setObjectName(QStringLiteral("ZKeySettingPage_CTabLayoutUI_Plugin"));
    int tallest = 0;
    body->AddSpace(5);
    for (PluginMng::sPluginInfo& plugin : plugins) {
        ZOptionUI* option = m_Controls.CreateOpt(QStringLiteral("ZKeySettingPage_COptionUI_PluginItem"),
                                                 plugin.PluginName, m_Controls.GroupName("Plugins:"));
        option->m_strUserData = plugin.AppPath;
        body->Add(option);
        ZVBoxUI* page = BuildSetingPanel_PluginFuncsPage(plugin);
        // The tab gets the height of its tallest page, so changing plugins doesn't resize the
        // panel: pages of 120 and 200 give 200, no plugins give 0.
        tallest = std::max(tallest, page->minimumHeight());
        m_pTab->m_pTabWidget->addTab(page, QString());
    }
    m_pTab->setFixedHeight(tallest);
    body->Add(m_pTab);
    ZKeyFuncControls::FinishPanel(panel, body, 0);
    return panel;
}

ZVBoxUI* ZKeyPluginChoice::BuildSetingPanel_PluginFuncsPage(PluginMng::sPluginInfo& plugin)
{
    auto* page = new ZVBoxUI;
    // SwitchPluginPage finds the page by this path, and GetPluginSelecteInfo derives the group
    // name from it.
    page->m_strUserData = plugin.AppPath;
    const QString lang = ZTextConvert::GetCurLangName();
    for (const sPluginFuncItem& func : plugin.FuncItems) {
        // The group name holds the path, which keeps the functions of one plugin apart from those
        // of the next.
        ZOptionUI* item = m_Controls.CreateOpt(QStringLiteral("ZKeySettingPage_COptionUI_PluginFuncItem"),
                                               plugin.TextToCurLangText(func.FuncName, lang),
                                               QStringLiteral("Group:") + plugin.AppPath);
        item->m_strUserData = PluginAppPathAndCmdToJsStr(plugin.AppPath, func.cmd);
        page->Add(item);
        page->AddSpace(5);
    }
    // Set after the last item, since the total counts what has been added; the caller reads it
    // back as the minimum height.
    page->setFixedHeight(page->ItemsTotalHeight());
    return page;
}

QString ZKeyPluginChoice::PluginAppPathAndCmdToJsStr(QString appPath, QString cmd)
{
    Json::Value value(Json::objectValue);
    value["cmd"] = cmd.toUtf8().toStdString();
    value["PluginAppPath"] = appPath.toUtf8().toStdString();
    // The styled form has line breaks and indentation, so two texts are compared by their parsed
    // members, not as strings.
    return QString::fromUtf8(value.toStyledString().c_str());
}

bool ZKeyPluginChoice::JsStrToPluginAppPathAndCmd(QString& js, QString& appPath, QString& cmd)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The parser gets bare pointers into this array, so it has to live until parse returns.
    const QByteArray text = js.toUtf8();
    std::string errors;
    if (!reader->parse(text.constData(), text.constData() + text.size(), &value, &errors))
        return false;
    cmd = ZJson::Text(value, "cmd");
    appPath = ZJson::Text(value, "PluginAppPath");
    return true;
}

void ZKeyPluginChoice::SwitchPluginPage(QString appPath)
{
    for (ZOptionUI* option : ZOptionUIGroupMng::OptionUIList(m_Controls.GroupName("Plugins:"))) {
        // The first match wins. A path that matches no plugin leaves the selected option and the
        // page shown as they were.
        if (option->m_strUserData == appPath) {
            option->Selected(true, false);
            break;
        }
    }
    if (!m_pTab)
        return;
    for (int i = 0; i < m_pTab->m_pTabWidget->count(); ++i) {
        ZControlUI* page = ZControlUI::FromObject(m_pTab->m_pTabWidget->widget(i));
        if (page && page->m_strUserData == appPath) {
            m_pTab->ShowPage(i);
            break;
        }
    }
}

void ZKeyPluginChoice::SelectePluginFuncItem(QString appPath, QString cmd)
{
    // The plugin comes first, so that the function selected below lies on the page being shown.
    SwitchPluginPage(appPath);
    for (ZOptionUI* option : ZOptionUIGroupMng::OptionUIList(QStringLiteral("Group:") + appPath)) {
        QString path;
        QString command;
        // Text that doesn't parse is passed over. Path and command must both match, so an unknown
        // command selects nothing although the page has changed.
        if (JsStrToPluginAppPathAndCmd(option->m_strUserData, path, command) && path == appPath && command == cmd) {
            option->Selected(true, true);
            break;
        }
    }
}

void ZKeyPluginChoice::GetPluginSelecteInfo(QString& appPath, QString& cmd) const
{
    // Cleared before the first return, so no panel, no page and no selected function all read as
    // empty.
    appPath.clear();
    cmd.clear();
    ZControlUI* page = m_pTab ? ZControlUI::FromObject(m_pTab->m_pTabWidget->currentWidget()) : nullptr;
    if (!page)
        return;
    // Only the group of the page shown is searched; a function still selected on another plugin's
    // page doesn't count.
    for (ZOptionUI* option : ZOptionUIGroupMng::OptionUIList(QStringLiteral("Group:") + page->m_strUserData)) {
        if (option->IsSelected()) {
            // The result can be ignored: on failure both strings stay empty from the clearing
            // above.
            JsStrToPluginAppPathAndCmd(option->m_strUserData, appPath, cmd);
            return;
        }
    }
}
