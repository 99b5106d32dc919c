/*
 * Decodes the tablet's raw answers into sTabletBaiseInfo and small level numbers, and builds the
 * 64-byte records that carry group and key names to a key-pad display. The functions keep no state
 * between calls. The Bluetooth parsers check the length first; information then goes through
 * ParseInfo as on the USB route, while identity text has one byte per character there and two over
 * USB.
 */
#include "driver/transport/TabletProtocol.h"

#include <QtEndian>

namespace TabletProtocol {

namespace {

// Reading past the end gives 0, which lets ParseInfo take a short payload. The cast keeps bytes
// from 0x80 up positive before they are shifted and joined.
quint8 Byte(const QByteArray& data, int i) { return i < data.size() ? quint8(data[i]) : 0; }

// Positions count characters, not bytes: first 12 and count 6 cover bytes 24 to 35. Half a
// character at the end of a short payload is dropped.
QString Utf16Field(const QByteArray& payload, int first, int count)
{
    QString text;
    for (int c = first; c < first + count; ++c) {
        const int at = c * 2;
        if (at + 1 >= payload.size())
            break;
        const ushort ch = ushort(Byte(payload, at) | (Byte(payload, at + 1) << 8));
        if (ch == 0)
            break;
        text.append(QChar(ch));
    }
    return text.trimmed();
}

QString Latin1Field(const QByteArray& answer, int first, int last)
{
    QByteArray bytes;
    for (int i = first; i <= last && i < answer.size(); ++i) {
        if (answer[i] == 0)
            break;
        bytes.append(answer[i]);
    }
    return QString::fromLatin1(bytes);
}

// UTF-16LE of `text` in at most `maxBytes`, never half a surrogate pair.
QByteArray Utf16Cut(const QString& text, int maxBytes)
{
    int units = qMin(text.size(), maxBytes / 2);
    // With 58 bytes allowed, a name of 30 units is cut to 29; if the last of those is a high
    // surrogate, its partner would be lost, so 28 units remain.
    if (units > 0 && units < text.size() && text[units - 1].isHighSurrogate())
        --units;
    QByteArray out;
    for (int i = 0; i < units; ++i) {
        const ushort u = text[i].unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    return out;
}

} // namespace

void ParseIdentity_USB(const QByteArray& payload, sTabletBaiseInfo& info)
{
    info.strCustomerCode = Utf16Field(payload, 0, 6);
    info.strRDCode = Utf16Field(payload, 7, 4);
    info.strVersion = Utf16Field(payload, 12, 6);
    info.strRDCode2 = info.strRDCode;
}

void ParseInfo(const QByteArray& p, sTabletBaiseInfo& info)
{
    // Low byte first: 0x10, 0x27, 0x00 give 0x2710, or 10000.
    info.nMaxX = Byte(p, 0) | (Byte(p, 1) << 8) | (Byte(p, 2) << 16);
    info.nMaxY = Byte(p, 3) | (Byte(p, 4) << 8) | (Byte(p, 5) << 16);
    info.nMaxP = Byte(p, 6) | (Byte(p, 7) << 8);
    info.nParamWord = Byte(p, 8) | (Byte(p, 9) << 8);
    info.nParam1 = Byte(p, 10);
    info.nParam2 = Byte(p, 11);
    info.nParam3 = Byte(p, 12);
    info.nFlag1 = Byte(p, 13);
    info.nFlag2 = Byte(p, 14);
    info.nFlag3 = Byte(p, 15);
}

bool ParseIdentity_Ble(const QByteArray& answer, sTabletBaiseInfo& info)
{
    if (answer.size() < 19)
        return false;
    info.strCustomerCode = Latin1Field(answer, 2, 7);
    info.strRDCode = Latin1Field(answer, 9, 12);
    info.strVersion = Latin1Field(answer, 14, 19);
    info.strRDCode2 = info.strRDCode;
    return true;
}

bool ParseInfo_Ble(const QByteArray& answer, sTabletBaiseInfo& info)
{
    if (answer.size() < 18)
        return false;
    // The first 2 of the 18 bytes are the header; the 16 after them have the layout ParseInfo
    // expects.
    ParseInfo(answer.mid(2, 16), info);
    return true;
}

int BatteryLevel(int value, int scale)
{
    // On a scale of 100 the value is rounded up to the next step of 20, so 41 gives 60. Both 0 and
    // a value above 100 give 20.
    if (scale == 100) {
        if (value <= 20)
            return 20;
        if (value <= 40)
            return 40;
        if (value <= 60)
            return 60;
        if (value <= 80)
            return 80;
        return value <= 100 ? 100 : 20;
    }
    if (value == 1)
        return 20;
    if (value == 2 || value == 3)
        return 40;
    if (value >= 5 && value <= 15)
        return 60;
    if (value >= 17 && value <= 127)
        return 80;
    return value == 128 ? 100 : 20;
}

int BrightnessLevel(int code)
{
    switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    case 16: return 5;
    default: return 0;
    }
}

int SleepLevel(int code)
{
    switch (code) {
    case 15: return 1;
    case 30: return 2;
    case 60: return 3;
    default: return 0;
    }
}

QByteArray R79_GroupNameRecord(int group, const QString& name)
{
    QByteArray r(kRecordSize, '\0');
    const QByteArray text = Utf16Cut(name, 58);
    r[0] = 0x18; r[1] = 0x01; r[2] = 0x05; r[3] = 0x03;
    // The group goes out counted from 1. Six header bytes and at most 58 of text fill the 64
    // exactly; replacing as many bytes as the text has keeps the record's size.
    r[4] = char(group + 1);
    r[5] = char(text.size());
    r.replace(6, text.size(), text);
    return r;
}

QByteArray R79_KeyNameRecord(int group, int key, const QString& name)
{
    QByteArray r(kRecordSize, '\0');
    const QByteArray text = Utf16Cut(name, 56);
    r[0] = 0x18; r[1] = 0x02; r[2] = 0x05; r[3] = 0x03;
    r[4] = char(group + 1);
    r[5] = 0;
    r[6] = char(key + 1);
    r[7] = char(text.size());
    r.replace(8, text.size(), text);
    return r;
}

void WheelIndices(const QString& customer, const QString& rdCode, int& on, int& off)
{
    const bool alt = customer.compare(QLatin1String("CUS47"), Qt::CaseInsensitive) == 0
        && (rdCode == QLatin1String("W530") || rdCode == QLatin1String("V627"));
    off = alt ? IdxWheelOffAlt : IdxWheelOff;
    // The on command sits one below the off command in both pairs: 191 and 192, or 127 and 128.
    on = off - 1;
}

} // namespace TabletProtocol
