// The thread that writes the driver's changes to the settings file, in
// their order, so that a tablet's read thread never waits for the file or
// for another program; and the two locks of the file that a load and a
// write take.
#pragma once

#include "common/bus/ZWorker.h"
#include "driver/cfg/ZEKChange.h"

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <vector>

class ZLockObj;

namespace Drv {

// How long the driver waits for its own lock of the file (a load, a write).
constexpr int kOwnLockWaitMs = 5000;

// The driver's own lock of the file, while it is read or written, and the
// configuration application's lock of the same file (a writer that
// re-reads, changes and writes the file holds it throughout): each opened
// on first use, or again when opening failed before.
ZLockObj& OwnLock();
ZLockObj& StoreLock();
// Opens both again; closes both (a test's folder leaves none behind).
void OpenLocks();
void CloseLocks();

// For each batch the file is read again and only the changed members change
// in its text, found there without a tree of the file (EditText); it goes
// back atomically under the configuration application's lock of the store
// and the driver's own lock of the file, when it is still the text read; a
// file that cannot be read whole is kept aside and not written, and one
// that holds every change already is not written again. A batch that met a
// text the driver did not know (not its last load's nor its last write's)
// loads it afterwards: the driver then acts on what the file holds.
class FileWriter {
public:
    static FileWriter& Instance();
    ~FileWriter();

    void Post(sChange change);
    // The changes not yet written, in order: a load takes them into what it
    // read (under the driver's own lock, so none is written meanwhile).
    std::vector<sChange> Unwritten();
    // A text of the settings file that reads whole: the next batch that
    // reads the same bytes does not judge them again.
    void Know(const QByteArray& text);
    bool WaitIdle(int limitMs);
    // Waits up to `limitMs` for the changes to be written; what is left is
    // given up with a log line. Later changes are not written.
    void Finish(int limitMs);

private:
    FileWriter() = default;

    void WriteNext();
    static bool AnnouncedLater(const std::vector<sChange>& batch, const std::vector<bool>& landed, size_t i);
    QByteArray Known();
    QString Whats(const std::vector<sChange>& batch) const;
    bool TakeStoreLock(const std::vector<sChange>& batch);
    std::vector<bool> Write(const std::vector<sChange>& batch);
    bool Changed(const std::vector<sChange>& batch, const QString& path, QByteArray& text, std::vector<bool>& applied);

    std::deque<sChange> m_pending;   // the front ones may be being written (m_worker's lock)
    QByteArray m_read;               // the file as the batch being written read it
    bool m_metUnknown = false;       // the batch read a text not known (the writer's thread)
    uint64_t m_loadsAtRead = 0;      // ZEKConfig::Loads() once it was read
    QByteArray m_known;              // a text of the file known whole (m_worker's lock)
    ZWorker m_worker{[this] { return !m_pending.empty(); }, [this] { WriteNext(); }};
};

} // namespace Drv
