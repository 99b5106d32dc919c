// Where a new text of a JSON file differs from one read before, and which
// values of the old text hold that change: a reader that knows the old text
// whole judges and reads only the new bytes of what changed.
#pragma once

#include "common/base/ZJsonScan.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace ZJson {

// The bytes the texts differ in: [start, oldLimit) of the old text became
// [start + delta, newLimit) of the new one; all before and after is the
// same (before it moved by `delta`, after it by Shift()). `delta` is 0 for
// two whole texts, and where a change in one value is told apart from
// changes before it.
struct sTextChange {
    int start = 0;
    int oldLimit = 0;
    int newLimit = 0;
    int delta = 0;
    int Shift() const { return newLimit - oldLimit; }
};

// The longest common start and end of the two texts.
sTextChange Differ(const QByteArray& before, const QByteArray& after);
// The same for value `was` of the old text that became `now` of the new one.
sTextChange Differ(const QByteArray& before, sSpan was, const QByteArray& after, sSpan now);

// An object or array of the old text that holds the change between its
// brackets (which stay), with its children as found (each scan of a large
// value costs a pass over its bytes).
struct sHolder {
    sSpan value;
    int place = -1;                  // among the children of the holder above (-1: the root)
    std::vector<sSpan> children;     // each member from its name to the end of its value, or each element
    std::vector<sMember> members;    // of an object
};

// The holders of the change in the scanned old text, outermost first: the
// root first. None when the change is not within the root's braces.
std::vector<sHolder> Holders(const TextScan& before, const sTextChange& change);
// Value `value` (an object or array) of the scanned old text as a holder.
sHolder Holder(const TextScan& before, sSpan value, int place = -1);

// The run of whole children (members, elements) of a holder that the change
// lies in, with what lies between them: children [first, first + count) of
// the old text, its bytes `before` and their new bytes `after`. The new
// bytes read as the children that replace them when the new text is whole;
// with no child before or after the run they lie next to the brackets.
struct sChangedRun {
    int first = 0;
    int count = 0;
    int children = 0;    // of the holder in the old text
    sSpan before;
    sSpan after;
};
sChangedRun Run(const sHolder& holder, const sTextChange& change);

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

// The innermost object of the old text that holds the change between its
// braces, which stay: a reader that knew the old text whole judges and
// reads that object alone. `before` reads whole from `base` on (a
// byte-order mark before it), and `after` starts with the same bytes.
sChangedObject ChangedObject(const QByteArray& before, int base, const QByteArray& after);

} // namespace ZJson
