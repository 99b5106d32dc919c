// One fuzz input taken as the driver's settings file: loaded as the driver
// loads it (mails 1 and 4), then every kind of device gets the same few
// reports (hover, contacts at light to full pressure, pen buttons, the
// eraser, express keys, touch keys, a combination, the strip, dial steps)
// through the parser and translator, and what they posted is checked as the
// report target checks it, the pen's pressure within its range too. Used by
// the libFuzzer target and by the short, bounded run among the driver's
// tests.
//
// Input: the file's bytes, whole. Programs and plugins the settings name
// are not started, and the driver's writers write no file.
#pragma once

#include "fuzz/FuzzDriverReports.h"
#include "driver/translate/ZAppStatu.h"

#include <QTemporaryDir>
#include <vector>

namespace SettingsFuzz {

constexpr int kMaxP = 8191;

// A report of 12 bytes (13 with a pen number): id 8, the type, then `rest`
// from byte 2 on.
inline QByteArray Report(int type, std::initializer_list<int> rest = {}, int pen = -1)
{
    QByteArray r(pen >= 0 ? 13 : 12, '\0');
    r[0] = 8;
    r[1] = char(type);
    int i = 2;
    for (int b : rest)
        r[i++] = char(b);
    if (pen >= 0)
        r[12] = char(pen);
    return r;
}

inline QByteArray Pen(int type, int x, int y, int pressure, int pen = -1)
{
    return Report(type, {x & 0xFF, x >> 8 & 0xFF, y & 0xFF, y >> 8 & 0xFF, pressure & 0xFF, pressure >> 8,
                         x >> 16, y >> 16, 0, 0}, pen);
}

inline QByteArray Keys(int type, uint32_t bits)
{
    return Report(type, {0, 0, int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF), int(bits >> 24)});
}

// What every device gets, in order: the pen first, so that a brush a key
// switches is not waited for.
inline const std::vector<QByteArray>& Reports()
{
    static const std::vector<QByteArray> reports = [] {
        std::vector<QByteArray> r = {Pen(0x80, 20000, 15000, 0)};
        for (int p : {1, 700, 2426, 4095, 6000, kMaxP, 0xFFFF})
            r.push_back(Pen(0x81, 20000 + p / 4, 15000, p));
        r.push_back(Pen(0x80, 21000, 15000, 0));
        r.push_back(Pen(0x81, 21000, 15000, 3000, 5));   // another pen
        r.push_back(Pen(0x80, 21000, 15000, 0, 5));
        r.push_back(Pen(0x82, 21000, 15000, 0));
        r.push_back(Pen(0x83, 21100, 15000, 3000));
        r.push_back(Pen(0x84, 21100, 15000, 0));
        r.push_back(Pen(0x88, 21100, 15000, 0));
        r.push_back(Pen(0x80, 21100, 15000, 0));
        r.push_back(Pen(0xA0, 21200, 15000, 0, 1));
        r.push_back(Pen(0xA1, 21200, 15000, 5000, 1));
        r.push_back(Pen(0xA0, 21200, 15000, 0, 1));
        r.push_back(Report(0x00));
        for (int k = 0; k < 8; ++k) {
            r.push_back(Keys(0xE0, 1u << k));
            r.push_back(Keys(0xE0, 0));
        }
        r.push_back(Keys(0xE0, 0x24));                     // a chord on the R73 pad
        r.push_back(Keys(0xE0, 0));
        r.push_back(Keys(0xE3, 2));
        r.push_back(Keys(0xE3, 0));
        r.push_back(Keys(0xE2, 1));
        r.push_back(Keys(0xE2, 0));
        r.push_back(Report(0xE4, {1, 1, 5}));              // a combination, released
        r.push_back(Report(0xE4, {1, 1, 0}));
        for (int v : {10, 20, 30, 40, 0})
            r.push_back(Report(0xF0, {0, 0, 0, v}));
        for (int dial : {0, 1, 2})
            for (int raw : {0, 1})
                r.push_back(Report(0xF1, {0, dial + 1, 0, raw}));
        return r;
    }();
    return reports;
}

inline QString SettingsPath()
{
    static QTemporaryDir dir;
    return dir.path() + "/EKeySetting.dt";
}

// Runs one input; false (with a reason) when a check fails.
inline bool RunOne(const uint8_t* data, size_t size, std::string& why)
{
    // Displays, the application in front, catalogues, keyboard and clock.
    ReportFuzz::TheWorld();
    Drv::ZTranslateTabletEvent::SetLauncher([](const QString&, const QString&) { return true; });
    Drv::AppConfig::SetEKeyCfgFilePath(QString());   // the writers keep their changes in memory
    Drv::ZTranslateTabletEvent::Reset();
    Drv::ZAppStatu::Clear();
    {
        QFile f(SettingsPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            why = "the settings file cannot be written";
            return false;
        }
    }
    Drv::ZEKConfig::Clear();
    Drv::ZEKConfig::LoadConfig(SettingsPath());
    const quint64 first = ZEventRecorder::LastSeq();
    for (const ReportFuzz::sModel& m : ReportFuzz::kModels) {
        sDevItem item;
        item.info.strCustomerCode = m.customer;
        item.info.strRDCode = m.rd;
        item.info.nMaxX = 50800;
        item.info.nMaxY = 31750;
        item.info.nMaxP = kMaxP;
        Drv::ZTabletObj tablet(item, "S1");
        tablet.OnConfigChanged();
        for (const QByteArray& r : Reports()) {
            tablet.OnReport(reinterpret_cast<const quint8*>(r.constData()), r.size());
            ZPlatClock::Advance(r[1] == char(0xF1) ? 300 : 40);
        }
    }   // closing releases what is held
    QCoreApplication::processEvents();   // mails to the configuration application
    for (const sPostedEvent& r : ZEventRecorder::Since(first)) {
        if (!ReportFuzz::Sane(r, why))
            return false;
        const double pressure = r.event.Field(emEvField::TabletPressure, 0);
        if (!(pressure >= 0.0 && pressure <= 1.0)) {
            why = "pressure " + std::to_string(pressure);
            return false;
        }
    }
    return true;
}

} // namespace SettingsFuzz
