// One fuzz input taken as two texts of the settings file, one read whole
// before and the next one, and every reader that takes only part of the
// next text checked against the whole read of it: the driver's reload of
// what changed (Patch) makes the whole read's document or none, the judge
// of a changed object (ZUserFile's Judging::Change) takes it only when the
// whole read does and reads the same object, and the driver's write of its
// members (WriteText: in place, or the whole way) gives what the whole
// read, changed and written again, holds. The lookup of an application's
// entry (EKApps::Find, by bytes where a path is ASCII) finds what the
// definition of its key finds, for every path of the text. Used by the
// libFuzzer target and by the short, bounded run among the driver's tests.
//
// Input: the text before, "#after#", the text after (without the marker the
// text after is the one before).
#pragma once

#include "common/base/ZJsonWrite.h"
#include "common/files/ZUserFile.h"
#include "driver/cfg/ZEKChange.h"
#include "driver/cfg/ZEKDocument.h"
#include "driver/cfg/ZEKPatch.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/EKApps.h"

#include <QByteArray>
#include <algorithm>
#include <string>
#include <vector>

namespace SettingsTextFuzz {

constexpr const char kMarker[] = "#after#";

// The value at `path` in `root`; null when missing.
inline const Json::Value* At(const Json::Value& root, const std::vector<ZJson::sStep>& path)
{
    const Json::Value* at = &root;
    for (const ZJson::sStep& step : path) {
        if (step.index >= 0 ? !at->isArray() || Json::ArrayIndex(step.index) >= at->size()
                            : !at->isObject() || !at->isMember(step.name))
            return nullptr;
        at = step.index >= 0 ? &(*at)[Json::ArrayIndex(step.index)] : &(*at)[step.name];
    }
    return at;
}

// Changes the driver makes in a text: a display switch of each of the first
// two devices, dial steps of a device and of its entries (the first and
// the second of a name).
inline std::vector<Drv::sChange> Changes(const Json::Value& root)
{
    std::vector<Drv::sChange> changes;
    int devices = 0;
    for (const std::string& dev : root.getMemberNames()) {
        if (devices++ == 2)
            break;
        Drv::sChange display;
        display.dev = QString::fromStdString(dev);
        display.members = DriverMembers::DisplayMembers(1);
        changes.push_back(display);
        Drv::sChange dial = display;
        dial.members = {{DriverMembers::kDialGroup, 2}};
        dial.group = "0";
        dial.mkey = 0;
        changes.push_back(dial);
        const Json::Value& apps = root[dev].isObject() ? root[dev]["Apps"] : Json::Value::nullSingleton();
        if (!apps.isArray() || apps.empty() || !apps[0].isObject())
            continue;
        dial.entry = true;
        dial.entryPath = QString::fromStdString(DriverMembers::EntryName(apps[0]));
        dial.members = {{DriverMembers::kDialGroup, 3}};
        changes.push_back(dial);
        dial.entryRank = 1;
        dial.mkey = 1;
        changes.push_back(dial);
    }
    return changes;
}

inline bool Fail(std::string& why, const std::string& what, const QByteArray& before, const QByteArray& after)
{
    why = what + "\nbefore: " + before.toStdString() + "\nafter: " + after.toStdString();
    return false;
}

// How often each reader of part of a text gave its own result.
struct sTaken {
    int patched = 0;
    int judged = 0;
    int inPlace = 0;
    int wholeWay = 0;
};

// False with `why` when the lookup of an entry, asked each path of the
// tree's first entries and the same with its ASCII letters' case turned, finds
// another entry than the first whose path has the key asked for.
inline bool CheckFind(const Json::Value& root, std::string& why)
{
    if (!root.isObject())
        return true;
    for (const std::string& dev : root.getMemberNames()) {
        const Json::Value& node = root[dev];
        const Json::Value& apps = node.isObject() && node.isMember("Apps") ? node["Apps"] : Json::Value::nullSingleton();
        if (!apps.isArray())
            continue;
        // The first entries asked (each ask reads them all).
        int left = 64;
        for (const Json::Value& asked : apps) {
            if (left-- == 0)
                break;
            const QString path = EKApps::PathOf(asked);
            QString turned = path;
            for (QChar& c : turned) {
                if (c.unicode() < 0x80)
                    c = c.isUpper() ? c.toLower() : c.toUpper();
            }
            for (const QString& app : {path, turned}) {
                const QString wanted = EKApps::Key(app);
                const Json::Value* first = nullptr;
                for (const Json::Value& entry : apps) {
                    const QString p = EKApps::PathOf(entry);
                    if (!wanted.isEmpty() && !p.isEmpty() && EKApps::Key(p) == wanted) {
                        first = &entry;
                        break;
                    }
                }
                if (EKApps::Find(&node, app) != first) {
                    why = "the lookup of \"" + app.toStdString() + "\" found another entry than its key's first";
                    return false;
                }
            }
        }
    }
    return true;
}

// False with `why` when a part reader differs from the whole read.
inline bool Check(const QByteArray& before, const QByteArray& after, std::string& why, sTaken* taken = nullptr)
{
    sTaken unused;
    sTaken& counts = taken ? *taken : unused;
    ZUserFile::sRead known = ZUserFile::Judge(before);
    if (known.state != ZUserFile::State::Whole)
        return true;
    if (!CheckFind(known.value, why))
        return false;
    const ZUserFile::sRead whole = ZUserFile::Judge(after);
    const bool takes = whole.state == ZUserFile::State::Whole;

    // The reload.
    auto now = std::make_shared<Drv::ZEKDocument>(known.value);
    now->source = before;
    if (const std::shared_ptr<Drv::ZEKDocument> patched = Drv::Patch(*now, after)) {
        if (!takes)
            return Fail(why, "a reload took a text the whole read refuses: " + whole.why.toStdString(), before, after);
        if (patched->Whole() != whole.value)
            return Fail(why, "a reload read otherwise than the whole read", before, after);
        ++counts.patched;
    }

    // The judge of a changed object.
    const ZUserFile::sRead judged = ZUserFile::Judge(after, {}, before, ZUserFile::Judging::Change);
    if (judged.changeOnly) {
        if (!takes)
            return Fail(why, "a change was taken that the whole read refuses: " + whole.why.toStdString(), before,
                        after);
        const Json::Value* object = At(whole.value, judged.at);
        if (!object || *object != judged.value)
            return Fail(why, "a change was read otherwise than the whole read", before, after);
        ++counts.judged;
    } else if ((judged.state == ZUserFile::State::Whole) != takes) {
        return Fail(why, "a change was judged otherwise than the whole read", before, after);
    }

    // The driver's write, into the text read whole before: what the tree
    // changed holds, written wherever the tree has a place for a change.
    const std::vector<Drv::sChange> changes = Changes(known.value);
    Json::Value expected = known.value;
    std::vector<bool> inTree;
    for (const Drv::sChange& c : changes)
        inTree.push_back(Drv::Apply(c, expected));
    std::vector<bool> applied;
    QByteArray written;
    bool wroteWhole = false;
    bool dropped = false;
    const bool any = std::find(inTree.begin(), inTree.end(), true) != inTree.end();
    if (Drv::WriteText(changes, before, applied, written, wroteWhole, dropped) != any)
        return Fail(why, any ? "a change the tree has was not written" : "a change the tree has not was written", before,
                    after);
    if (!any)
        return true;
    ++(wroteWhole ? counts.wholeWay : counts.inPlace);
    if (applied != inTree)
        return Fail(why, "the write found a place the tree has not, or the other way", before, after);
    const ZUserFile::sRead back = ZUserFile::Judge(written);
    if (back.state != ZUserFile::State::Whole)
        return Fail(why, "the write gave a text that does not read whole: " + back.why.toStdString(), before,
                    written);
    if (back.value != ZUserFile::Judge(QByteArray::fromStdString(ZJson::CompactText(expected))).value)
        return Fail(why, "the write gave otherwise than the tree changed: " + ZJson::CompactText(expected), before,
                    written);
    return true;
}

inline bool RunOne(const uint8_t* data, size_t size, std::string& why)
{
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const int marker = input.indexOf(kMarker);
    const QByteArray before = marker < 0 ? input : input.left(marker);
    const QByteArray after = marker < 0 ? input : input.mid(marker + int(sizeof kMarker) - 1);
    // Each text as the earlier one of the other, too.
    return Check(before, after, why) && Check(after, before, why);
}

} // namespace SettingsTextFuzz
