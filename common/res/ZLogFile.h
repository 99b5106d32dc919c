// Optional program log: lines "yyyy-MM-dd-hh-mm-ss:" + text + CR LF in GBK,
// one file per run, on only when "LogConfig.txt" lies in the resource folder.
// Files are named <program name><yyyy-MM-dd-hh-mm-ss>.txt; a program trims
// only its own files, so programs can share a log folder.
#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <string>

class ZLogFile {
public:
    ZLogFile();
    virtual ~ZLogFile();
    ZLogFile(const ZLogFile&) = delete;
    ZLogFile& operator=(const ZLogFile&) = delete;

    static bool IsEnableLog();
    // Opens the log at `path` (empty: a new file in DefaultFolder()); off
    // unless the marker exists or `force` is set.
    bool CreateLogFile(QString path, bool force);
    // Keeps the 20 newest (by modification time) log files of `program`
    // (empty: this application's name) in the folder; other files stay.
    static void DeleteLogFileInDir(QString folder, const QString& program = QString());
    // "Pellan/Log" below the data location.
    static QString DefaultFolder();
    QString FileName() const;

    bool WriteLog(QString text);
    bool WriteLog(std::string text);   // bytes written unchanged
    bool WriteLog(std::wstring text);

    static constexpr int kKeepFiles = 20;

private:
    QFile m_file;
    mutable QMutex m_mutex;
};

// The program's log.
extern ZLogFile g_Log;
