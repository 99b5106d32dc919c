// File operations that writes of the user's files rely on: data made
// durable, and a finished file given a name without replacing anything.
#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// Flushes the data written to the open file `fd` to the disk; false when the
// system reports that it could not (the data may then be lost).
bool SyncFileData(int fd);

// Flushes the names of the folder (files made, renamed or removed in it) to
// the disk; false when the system reports that it could not.
bool SyncFolder(const QString& folder);

enum class NewName { Given, Taken, Failed };
// Gives the file `from` the name `to` in the same file system, only when
// nothing has that name: an existing file, folder or link (even one that
// points nowhere) stays as it is and the answer is Taken. Nothing is ever
// written through a link.
NewName GiveNewName(const QString& from, const QString& to);

// A file of a write under way. Its writer holds it while it has it open
// (the system lets go when the writer ends, also when it is killed), so a
// file that a killed write left behind can be told from one being written:
// nobody holds it.
class WorkFile {
public:
    WorkFile() = default;
    ~WorkFile();   // lets go of the file; it stays where it is
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // Makes and holds a new file "<prefix>" + six letters and digits (at
    // least one of them a capital or a digit) that nothing had, with the
    // permissions of `likeFile` when it exists, else those of any new file.
    bool Create(const QString& prefix, const QString& likeFile = QString());
    // Holds the existing regular file `path` (never through a link) when
    // nobody else does; false when someone does or it is gone.
    bool TakeOver(const QString& path);

    bool IsOpen() const { return m_fd >= 0; }
    QString Path() const { return m_path; }
    // All of `bytes`, at the end of what was written; false when not all.
    bool Write(const QByteArray& bytes);
    // The whole content, from the start.
    bool ReadAll(QByteArray& bytes);
    bool Sync();
    // Gives the file the name `to` in place of whatever has it; it stays held.
    bool Rename(const QString& to);
    // Removes the file's name, then lets go of it.
    bool Remove();
    void Close();

private:
    int m_fd = -1;
    QString m_path;
};

} // namespace Platform
