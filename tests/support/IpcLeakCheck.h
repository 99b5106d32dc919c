// Gives a test program (and the processes it starts) a temporary folder of
// its own, which is also the folder of the key files of shared-memory
// segments and semaphores (PELLAN_IPC_DIR).
// Whatever of them is left when the program ends was leaked by a test: the
// check removes the objects and the folder, names them and fails the program.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace TestHelper {

// Call first thing in main, before any object that can create such keys.
void CheckIpcLeaksAtExit();

// Points TMPDIR and PELLAN_IPC_DIR at a new private sub-folder of the
// program's folder, so each test has mailboxes, locks and segments of its
// own: a process that an earlier test started and that has not ended yet
// cannot take them.
void UseFreshTempFolder(const std::string& name);

// A program a test ended by a signal cannot remove its segments: those of
// this test's folder that nobody is attached to any more go, with their key
// files (the test's own are still attached).
void RemoveOrphanSegments();

// Ids of the segments in the system's table (/proc/sysvipc/shm) that
// process `pid` made.
std::vector<int> SegmentsMadeBy(qint64 pid);
// Key and guard files in the folder of this test's keys but those of
// segments this process made: what programs it started left there.
QStringList KeyFilesOfOthers();

} // namespace TestHelper
