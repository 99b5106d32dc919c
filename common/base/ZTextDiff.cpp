/*
 * Narrows the difference between two texts to one byte range and finds the values of the old text
 * that enclose it. Differ yields the range, Holders descends from the root through nested objects
 * and arrays, and ChangedObject joins the two to name the innermost enclosing object and the path
 * to it. Run widens the range to whole children of one holder. Only the old text is scanned;
 * positions in the new one are computed by shifting old ones, by delta before the change and by
 * Shift() after it.
 */
#include "common/base/ZTextDiff.h"

#include <algorithm>
#include <cstring>

namespace ZJson {

namespace {

bool Within(sSpan holder, const sTextChange& change)
{
    // Strict on both sides, so the opening bracket at start and the closing one at limit - 1 stay
    // outside the change.
    return holder.start < change.start && change.oldLimit < holder.limit;
}

} // namespace

sHolder Holder(const TextScan& scan, sSpan value, int place)
{
    sHolder h;
    h.value = value;
    h.place = place;
    if (scan.IsArray(value)) {
        h.children = scan.Elements(value);
        return h;
    }
    h.members = scan.Members(value);
    h.children.reserve(h.members.size());
    // A child spans name, colon and value, so a change inside a member's name still falls within
    // that child.
    for (const sMember& m : h.members)
        h.children.push_back({m.name.start, m.value.limit});
    return h;
}

namespace {

// The value of a holder's child `i`.
sSpan ValueOf(const sHolder& h, size_t i) { return h.members.empty() ? h.children[i] : h.members[i].value; }

} // namespace

sTextChange Differ(const QByteArray& before, const QByteArray& after)
{
    return Differ(before, {0, before.size()}, after, {0, after.size()});
}

sTextChange Differ(const QByteArray& before, sSpan was, const QByteArray& after, sSpan now)
{
    const int shorter = std::min(was.limit - was.start, now.limit - now.start);
    const char* a = before.constData() + was.start;
    const char* b = after.constData() + now.start;
    const int start = int(std::mismatch(a, a + shorter, b).first - a);
    // From the back a block at a time, then byte by byte in the block that differs.
    constexpr int kBlock = 4096;
    const char* aEnd = before.constData() + was.limit;
    const char* bEnd = after.constData() + now.limit;
    int end = 0;
    // The common end may use only what the common start left over. For {"a":11} and {"a":111} the
    // start takes 7 bytes and the end just the brace, giving start 7, oldLimit 7, newLimit 8;
    // without the bound the end would run back over the digits and oldLimit would fall below
    // start.
    while (shorter - start - end >= kBlock && std::memcmp(aEnd - end - kBlock, bEnd - end - kBlock, kBlock) == 0)
        end += kBlock;
    while (end < shorter - start && aEnd[-1 - end] == bEnd[-1 - end])
        ++end;
    return {was.start + start, was.limit - end, now.limit - end, now.start - was.start};
}

std::vector<sHolder> Holders(const TextScan& before, const sTextChange& change)
{
    std::vector<sHolder> holders;
    const sSpan root = before.Root();
    if (!root.Valid() || !Within(root, change))
        return holders;
    holders.push_back(Holder(before, root, -1));
    for (;;) {
        const sHolder& h = holders.back();
        // Children lie in order: the first that ends past the change's start.
        auto it = std::lower_bound(h.children.begin(), h.children.end(), change.start,
                                   [](sSpan c, int start) { return c.limit <= start; });
        if (it == h.children.end())
            break;
        const size_t i = size_t(it - h.children.begin());
        const sSpan v = ValueOf(h, i);
        // A plain value, or one whose brackets the change touches, cannot hold it, so the descent
        // stops at the holder above.
        if (!(before.IsObject(v) || before.IsArray(v)) || !Within(v, change))
            break;
        // The push may move the vector's elements and leave h dangling; v and i are copies, and h
        // is not used again.
        holders.push_back(Holder(before, v, int(i)));
    }
    return holders;
}

sChangedRun Run(const sHolder& h, const sTextChange& change)
{
    const sSpan holder = h.value;
    const std::vector<sSpan>& children = h.children;
    const int n = int(children.size());
    // The last child that starts by the change, the first that ends past it.
    int first = 0;
    while (first + 1 < n && children[size_t(first) + 1].start <= change.start)
        ++first;
    const bool before0 = n == 0 || children[size_t(first)].start > change.start;
    // A child that ends exactly where the change ends belongs to the run. In {"a":11} turned into
    // {"a":111} the member [1, 7) is taken, and its new bytes are [1, 8).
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
        // No child reaches the end of the change, so the run extends to the closing bracket. An
        // empty holder comes here too, with count 0 and everything between its brackets.
        run.before.limit = holder.limit - 1;
        run.count = n - run.first;
    }
    run.after = {run.before.start + change.delta, run.before.limit + change.Shift()};
    return run;
}

sChangedObject ChangedObject(const QByteArray& before, int base, const QByteArray& after)
{
    sChangedObject changed;
    if (before == after)
        return changed;
    const TextScan scan(before, base);
    const sTextChange change = Differ(before, after);
    const std::vector<sHolder> holders = Holders(scan, change);
    // The innermost object among them (the root is one).
    size_t inner = holders.size();
    while (inner > 0 && !scan.IsObject(holders[inner - 1].value))
        --inner;
    if (inner == 0)
        return changed;
    // Each holder's place is its position in the one above, so the steps come out in order from
    // the root. A change of the 1 in {"a":[{"b":1}]} gives name a, then index 0.
    for (size_t i = 1; i < inner; ++i) {
        const sHolder& owner = holders[i - 1];
        const size_t place = size_t(holders[i].place);
        sStep step;
        if (scan.IsArray(owner.value))
            step.index = int(place);
        else if (!scan.String(owner.members[place].name, step.name))
            return changed;
        changed.path.push_back(step);
    }
    changed.found = true;
    changed.before = holders[inner - 1].value;
    changed.after = {changed.before.start, changed.before.limit + change.Shift()};
    return changed;
}

} // namespace ZJson
