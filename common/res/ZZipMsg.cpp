/*
 * Turns the progress records of extraction and packing into JSON objects and back, with the member
 * names as keys. ToJson and FromJson of a record must keep the same key strings, or a value
 * written by one is not found by the other. Texts are converted to UTF-8 on the way out, and
 * nStatus is not checked against the known states.
 */
#include "common/res/ZZipMsg.h"

#include "common/base/ZJsonRead.h"
#include "common/text/ZStrCoding.h"

Json::Value sUnZipMsg::ToJson() const
{
    // Every key is written, even for an empty text, so a receiver finds all six.
    Json::Value v(Json::objectValue);
    v["strZipFile"] = ZStrCoding::QStringToUTF8(strZipFile);
    v["strUnZipToDir"] = ZStrCoding::QStringToUTF8(strUnZipToDir);
    v["strItemName"] = ZStrCoding::QStringToUTF8(strItemName);
    v["strErrMsg"] = ZStrCoding::QStringToUTF8(strErrMsg);
    v["nStatus"] = nStatus;
    v["nCompleteRate"] = Json::UInt(nCompleteRate);
    return v;
}

sUnZipMsg sUnZipMsg::FromJson(Json::Value value)
{
    sUnZipMsg m;
    m.strZipFile = ZJson::Text(value, "strZipFile");
    m.strUnZipToDir = ZJson::Text(value, "strUnZipToDir");
    m.strItemName = ZJson::Text(value, "strItemName");
    m.strErrMsg = ZJson::Text(value, "strErrMsg");
    m.nStatus = ZJson::ExactInt(value, "nStatus");
    // Unsigned here and in ToJson, whereas sZipMsg keeps its rate signed in both directions.
    m.nCompleteRate = ZJson::ExactUInt(value, "nCompleteRate");
    return m;
}

Json::Value sZipMsg::ToJson() const
{
    Json::Value v(Json::objectValue);
    v["strZipDir"] = ZStrCoding::QStringToUTF8(strZipDir);
    v["strSaveAs"] = ZStrCoding::QStringToUTF8(strSaveAs);
    v["strItemName"] = ZStrCoding::QStringToUTF8(strItemName);
    v["strErrMsg"] = ZStrCoding::QStringToUTF8(strErrMsg);
    v["nStatus"] = nStatus;
    v["nCompleteRate"] = nCompleteRate;
    return v;
}

sZipMsg sZipMsg::FromJson(Json::Value value)
{
    sZipMsg m;
    m.strZipDir = ZJson::Text(value, "strZipDir");
    m.strSaveAs = ZJson::Text(value, "strSaveAs");
    m.strItemName = ZJson::Text(value, "strItemName");
    m.strErrMsg = ZJson::Text(value, "strErrMsg");
    m.nStatus = ZJson::ExactInt(value, "nStatus");
    m.nCompleteRate = ZJson::ExactInt(value, "nCompleteRate");
    return m;
}
