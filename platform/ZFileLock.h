// Exclusive lock on a file. The kernel releases it when its holder ends, so a
// process that dies holding it never leaves it taken. Each object opens the
// file on its own: two objects exclude each other, in one process or in two.
#pragma once

#include <QByteArray>
#include <QString>

class ZFileLock {
public:
    // With `keepOpen` the file stays open between locks, so that taking the
    // lock again costs no open (a file removed meanwhile is opened anew).
    explicit ZFileLock(const QString& path, bool keepOpen = false);
    ~ZFileLock();   // releases
    ZFileLock(const ZFileLock&) = delete;
    ZFileLock& operator=(const ZFileLock&) = delete;

    // One attempt; creates the file (0600) when it is missing. A file that
    // cannot be opened, or that is no regular file of this user's, is
    // refused: Error() then tells why.
    bool TryLock();
    // Tries until `timeoutMs` have passed; a negative limit waits without
    // end. A refusal ends the waiting at once.
    bool Lock(int timeoutMs);
    // Releases the lock. With `removeFile` the file is removed first; holders
    // waiting on it then start over on a new file.
    void Unlock(bool removeFile = false);
    bool IsHeld() const { return m_fd >= 0; }
    QString Path() const { return m_path; }
    // Why the last attempt was refused; empty when it was free or only held
    // by someone else.
    QString Error() const { return m_error; }

private:
    bool TryKept();

    QString m_path;
    QByteArray m_encoded;
    QString m_error;
    int m_fd = -1;
    bool m_keepOpen = false;
    int m_keptFd = -1;   // open and unlocked, with keepOpen
    unsigned long long m_keptDev = 0;
    unsigned long long m_keptIno = 0;
};
