/*
 * Reads one dial control's setting from two JSON forms, writes one of them, and serves its
 * function groups by index. The groups live in mapMuxFunc under names made by FuncGroupName, which
 * the lookups build again from the index. A group stored under some other name is kept and written
 * back, but no index reaches it. Both readers empty the map before they check anything, so even a
 * refused object costs the record its groups.
 */
#include "settings/records/sUIMKeyInfo.h"

#include "common/base/ZJsonRead.h"
#include "common/text/ZTextConvert.h"
#include "settings/records/NumberRanges.h"
#include "settings/store/DriverMembers.h"

#include <climits>

namespace {

// "mapMuxFunc" is not required, because ToJson leaves it out when there are no groups.
const char* const kRecordKeys[] = { "Number", "CurGroupIndex", "MKeyType", "Reverse", "Sensibility" };

// The index of a member named "group<i>" with i written as QString::number
// writes it; -1 for other names.
int CfgToolGroupIndex(const std::string& name)
{
    static const std::string prefix = "group";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size());
    // One spelling per index: "group0" gives 0, while "group00" and "group01" give -1, so two
    // members cannot claim the same group.
    if (digits.size() > 1 && digits[0] == '0')
        return -1;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // Tested after each digit, so `value` cannot overflow however long the name is;
        // "group2147483648" is turned down at its last digit.
        if (value > INT_MAX)
            return -1;
    }
    return int(value);
}

} // namespace

Json::Value sUIMKeyInfo::ToJson() const
{
    Json::Value json(Json::objectValue);
    json["Number"] = Number;
    json["CurGroupIndex"] = CurGroupIndex;
    json["MKeyType"] = Json::UInt(MKeyType);
    json["Reverse"] = Reverse;
    json["Sensibility"] = Sensibility;
    if (!mapMuxFunc.empty()) {
        Json::Value groups(Json::objectValue);
        for (const auto& group : mapMuxFunc)
            groups[group.first.toUtf8().toStdString()] = group.second.ToJson();
        json["mapMuxFunc"] = groups;
    }
    return json;
}

bool sUIMKeyInfo::InitWithJson(const Json::Value& json)
{
    mapMuxFunc.clear();
    if (!json.isObject())
        return false;
    for (const char* key : kRecordKeys)
        if (!json.isMember(key))
            return false;
    Number = ZJson::Int(json, "Number");
    CurGroupIndex = DriverMembers::DialGroupOf(json);
    MKeyType = static_cast<uint32_t>(NumberRanges::Read(json, NumberRanges::kMKeyType));
    Reverse = ZJson::Bool(json, "Reverse");
    Sensibility = ZJson::Int(json, "Sensibility");

    // A missing member reads as null here, which is no object, so the record is accepted without
    // groups.
    const Json::Value& groups = json["mapMuxFunc"];
    if (groups.isObject()) {
        for (const std::string& name : groups.getMemberNames()) {
            sMuxFunc_Pellan group;
            if (group.InitWithJson(groups[name]))
                mapMuxFunc.emplace(QString::fromStdString(name), std::move(group));
        }
    }
    return true;
}

bool sUIMKeyInfo::InitWithJsonFromCfgTool(const Json::Value& json)
{
    mapMuxFunc.clear();
    if (!json.isObject() || !json.isMember("MKeyType") || !json.isMember("FuncGroupCount"))
        return false;
    // Number, CurGroupIndex, Reverse and Sensibility are not read from this form; resetting them
    // keeps a reused record from carrying old values over.
    Number = 0;
    CurGroupIndex = 0;
    MKeyType = static_cast<uint32_t>(NumberRanges::Read(json, NumberRanges::kMKeyType));
    Reverse = false;
    Sensibility = 1;

    // Walks the members rather than counting up to "FuncGroupCount", so a
    // huge count costs nothing; the groups read are those below the count.
    const int count = ZJson::Int(json, "FuncGroupCount");
    for (const std::string& name : json.getMemberNames()) {
        const int i = CfgToolGroupIndex(name);
        // With a count of 2, "group0" and "group1" are read and "group2" is passed over. A count
        // of 0 or less leaves no groups, yet the call succeeds.
        if (i < 0 || i >= count)
            continue;
        sMuxFunc_Pellan group;
        if (group.InitWithJsonFromCfgTool(json[name]))
            mapMuxFunc.emplace(FuncGroupName(i), std::move(group));
    }
    return true;
}

QString sUIMKeyInfo::FuncGroupName(int i)
{
    return QStringLiteral("FuncGroup_%1").arg(i);
}

QString sUIMKeyInfo::MKeyName(int i)
{
    return QStringLiteral("MKey%1").arg(i);
}

QString sUIMKeyInfo::EKeyName(unsigned type, int index)
{
    // The gesture index is the position in this list, 0 to 12, so inserting or moving an entry
    // renames the gestures after it.
    static const char* const kTouchPad[] = {
        "单指单击", "双指单击", "双指左划", "双指右划", "双指上划", "双指下划", "双指向外划",
        "双指向内划", "双指顺时针旋转", "双指逆时针旋转", "三指左划", "三指右划", "四指单击",
    };
    const char* source = nullptr;
    switch (type) {
    case Type_TouchStrip:
        source = index == 0 ? "上划" : index == 1 ? "下划" : nullptr;
        break;
    case Type_TouchRing:
    case Type_Dial:
        source = index == 0 ? "顺时针旋转" : index == 1 ? "逆时针旋转" : nullptr;
        break;
    case Type_TouchPad:
        if (index >= 0 && index < int(sizeof(kTouchPad) / sizeof(kTouchPad[0])))
            source = kTouchPad[index];
        break;
    case Type_Scroller:
        source = index == 0 ? "向上滚动" : index == 1 ? "向下滚动" : nullptr;
        break;
    default:
        break;
    }
    return source ? ZTextConvert::Text(QString::fromUtf8(source)) : QString();
}

// The pointer survives adding other groups, as map entries do not move, but not a new read of the
// record.
sMuxFunc_Pellan* sUIMKeyInfo::GetMuxFunc(int i)
{
    if (i < 0)
        return nullptr;
    const auto it = mapMuxFunc.find(FuncGroupName(i));
    return it == mapMuxFunc.end() ? nullptr : &it->second;
}

bool sUIMKeyInfo::GetMuxFunc(int i, sMuxFunc_Pellan& out) const
{
    if (i < 0)
        return false;
    const auto it = mapMuxFunc.find(FuncGroupName(i));
    if (it == mapMuxFunc.end())
        return false;
    out = it->second;
    return true;
}

sMuxFunc_Pellan* sUIMKeyInfo::CreateMuxFuncItem(int i)
{
    if (i < 0)
        return nullptr;
    // An existing group comes back with its settings; a default one is built only when the name is
    // absent.
    return &mapMuxFunc.try_emplace(FuncGroupName(i)).first->second;
}

QString sUIMKeyInfo::GetText() const
{
    // Works on a copy because the group's GetText is not const. An index without a group shows the
    // text for class 0.
    sMuxFunc_Pellan group;
    if (!GetMuxFunc(CurGroupIndex, group))
        group.CurMuxFuncClass = sMuxFunc_Pellan::Class_None;
    return group.GetText(false);
}
