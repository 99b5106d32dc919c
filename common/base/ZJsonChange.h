// Where a JSON text differs from a whole text it was made from by changes
// in place (a writer that changes a few members of a large file): the
// innermost object of the earlier text that holds every byte that differs,
// its braces left as they were. A reader that knew the earlier text whole
// judges and reads that object alone; every other byte is the earlier text's.
#pragma once

#include "common/base/ZJsonScan.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace ZJson {

// A step from an object to a member (`name`) or from an array to an
// element (`index` >= 0).
struct sStep {
    std::string name;
    int index = -1;
};

struct sChangedObject {
    bool found = false;        // false also for equal texts
    std::vector<sStep> path;   // from the top object; empty: the top one
    sSpan before;              // the object in the earlier text
    sSpan after;               // the same object in the later text
};

// `before` reads whole from `base` on (a byte-order mark before it), and
// `after` starts with the same `base` bytes.
sChangedObject ChangedObject(const QByteArray& before, int base, const QByteArray& after);

} // namespace ZJson
