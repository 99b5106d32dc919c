// File operations that writes of the user's files rely on: data made
// durable, and a finished file given a name without replacing anything.
#pragma once

#include <QString>

namespace Platform {

// Flushes the data written to the open file `fd` to the disk; false when the
// system reports that it could not (the data may then be lost).
bool SyncFileData(int fd);

enum class NewName { Given, Taken, Failed };
// Gives the file `from` the name `to` in the same file system, only when
// nothing has that name: an existing file, folder or link (even one that
// points nowhere) stays as it is and the answer is Taken. Nothing is ever
// written through a link.
NewName GiveNewName(const QString& from, const QString& to);

} // namespace Platform
