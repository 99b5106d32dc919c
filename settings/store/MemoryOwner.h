// The settings in memory (the tree, the keyboards, the pen list, the
// program's settings) have one writer: the thread kept off the files (the
// window's, IEKeySetting::KeepFileOff). Other threads read and write files
// and hand their results to it, which takes them in one step.
//
// While that thread waits for the store's thread (StoreSaver::WaitIdle,
// Finish: the reads at start-up, the end), it has handed its memory over:
// the thread it waits for acts for it.
#pragma once

#include <functional>

namespace MemoryOwner {

// Runs `work` as the owner: at once on the owner's thread, while the owner
// waits (Parked) or when there is none; else on the owner's thread, this
// thread waiting until it ran. Never call it while holding a lock the
// owner's thread may wait for (the tree's, the keyboards').
void Run(const std::function<void()>& work);

// While it lives, the owner's thread waits for another thread, which may
// act for it. Made on any other thread it does nothing.
class Parked {
public:
    Parked();
    ~Parked();
    Parked(const Parked&) = delete;
    Parked& operator=(const Parked&) = delete;

private:
    bool m_owner;
};

// Whether this thread may change the memory now.
bool MayChange();
// A change of the memory: counted and logged when made by another thread
// than the owner, which the tests check (ChangesElsewhere).
void NoteChange(const char* what);
int ChangesElsewhere();

// The owner's thread sets itself (IEKeySetting::KeepFileOff) or none.
void SetOwnerThisThread();
void SetNoOwner();

} // namespace MemoryOwner
