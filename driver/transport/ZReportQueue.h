// The reports of one tablet waiting for its read thread, oldest first.
//
// Beyond its bound the queue makes room without losing what a report
// changes: pen samples (and repeated key or touch reports) between the first
// and the last of a run in the same state go first, then reports that hold
// no state (dial, strip and wheel steps, reports the parser ignores). A
// report that presses or releases a button, key or contact is never dropped:
// when nothing else can go, the queue grows past its bound. Not locked: its
// owner guards it.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <deque>

class ZReportQueue {
public:
    // `offset`: where the report starts in each queued item (Bluetooth
    // packets carry one byte before it).
    explicit ZReportQueue(int bound, int offset = 0) : m_bound(bound), m_offset(offset) {}

    void Push(const QByteArray& item);
    bool Pop(QByteArray& item);
    bool Empty() const { return m_items.empty(); }
    int Size() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }

    // What a report changes, for comparing neighbours: equal for two reports
    // whose only difference is where the pen is (or which repeat a key's state).
    struct sState {
        uint64_t key = 0;
        bool run = false;    // may go from within a run of equal keys
        bool spare = false;  // holds no state: may go when nothing else can
    };
    static sState StateOf(const uint8_t* report, int length);

private:
    struct sItem {
        QByteArray bytes;
        sState state;
    };
    bool SameRun(size_t a, size_t b) const;
    void MakeRoom();

    const int m_bound;
    const int m_offset;
    std::deque<sItem> m_items;
};
