// The driver's mails, handled one after the other in the order they came,
// on a thread of their own: the mailbox's receive thread goes on taking
// mails while one is handled (a reload reads the whole settings file), so
// that the end command is never kept waiting in the box.
//
// Reloads (mails 1 and 4) that wait are one: a reload mail that comes while
// another waits joins it in its place, with the newer parameters (a change,
// 4, when either was one). However many come while a reload runs, one more
// follows it, and every mail behind a reload mail is handled after a reload
// that began after that mail came.
#pragma once

#include "common/bus/ZWorker.h"

#include <deque>
#include <functional>
#include <json/json.h>

namespace Drv {

class ZMailQueue {
public:
    using Handler = std::function<void(const Json::Value& mail)>;

    // `handle` runs on the queue's thread, one mail at a time.
    explicit ZMailQueue(Handler handle);
    // Stops (what waits is dropped).
    ~ZMailQueue();
    ZMailQueue(const ZMailQueue&) = delete;
    ZMailQueue& operator=(const ZMailQueue&) = delete;

    // Queues a mail with an integer "cmd"; false once stopped.
    bool Push(const Json::Value& mail);
    // Drops the reloads that wait: none begins any more (the driver ends).
    // The other mails and the one under way run on.
    void DropReloads();
    // True once every mail queued so far is handled, waiting up to `limitMs`.
    bool WaitIdle(int limitMs);
    // Drops the mails that wait, waits for the one under way and ends the
    // thread; later mails are refused.
    void Stop();

private:
    void HandleNext();

    const Handler m_handle;
    std::deque<Json::Value> m_mails;   // m_worker's lock
    bool m_stopped = false;            // m_worker's lock
    ZWorker m_worker{[this] { return !m_mails.empty(); }, [this] { HandleNext(); }};
};

} // namespace Drv
