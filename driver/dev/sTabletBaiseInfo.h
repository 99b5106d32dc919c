// What the driver reads from a tablet before serving it: its maxima and
// parameters (information, command 180) and its identity texts (command 181).
#pragma once

#include <QString>
#include <cstdint>

struct sTabletBaiseInfo {
    int32_t nMaxX = 0;
    int32_t nMaxY = 0;
    int32_t nMaxP = 0;
    int32_t nParamWord = 0;
    int32_t nParam1 = 0;
    int32_t nParam2 = 0;
    int32_t nParam3 = 0;
    uint8_t nFlag1 = 0;
    uint8_t nFlag2 = 0;
    uint8_t nFlag3 = 0;
    QString strCustomerCode;
    QString strRDCode;
    QString strVersion;
    QString strRDCode2;
    bool bBluetooth = false;

    // Customer code + "_" + RD code: the key of catalogues and settings.
    QString DevTypeName() const { return strCustomerCode + "_" + strRDCode; }
};

// One entry of the device list of reply 257.
struct sDevType_UUID {
    QString strDevType;
    QString strUUID;
};
