// Byte layouts of the tablet command set, shared by the USB and Bluetooth
// routes: identity (181) and information (180) answers, battery, brightness
// and sleep-time codes, and the key-pad display records.
#pragma once

#include "driver/dev/sTabletBaiseInfo.h"

#include <QByteArray>
#include <QString>

namespace TabletProtocol {

enum : int {
    IdxWheelOnAlt = 127, IdxWheelOffAlt = 128, IdxInfo = 180, IdxIdentity = 181, IdxClose = 185,
    IdxBattery = 189, IdxWheelOn = 191, IdxWheelOff = 192, IdxMultimedia = 193, IdxTouchToggle = 194,
    IdxBrightUp = 195, IdxBrightDown = 196, IdxBrightState = 197, IdxSleepUp = 198, IdxSleepDown = 199,
    IdxSleepState = 200, IdxTouchState = 209, IdxKeyGroup = 212,
};

constexpr int kReportSize = 14;      // USB input report buffer
constexpr int kBleReportSize = 12;   // report made from a pen-data packet
constexpr int kBlePacketSize = 20;   // every notification
constexpr int kRecordSize = 64;      // key-pad display record

// USB identity payload: UTF-16LE text, customer code in characters 0-5, RD
// code 7-10, version 12-17, each up to a zero character and trimmed.
void ParseIdentity_USB(const QByteArray& payload, sTabletBaiseInfo& info);
// Information payload (16 bytes, little endian); missing bytes read as 0.
void ParseInfo(const QByteArray& payload, sTabletBaiseInfo& info);
// Bluetooth answers, header included: false when too short (identity below
// 19 bytes, information below 18).
bool ParseIdentity_Ble(const QByteArray& answer, sTabletBaiseInfo& info);
bool ParseInfo_Ble(const QByteArray& answer, sTabletBaiseInfo& info);

// Battery level 20, 40, 60, 80 or 100 from the answer's value and scale.
int BatteryLevel(int value, int scale);
// Brightness level 1..5 of a state code (1, 2, 4, 8, 16); 0 for others.
int BrightnessLevel(int code);
// Sleep level of a state code for stepping up (15 → 1, 30 → 2, 60 → 3, else 0).
int SleepLevel(int code);

// Key-pad display records: texts as UTF-16LE, cut to 58 or 56 bytes without
// splitting a character.
QByteArray R79_GroupNameRecord(int group, const QString& name);
QByteArray R79_KeyNameRecord(int group, int key, const QString& name);

// Wheel command indices of a model (on, off).
void WheelIndices(const QString& customer, const QString& rdCode, int& on, int& off);

} // namespace TabletProtocol
