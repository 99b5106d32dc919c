#include "common/res/ZZipMsg.h"

#include "common/text/ZStrCoding.h"

namespace {

// Wrong-typed or missing members read as empty or 0.
QString TextOf(const Json::Value& obj, const char* key)
{
    if (!obj.isObject() || !obj[key].isString())
        return QString();
    return ZStrCoding::Utf8ToQString(obj[key].asString());
}

int IntOf(const Json::Value& obj, const char* key)
{
    if (!obj.isObject() || !obj[key].isInt())
        return 0;
    return obj[key].asInt();
}

unsigned int UIntOf(const Json::Value& obj, const char* key)
{
    if (!obj.isObject() || !obj[key].isUInt())
        return 0;
    return obj[key].asUInt();
}

} // namespace

Json::Value sUnZipMsg::ToJson() const
{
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
    m.strZipFile = TextOf(value, "strZipFile");
    m.strUnZipToDir = TextOf(value, "strUnZipToDir");
    m.strItemName = TextOf(value, "strItemName");
    m.strErrMsg = TextOf(value, "strErrMsg");
    m.nStatus = IntOf(value, "nStatus");
    m.nCompleteRate = UIntOf(value, "nCompleteRate");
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
    m.strZipDir = TextOf(value, "strZipDir");
    m.strSaveAs = TextOf(value, "strSaveAs");
    m.strItemName = TextOf(value, "strItemName");
    m.strErrMsg = TextOf(value, "strErrMsg");
    m.nStatus = IntOf(value, "nStatus");
    m.nCompleteRate = IntOf(value, "nCompleteRate");
    return m;
}
