// One-way mail link to the separate server program (release downloads,
// carousel pictures, advertisement and feedback switches). Mails go out
// through the application's endpoint g_Mail to the server's box.
#pragma once

#include <QString>

enum ServerMailCmd {
    CMD_SERVER_StopServer = 761313,
    CMD_SERVER_EnableAdPush = 761314,
    CMD_SERVER_DisableAdPush = 761315,
    CMD_SERVER_UpdateLoopAdInfo = 761316,
    CMD_SERVER_EnableFeedback = 761318,
    CMD_SERVER_DisableFeedback = 761319,
    CMD_SERVER_DataPath = 761320,
    CMD_SERVER_DownNewVersion = 761321,
    CMD_UI_QueryDataPath = 762000,
    CMD_UI_LoopAdInfo = 762001,
    CMD_UI_NewVersionDownReport = 762002,
};

class ITabletServer {
public:
    // With true: nothing when the server's box exists (the program never
    // launches the server itself); with false: asks the server to stop.
    static void StartServer(bool ensureRunning);
    static void EnableAdPush(bool on);
    static void EnableFeedback(bool on);
    static void UpdateLoopAdInfo();
    static void DownNewVersion(QString url);

    static void OpenServer_Mac(QString path);
    static void OpenServer_Win(QString path);
    static void OpenServer_Linux(QString path);
};
