// A shared-memory segment found by the same name QSharedMemory gives it, but
// without the system semaphore QSharedMemory ties to it: callers serialise
// with a lock of their own (for example a ZFileLock beside the segment).
#pragma once

#include <QString>

class ZShmSegment {
public:
    ZShmSegment() = default;
    explicit ZShmSegment(const QString& nativeKey) : m_nativeKey(nativeKey) {}
    ~ZShmSegment();   // detaches
    ZShmSegment(const ZShmSegment&) = delete;
    ZShmSegment& operator=(const ZShmSegment&) = delete;

    // The native key QSharedMemory derives from `key` (its file in the
    // temporary folder), so programs that use QSharedMemory meet us.
    static QString NativeKeyOf(const QString& key);

    void SetNativeKey(const QString& nativeKey);   // detaches first
    QString NativeKey() const { return m_nativeKey; }

    // Creates a zeroed segment private to this user (0600) and attaches it;
    // false when one exists already (AlreadyExists() then tells) or on error.
    bool Create(int size);
    bool Attach();   // read-write
    // Detaches; the last detach removes the segment and its key file.
    void Detach();
    // True while a segment of this key exists, attached or not.
    bool Exists() const;

    bool IsAttached() const { return m_data != nullptr; }
    unsigned char* Data() const { return m_data; }
    int Size() const { return m_size; }
    // Attachments of the segment over all processes, this one included.
    unsigned AttachCount() const;
    bool AlreadyExists() const { return m_exists; }
    QString ErrorString() const { return m_error; }

private:
    QString m_nativeKey;
    unsigned char* m_data = nullptr;
    int m_size = 0;
    int m_id = -1;
    bool m_exists = false;
    QString m_error;
};
