/*
 * Finds the media action of a key code in the device's JSON list and picks the product name that
 * suits a language.
 */
#include "settings/records/sTabletInfo.h"

#include "common/base/ZJsonRead.h"
#include "common/text/ZTextConvert.h"

#include <set>
#include <string>

bool sTabletInfo::GetMultimediaFuncType(int keyCode, emMultimedia& func) const
{
    if (!Multimedia.isObject())
        return false;
    const int n = ZJson::Int(Multimedia, "KeyCount");
    // Indexes below n of the members "Key<i>", in index order; a huge count
    // costs nothing beyond the members that exist.
    std::set<int> indexes;
    for (const std::string& name : Multimedia.getMemberNames()) {
        if (name.size() < 4 || name.compare(0, 3, "Key") != 0)
            continue;
        bool ok = false;
        const int i = QString::fromStdString(name.substr(3)).toInt(&ok);
        // Rebuilding the name admits one spelling per index: with a count of 8, "Key7" passes and
        // "Key07" does not. "KeyCount" itself already fails the number conversion.
        if (ok && i >= 0 && i < n && name == "Key" + std::to_string(i))
            indexes.insert(i);
    }
    // Ascending order makes the lowest index win when two keys share a code; by name, "Key10"
    // would come before "Key2".
    for (int i : indexes) {
        const Json::Value& key = Multimedia["Key" + std::to_string(i)];
        if (ZJson::Int(key, "KeyCode") == keyCode) {
            func = emMultimedia(ZJson::Int(key, "FuncType"));
            return true;
        }
    }
    return false;
}

QString sTabletInfo::GetProductName(const QString& langName) const
{
    const bool chinese = langName == QLatin1String("CN") || langName == QLatin1String("TCN");
    const QString& first = chinese ? sProductName : sProductName_Abroad;
    const QString& second = chinese ? sProductName_Abroad : sProductName;
    return first.isEmpty() ? second : first;
}

QString sTabletInfo::GetProductName() const
{
    return GetProductName(ZTextConvert::GetCurLangName());
}
