#include "platform/FileWrite.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

bool SyncFileData(int fd)
{
    if (fd < 0)
        return false;
    int result = 0;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

NewName GiveNewName(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return NewName::Given;
    if (errno == EEXIST)
        return NewName::Taken;
    if (errno != EINVAL && errno != ENOSYS)
        return NewName::Failed;
#endif
    // A file system without that rename: a second name, then the first goes.
    if (::link(source.constData(), target.constData()) != 0)
        return errno == EEXIST ? NewName::Taken : NewName::Failed;
    ::unlink(source.constData());
    return NewName::Given;
}

} // namespace Platform
