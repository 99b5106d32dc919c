// A connected device as the configuration application keeps it.
#pragma once

#include "settings/records/sUIShortkeyInfo.h"

#include <QString>
#include <json/json.h>
#include <cstdint>

struct sTabletInfo {
    enum : uint32_t {
        bMonitor = 0x1,
        bOSD = 0x2,
        bLCD = 0x4,
        bDormant = 0x8,
        bBluetooth = 0x10,
        bBattery = 0x20,
        bMultimedia = 0x200,
        bIsTouchHKey = 0x400,
        bIsTouchMonitor = 0x800,
    };

    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t maxP = 0;
    int32_t hbtnNum = 0;
    int32_t sbtnNum = 0;
    int32_t mbtnNum = 0;
    int32_t pbtnNum = 0;
    uint32_t dwFlags = 0;
    bool bBluetoothConnected = false;
    QString sRDCodeOrg;
    QString sDevType;
    QString sPenType;
    QString sDevVer;
    QString UUID;
    int32_t MKeyType[5] = { 0, 0, 0, 0, 0 };
    Json::Value Multimedia;
    QString sProductName;
    QString sProductName_Abroad;
    int32_t nCurPenID = 0;

    bool Has(uint32_t flag) const { return (dwFlags & flag) != 0; }

    // Media action of the multimedia key that reports `keyCode`; false, `func`
    // untouched, when the device lists no such key.
    bool GetMultimediaFuncType(int keyCode, emMultimedia& func) const;
    // Domestic name for "CN" and "TCN", the export name otherwise; each falls
    // back to the other when empty.
    QString GetProductName(const QString& langName) const;
    // The same for the current interface language.
    QString GetProductName() const;
};
