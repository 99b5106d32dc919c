#include "common/base/ZTextDiff.h"

#include <algorithm>

namespace ZJson {

namespace {

// The children of a holder: each member from its name to the end of its
// value, or each element.
std::vector<sSpan> Children(const TextScan& scan, sSpan holder, std::vector<sSpan>* values = nullptr)
{
    if (scan.IsArray(holder)) {
        std::vector<sSpan> elements = scan.Elements(holder);
        if (values)
            *values = elements;
        return elements;
    }
    std::vector<sSpan> children;
    for (const sMember& m : scan.Members(holder)) {
        children.push_back({m.name.start, m.value.limit});
        if (values)
            values->push_back(m.value);
    }
    return children;
}

bool Within(sSpan holder, const sTextChange& change)
{
    return holder.start < change.start && change.oldLimit < holder.limit;
}

} // namespace

sTextChange Differ(const QByteArray& before, const QByteArray& after)
{
    const int shorter = std::min(before.size(), after.size());
    const char* a = before.constData();
    const char* b = after.constData();
    int start = 0;
    while (start < shorter && a[start] == b[start])
        ++start;
    int end = 0;
    while (end < shorter - start && a[before.size() - 1 - end] == b[after.size() - 1 - end])
        ++end;
    return {start, before.size() - end, after.size() - end};
}

std::vector<sSpan> Holders(const TextScan& before, const sTextChange& change)
{
    std::vector<sSpan> holders;
    sSpan at = before.Root();
    while (at.Valid() && Within(at, change)) {
        holders.push_back(at);
        std::vector<sSpan> values;
        Children(before, at, &values);
        // Children lie in order: the first that ends past the change's start.
        auto it = std::lower_bound(values.begin(), values.end(), change.start,
                                   [](sSpan v, int start) { return v.limit <= start; });
        at = it != values.end() && (before.IsObject(*it) || before.IsArray(*it)) ? *it : sSpan();
    }
    return holders;
}

sChangedRun Run(const TextScan& before, sSpan holder, const sTextChange& change)
{
    const std::vector<sSpan> children = Children(before, holder);
    const int n = int(children.size());
    // The last child that starts by the change, the first that ends past it.
    int first = 0;
    while (first + 1 < n && children[size_t(first) + 1].start <= change.start)
        ++first;
    const bool before0 = n == 0 || children[size_t(first)].start > change.start;
    int last = first;
    while (last < n && children[size_t(last)].limit < change.oldLimit)
        ++last;
    sChangedRun run;
    run.children = n;
    run.first = before0 ? 0 : first;
    run.before.start = before0 ? holder.start + 1 : children[size_t(first)].start;
    if (last < n) {
        run.before.limit = children[size_t(last)].limit;
        run.count = last - run.first + 1;
    } else {
        run.before.limit = holder.limit - 1;
        run.count = n - run.first;
    }
    run.after = {run.before.start, run.before.limit + change.Shift()};
    return run;
}

} // namespace ZJson
