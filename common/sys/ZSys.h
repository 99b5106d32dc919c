// Facade of the operating-system services used by both programs.
#pragma once

#include "common/sys/ZQXHelpers.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class ZSys {
public:
    // Full path of the executable of process `pid`; empty when no process has
    // that id (callers take this to mean the process has ended).
    static QString GetProcessPathByPID(unsigned int pid);

    // Icon of the application at `path` (a path inside "X.app/Contents/"
    // stands for the bundle); null when the path is not executable.
    static QIcon GetAppIcon(QString path);
    static void GetAllProcessInfo(std::vector<ZQX::sProcesssInfo>& list);
    static QString GetSystemTempDir();
    // Executable of the application in front, '/'-separated; empty when none.
    static QString GetAppPathOfForegroundWindow();
    // Moves whenever the application in front may have changed.
    static quint64 ForegroundChangeCount();
    static bool SetForegroundWindow(int window);     // false: not available here
    static WId GetBestTopWindow();

    // Ends the running instances of a program: a path (a bundle folder stands
    // for its executable) ends the processes of exactly that executable; a
    // bare name those whose executable has exactly that file name ("X.app":
    // the executable of a bundle of that name). True when at least one ended.
    static bool KillProcessByName(QString name);
    // Starts the program or bundle at `path` without waiting for it; a
    // non-empty `param` reaches it as its one argument, unchanged. True when
    // it started.
    static bool OpenApp(QString path, QString param);
    static bool RunAppAsAdmin(QString path, QString param, int show, bool wait);   // false

    // Start at login of the running program; `appPath` is not used.
    // SetAutomRun answers whether the state now is `on`.
    static bool SetAutomRun(QString appPath, bool on);
    static bool IsAutomRun(QString appPath);
    static bool IsAdmin();            // false
    static bool IsSupportInject();    // false
    static int GetSystemBits();       // 64

    // Runs a command text split into program and arguments by Qt's rules
    // (blanks separate, double quotes group; no shell) and waits at most
    // 30 s. Returns its standard output; its standard error goes to
    // `errorText`. `ok` tells whether it started and ended with exit code 0.
    static QString ExecuteTerminalCommand(const QString& command, QString& errorText,
                                          bool* ok = nullptr);
    // Same with the program and its arguments given apart.
    static QString ExecuteCommand(const QString& program, const QStringList& arguments,
                                  QString& errorText, bool* ok = nullptr);
};
