// Options of the configuration application itself, kept in "Setting.json"
// of the data folder: read once at start-up, rewritten whole by every setter
// (ZJsonObjectFile::SaveChange: off the window's thread, the document as the
// setter left it). Every operation holds one lock, so the heartbeat thread
// may read a flag while the GUI thread runs a setter.
#pragma once

#include <QString>
#include <json/json.h>

class ZSystemSetting {
public:
    enum emSkinType { Skin_Light = 0, Skin_Dark = 1, Skin_System = 2 };

    ZSystemSetting() {}
    ~ZSystemSetting() {}

    // Loads the file; false when it is missing, empty or unusable (an
    // unusable one is kept aside and the settings read as empty).
    static bool Init();
    // Writes the document now, on this thread.
    static void Save();

    // <data folder>/Setting.json unless set here (tests); empty restores it.
    static QString FilePath();
    static void SetFilePath(const QString& path);

    static QString GetLanguage();
    static void SetLanguage(QString name);

    // True when the stored hot key has a key; otherwise the default is given.
    static bool GetHotKey_ShowMainWnd(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key);
    static void SetHotKey_ShowMainWnd(bool shift, bool ctrl, bool alt, bool win, unsigned char key);
    static void DefaultHotKey_ShowMainWnd(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key);
    static bool GetHotKey_ChangeScr(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key);
    static void SetHotKey_ChangeScr(bool shift, bool ctrl, bool alt, bool win, unsigned char key);
    static void DefaultHotKey_ChangeScr(bool& shift, bool& ctrl, bool& alt, bool& win, unsigned char& key);

    static bool IsAutoInstallUpdate();
    static void SetAutoInstallUpdate(bool on);
    static bool IsShareAndCheckData();
    static void SetShareAndCheckData(bool on);
    static int GetSkin();
    static void SetSkin(emSkinType skin);   // applies at the next start
    static bool IsRecvAdviseMsg();
    static void SetRecvAdviseMsg(bool on);  // also tells the server program
    static bool IsEnableFeedback();
    static void EnableFeedback(bool on);    // also tells the server program
    static bool IsEnableInject();
    static void EnableInject(bool on);      // also mails the driver (30 / 31)
    static bool IsEnableDeletAppTip();
    static void EnableDeletAppTip(bool on);
    static bool IsVisible_OptName_EnableInject();
    static void SetVisible_OptName_EnableInject(bool on);

    // Start at login of the program itself; not stored in the file.
    static bool IsBootAutomatically();
    static void SetBootAutomatically(bool on);

    // True while "Version" is absent or differs from the program version.
    static bool IsFirstInstall();
    static void SetFirstInstall(bool first);

    static Json::Value m_vParam;   // the whole document; null until loaded or set

private:
    static bool GetHotKey(const char* member, bool& shift, bool& ctrl, bool& alt, bool& win,
                          unsigned char& key);
    static void SetHotKey(const char* member, bool shift, bool ctrl, bool alt, bool win,
                          unsigned char key);
    static void SetValue(const char* member, const Json::Value& value);
    // A boolean member; `typed` gives the default for any value that is no boolean.
    static bool Flag(const char* member, bool absent, bool typed);
};

// The skin the program started with: 0 light, other values dark.
extern int g_nSkinType;
