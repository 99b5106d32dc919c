/*
 * Edits a JSON text in place: changes to members are recorded as byte offsets and spliced in
 * later, so the other bytes keep their layout. Both Set overloads end in Place, which files an
 * edit as a replaced value or as a member added before its owner's closing brace. Apply then
 * checks the recorded places against the text and builds the result.
 */
#include "common/base/ZJsonEdit.h"

#include "common/base/ZJsonWrite.h"

#include <algorithm>

namespace ZJson {

bool TextEdits::Set(const Json::Value& owner, const std::string& name, const Json::Value& value)
{
    if (!owner.isObject())
        return false;
    const Json::Value* member = owner.find(name.data(), name.data() + name.size());
    // Offsets here count from where the parsed text began; Apply adds `base` to them.
    const sSpan at = member ? sSpan{int(member->getOffsetStart()), int(member->getOffsetLimit())} : sSpan();
    Place(member ? &at : nullptr, owner.getOffsetLimit() - 1, owner.empty(), name, value);
    return true;
}

bool TextEdits::Set(const TextScan& scan, sSpan owner, const std::string& name, const Json::Value& value)
{
    if (!scan.IsObject(owner))
        return false;
    const sSpan found = scan.Member(owner, name);
    // The scan's spans count from the start of the whole text, so its base comes off to match the
    // other overload.
    const sSpan at{found.start - scan.Base(), found.limit - scan.Base()};
    Place(found.Valid() ? &at : nullptr, owner.limit - 1 - scan.Base(), scan.Empty(owner), name, value);
    return true;
}

void TextEdits::Place(const sSpan* member, ptrdiff_t closing, bool empty, const std::string& name,
                      const Json::Value& value)
{
    const std::string text = CompactText(value);
    if (member) {
        // Keyed by where the old value starts, so a second Set of the same member replaces the
        // first.
        m_replaced[member->start] = {member->limit, text};
        return;
    }
    // Added before the owner's closing brace.
    sAdded& added = m_added[closing];
    added.empty = empty;
    auto same = std::find_if(added.members.begin(), added.members.end(),
                             [&](const std::pair<std::string, std::string>& m) { return m.first == name; });
    if (same != added.members.end())
        same->second = text;
    else
        added.members.emplace_back(name, text);
}

bool TextEdits::Apply(const QByteArray& text, int base, QByteArray& out) const
{
    // Every place, checked first, then filled from the end of the text.
    struct sPlace {
        ptrdiff_t at;
        ptrdiff_t end;
        std::string text;
    };
    std::vector<sPlace> places;
    for (const auto& r : m_replaced) {
        const ptrdiff_t at = base + r.first;
        const ptrdiff_t end = base + r.second.first;
        // A replaced value must span at least one byte and end within the text.
        if (r.first < 0 || at >= end || end > text.size())
            return false;
        places.push_back({at, end, r.second.second});
    }
    for (const auto& a : m_added) {
        const ptrdiff_t at = base + a.first;
        if (a.first < 0 || at >= text.size() || text[int(at)] != '}')
            return false;
        std::string members;
        for (const auto& m : a.second.members) {
            // No comma goes before the first member added to an empty object: `{}` becomes
            // `{"b":2}`, `{"a":1}` becomes `{"a":1,"b":2}`.
            if (!members.empty() || !a.second.empty)
                members += ',';
            members += CompactText(Json::Value(m.first)) + ':' + m.second;
        }
        places.push_back({at, at, members});
    }
    std::sort(places.begin(), places.end(), [](const sPlace& a, const sPlace& b) { return a.at < b.at; });
    for (size_t i = 1; i < places.size(); ++i) {
        // Touching is allowed: in `{"a":1}` the value is [5, 6) and an addition goes in at 6.
        // Replacing both an object and a member inside it fails here.
        if (places[i].at < places[i - 1].end)
            return false;   // places that overlap: not one tree's
    }
    // Put together in one pass: a large text is copied once.
    ptrdiff_t size = text.size();
    for (const sPlace& p : places)
        size += ptrdiff_t(p.text.size()) - (p.end - p.at);
    QByteArray result;
    result.reserve(int(size));
    ptrdiff_t from = 0;
    for (const sPlace& p : places) {
        result.append(text.constData() + from, int(p.at - from));
        result.append(p.text.data(), int(p.text.size()));
        from = p.end;
    }
    result.append(text.constData() + from, int(text.size() - from));
    // `out` changes only here, so a refused edit leaves it as it was.
    out.swap(result);
    return true;
}

} // namespace ZJson
