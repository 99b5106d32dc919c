#include "driver/transport/ZReportQueue.h"

#include "driver/tablet/TabletReport.h"

#include <algorithm>
#include <cstring>

using namespace Drv;

namespace {

uint64_t Key(emReportKind kind, uint32_t type, uint32_t pen, uint32_t flags, uint32_t bits)
{
    return uint64_t(kind) << 56 | uint64_t(type & 0xFF) << 48 | uint64_t(pen & 0xFF) << 40
        | uint64_t(flags & 0xFF) << 32 | bits;
}

} // namespace

ZReportQueue::sState ZReportQueue::StateOf(const uint8_t* report, int length)
{
    const sTabletReport r = DecodeReport(report, length);
    sState s;
    switch (r.kind) {
    case emReportKind::Pen: {
        // The parser acts on the type (hover, contact, button, eraser), the
        // pen, whether there is pressure, and skips samples that are all zero.
        const sPtFromTablet& p = r.pt;
        const bool zero = p.x == 0 && p.y == 0 && p.pressure == 0 && p.tiltX == 0 && p.tiltY == 0;
        s.key = Key(r.kind, r.type, uint32_t(r.penId), (p.pressure > 0 ? 1u : 0u) | (zero ? 2u : 0u), 0);
        s.run = true;
        break;
    }
    case emReportKind::Absolute: {
        const bool zero = r.pt.x == 0 && r.pt.y == 0 && !r.contact;
        s.key = Key(r.kind, r.type, 0, (r.contact ? 1u : 0u) | (zero ? 2u : 0u), 0);
        s.run = true;
        break;
    }
    case emReportKind::PenLeaves:
    case emReportKind::Keys:
    case emReportKind::Touch:
    case emReportKind::TouchKeys:
        s.key = Key(r.kind, r.type, 0, 0, r.bits);
        s.run = true;
        break;
    case emReportKind::Dropped:
    case emReportKind::Dial:
    case emReportKind::Slider:
    case emReportKind::Wheel:
        // Steps and noise: nothing is held down by them.
        s.key = Key(r.kind, r.type, 0, 0, 0);
        s.spare = true;
        break;
    case emReportKind::CombPart:
        // One part of a message: the message needs them all.
        s.key = Key(r.kind, r.type, 0, 0, 0);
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
    }
    const size_t n = m_items.size();
    if (n >= size_t(m_bound) && n >= 2 && in.state.run && m_items[n - 1].state.key == in.state.key
        && SameRun(n - 2, n - 1)) {
        // The newest sample of a run stands for the one before it.
        m_items.back() = std::move(in);
        return;
    }
    if (n >= size_t(m_bound))
        MakeRoom();
    m_items.push_back(std::move(in));
}

bool ZReportQueue::Pop(QByteArray& item)
{
    if (m_items.empty())
        return false;
    item = std::move(m_items.front().bytes);
    m_items.pop_front();
    return true;
}

bool ZReportQueue::SameRun(size_t a, size_t b) const
{
    return m_items[a].state.run && m_items[b].state.run && m_items[a].state.key == m_items[b].state.key;
}

void ZReportQueue::MakeRoom()
{
    // A sample inside a run: the run keeps its first report (the change)
    // and its last (where the state ends).
    for (size_t i = 1; i + 1 < m_items.size(); ++i) {
        if (SameRun(i - 1, i) && SameRun(i, i + 1)) {
            m_items.erase(m_items.begin() + std::ptrdiff_t(i));
            return;
        }
    }
    const auto spare = std::find_if(m_items.begin(), m_items.end(), [](const sItem& i) { return i.state.spare; });
    if (spare != m_items.end())
        m_items.erase(spare);
}
