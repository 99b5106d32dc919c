// File operations that writes of the user's files rely on: data made
// durable, a finished file given a name without replacing anything, and
// every name reached through the descriptor of its folder, so that nothing
// outside that folder is ever renamed, written or removed, whatever a path
// or a name in it would lead to.
#pragma once

#include <QByteArray>
#include <QString>
#include <limits>
#include <vector>

namespace Platform {

// Flushes the data written to the open file `fd` to the disk; false when the
// system reports that it could not (the data may then be lost).
bool SyncFileData(int fd);

// Tests: while set, every folder sync fails, as on a disk that cannot take
// the names made in a folder.
void SetFolderSyncsFail(bool fail);

enum class NewName { Given, Taken, Failed };

// A folder held open. Names given to it are bare names of its own entries
// (a name holding "/", or "." or "..", is refused), reached through its
// descriptor: once it is open, a link or a rename on its path changes
// nothing of what its names lead to, and a link among its entries is
// never followed.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens the folder `path` (links on the way to it followed, as its
    // users reach it); false when it is no folder.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The path it was opened by, for log lines.
    QString Path() const { return m_path; }
    // Whether `path` leads to this very folder, however it is spelled.
    bool IsSame(const QString& path) const;
    // The names of its entries, as the system gives them ("." and ".." left
    // out); false when they cannot be listed.
    bool Names(std::vector<QByteArray>& names) const;
    // Flushes its names (files made, renamed or removed in it) to the disk.
    bool Sync() const;
    // Gives the entry `from` the name `to` only when nothing has that name:
    // an existing file, folder or link (even one that points nowhere) stays
    // as it is and the answer is Taken.
    NewName GiveNewName(const QByteArray& from, const QByteArray& to) const;
    // Removes the entry `name` when it is a file or a link (never a folder).
    bool Remove(const QByteArray& name) const;
    // Whether `name` is a regular file (not a link), with its size.
    bool IsFile(const QByteArray& name, qint64* size = nullptr) const;
    int Descriptor() const { return m_fd; }

    // Whether `name` may be given to a Folder: not empty, no "/", no zero
    // byte, not "." or "..".
    static bool IsBareName(const QByteArray& name);

private:
    int m_fd = -1;
    QString m_path;
};

// A file of a write under way, in a folder. Its writer holds it while it has
// it open (the system lets go when the writer ends, also when it is killed),
// so a file that a killed write left behind can be told from one being
// written: nobody holds it.
class WorkFile {
public:
    enum class Take { Held, Absent, Busy, Failed };

    WorkFile() = default;
    ~WorkFile();   // lets go of the file; it stays where it is
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Makes and holds the new file `name` of `folder`, with the permissions
    // of its file `likeName` when that is a regular file, else those of any
    // new file. Taken when something has that name already.
    NewName Create(const Folder& folder, const QByteArray& name, const QByteArray& likeName = QByteArray());
    // Holds the existing regular file `name` of `folder` (never through a
    // link) when nobody else does: Busy when someone does, Absent when
    // nothing has the name, Failed when it cannot be opened for another
    // reason (Error() says which).
    Take TakeOver(const Folder& folder, const QByteArray& name);

    bool IsOpen() const { return m_fd >= 0; }
    QByteArray Name() const { return m_name; }
    // "<folder's path>/<name>", for log lines.
    QString Path() const;
    // Why the last call failed, as the system said it.
    QString Error() const { return m_error; }
    // All of `bytes`, at the end of what was written; false when not all.
    bool Write(const QByteArray& bytes);
    // Its size now; -1 when it cannot be known.
    qint64 Size() const;
    // The whole content, from the start; false when it cannot be read or
    // holds more than `most` bytes (then never read past them).
    bool ReadAll(QByteArray& bytes, qint64 most = std::numeric_limits<qint64>::max());
    bool Sync();
    // Gives the file the name `to` of its folder in place of whatever has
    // it; it stays held.
    bool Rename(const QByteArray& to);
    // Removes the file's name, then lets go of it.
    bool Remove();
    void Close();

private:
    int m_fd = -1;
    int m_folderFd = -1;   // its folder's, a descriptor of its own
    QString m_folderPath;
    QByteArray m_name;
    QString m_error;
};

} // namespace Platform
