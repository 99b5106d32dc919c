#include "driver/cfg/ZEKChange.h"

#include "common/base/ZJsonEdit.h"
#include "common/base/ZJsonRead.h"
#include "common/base/ZJsonScan.h"
#include "common/base/ZJsonWrite.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/EKGroups.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <tuple>

namespace Drv {

namespace {

using ZJson::sSpan;
using ZJson::TextScan;

// The change made to its node.
bool ApplyTo(const sChange& change, Json::Value& node)
{
    if (change.IsDial()) {
        if (!DriverMembers::Dial(node, change.group, change.mkey))
            return false;
        for (const auto& m : change.members)
            DriverMembers::SetDialGroup(node, change.group, DriverMembers::DialName(change.mkey), m.second);
        return true;
    }
    for (const auto& m : change.members)
        node[m.first] = m.second;
    return true;
}

// Whether an application entry has the name of the change's entry; its
// rank is counted among those that have.
bool IsEntryOf(const sChange& change, const Json::Value& entry)
{
    return entry.isObject() && DriverMembers::EntryName(entry) == change.entryPath.toStdString();
}

// The change's node in a tree of the file; null when missing.
Json::Value* NodeIn(const sChange& change, Json::Value& root)
{
    const Json::Value& dev = ZJson::Member(root, change.dev.toStdString().c_str());
    if (!dev.isObject())
        return nullptr;
    if (!change.entry)
        return &root[change.dev.toStdString()];
    const Json::Value& apps = ZJson::Member(dev, "Apps");
    if (!apps.isArray())
        return nullptr;
    int rank = 0;
    for (const Json::Value& e : apps) {
        if (IsEntryOf(change, e) && rank++ == change.entryRank)
            return const_cast<Json::Value*>(&e);
    }
    return nullptr;
}

// The same in a scan of a text of the file; none when missing.
sSpan NodeIn(const sChange& change, const TextScan& scan)
{
    const sSpan dev = scan.Member(scan.Root(), change.dev.toStdString());
    if (!scan.IsObject(dev) || !change.entry)
        return scan.IsObject(dev) ? dev : sSpan();
    int rank = 0;
    for (const sSpan e : scan.Elements(scan.Member(dev, "Apps"))) {
        if (!scan.IsObject(e))
            continue;
        // The entry as far as its path tells.
        Json::Value entry(Json::objectValue);
        const sSpan path = scan.Member(e, "AppPath");
        std::string text;
        if (path.Valid())
            entry["AppPath"] = scan.String(path, text) ? Json::Value(text) : scan.Read(path);
        if (IsEntryOf(change, entry) && rank++ == change.entryRank)
            return e;
    }
    return sSpan();
}

// What of its node a change reads and writes, taken from the text into
// `part` (what is there already stays): its members; for a dial, the flat
// key maps a key group is made of and the key group it steps in.
void Take(const TextScan& scan, sSpan node, const sChange& change, Json::Value& part)
{
    const auto take = [&](Json::Value& into, sSpan owner, const std::string& name) {
        const sSpan member = scan.Member(owner, name);
        if (member.Valid() && !into.isMember(name))
            into[name] = scan.Read(member);
    };
    if (!change.IsDial()) {
        for (const auto& m : change.members)
            take(part, node, m.first);
        return;
    }
    for (const char* map : EKGroups::kMaps)
        take(part, node, map);
    const sSpan groups = scan.Member(node, "KeyGroup");
    if (!scan.IsObject(groups)) {
        take(part, node, "KeyGroup");
        return;
    }
    if (!part.isMember("KeyGroup"))
        part["KeyGroup"] = Json::Value(Json::objectValue);
    take(part["KeyGroup"], groups, change.group);
}

// Edits that make object `owner` of the text, read as `before`, hold
// `after`: each member that differs at its place (those named in `order`
// first, in that order), objects in both entered.
bool Differ(const TextScan& scan, sSpan owner, const Json::Value& before, const Json::Value& after,
            const std::vector<std::string>& order, ZJson::TextEdits& edits)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const std::string& name : order) {
        if (after.isMember(name) && seen.insert(name).second)
            names.push_back(name);
    }
    for (const std::string& name : after.getMemberNames()) {
        if (seen.insert(name).second)
            names.push_back(name);
    }
    for (const std::string& name : names) {
        const Json::Value& now = after[name];
        const Json::Value* was = before.find(name.data(), name.data() + name.size());
        if (was && *was == now)
            continue;
        const sSpan inner = was && was->isObject() && now.isObject() ? scan.Member(owner, name) : sSpan();
        const bool done = scan.IsObject(inner) ? Differ(scan, inner, *was, now, {}, edits)
                                               : edits.Set(scan, owner, name, now);
        if (!done)
            return false;
    }
    return true;
}

} // namespace

bool Apply(const sChange& change, Json::Value& root)
{
    Json::Value* node = NodeIn(change, root);
    return node && ApplyTo(change, *node);
}

bool EditText(const std::vector<sChange>& changes, const QByteArray& text, std::vector<bool>& applied,
              QByteArray& out)
{
    const TextScan scan(text);
    // Per node: what of it the changes read, from the text, and the same
    // with the changes made, in their order.
    struct sNode {
        sSpan span;
        Json::Value before = Json::Value(Json::objectValue);
        Json::Value after;
        std::vector<std::string> order;
    };
    std::map<int, sNode> nodes;
    std::map<std::tuple<QString, bool, QString, int>, sSpan> found;
    std::vector<sSpan> spans;
    for (const sChange& c : changes) {
        const auto key = std::make_tuple(c.dev, c.entry, c.entryPath, c.entryRank);
        auto it = found.find(key);
        if (it == found.end())
            it = found.emplace(key, NodeIn(c, scan)).first;
        spans.push_back(it->second);
        if (!it->second.Valid())
            continue;
        sNode& node = nodes[it->second.start];
        node.span = it->second;
        Take(scan, node.span, c, node.before);
        for (const auto& m : c.members)
            node.order.push_back(m.first);
    }
    for (auto& n : nodes)
        n.second.after = n.second.before;
    applied.assign(changes.size(), false);
    bool any = false;
    for (size_t i = 0; i < changes.size(); ++i) {
        applied[i] = spans[i].Valid() && ApplyTo(changes[i], nodes[spans[i].start].after);
        any = any || applied[i];
    }
    if (!any)
        return false;
    ZJson::TextEdits edits;
    for (const auto& n : nodes) {
        if (!Differ(scan, n.second.span, n.second.before, n.second.after, n.second.order, edits))
            return false;
    }
    return edits.Apply(text, scan.Base(), out);
}

namespace {
std::atomic<bool> g_wholeForTests{false};
}

void WriteWholeForTests(bool whole) { g_wholeForTests = whole; }

bool WriteText(const std::vector<sChange>& changes, const QByteArray& text, std::vector<bool>& applied,
               QByteArray& out, bool& whole, bool& comments)
{
    whole = false;
    comments = false;
    const bool edited = !g_wholeForTests.load() && EditText(changes, text, applied, out);
    if (edited && std::find(applied.begin(), applied.end(), false) == applied.end())
        return true;
    // A change without its place in the text: whether the tree has one.
    Json::Value root;
    if (!ZGlobal::JsonObjectFromMemory(text, root, 1, nullptr, &comments))
        return false;
    std::vector<bool> inTree(changes.size(), false);
    for (size_t i = 0; i < changes.size(); ++i)
        inTree[i] = Apply(changes[i], root);
    if (edited && inTree == applied)
        return true;
    applied = inTree;
    if (std::find(inTree.begin(), inTree.end(), true) == inTree.end())
        return false;
    out = QByteArray::fromStdString(ZJson::CompactText(root));
    whole = true;
    return true;
}

} // namespace Drv
