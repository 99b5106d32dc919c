/*
 * Looks up a System V segment's owner, mode and use by its key file, without attaching to it.
 */
#include "platform/ZShmAccess.h"

#include <QFile>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace ZShmAccess {

// QSharedMemory (System V backend) keys its segment with ftok(nativeKey, 'Q').
bool Query(const QString& nativeKey, SegmentInfo& info)
{
    if (nativeKey.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(nativeKey);
    const key_t key = ftok(path.constData(), 'Q');
    if (key == -1)
        return false;
    // Without IPC_CREAT this only finds a segment, never makes one.
    const int id = shmget(key, 0, 0);
    if (id == -1)
        return false;
    shmid_ds ds {};
    if (shmctl(id, IPC_STAT, &ds) == -1)
        return false;
    // Filled only once the calls above have succeeded: on false, info is as the caller left it.
    info.ownerUid = ds.shm_perm.uid;
    info.mode = ds.shm_perm.mode & 0777;
    info.attachCount = static_cast<unsigned>(ds.shm_nattch);
    info.creatorPid = static_cast<qint64>(ds.shm_cpid);
    return true;
}

unsigned CurrentUser()
{
    return static_cast<unsigned>(geteuid());
}

} // namespace ZShmAccess
