// Checks on named shared-memory segments used by the named locks and objects.
#pragma once

#include <QString>

namespace ZShmProbe {

// Attaches to the segment of `key` and detaches at once: the last detach
// removes a segment that only ended processes had attached.
void RemoveIfOrphan(const QString& key);

// True when the segment of `key` exists and can be attached.
bool IsAttachable(const QString& key);

} // namespace ZShmProbe
