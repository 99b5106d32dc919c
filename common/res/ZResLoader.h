// Pictures and JSON by entry name from the resource archive "Res.rs":
// first the bare name, then under the current skin folder.
#pragma once

#include "common/res/ZUnZip.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>
#include <json/json.h>

class ZResLoader {
public:
    static bool SetResZip(QString path);
    static void SetResRoot(QString root);
    static QString GetResRoot() { return m_strRoot; }

    static QImage* GetImgP(QString name);   // owned by the caller
    static QImage GetImg(QString name);
    static QIcon* GetIconP(QString name);   // owned by the caller
    static QIcon GetIcon(QString name);
    static Json::Value GetJson(QString name);
    // The bare name only, never under the skin folder.
    static bool GetFileData(QString name, QByteArray& data);

    static ZUnZip m_ResZip;
    static QString m_strRoot;
};
