// Mail payloads shared by the mailbox tests and their helper process.
#pragma once

#include "common/base/ZMemery.h"
#include "common/ipc/ZLocalMail.h"

#include <QString>
#include <json/json.h>

namespace MailFixtures {

// Byte i of a patterned payload.
inline unsigned char PatternByte(unsigned i)
{
    return static_cast<unsigned char>((i * 7 + 3) % 251 + 1);
}

inline void Pattern(unsigned size, ZMemery& data)
{
    data.SetSize(size);
    for (unsigned i = 0; i < size; ++i)
        data.GetData()[i] = PatternByte(i);
}

// "json:<n>" a JSON mail {"seq": n}; "size:<n>" n patterned bytes of type 7.
inline bool FromSpec(const QString& spec, int& type, ZMemery& data)
{
    const QString kind = spec.section(':', 0, 0);
    bool ok = false;
    const unsigned n = spec.section(':', 1).toUInt(&ok);
    if (!ok)
        return false;
    if (kind == "json") {
        Json::Value value;
        value["seq"] = n;
        ZLocalMail::JsonToMail(value, data);
        type = ZLocalMail::kJsonMailType;
        return true;
    }
    if (kind == "size") {
        Pattern(n, data);
        type = 7;
        return true;
    }
    return false;
}

// "MAIL 666 seq=<n>" for JSON mails with a seq, else "MAIL <type> bytes=<n> pattern=<0|1>".
inline QString Describe(int type, const ZMemery& data)
{
    Json::Value value;
    if (ZLocalMail::MailToJson(type, data, value) && value["seq"].isIntegral())
        return QString("MAIL %1 seq=%2").arg(type).arg(value["seq"].asInt());
    bool pattern = true;
    for (unsigned i = 0; i < data.GetLength(); ++i)
        pattern = pattern && data.GetData()[i] == PatternByte(i);
    return QString("MAIL %1 bytes=%2 pattern=%3").arg(type).arg(data.GetLength()).arg(pattern ? 1 : 0);
}

} // namespace MailFixtures
