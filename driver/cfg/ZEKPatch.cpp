#include "driver/cfg/ZEKPatch.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZJsonWrite.h"
#include "common/base/ZTextDiff.h"
#include "common/text/ZJsonLex.h"
#include "common/text/ZStrCoding.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Drv {

namespace {

using ZJson::sChangedRun;
using ZJson::sSpan;
using ZJson::TextScan;

// A step from a holder to the next one: a member's name or an element's index.
struct sStep {
    std::string name;
    int index = -1;
};

bool StepTo(const TextScan& scan, const ZJson::sHolder& from, const ZJson::sHolder& to, sStep& step)
{
    if (from.members.empty()) {
        step.index = to.place;
        return true;
    }
    return scan.String(from.members[size_t(to.place)].name, step.name);
}

// A run is taken only when its new bytes are what the one writer writes
// for the children they read as, in their order (the settings file is its
// compact text): then they hold no blank, comment or bracket but the
// children's own, so the holder's brackets and the separators outside the
// run (the old text's, read whole) frame them as whole children, at the
// holder's depth. What is left to prove is a name given twice across the
// run's edge (Names) and a run that leaves no child (EmptyFits). A text
// written by hand takes the whole read.
bool IsWritten(const QByteArray& after, sSpan bytes, const std::string& written)
{
    return size_t(bytes.limit - bytes.start) == written.size()
           && std::memcmp(after.constData() + bytes.start, written.data(), written.size()) == 0;
}

bool IsWritten(const QByteArray& after, sSpan bytes, const Json::Value& children, bool array)
{
    std::string text;
    if (array) {
        for (const Json::Value& e : children) {
            if (!text.empty())
                text += ',';
            ZJson::AppendCompact(e, text);
        }
        return IsWritten(after, bytes, text);
    }
    // Members as the run orders them: each name, as written, once.
    const TextScan scan(after, 0);
    std::set<std::string> seen;
    int at = bytes.start;
    while (at < bytes.limit) {
        if (at > bytes.start && after[at++] != ',')
            return false;
        const char* nameEnd = ZJsonLex::PastString(after.constData() + at, after.constData() + bytes.limit);
        std::string name;
        const sSpan nameSpan{at, nameEnd ? int(nameEnd - after.constData()) : -1};
        if (after[at] != '"' || !nameEnd || !scan.String(nameSpan, name) || !children.isMember(name)
            || !seen.insert(name).second)
            return false;
        text.clear();
        ZJson::AppendCompact(Json::Value(name), text);
        text += ':';
        ZJson::AppendCompact(children[name], text);
        const sSpan member{at, std::min(at + int(text.size()), bytes.limit)};
        if (!IsWritten(after, member, text))
            return false;
        at = member.limit;
    }
    return seen.size() == children.size();
}

// The children that the run's new bytes hold, read by the files' rule as
// deep in a text as the holder lies (`depth`: 0 for the root); false when
// they do not read, or not as the writer writes them.
bool ReadRun(const QByteArray& after, sSpan bytes, bool array, int depth, Json::Value& out)
{
    const QByteArray part = QByteArray::fromRawData(after.constData() + bytes.start, bytes.limit - bytes.start);
    if (part.contains('\0'))
        return false;
    QByteArray text;
    text.reserve(part.size() + 2);
    text += array ? "{\"a\":[" : "{";
    text += part;
    text += array ? "]}" : "}";
    // An array lies in a member of the object above it.
    Json::Value read;
    if (!ZStrCoding::ParseJsonFile(text.constData(), text.constData() + text.size(), read, nullptr, nullptr,
                                   array ? depth - 1 : depth))
        return false;
    Json::Value& children = array ? read["a"] : read;
    if (!IsWritten(after, bytes, children, array))
        return false;
    out.swap(children);
    return true;
}

// Whether a run may leave its holder without children: only when it held
// them all and the holder's new text is then its two brackets alone
// (blanks or comments left between them could read otherwise: "[ // c" LF
// "]" is refused). `holder` is the holder's span in the new text.
bool EmptyFits(const sChangedRun& run, sSpan holder)
{
    return run.count == run.children && run.after.start == holder.start + 1 && run.after.limit == holder.limit - 1;
}

// The names of an object's members [first, first + count), or outside them.
bool Names(const TextScan& scan, const ZJson::sHolder& owner, const sChangedRun& run, bool inRun,
           std::set<std::string>& names)
{
    for (int i = 0; i < run.children; ++i) {
        if ((i >= run.first && i < run.first + run.count) != inRun)
            continue;
        std::string name;
        if (!scan.String(owner.members[size_t(i)].name, name))
            return false;
        names.insert(name);
    }
    return true;
}

// Entries [first, first + count) of a device replaced by `parsed`; the
// others are shared.
bool ReplaceEntries(ZEKDocument::AppsMap& apps, const std::string& dev, const sChangedRun& run, Json::Value& parsed)
{
    const auto old = apps.find(dev);
    if (old == apps.end() || int(old->second->entries.size()) != run.children)
        return false;
    const std::vector<ZEKDocument::Entry>& was = old->second->entries;
    std::vector<ZEKDocument::Entry> entries;
    entries.reserve(was.size() - size_t(run.count) + parsed.size());
    entries.insert(entries.end(), was.begin(), was.begin() + run.first);
    for (Json::Value& e : parsed)
        entries.push_back(std::make_shared<const Json::Value>(std::move(e)));
    entries.insert(entries.end(), was.begin() + run.first + run.count, was.end());
    old->second = ZEKDocument::Index(std::move(entries));
    return true;
}

// A device node whose changes lie in its entries and in other members:
// its members matched by name with the new text's, each that differs read
// alone, and its entries by the run of them that changed. The new node's
// text without its members' values (names, separators, comments) must read
// whole by itself.
std::shared_ptr<ZEKDocument> ByMembers(const ZEKDocument& now, const TextScan& scan,
                                       const std::vector<ZJson::sHolder>& holders, const std::string& dev,
                                       const QByteArray& after, const ZJson::sTextChange& change)
{
    const QByteArray& before = now.source;
    const ZJson::sHolder& node = holders[1];
    const sSpan newNode{node.value.start, node.value.limit + change.Shift()};
    const TextScan newScan(after, scan.Base());
    const std::vector<ZJson::sMember> members = newScan.Members(newNode);
    // The node's frame as the writer writes it: its braces, each name as
    // written, a colon before each value, a comma between two members, no
    // name given twice. Each value is then the old one of its name, byte
    // for byte, or read alone below.
    std::set<std::string> seen;
    int at = newNode.start + 1;
    for (const ZJson::sMember& m : members) {
        if (at > newNode.start + 1 && after[at++] != ',')
            return nullptr;
        std::string name;
        if (m.name.start != at || !newScan.String(m.name, name) || !seen.insert(name).second
            || !IsWritten(after, m.name, ZJson::CompactText(Json::Value(name))) || m.value.start != m.name.limit + 1
            || after[m.name.limit] != ':')
            return nullptr;
        at = m.value.limit;
    }
    if (at != newNode.limit - 1)
        return nullptr;
    std::map<std::string, sSpan> old;
    for (const ZJson::sMember& m : node.members) {
        std::string name;
        if (!scan.String(m.name, name))
            return nullptr;
        old[name] = m.value;
    }
    ZEKDocument::AppsMap apps = now.AllApps();
    Json::Value rest = now.Root();
    Json::Value& devNode = rest[dev];
    if (!devNode.isObject())
        return nullptr;
    for (const ZJson::sMember& m : members) {
        std::string name;
        newScan.String(m.name, name);
        const auto was = old.find(name);
        if (was != old.end() && was->second.limit - was->second.start == m.value.limit - m.value.start
            && std::memcmp(before.constData() + was->second.start, after.constData() + m.value.start,
                           size_t(m.value.limit - m.value.start)) == 0)
            continue;   // as it was
        if (name == "Apps" && was != old.end() && scan.IsArray(was->second) && newScan.IsArray(m.value)
            && apps.count(dev)) {
            // The run of entries that changed.
            const ZJson::sTextChange inner = ZJson::Differ(before, was->second, after, m.value);
            if (inner.start <= was->second.start || inner.oldLimit >= was->second.limit)
                return nullptr;   // its brackets changed
            const sChangedRun run = ZJson::Run(ZJson::Holder(scan, was->second), inner);
            Json::Value parsed;
            if (!ReadRun(after, run.after, true, 2, parsed) || (parsed.empty() && !EmptyFits(run, m.value))
                || !ReplaceEntries(apps, dev, run, parsed))
                return nullptr;
            continue;
        }
        Json::Value read;
        if (!ReadRun(after, {m.name.start, m.value.limit}, false, 1, read))
            return nullptr;
        devNode[name].swap(read[name]);
        if (name == "Apps") {
            apps.erase(dev);
            if (ZEKDocument::AppsPtr taken = ZEKDocument::TakeApps(devNode))
                apps[dev] = std::move(taken);
        }
    }
    for (const auto& was : old) {
        if (seen.count(was.first))
            continue;
        devNode.removeMember(was.first);
        if (was.first == "Apps")
            apps.erase(dev);
    }
    return std::make_shared<ZEKDocument>(std::move(rest), std::move(apps));
}

} // namespace

std::shared_ptr<ZEKDocument> Patch(const ZEKDocument& now, const QByteArray& after)
{
    const QByteArray& before = now.source;
    if (before.isEmpty() || now.Changed())
        return nullptr;
    if (after == before)
        return std::make_shared<ZEKDocument>(now);
    const ZJson::sTextChange change = ZJson::Differ(before, after);
    const TextScan scan(before);
    const std::vector<ZJson::sHolder> holders = ZJson::Holders(scan, change);
    if (holders.empty())
        return nullptr;
    // The steps to the holder whose children are replaced: a device's
    // "Apps" array when the change lies in it, else the innermost.
    std::vector<sStep> steps;
    size_t chosen = holders.size() - 1;
    for (size_t i = 1; i <= chosen; ++i) {
        sStep step;
        if (!StepTo(scan, holders[i - 1], holders[i], step))
            return nullptr;
        steps.push_back(step);
        if (i == 2 && scan.IsObject(holders[1].value) && step.name == "Apps" && scan.IsArray(holders[2].value))
            chosen = 2;
    }
    const ZJson::sHolder& holder = holders[chosen];
    const bool array = scan.IsArray(holder.value);
    const sChangedRun run = ZJson::Run(holder, change);
    std::set<std::string> replaced;
    if (!array && !Names(scan, holder, run, true, replaced))
        return nullptr;
    // A device's entries and other members changed: each read alone.
    if (chosen == 1 && replaced.count("Apps") && scan.IsArray(scan.Member(holder.value, "Apps")))
        return ByMembers(now, scan, holders, steps[0].name, after, change);
    Json::Value parsed;
    if (!ReadRun(after, run.after, array, int(chosen), parsed))
        return nullptr;
    if (parsed.empty() && !EmptyFits(run, {holder.value.start, holder.value.limit + change.Shift()}))
        return nullptr;
    if (!array) {
        std::set<std::string> kept;
        if (!Names(scan, holder, run, false, kept))
            return nullptr;
        for (const std::string& name : parsed.getMemberNames()) {
            if (kept.count(name))
                return nullptr;   // a name given twice
        }
    }

    ZEKDocument::AppsMap apps = now.AllApps();
    if (chosen == 2 && steps[1].name == "Apps") {
        if (!ReplaceEntries(apps, steps[0].name, run, parsed))
            return nullptr;
        return std::make_shared<ZEKDocument>(now.Root(), std::move(apps));
    }
    // A change of the nodes without the entries: a copy of them, changed.
    Json::Value rest = now.Root();
    Json::Value* node = &rest;
    for (const sStep& step : steps) {
        if (step.index >= 0 ? !node->isArray() || Json::ArrayIndex(step.index) >= node->size()
                            : !node->isObject() || !node->isMember(step.name))
            return nullptr;
        node = step.index >= 0 ? &(*node)[Json::ArrayIndex(step.index)] : &(*node)[step.name];
    }
    std::set<std::string> named = replaced;
    if (array) {
        if (!node->isArray() || int(node->size()) != run.children)
            return nullptr;
        Json::Value changed(Json::arrayValue);
        for (int i = 0; i < run.first; ++i)
            changed.append(std::move((*node)[Json::ArrayIndex(i)]));
        for (Json::Value& e : parsed)
            changed.append(std::move(e));
        for (int i = run.first + run.count; i < run.children; ++i)
            changed.append(std::move((*node)[Json::ArrayIndex(i)]));
        node->swap(changed);
    } else {
        if (!node->isObject())
            return nullptr;
        for (const std::string& name : replaced)
            node->removeMember(name);
        for (const std::string& name : parsed.getMemberNames()) {
            named.insert(name);
            (*node)[name].swap(parsed[name]);
        }
    }
    // Devices or a device's "Apps" among what changed: their entries again.
    if (chosen == 0 && !array) {
        for (const std::string& dev : named) {
            apps.erase(dev);
            if (!rest.isMember(dev))
                continue;
            if (ZEKDocument::AppsPtr taken = ZEKDocument::TakeApps(rest[dev]))
                apps[dev] = std::move(taken);
        }
    } else if (chosen == 1 && !array && named.count("Apps")) {
        apps.erase(steps[0].name);
        if (ZEKDocument::AppsPtr taken = ZEKDocument::TakeApps(*node))
            apps[steps[0].name] = std::move(taken);
    }
    return std::make_shared<ZEKDocument>(std::move(rest), std::move(apps));
}

} // namespace Drv
