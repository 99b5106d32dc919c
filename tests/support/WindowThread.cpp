/*
 * Adds a GoogleTest listener that names the current thread to IEKeySetting at the start of each
 * test and reads two running counts. At the test's end it reads them again, and a rise in either
 * adds a failure to that test. TestsOwnFileWork lifts the naming for a scope by passing an empty
 * thread id, and its destructor names the thread again.
 */
#include "tests/support/WindowThread.h"

#include "settings/store/IEKeySetting.h"
#include "settings/store/MemoryOwner.h"
#include "settings/store/StoreSaver.h"

#include <gtest/gtest.h>
#include <thread>

namespace TestHelper {
namespace {

class KeptOffTheFile : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        IEKeySetting::KeepFileOff(std::this_thread::get_id());
        // Only the growth since this reading counts against the test: 3 here and 5 at the end
        // report 2 times.
        m_before = IEKeySetting::FileWorkOnKeptThread();
        m_changesBefore = MemoryOwner::ChangesElsewhere();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // The saves the test asked for end before the next test's data.
        StoreSaver::WaitIdle(30000);
        const int work = IEKeySetting::FileWorkOnKeptThread() - m_before;
        if (work > 0)
            ADD_FAILURE() << "the window's thread worked on a data file or waited for the store's lock " << work
                          << " times (the log names each)";
        const int changes = MemoryOwner::ChangesElsewhere() - m_changesBefore;
        if (changes > 0)
            ADD_FAILURE() << "the settings in memory were changed off the window's thread " << changes
                          << " times (the log names each)";
    }

    int m_before = 0;
    int m_changesBefore = 0;
};

} // namespace

TestsOwnFileWork::TestsOwnFileWork() { IEKeySetting::KeepFileOff(std::thread::id()); }

// Names the thread that runs the destructor, so the object must end on the window's thread. Of two
// nested objects, the inner one's end already puts the check back.
TestsOwnFileWork::~TestsOwnFileWork() { IEKeySetting::KeepFileOff(std::this_thread::get_id()); }

bool KeepWindowThreadOffTheSettingsFile()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new KeptOffTheFile);
    // The listener list owns the object from here on; the constant result lets a static's
    // initializer make the call.
    return true;
}

} // namespace TestHelper
