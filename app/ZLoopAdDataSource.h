// Pictures of the carousel: the list the server program sends and, while it
// has sent none, the defaults of the skin archive ("ADLoop/AdCfg.js").
#pragma once

#include <QString>
#include <json/value.h>
#include <vector>

struct sAdInfo {
    QString strImgPath;   // a file, or an entry of the resource archive
    QString strUrl;       // opened on a click; may be empty
};

class ZLoopAdDataSource {
public:
    // Replaces the server pictures by a non-empty array of
    // {"ImgSavePath", "url"}; anything else keeps them. Called off the GUI
    // thread, the list is handed to the GUI thread and stored there.
    static void SetData(Json::Value& list);
    static int GetAdCount();
    // Always true; the index is clamped to the list.
    static bool GetAdInfo(int i, sAdInfo& info);
    static void Clear() { m_vectAdInfo.clear(); }

    static std::vector<sAdInfo> m_vectAdInfo;   // GUI thread only

private:
    static void Store(const Json::Value& list);
};

class AD_DefaultCfg {
public:
    static void InitDefaultCfg();
    static int GetPicCount();
    static QString GetPicPath(int i);

    static Json::Value m_vCfg;

private:
    // The picture array for the current region, or null.
    static const Json::Value* Pictures();
};
