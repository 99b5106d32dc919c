#include "driver/transport/ZReportQueue.h"

#include "driver/tablet/TabletReport.h"

#include <algorithm>
#include <cstring>

using namespace Drv;

namespace {

uint64_t ReportKey(emReportKind kind, uint32_t type, uint32_t pen, uint32_t flags, uint32_t bits)
{
    return uint64_t(kind) << 56 | uint64_t(type & 0xFF) << 48 | uint64_t(pen & 0xFF) << 40
        | uint64_t(flags & 0xFF) << 32 | bits;
}

// Reports of one kind change one state; the pen's samples and its leaving
// are one kind.
uint8_t KindOf(emReportKind kind)
{
    switch (kind) {
    case emReportKind::Pen:
    case emReportKind::PenLeaves: return 0;
    case emReportKind::Absolute: return 1;
    case emReportKind::Keys: return 2;
    case emReportKind::Touch: return 3;
    case emReportKind::TouchKeys: return 4;
    case emReportKind::CombPart: return 5;
    case emReportKind::Dropped:
    case emReportKind::Dial:
    case emReportKind::Slider:
    case emReportKind::Wheel: break;
    }
    return 6;
}

constexpr size_t kNone = size_t(-1);

} // namespace

ZReportQueue::ZReportQueue(int bound, int offset)
    // Room for the last report of every kind and more.
    : m_bound(std::max(bound, 4 * kKinds)), m_offset(offset)
{
}

ZReportQueue::sState ZReportQueue::StateOf(const uint8_t* report, int length)
{
    const sTabletReport r = DecodeReport(report, length);
    sState s;
    s.kind = KindOf(r.kind);
    switch (r.kind) {
    case emReportKind::Pen: {
        // The parser acts on the type (hover, contact, button, eraser), the
        // pen, whether there is pressure, and skips samples that are all zero.
        const sPtFromTablet& p = r.pt;
        const bool zero = p.x == 0 && p.y == 0 && p.pressure == 0 && p.tiltX == 0 && p.tiltY == 0;
        s.key = ReportKey(r.kind, r.type, uint32_t(r.penId), (p.pressure > 0 ? 1u : 0u) | (zero ? 2u : 0u), 0);
        s.run = true;
        break;
    }
    case emReportKind::Absolute: {
        const bool zero = r.pt.x == 0 && r.pt.y == 0 && !r.contact;
        s.key = ReportKey(r.kind, r.type, 0, (r.contact ? 1u : 0u) | (zero ? 2u : 0u), 0);
        s.run = true;
        break;
    }
    case emReportKind::PenLeaves:
    case emReportKind::Keys:
    case emReportKind::Touch:
    case emReportKind::TouchKeys:
        s.key = ReportKey(r.kind, r.type, 0, 0, r.bits);
        s.run = true;
        break;
    case emReportKind::Dropped:
    case emReportKind::Dial:
    case emReportKind::Slider:
    case emReportKind::Wheel:
        // Steps and noise: nothing is held down by them.
        s.key = ReportKey(r.kind, r.type, 0, 0, 0);
        s.spare = true;
        break;
    case emReportKind::CombPart:
        // One part of a message: the message needs them all.
        s.key = ReportKey(r.kind, r.type, 0, 0, 0);
        break;
    }
    return s;
}

void ZReportQueue::Push(const QByteArray& item)
{
    sItem in;
    in.bytes = item;
    if (item.size() > m_offset) {
        uint8_t report[64] = {};
        const int length = std::min(int(sizeof(report)), item.size() - m_offset);
        std::memcpy(report, item.constData() + m_offset, size_t(length));
        if (m_offset > 0)
            report[0] = 8;   // as the reader hands it on
        in.state = StateOf(report, length);
    } else {
        in.state.spare = true;
        in.state.kind = KindOf(emReportKind::Dropped);
    }
    if (Size() >= m_bound)
        MakeRoom();
    m_items.push_back(std::move(in));
}

bool ZReportQueue::Pop(QByteArray& item)
{
    if (m_items.empty())
        return false;
    const sState& state = m_items.front().state;
    m_taken[state.kind] = state.key;
    m_hasTaken[state.kind] = true;
    item = std::move(m_items.front().bytes);
    m_items.pop_front();
    return true;
}

void ZReportQueue::Clear()
{
    m_items.clear();
    m_hasTaken.fill(false);
}

bool ZReportQueue::SameRun(const sItem& a, const sItem& b) const
{
    return a.state.run && b.state.run && a.state.key == b.state.key;
}

void ZReportQueue::Sweep(const std::vector<bool>& drop)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (drop[i])
            continue;
        if (kept != i)
            m_items[kept] = std::move(m_items[i]);
        ++kept;
    }
    m_items.resize(kept);
}

void ZReportQueue::MakeRoom()
{
    int need = Size() - (m_bound - m_bound / 4);
    if (need > 0)
        need -= DropRunSamples(need);
    if (need > 0)
        need -= DropSpares(need);
    if (need > 0)
        need -= DropPairs(need);
    if (need > 0)
        DropOlderStates(need);
}

int ZReportQueue::DropRunSamples(int need)
{
    // A sample inside a run: the run keeps its first report (the change)
    // and its last (where the state ends).
    std::vector<bool> drop(m_items.size(), false);
    int dropped = 0;
    size_t kept = kNone;
    for (size_t i = 0; i < m_items.size() && dropped < need; ++i) {
        if (kept != kNone && i + 1 < m_items.size() && SameRun(m_items[kept], m_items[i])
            && SameRun(m_items[i], m_items[i + 1])) {
            drop[i] = true;
            ++dropped;
            continue;
        }
        kept = i;
    }
    Sweep(drop);
    return dropped;
}

int ZReportQueue::DropSpares(int need)
{
    std::vector<bool> drop(m_items.size(), false);
    int dropped = 0;
    for (size_t i = 0; i < m_items.size() && dropped < need; ++i) {
        if (m_items[i].state.spare) {
            drop[i] = true;
            ++dropped;
        }
    }
    Sweep(drop);
    return dropped;
}

int ZReportQueue::DropPairs(int need)
{
    // Per kind, the states on the way from the one last taken: each level a
    // run of reports in one state. A report that returns to the state below
    // the top level completes a pair: the level and that report go.
    struct sLevel {
        uint64_t key;
        size_t from;   // its reports: members[from..]
    };
    std::array<std::vector<sLevel>, kKinds> levels;
    std::array<std::vector<size_t>, kKinds> members;
    std::array<size_t, kKinds> last;
    last.fill(kNone);
    for (size_t i = 0; i < m_items.size(); ++i)
        last[m_items[i].state.kind] = i;

    std::vector<bool> drop(m_items.size(), false);
    int dropped = 0;
    for (size_t i = 0; i < m_items.size() && dropped < need; ++i) {
        const sState& s = m_items[i].state;
        if (s.spare || s.kind == KindOf(emReportKind::CombPart))
            continue;   // no state of their own; a message needs all its parts
        std::vector<sLevel>& level = levels[s.kind];
        std::vector<size_t>& member = members[s.kind];
        if (!level.empty() && level.back().key == s.key) {
            member.push_back(i);
            continue;
        }
        const bool known = level.size() >= 2 || (level.size() == 1 && m_hasTaken[s.kind]);
        const uint64_t before = level.size() >= 2 ? level[level.size() - 2].key : m_taken[s.kind];
        // The last report of a kind stays: it is where the state ends.
        if (known && !level.empty() && s.key == before && i != last[s.kind]) {
            for (size_t m = level.back().from; m < member.size(); ++m)
                drop[member[m]] = true;
            dropped += int(member.size() - level.back().from) + 1;
            drop[i] = true;
            member.resize(level.back().from);
            level.pop_back();
            continue;
        }
        level.push_back({s.key, member.size()});
        member.push_back(i);
    }
    Sweep(drop);
    return dropped;
}

int ZReportQueue::DropOlderStates(int need)
{
    std::array<size_t, kKinds> last;
    last.fill(kNone);
    for (size_t i = 0; i < m_items.size(); ++i)
        last[m_items[i].state.kind] = i;
    std::vector<bool> drop(m_items.size(), false);
    int dropped = 0;
    for (size_t i = 0; i < m_items.size() && dropped < need; ++i) {
        if (i != last[m_items[i].state.kind]) {
            drop[i] = true;
            ++dropped;
        }
    }
    Sweep(drop);
    return dropped;
}
