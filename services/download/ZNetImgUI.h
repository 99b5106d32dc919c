// Skin control showing a picture named by an http(s) address. Pictures are
// cached in a folder by the MD5 of their address: a cached file is shown at
// once, otherwise the current picture stays while the download centre fetches
// it, and every control of that address switches when it has arrived.
// Main thread only.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "skin/ZControlUI.h"

#include <QString>
#include <map>

class ZNetImgDownLoadCenter;

class ZNetImgUI : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    // `defaultImg` is a skin image text, shown when there is no address.
    ZNetImgUI(QString defaultImg, QString url);
    // Shows `img` (taken over) until the picture is there; no default text.
    ZNetImgUI(QImage* img, QString url);

    void SetURL(QString url);
    QString GetURL() const { return m_strURL; }
    void SetDefaultImg(QString img);

    void OnCmd(QString name, sCmdParam& param) override;
    QString GetPropClass() override { return QStringLiteral("ZNetImgUI"); }

    // Cache folder: `dir` when it exists or can be made, else "NetImg" in the resource folder.
    static void SetSaveDirectory(QString dir);
    static QString GetSaveDirectory();
    static QString UrlToFilePathName(QString url);
    static bool IsValidSuffix(QString suffix);
    // Keeps the first file recorded for an address.
    static void AddRecord(QString url, QString path);
    static QString FindLocalImg(QString url);
    static ZNetImgDownLoadCenter& DownLoadCenter();

private:
    void ShowFile(const QString& path);

    QString m_strDefImg;
    QString m_strURL;
    QString m_strLocalPath;

    static QString m_strSaveDirectory;   // empty: the default folder
    static std::map<QString, QString> m_mapUrlToLocalImg;
};
