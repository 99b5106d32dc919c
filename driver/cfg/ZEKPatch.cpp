#include "driver/cfg/ZEKPatch.h"

#include "common/base/ZJsonRead.h"
#include "common/base/ZTextDiff.h"
#include "common/text/ZStrCoding.h"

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

// The children that the run's new bytes hold, read by the files' rule as
// deep in a text as the holder lies (`depth`: 0 for the root); false when
// they do not read.
bool ReadRun(const QByteArray& after, sSpan bytes, bool array, int depth, Json::Value& out)
{
    const QByteArray part = after.mid(bytes.start, bytes.limit - bytes.start);
    if (part.contains('\0'))
        return false;
    // An array lies in a member of the object above it.
    const int levels = array ? depth - 1 : depth;
    QByteArray text;
    for (int i = 0; i < levels; ++i)
        text += "{\"a\":";
    text += array ? "{\"a\":[" : "{";
    text += part;
    text += array ? "]}" : "}";
    text += QByteArray(levels, '}');
    Json::Value read;
    if (!ZStrCoding::ParseJsonFile(text.constData(), text.constData() + text.size(), read))
        return false;
    Json::Value* at = &read;
    for (int i = 0; i < depth; ++i)
        at = &(*at)["a"];
    out.swap(*at);
    return true;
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

} // namespace

std::shared_ptr<ZEKDocument> Patch(const ZEKDocument& now, const QByteArray& after)
{
    const QByteArray& before = now.source;
    if (before.isEmpty() || now.Changed())
        return nullptr;
    if (after == before)
        return std::make_shared<ZEKDocument>(now);
    const ZJson::sTextChange change = ZJson::Differ(before, after);
    const TextScan scan(before, before.startsWith("\xEF\xBB\xBF") ? 3 : 0);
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
    Json::Value parsed;
    if (!ReadRun(after, run.after, array, int(chosen), parsed))
        return nullptr;
    // Children stay apart by the separators outside the run: some must
    // take its place, unless it was all of them.
    if (parsed.empty() && run.count < run.children)
        return nullptr;
    std::set<std::string> replaced;
    if (!array) {
        std::set<std::string> kept;
        if (!Names(scan, holder, run, false, kept) || !Names(scan, holder, run, true, replaced))
            return nullptr;
        for (const std::string& name : parsed.getMemberNames()) {
            if (kept.count(name))
                return nullptr;   // a name given twice
        }
    }

    ZEKDocument::AppsMap apps = now.AllApps();
    if (chosen == 2 && steps[1].name == "Apps") {
        // Entries replaced: the others are shared.
        const auto old = apps.find(steps[0].name);
        if (old == apps.end() || int(old->second->entries.size()) != run.children)
            return nullptr;
        const std::vector<ZEKDocument::Entry>& was = old->second->entries;
        std::vector<ZEKDocument::Entry> entries;
        entries.reserve(was.size() - size_t(run.count) + parsed.size());
        entries.insert(entries.end(), was.begin(), was.begin() + run.first);
        for (Json::Value& e : parsed)
            entries.push_back(std::make_shared<const Json::Value>(std::move(e)));
        entries.insert(entries.end(), was.begin() + run.first + run.count, was.end());
        old->second = ZEKDocument::Index(std::move(entries));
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
