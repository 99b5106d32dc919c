// Parameter of a bus command.
#pragma once

#include <QtGlobal>
#include <json/value.h>

struct sCmdParam {
    qint64 nParam1 = 0;
    qint64 nParam2 = 0;
    Json::Value vParam;

    sCmdParam() = default;
    sCmdParam(qint64 p1, qint64 p2, const Json::Value& value = Json::Value())
        : nParam1(p1), nParam2(p2), vParam(value) {}

    // Equal numbers and deeply equal JSON values.
    bool operator==(const sCmdParam& o) const
    {
        return nParam1 == o.nParam1 && nParam2 == o.nParam2 && !(vParam != o.vParam);
    }
    bool operator!=(const sCmdParam& o) const { return !(*this == o); }
};
