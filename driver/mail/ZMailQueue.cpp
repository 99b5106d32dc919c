/*
 * Passes mails from the posting thread to a worker thread through a deque that is touched only
 * under the worker's lock. Push adds a mail or merges it into a waiting reload, and HandleNext
 * takes out the front one. Stop closes the entry before it ends the worker.
 */
#include "driver/mail/ZMailQueue.h"

#include "common/base/ZJsonRead.h"
#include "driver/mail/DrvMailCmd.h"

#include <algorithm>
#include <utility>

namespace Drv {

namespace {

bool IsReload(const Json::Value& mail)
{
    const int cmd = ZJson::Int(mail, "cmd");
    return cmd == DrvMail::SetAppCfg || cmd == DrvMail::ConfigChanged;
}

} // namespace

ZMailQueue::ZMailQueue(Handler handle) : m_handle(std::move(handle)) {}

ZMailQueue::~ZMailQueue() { Stop(); }

bool ZMailQueue::Push(const Json::Value& mail)
{
    bool queued = false;
    m_worker.Post([&] {
        if (m_stopped)
            return;
        queued = true;
        if (IsReload(mail)) {
            for (Json::Value& waiting : m_mails) {
                if (!IsReload(waiting))
                    continue;
                const bool change = ZJson::Int(waiting, "cmd") == DrvMail::ConfigChanged;
                // The newer mail takes over the waiting one's place. If a 4 waits and a 1 comes,
                // the new parameters stay but "cmd" goes back to 4.
                waiting = mail;
                if (change)
                    waiting["cmd"] = DrvMail::ConfigChanged;
                return;
            }
        }
        m_mails.push_back(mail);
    });
    return queued;
}

void ZMailQueue::DropReloads()
{
    const auto lock = m_worker.Hold();
    m_mails.erase(std::remove_if(m_mails.begin(), m_mails.end(), IsReload), m_mails.end());
}

bool ZMailQueue::WaitIdle(int limitMs) { return m_worker.WaitIdle(limitMs); }

void ZMailQueue::Stop()
{
    {
        const auto lock = m_worker.Hold();
        // Set under the same lock as the clearing, so no Push can slip a mail in between.
        m_stopped = true;
        m_mails.clear();
    }
    m_worker.Finish(0);
}

void ZMailQueue::HandleNext()
{
    Json::Value mail;
    {
        const auto lock = m_worker.Hold();
        if (m_mails.empty())
            return;
        mail = std::move(m_mails.front());
        m_mails.pop_front();
    }
    // Called without the lock, so Push is not held up by a long reload.
    m_handle(mail);
}

} // namespace Drv
