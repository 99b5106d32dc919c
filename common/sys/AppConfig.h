// Brand configuration of the configuration application ("cfg/AppCfg.json",
// or "AppCfgForTest.js" of the resource folder in its place), the data folder,
// application icons and the ignored and special process lists.
#pragma once

#include <QIcon>
#include <QString>
#include <json/json.h>
#include <set>
#include <vector>

class AppConfig {
public:
    static bool Init(Json::Value value);

    // Missing or empty values give the built-in name; results are trimmed.
    static QString GetBrandName();
    static QString GetMail_CfgApp();
    static QString GetMail_Driver();
    static QString GetMail_Server();

    // Missing values give an empty text.
    static QString GetProjectName();
    static QString GetVersion();
    static QString GetPublisher();
    static QString GetDisplayName();
    static QString GetWndTitle();
    static QString GetUrl_ProblemFeedback();
    static QString GetUrl_Licence();
    static QString GetUrl_Ad();
    static QString GetUrl_Server();
    static QString GetUrl_Mall();     // the "CN" address in Simplified Chinese
    static QString GetUrl_Manual();   // likewise

    // Missing values, or values that are not texts, give a null text.
    static QString GetUrl_Plugin();
    static QString GetUrl_Plugin_NoToken();
    static QString GetUrl_PluginCount();
    static QString GetUrl_Timestamp();
    static QString GetUrl_Login();
    static QString GetUrl_Regist();
    static QString GetUrl_FindPswd();
    // A text, or an object of texts by language name.
    static QString GetCompanyName();
    static QString GetDeclaration();

    static QString GetUrl_UpdateDesc();
    static Json::Value GetCustomerCode();
    // Upper-cased, trimmed, non-empty codes in file order.
    static void GetCustomerCode(std::vector<QString>& codes);
    static bool DisableAdPicLoop();
    static bool IsEnablePlugin();

    // <resource folder>/<brand>/data, fixed at the first call.
    static QString GetDataPath();
    static QIcon GetAppIcon(QString appPath);
    static QIcon GetUnkownAppIcon();
    // Names lose blanks, case and ".exe" before they are looked up.
    static bool IsIgnoredApp(QString name);
    static bool IsSpecialApp(QString name);

    static Json::Value m_vParam;   // set by Init at start-up, only read afterwards
    // Forgets the configuration and every value filled on first use, as in a
    // fresh process (tests).
    static void Reset();

private:
    static QString m_strDataPath;
    static QIcon m_UnkownAppIcon;
    static std::set<QString> m_setIgnoredApp;
    static std::set<QString> m_setSpecialApp;
};
