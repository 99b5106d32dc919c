// The reports of one tablet waiting for its read thread, oldest first.
//
// The queue never holds more than its bound. When it is full, one pass makes
// room for a quarter of the bound, so each report pays a fixed share of it
// and no scan grows with the queue. What goes, oldest first, in this order:
// pen samples (and repeated key or touch reports) between the first and the
// last of a run in the same state; reports that hold no state (dial, strip
// and wheel steps, reports the parser ignores); complete press-and-release
// pairs (a change and the report that returns to the state before it, with
// the samples between them); and only when all that is not enough, the
// oldest reports that are not the last of their kind. The last report of
// each kind, and so the last state, always stays, and what stays keeps its
// order. Not locked: its owner guards it.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class ZReportQueue {
public:
    // `offset`: where the report starts in each queued item (Bluetooth
    // packets carry one byte before it).
    explicit ZReportQueue(int bound, int offset = 0);

    void Push(const QByteArray& item);
    bool Pop(QByteArray& item);
    bool Empty() const { return m_items.empty(); }
    int Size() const { return int(m_items.size()); }
    // Forgets the reports and the state the read thread last took.
    void Clear();

    // What a report changes, for comparing neighbours: equal for two reports
    // whose only difference is where the pen is (or which repeat a key's state).
    struct sState {
        uint64_t key = 0;
        uint8_t kind = 0;    // reports of one kind change one state
        bool run = false;    // may go from within a run of equal keys
        bool spare = false;  // holds no state: may go when nothing else can
    };
    static sState StateOf(const uint8_t* report, int length);
    static constexpr int kKinds = 7;

private:
    struct sItem {
        QByteArray bytes;
        sState state;
    };
    bool SameRun(const sItem& a, const sItem& b) const;
    // Drops the marked items, keeping the order of the others.
    void Sweep(const std::vector<bool>& drop);
    void MakeRoom();
    int DropRunSamples(int need);
    int DropSpares(int need);
    int DropPairs(int need);
    int DropOlderStates(int need);

    const int m_bound;
    const int m_offset;
    std::deque<sItem> m_items;
    // Per kind: the state of the report the read thread took last.
    std::array<uint64_t, kKinds> m_taken{};
    std::array<bool, kKinds> m_hasTaken{};
};
