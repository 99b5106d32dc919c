// Ownership and access rights of a shared-memory segment, looked up by the
// native key of a QSharedMemory handle.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ZShmAccess {

struct SegmentInfo {
    unsigned ownerUid = 0;
    unsigned mode = 0;      // permission bits, e.g. 0600
    unsigned attachCount = 0;
    qint64 creatorPid = 0;  // the process that made it
};

// Fills `info` for the segment behind `nativeKey`; false when there is none.
bool Query(const QString& nativeKey, SegmentInfo& info);

// Id of the user this process runs as.
unsigned CurrentUser();

} // namespace ZShmAccess
