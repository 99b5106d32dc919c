/*
 * Converts the function classes of a dial, and the key combinations of the custom class, to JSON
 * and back, and makes their display texts. Every class writes its number as "MuxFuncClass", and
 * its reader first asks HasClass for that number and the required members, so a refused record
 * leaves the object as it was. sKeyCode differs: it carries no class number and is emptied before
 * the check. The application class stores an index into a built-in list chosen by application
 * name, and fits that index to the list when a text or name is asked for.
 */
#include "settings/records/MuxFuncClass.h"

#include "common/base/ZJsonRead.h"
#include "common/text/ZTextConvert.h"
#include "common/text/ZTr.h"
#include "settings/records/NumberRanges.h"
#include "settings/records/sUIShortkeyInfo.h"

#include <algorithm>

namespace {

using ZTr::Tr;

// True when the object names class `number` and has every member of `required`.
bool HasClass(const Json::Value& json, int number, std::initializer_list<const char*> required)
{
    // The object test has to come first, because jsoncpp does not accept isMember on other types
    // such as arrays. The fallback -1 is the number of no class.
    if (!json.isObject() || !json.isMember("MuxFuncClass") || ZJson::Int(json, "MuxFuncClass", -1) != number)
        return false;
    for (const char* key : required)
        if (!json.isMember(key))
            return false;
    return true;
}

} // namespace

// --- sKeyCode ---------------------------------------------------------------

Json::Value sKeyCode::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["ModifyKey"] = Json::UInt(ModifyKey);
    // A combination without keys is written without the member, and InitWithJson does not require
    // it.
    if (!Keys.empty()) {
        Json::Value keys(Json::arrayValue);
        for (uint8_t k : Keys)
            keys.append(int(k));
        json["Keys"] = keys;
    }
    return json;
}

bool sKeyCode::InitWithJson(const Json::Value& json)
{
    ModifyKey = 0;
    Keys.clear();
    if (!json.isObject() || !json.isMember("ModifyKey"))
        return false;
    ModifyKey = ZJson::UInt(json, "ModifyKey");
    const Json::Value& keys = ZJson::Member(json, "Keys");
    // A number of no key of the table names none: it is left out, not cut to another key.
    if (keys.isArray())
        for (const Json::Value& k : keys)
            if (const auto code = NumberRanges::Of(k, NumberRanges::kKeyByte))
                Keys.push_back(static_cast<uint8_t>(*code));
    return true;
}

QString sKeyCode::GetKeyText() const
{
    // Only the low 16 bits of the mask reach the text. The last argument asks for the typed symbol
    // when Shift is held with a single key.
    return CombKeyText(static_cast<unsigned short>(ModifyKey & 0xFFFF),
                       std::vector<int>(Keys.begin(), Keys.end()), true);
}

// --- Default ----------------------------------------------------------------

Json::Value sMuxFuncClass_Default::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["MuxFuncClass"] = MuxFuncClass;
    json["CurFuncIndex"] = CurFuncIndex;
    return json;
}

bool sMuxFuncClass_Default::InitWithJson(const Json::Value& json)
{
    if (!HasClass(json, MuxFuncClass, { "CurFuncIndex" }))
        return false;
    // Held to the four texts of GetText: 7 reads as 3, -2 as 0.
    CurFuncIndex = std::clamp(ZJson::Int(json, "CurFuncIndex"), 0, 3);
    return true;
}

QString sMuxFuncClass_Default::GetText() const
{
    static const char* const texts[] = { "画布缩放", "画布旋转", "画笔缩放", "上下滚动" };
    // The member is public and can be set without InitWithJson, so the index is tested again
    // before it is used.
    return CurFuncIndex >= 0 && CurFuncIndex < 4 ? Tr(texts[CurFuncIndex]) : Tr("无功能");
}

// --- Custom -----------------------------------------------------------------

Json::Value sMuxFuncClass_Custom::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["MuxFuncClass"] = MuxFuncClass;
    json["KeyL"] = KeyL.ToJson();
    json["KeyR"] = KeyR.ToJson();
    return json;
}

bool sMuxFuncClass_Custom::InitWithJson(const Json::Value& json)
{
    if (!HasClass(json, MuxFuncClass, { "KeyL", "KeyR" }))
        return false;
    // The results are not needed: a direction without "ModifyKey" comes back empty, and the record
    // still counts as read.
    KeyL.InitWithJson(json["KeyL"]);
    KeyR.InitWithJson(json["KeyR"]);
    return true;
}

QString sMuxFuncClass_Custom::GetText_L() const { return KeyL.GetKeyText(); }
QString sMuxFuncClass_Custom::GetText_R() const { return KeyR.GetKeyText(); }

QString sMuxFuncClass_Custom::GetText_LR() const
{
    const QString l = GetText_L();
    const QString r = GetText_R();
    // Each side has its own placeholder, so the slash always has a text on both sides.
    return (l.isEmpty() ? Tr("未定义") : l) + QLatin1Char('/') + (r.isEmpty() ? Tr("未定义") : r);
}

// --- Mouse ------------------------------------------------------------------

Json::Value sMuxFuncClass_Mouse::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["MuxFuncClass"] = MuxFuncClass;
    json["ModifyKeyForMouse"] = int(ModifyKeyForMouse);
    return json;
}

bool sMuxFuncClass_Mouse::InitWithJson(const Json::Value& json)
{
    if (!HasClass(json, MuxFuncClass, { "ModifyKeyForMouse" }))
        return false;
    // The row cuts the number to 16 bits before the cast: 65538 reads as 2. A value of another
    // type reads as 0, not as the member's default of 1.
    ModifyKeyForMouse = static_cast<uint16_t>(NumberRanges::Read(json, NumberRanges::kModifyKeyForMouse));
    return true;
}

QString sMuxFuncClass_Mouse::GetText() const
{
    // The modifiers by the names every key text uses.
    QString text;
    if (ModifyKeyForMouse & 0x1)
        text += QStringLiteral("Control+");
    if (ModifyKeyForMouse & 0x2)
        text += QStringLiteral("Shift+");
    if (ModifyKeyForMouse & 0x4)
        text += QStringLiteral("Option+");
    return text + Tr("鼠标滚动");
}

// --- Multimedia -------------------------------------------------------------

Json::Value sMuxFuncClass_Multimedia::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["MuxFuncClass"] = MuxFuncClass;
    json["CurFuncIndex"] = CurFuncIndex;
    return json;
}

bool sMuxFuncClass_Multimedia::InitWithJson(const Json::Value& json)
{
    if (!HasClass(json, MuxFuncClass, { "CurFuncIndex" }))
        return false;
    // Three texts here, so 2 is the highest index.
    CurFuncIndex = std::clamp(ZJson::Int(json, "CurFuncIndex"), 0, 2);
    return true;
}

QString sMuxFuncClass_Multimedia::GetText() const
{
    static const char* const texts[] = { "上一曲/下一曲", "音量调节", "上一帧/下一帧" };
    return CurFuncIndex >= 0 && CurFuncIndex < 3 ? Tr(texts[CurFuncIndex]) : Tr("无功能");
}

// --- Application quick functions --------------------------------------------

sMuxFuncClass_AppQuickFuncs::sMuxFuncClass_AppQuickFuncs(const QString& appName)
    : AppName(appName), QuickFuncs(QuickFuncsOf(appName))
{
}

QStringList sMuxFuncClass_AppQuickFuncs::QuickFuncsOf(const QString& appName)
{
    struct Entry {
        const char* app;
        std::initializer_list<const char*> funcs;
    };
    // A saved CurFuncIndex counts along these lists, so reordering or inserting an entry changes
    // what existing records select.
    static const Entry table[] = {
        { "Photoshop", { "调整选中参数", "切换图层", "画笔尺寸", "画笔流量", "画笔不透明度", "画布旋转" } },
        { "Lightroom", { "调整选中滑动条" } },
        { "Premiere Pro", { "上一帧/下一帧", "调整选中滑动条", "时间单位缩放" } },
        { "Clip Studio Paint", { "画布缩放", "画布旋转" } },
        { "TVPaint Animation", { "上一帧/下一帧", "调整选中参数", "切换图层" } },
    };
    QStringList funcs;
    // The comparison is case-sensitive. An unknown application gets an empty list, which GetText
    // shows as the application name alone.
    for (const Entry& e : table)
        if (appName == QLatin1String(e.app))
            for (const char* f : e.funcs)
                funcs << QString::fromUtf8(f);
    return funcs;
}

Json::Value sMuxFuncClass_AppQuickFuncs::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["MuxFuncClass"] = MuxFuncClass;
    json["AppName"] = AppName.toUtf8().toStdString();
    json["CurFuncIndex"] = CurFuncIndex;
    // Written for the record only: InitWithJson does not read the list back.
    if (!QuickFuncs.isEmpty()) {
        Json::Value funcs(Json::arrayValue);
        for (const QString& f : QuickFuncs)
            funcs.append(f.toUtf8().toStdString());
        json["QuickFuncs"] = funcs;
    }
    return json;
}

bool sMuxFuncClass_AppQuickFuncs::InitWithJson(const Json::Value& json)
{
    if (!HasClass(json, MuxFuncClass, { "AppName", "CurFuncIndex" }))
        return false;
    AppName = ZJson::String(json, "AppName");
    CurFuncIndex = ZJson::Int(json, "CurFuncIndex");
    // Rebuilt from the name just read, so the name must be set first. The index stays as stored
    // until ClampIndex runs.
    QuickFuncs = QuickFuncsOf(AppName);
    return true;
}

void sMuxFuncClass_AppQuickFuncs::ClampIndex()
{
    // The upper edge has to be tested first: an empty list gives -1 here, which the next test
    // raises to 0. Index 0 is then still no valid position, so callers test for an empty list
    // before indexing.
    if (CurFuncIndex >= QuickFuncs.size())
        CurFuncIndex = QuickFuncs.size() - 1;
    if (CurFuncIndex < 0)
        CurFuncIndex = 0;
}

QString sMuxFuncClass_AppQuickFuncs::GetText(bool bare)
{
    ClampIndex();
    if (QuickFuncs.isEmpty())
        return AppName;
    // The list holds source texts; translation happens here, while GetCurFuncName returns the
    // source text itself.
    const QString t = ZTextConvert::Text(QuickFuncs[CurFuncIndex]);
    return bare ? t : t + QLatin1Char('(') + AppName + QLatin1Char(')');
}

QString sMuxFuncClass_AppQuickFuncs::GetCurFuncName()
{
    if (QuickFuncs.isEmpty())
        return QString();
    ClampIndex();
    return QuickFuncs[CurFuncIndex];
}

int sMuxFuncClass_AppQuickFuncs::SetCurFuncIndex(int index)
{
    if (index >= QuickFuncs.size())
        index = QuickFuncs.size() - 1;
    if (index <= 0)
        index = 0;
    // The caller gets back the index really taken: with two functions, 5 becomes 1 and -3 becomes
    // 0; an empty list gives 0.
    CurFuncIndex = index;
    return CurFuncIndex;
}
