// What a tablet object is made from.
#pragma once

#include "driver/dev/sTabletBaiseInfo.h"
#include "platform/hid/ZHidManager.h"

#include <QString>

struct sDevItem {
    quint32 nLocationID = 0;   // USB location; 0 over Bluetooth
    HidDeviceRef hDevice;      // USB HID interface
    bool bUSB = false;
    QString strBleUUID;        // Bluetooth peripheral identifier; empty over USB
    sTabletBaiseInfo info;
};
