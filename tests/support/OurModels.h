// Our device models as the programs meet them: the packed "data.rs" of the
// build (catalogues, layouts, pictures, factory settings) and the device
// description (reply 258) that PellanDriver sends for a simulated tablet of a
// model, built from "TabletCfg.dt" the way the driver builds it: types in
// upper case, counts, flags, pen and dials of the catalogue entry, and the
// simulated tablet's maxima.
#pragma once

#include "common/base/ZJsonRead.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "platform/sim/ZSimTablet.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <json/json.h>

namespace OurModels {

inline QString DataRsPath()
{
    return QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs");
}

inline QByteArray DataRs()
{
    QFile file(DataRsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts our "data.rs" into the resource folder of the program (a test's
// bundle) and loads its catalogues and pictures as the application does at
// start; factory settings are read from it on demand.
inline bool Install()
{
    const QByteArray bytes = DataRs();
    QFile file(ZGlobal::GetResPath() + QStringLiteral("/data.rs"));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    IDevCfg::LoadDevCfg();
    IDevLayout::LoadDevMarkInfo();
    ZDevImgMng::m_UnZipObj.Close();
    return ZDevImgMng::m_UnZipObj.OpenZip(ZGlobal::GetResPath() + QStringLiteral("/data.rs"));
}

// Undoes Install's catalogues and pictures.
inline void Uninstall()
{
    ZDevImgMng::m_UnZipObj.Close();
    IDevCfg::LoadFromMemory(QByteArray());
    IDevLayout::LoadFromMemory(QByteArray());
}

inline Json::Value Catalogue()
{
    ZUnZip zip;
    return zip.OpenZip(DataRsPath()) ? zip.GetJson(QStringLiteral("TabletCfg.dt")) : Json::Value();
}

// The device types the driver reports for the catalogue's models, each once.
inline QStringList Types()
{
    QStringList types;
    const Json::Value catalogue = Catalogue();
    if (catalogue.isObject())
        for (const std::string& name : catalogue.getMemberNames())
            if (!types.contains(QString::fromStdString(name).toUpper()))
                types << QString::fromStdString(name).toUpper();
    return types;
}

// Reply 258 for the device `id` of `model`.
inline Json::Value Description(const QString& model, const QString& id)
{
    const QString type = model.toUpper();
    const Json::Value catalogue = Catalogue();
    const Json::Value& dev = ZJson::Member(catalogue, type.toStdString().c_str());
    const sSimTabletSpec tablet;
    Json::Value p(Json::objectValue);
    p["hbtnNum"] = ZJson::Int(dev, "hkeyNum");
    p["sbtnNum"] = ZJson::Int(dev, "skeyNum");
    p["pbtnNum"] = ZJson::Int(dev, "PenKeyCount");
    p["bMonitor"] = ZJson::Bool(dev, "isMonitor");
    p["bIsTouchMonitor"] = ZJson::Bool(dev, "isTouchMonitor");
    p["bOSD"] = ZJson::Bool(dev, "bOSD");
    p["bBluetooth"] = ZJson::Bool(dev, "bluetooth");
    p["bBattery"] = ZJson::Bool(dev, "battery");
    p["bLCD"] = ZJson::Bool(dev, "LCD");
    p["bDormant"] = ZJson::Bool(dev, "Dormant");
    p["bIsTouchHKey"] = ZJson::Bool(dev, "IsTouchHKey");
    p["bMultimedia"] = ZJson::Bool(dev, "bMultimedia");
    p["Multimedia"] = ZJson::Member(dev, "Multimedia");
    p["sRDCodeOrg"] = type.toStdString();
    p["sDevType"] = type.toStdString();
    p["sPenType"] = ZJson::String(dev, "penModel").toStdString();
    p["sProductName"] = ZJson::String(dev, "ProductName").toStdString();
    p["sProductName_Abroad"] = ZJson::String(dev, "ProductName_Abroad").toStdString();
    const Json::Value& dials = ZJson::Member(dev, "MKeyConfig");
    for (int i = 0; i < ZJson::Int(dev, "mkeyNum") && i < 64; ++i) {
        const Json::Value& dial = ZJson::Member(dials, ("MKey" + std::to_string(i)).c_str());
        Json::Value item(Json::objectValue);
        item["MKeyType"] = ZJson::Int(dial, "MKeyType");
        item["FuncGroupCount"] = ZJson::Int(dial, "FuncGroupCount");
        p["MKeyCfg"].append(item);
    }
    p["maxX"] = tablet.maxX;
    p["maxY"] = tablet.maxY;
    p["maxP"] = tablet.maxPressure;
    p["BluetoothConnected"] = false;
    p["sDevVer"] = tablet.version.toStdString();
    p["UUID"] = id.toStdString();
    Json::Value mail(Json::objectValue);
    mail["cmd"] = 258;
    mail["param"] = p;
    return mail;
}

} // namespace OurModels
