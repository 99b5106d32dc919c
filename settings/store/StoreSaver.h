// Saves of the whole settings store on a thread of its own, so that the
// thread that asks for one (the window's) goes on while the file is written.
//
// A request is served by a save that begins after it was made: requests
// that come while a save runs are served together by the next one. The
// saver takes the store's lock before the tree's (IEKeySetting::SaveWhenFree):
// while another program writes the file, the tree stays free for the window.
#pragma once

#include <functional>

class StoreSaver {
public:
    StoreSaver() = delete;

    // Asks for a save; `done` runs on the saver's thread with its result
    // (IEKeySetting::Save's), once the save ended.
    static void Request(std::function<void(bool saved)> done = {});
    // True once no save is asked for or running, waiting up to `limitMs`.
    static bool WaitIdle(int limitMs);
    // Whether a save has begun and not ended.
    static bool Saving();
    // At the program's end: the saves asked for are made (waiting up to
    // `limitMs`), later requests are refused with a log line.
    static void Finish(int limitMs);
};
