// The one folder of this user where the programs meet: the key files of the
// shared objects (mailboxes, named locks), and in its "sim" folder the
// simulation's control channel and world. Chosen by one rule:
//   - PELLAN_IPC_DIR when it is set (tests, tools): it must be absolute;
//   - else "pellan" in the runtime folder (XDG_RUNTIME_DIR) when that is
//     absolute and private to the user;
//   - else ".pellan-run" in the user's home ($HOME when absolute, else the
//     home of the user's account) when nobody else may write there.
// The folder is made when missing (mode 0700); one that is there is never
// changed: it must be a folder (no link) of this user that nobody else may
// enter, whose path leaves room for the names made in it. No folder in a
// shared place (such as the temporary folder), whose name another user
// could take first.
#pragma once

#include <QString>

namespace Platform {

// Bytes the names made below the folder take ("/" and the name, or a
// sub-folder's "/sim/" and a name): the longest is a guard file of a shared
// object (ZShmSegment::kMaxNameLength and ".guard").
constexpr int kPrivateEntryRoom = 160;

// The folder, "/"-separated; empty, with `error` (the reason) and one
// warning per process, when no usable one can be had.
QString PrivateFolder(QString* error = nullptr);
// Its sub-folder `name`, made and checked the same way.
QString PrivateFolder(const QString& name, QString* error = nullptr);

} // namespace Platform
