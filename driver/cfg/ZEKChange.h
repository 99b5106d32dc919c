// A change of one of the driver's own members of the settings file
// (DriverMembers): made to the document in force at once, then by the
// writer's thread to the text of the file, at its places, without a tree
// of the file, and by a load to the tree it read while the change is not
// written yet. Both make the same change (Apply).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <json/json.h>
#include <string>
#include <utility>
#include <vector>

namespace Drv {

struct sChange {
    QString what;       // for the log
    QString path;       // the settings file then
    // The node the change was made for: the device's, or its application
    // entry named `entryPath` with `entryRank` entries of that name before
    // it (when `entry`; DriverMembers::EntryName).
    QString dev;
    bool entry = false;
    QString entryPath;
    int entryRank = 0;
    // A dial's function group: the key group and dial (its member in
    // `members`); empty for the members of the node itself.
    std::string group;
    int mkey = -1;
    std::vector<std::pair<std::string, Json::Value>> members;   // their new values
    std::function<void()> landed;   // once the change is in the file; never else
    // What `landed` announces: of the changes of one write that name the
    // same, the last one's runs alone (empty: each runs).
    QString announces;
    bool IsDial() const { return !group.empty(); }
};

// The change made to a tree of the file (a dial's key group made when it is
// not in it, never the flat maps changed); false when its place is missing.
bool Apply(const sChange& change, Json::Value& root);

// The changes made in `text`, a whole text of the file (ZUserFile's rule),
// into `out`: each member that differs, at its place, everything else byte
// for byte as it was. `applied` tells for each change whether its place was
// there. False, `out` untouched, when none was or the text has no place for
// them.
bool EditText(const std::vector<sChange>& changes, const QByteArray& text, std::vector<bool>& applied,
              QByteArray& out);

// The write of the changes: EditText's, unless it misses a change a tree of
// the text has; then the whole way (`whole`): `text` read whole, changed
// and written again by the one writer, its comments (`comments`) dropped.
// False, `out` untouched, when neither holds a place for any of them.
bool WriteText(const std::vector<sChange>& changes, const QByteArray& text, std::vector<bool>& applied,
               QByteArray& out, bool& whole, bool& comments);
// Tests: WriteText goes the whole way even where the text has every place
// (no text known makes it miss one).
void WriteWholeForTests(bool whole);

} // namespace Drv
