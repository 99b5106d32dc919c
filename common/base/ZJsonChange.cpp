#include "common/base/ZJsonChange.h"

#include <algorithm>
#include <cstring>

namespace ZJson {

namespace {

// Bytes the two texts share at the front, and at the back without reaching
// into those.
std::pair<int, int> Shared(const QByteArray& a, const QByteArray& b)
{
    const int shorter = std::min(a.size(), b.size());
    const auto front = std::mismatch(a.constData(), a.constData() + shorter, b.constData());
    const int head = int(front.first - a.constData());
    // From the back a block at a time, then byte by byte in the block that differs.
    constexpr int kBlock = 4096;
    const char* const aEnd = a.constData() + a.size();
    const char* const bEnd = b.constData() + b.size();
    int tail = 0;
    while (shorter - head - tail >= kBlock
           && std::memcmp(aEnd - tail - kBlock, bEnd - tail - kBlock, kBlock) == 0)
        tail += kBlock;
    while (tail < shorter - head && aEnd[-1 - tail] == bEnd[-1 - tail])
        ++tail;
    return {head, tail};
}

} // namespace

sChangedObject ChangedObject(const QByteArray& before, int base, const QByteArray& after)
{
    sChangedObject changed;
    if (before == after)
        return changed;
    const std::pair<int, int> shared = Shared(before, after);
    // What differs lies in [from, to) of `before`; an object holds it when
    // its first and last bytes lie outside.
    const int from = shared.first;
    const int to = before.size() - shared.second;
    const auto holds = [&](sSpan v) { return v.start < from && to < v.limit; };
    const TextScan scan(before, base);
    sSpan at = scan.Root();
    if (at.start < base || !holds(at))
        return changed;
    changed.found = true;
    changed.before = at;
    // Down through members and elements while one holds the change; the
    // last object met is the innermost.
    std::vector<sStep> path;
    for (bool deeper = true; deeper;) {
        deeper = false;
        if (scan.IsObject(at)) {
            scan.ForMembers(at, [&](sSpan name, sSpan value) {
                if (value.limit <= from)
                    return false;
                std::string text;
                if (holds(value) && (scan.IsObject(value) || scan.IsArray(value)) && scan.String(name, text)) {
                    path.push_back({text, -1});
                    at = value;
                    deeper = true;
                }
                return true;
            });
        } else {
            const std::vector<sSpan> elements = scan.Elements(at);
            const auto element = std::find_if(elements.begin(), elements.end(),
                                              [&](sSpan v) { return v.limit > from; });
            if (element != elements.end() && holds(*element)
                && (scan.IsObject(*element) || scan.IsArray(*element))) {
                path.push_back({std::string(), int(element - elements.begin())});
                at = *element;
                deeper = true;
            }
        }
        if (deeper && scan.IsObject(at)) {
            changed.path = path;
            changed.before = at;
        }
    }
    const int grown = after.size() - before.size();
    changed.after = {changed.before.start, changed.before.limit + grown};
    return changed;
}

} // namespace ZJson
