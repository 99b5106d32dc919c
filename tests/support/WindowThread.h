// The widget tests run as the application does: the thread of their
// widgets (this program's main thread) never reads, parses or writes a file
// of the programs' data, nor waits for the store's lock
// (IEKeySetting::KeepFileOff), and a test during which it did fails; so does
// one during which another thread changed the settings in memory
// (MemoryOwner).
#pragma once

namespace TestHelper {

// Installs the check for every test of the program; true. Call it once,
// from a static of a widget test program.
bool KeepWindowThreadOffTheSettingsFile();

// While it lives, this thread is no window's: a test's own reads and writes
// of the settings file (its set-up, its checks) are not counted.
class TestsOwnFileWork {
public:
    TestsOwnFileWork();
    ~TestsOwnFileWork();
    TestsOwnFileWork(const TestsOwnFileWork&) = delete;
    TestsOwnFileWork& operator=(const TestsOwnFileWork&) = delete;
};

// `work`'s result, run as the test's own file work.
template <typename Work>
auto AsTheTest(Work work) -> decltype(work())
{
    TestsOwnFileWork own;
    return work();
}

} // namespace TestHelper
