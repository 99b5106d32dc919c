// What the user is told about a file of theirs that a program could not
// read or write. Every notice is logged; the configuration application
// listens and shows it on screen, the driver has no one to show it to.
#pragma once

#include <QString>
#include <functional>

struct sFileNotice {
    enum Kind {
        Damaged,     // could not be read whole; `copy` holds its text, empty when no copy could be kept
        Unreadable,  // there, but could not be read at all: not written over
        NotWritten,  // a change could not be written to it
        FolderInPlace,   // a folder stands where the file should be: neither read nor written
        ModelData,   // the data of the device models cannot be read
    };
    // What the program goes on with.
    enum Then {
        Nothing,
        DefaultsUsed,     // the default settings (the file was or will be replaced by them)
        SettingsKept,     // the settings in use stay, the file is not written now
        ReadPartUsed,     // what could be read whole is used
        SettingsWritten,  // the settings in use were written over it
        NotWrittenOver,   // the file is left as it is until a copy of it can be kept
        NotWritable,      // the file cannot be written while what stands in its place stays
    };
    Kind kind = Damaged;
    QString file;   // full path
    QString copy;   // full path of the copy aside (Damaged)
    QString why;    // for the log
    Then then = Nothing;
    QString model;  // ModelData: the device model without data; empty for all of them
};

namespace ZFileNotice {

using Listener = std::function<void(const sFileNotice&)>;

// Logs the notice and hands it to the listener, if any, on the caller's
// thread. A copy aside, or a model without data, that was told once is not
// told again in this process.
void Tell(const sFileNotice& notice);
// The listener (null: none).
void Listen(Listener listener);
// Forgets what was told (tests).
void Reset();

} // namespace ZFileNotice
