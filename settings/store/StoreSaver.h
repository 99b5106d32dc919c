// The settings file's own thread: saves of the whole store, reloads and
// other work on the file run here, so that the thread that asks for them
// (the window's) goes on while the file is read, parsed or written.
//
// A save request is served by a save that begins after it was made:
// requests that come while a save runs are served together by the next one.
// The saver takes the store's lock before the tree's (IEKeySetting::
// SaveWhenFree): while another program writes the file, the tree stays free
// for the window. Work runs in the order it was asked for, saves first.
#pragma once

#include <functional>

class QObject;

class StoreSaver {
public:
    StoreSaver() = delete;

    // Asks for a save; `done` runs on the saver's thread with its result
    // (IEKeySetting::Save's), once the save ended.
    static void Request(std::function<void(bool saved)> done = {});
    // Runs `then` once every save asked for before it has ended, on the
    // saver's thread; at once on this thread when none is asked or running.
    static void AfterSaves(std::function<void()> then);
    // Runs `work` on the saver's thread after the saves asked before it;
    // false (not run) once the program is ending.
    static bool Run(std::function<void()> work);
    // Runs `work` on the saver's thread after the work asked before it and
    // waits for it: meanwhile that thread acts for the caller, which may be
    // the one writer of the settings in memory (MemoryOwner::Parked), from
    // the moment it is asked. False when it was not run.
    static bool RunAndWait(std::function<void()> work);
    // The file work of a change just made: on the thread kept off the files
    // (IEKeySetting::KeepFileOff) asked of the saver's thread as Run does,
    // on any other run at once. False when it was not run.
    static bool RunOffKept(std::function<void()> work);
    // Reads the settings file again on the saver's thread; the result is
    // taken into the tree on `owner`'s thread (IEKeySetting::TakeReload),
    // then `then` runs there with TakeReload's result. Nothing runs when
    // `owner` is gone by then.
    static void Reload(QObject* owner, std::function<void(bool taken)> then = {});
    // True once no work is asked for or running, waiting up to `limitMs`.
    static bool WaitIdle(int limitMs);
    // Whether a save has taken the requests made so far and not ended:
    // a request made now is served by the next save.
    static bool Saving();
    // At the program's end: the work asked for is done (waiting up to
    // `limitMs`), but for reloads, which are given up (one under way is not
    // taken); later requests are refused with a log line.
    static void Finish(int limitMs);
};
