// Second-process side of the idle measurement's tests: a process whose
// threads run known amounts of processor time.
#include "tests/support/TestHelper.h"

#include <condition_variable>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

double ThreadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs on a processor until the calling thread has used `ms` more of it.
void Burn(int ms)
{
    const double until = ThreadCpuMs() + ms;
    while (ThreadCpuMs() < until) {
    }
}

} // namespace

// idle_burn <before ms> <window ms> <ends|stays>: its main thread runs
// <before ms>, then it says READY; at a line "burn" a new thread runs
// <window ms> and either ends ("ENDED" once it has been joined) or stays
// until stdin ends ("BURNT" once it has run).
PELLAN_HELPER_COMMAND(idle_burn)
{
    if (args.size() != 3)
        return 2;
    const bool ends = args[2] == "ends";
    Burn(args[0].toInt());
    TestHelper::Say("READY");
    std::mutex lock;
    std::condition_variable quit;
    bool stop = false;
    std::thread worker;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "burn" || worker.joinable())
            continue;
        const int ms = args[1].toInt();
        worker = std::thread([&, ms] {
            Burn(ms);
            if (ends)
                return;
            TestHelper::Say("BURNT");
            std::unique_lock<std::mutex> hold(lock);
            quit.wait(hold, [&] { return stop; });
        });
        if (ends) {
            worker.join();
            TestHelper::Say("ENDED");
        }
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    quit.notify_all();
    if (worker.joinable())
        worker.join();
    return 0;
}
