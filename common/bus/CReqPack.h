// One request for a worker thread.
#pragma once

#include <QString>
#include <QtGlobal>
#include <json/value.h>

struct CReqPack {
    qint64 nType = 0;
    Json::Value vParam;
    qint64 nParam1 = 0;
    qint64 nParam2 = 0;
    qint64 nParam3 = 0;
    QString strParam;

    CReqPack() = default;
    explicit CReqPack(long type, const Json::Value& value = Json::Value())
        : nType(type), vParam(value) {}
    CReqPack(long type, long long a, long long b, long long c)
        : nType(type), nParam1(a), nParam2(b), nParam3(c), strParam(QLatin1String("")) {}

    // Type, numbers and JSON; the text is not compared.
    bool operator==(const CReqPack& o) const
    {
        return nType == o.nType && nParam1 == o.nParam1 && nParam2 == o.nParam2
            && nParam3 == o.nParam3 && !(vParam != o.vParam);
    }
    bool operator!=(const CReqPack& o) const { return !(*this == o); }
};

// Owner of a worker thread: handles its packets on that thread.
class CPackHandle {
public:
    virtual ~CPackHandle() = default;
    virtual void HandlePack(CReqPack& pack) = 0;
};
