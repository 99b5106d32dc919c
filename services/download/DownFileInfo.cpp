/*
 * Moves a download record between its fields, JSON and a binary stream. The JSON form carries the
 * error text, the stream does not. SaveTo and LoadFrom must stay in step, as the stream holds no
 * field names or version.
 */
#include "services/download/DownFileInfo.h"

#include "common/base/ZJsonRead.h"

#include <QDataStream>
#include <QDateTime>

const char* const MSG_ZDownItem_DownProgress = "MSG_ZDownItem_DownProgress";
const char* const MSG_ZDownItem_DownFinished = "MSG_ZDownItem_DownFinished";
const char* const MSG_ZDownItem_DownFail = "MSG_ZDownItem_DownFail";

DownFileInfo::DownFileInfo() : nTime(QDateTime::currentMSecsSinceEpoch()) {}

// Delegates to the default constructor so that nTime is set here too.
DownFileInfo::DownFileInfo(const QString& url, const QString& fullName) : DownFileInfo()
{
    strURL = url;
    strFileFullName = fullName;
}

// Written out to skip strErrMsg, so a new field has to be added by hand; the defaulted copy
// constructor does copy the error text.
DownFileInfo& DownFileInfo::operator=(const DownFileInfo& other)
{
    nFileSize = other.nFileSize;
    nHadDownSize = other.nHadDownSize;
    nTime = other.nTime;
    nStatus = other.nStatus;
    strFileFullName = other.strFileFullName;
    strURL = other.strURL;
    return *this;
}

Json::Value DownFileInfo::ToJson() const
{
    Json::Value v(Json::objectValue);
    v["nFileSize"] = Json::Int64(nFileSize);
    v["nHadDownSize"] = Json::Int64(nHadDownSize);
    v["nTime"] = Json::Int64(nTime);
    v["nStatus"] = nStatus;
    v["strFileFullName"] = strFileFullName.toUtf8().toStdString();
    v["strURL"] = strURL.toUtf8().toStdString();
    v["strErrMsg"] = strErrMsg.toUtf8().toStdString();
    return v;
}

bool DownFileInfo::FromJson(const Json::Value& value)
{
    if (!value.isObject())
        return false;
    // These keys are tested before the first assignment, which is what keeps the record unchanged
    // on refusal. nTime, nStatus and strErrMsg may be absent.
    for (const char* key : { "strFileFullName", "strURL", "nFileSize", "nHadDownSize" })
        if (!value.isMember(key))
            return false;
    nFileSize = ZJson::Int64(value, "nFileSize");
    nHadDownSize = ZJson::Int64(value, "nHadDownSize");
    nTime = ZJson::Int64(value, "nTime");
    nStatus = ZJson::Int(value, "nStatus");
    strFileFullName = ZJson::String(value, "strFileFullName");
    strURL = ZJson::String(value, "strURL");
    strErrMsg = ZJson::String(value, "strErrMsg");
    return true;
}

void DownFileInfo::SaveTo(QDataStream& stream) const
{
    stream << qint64(nFileSize) << qint64(nHadDownSize) << qint64(nTime) << qint32(nStatus) << strFileFullName
           << strURL;
}

void DownFileInfo::LoadFrom(QDataStream& stream)
{
    qint64 size = 0, had = 0, time = 0;
    qint32 status = 0;
    QString name, url;
    // Read through locals of the exact types SaveTo wrote: nStatus is an int in the record but a
    // qint32 in the stream.
    stream >> size >> had >> time >> status >> name >> url;
    nFileSize = size;
    nHadDownSize = had;
    nTime = time;
    nStatus = status;
    strFileFullName = name;
    strURL = url;
}
