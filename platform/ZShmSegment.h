// A shared-memory segment found by the same file name QSharedMemory gives it,
// but without the system semaphore QSharedMemory ties to it: callers
// serialise with a lock of their own (for example a ZFileLock beside the
// segment). Key files lie in a folder private to the user, and only segments
// of this user that no other user may open count: one made by anybody else
// under the same key is never attached. The key file of a segment made here
// records its maker, "<pid> <start time>\n" (Platform::ProcessStartTime):
// what tells the maker from a later process that got its id.
#pragma once

#include <QString>
#include <QtGlobal>

class ZShmSegment {
public:
    ZShmSegment() = default;
    explicit ZShmSegment(const QString& nativeKey) : m_nativeKey(nativeKey) {}
    ~ZShmSegment();   // detaches
    ZShmSegment(const ZShmSegment&) = delete;
    ZShmSegment& operator=(const ZShmSegment&) = delete;

    // The native key of `key`: a file in KeyFolder() named as QSharedMemory
    // names it (at most kMaxKeyLetters of the key's letters, then the key's
    // hash), so that the name of the file and of a guard beside it always
    // fit. Empty when there is no usable folder.
    static QString NativeKeyOf(const QString& key);
    // The folder of this user's key and guard files: Platform::PrivateFolder
    // (mode 0700, the user's own). Empty, with a warning, when there is no
    // usable one.
    static QString KeyFolder();
    static constexpr int kMaxKeyLetters = 64;
    // Bytes of the longest native key's file name: the prefix, the letters
    // kept and the hash.
    static constexpr int kMaxNameLength = 18 + kMaxKeyLetters + 40;

    void SetNativeKey(const QString& nativeKey);   // detaches first
    QString NativeKey() const { return m_nativeKey; }

    // Creates a zeroed segment private to this user (0600), attaches it and
    // records this process as its maker; false when one exists already
    // (AlreadyExists() then tells) or on error.
    // A segment of another user under the key is left alone: ours is made
    // under another key file.
    bool Create(int size);
    // Read-write; false for a segment that is not this user's alone.
    bool Attach();
    // Detaches; the last detach removes the segment and its key file.
    void Detach();
    // Removes the attached segment at once, whoever else holds it (they keep
    // their mapping until they detach, but nobody finds it by its key any
    // more), with its key file, and detaches.
    void Remove();
    // Whether the key still names the attached segment: false once it was
    // removed, and when another segment has taken the key since.
    bool IsCurrent() const;
    // The attached segment as the system sees it now (one look, by its id).
    struct State {
        unsigned attachCount = 0;
        qint64 creatorPid = 0;
        bool removed = false;   // removed while attached: nobody finds it any more
    };
    bool GetState(State& state) const;
    // The start time of the process that made the attached segment, as its
    // key file recorded it at the making; 0 when the file records no maker
    // of this segment (one made by a program that keeps no record).
    quint64 MakerStart() const;
    // True while a segment of this key exists, attached or not.
    bool Exists() const;

    bool IsAttached() const { return m_data != nullptr; }
    // The system's id of the attached segment (-1 when none): a segment made
    // again under the same key has another.
    int Id() const { return m_data ? m_id : -1; }
    unsigned char* Data() const { return m_data; }
    int Size() const { return m_size; }
    // Attachments of the segment over all processes, this one included.
    unsigned AttachCount() const;
    bool AlreadyExists() const { return m_exists; }

    // The program ends without its exits (a second request to end): every
    // segment this process has attached and nobody else holds is removed
    // with its key file and its guard file (each only while it is still the
    // file it was at the attach), as the last detach would; one marked by
    // RemoveWithThisProcess also while others hold it, as Remove would.
    // System calls only: safe in a signal handler.
    static void RemoveAtSuddenEnd();
    // The attached segment is its owner's to remove as it ends (a mailbox):
    // RemoveAtSuddenEnd removes it whoever else holds it.
    void RemoveWithThisProcess();
    QString ErrorString() const { return m_error; }

private:
    QString m_nativeKey;
    unsigned char* m_data = nullptr;
    int m_size = 0;
    int m_id = -1;
    bool m_exists = false;
    QString m_error;
};
