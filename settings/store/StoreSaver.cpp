#include "settings/store/StoreSaver.h"

#include "common/res/ZLogFile.h"
#include "settings/store/IEKeySetting.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Saver {
public:
    static Saver& Instance()
    {
        static Saver saver;
        return saver;
    }

    ~Saver() { Finish(-1); }

    void Request(std::function<void(bool)> done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_stopped) {
            lock.unlock();
            g_Log.WriteLog(QStringLiteral("Settings not saved, the program is ending"));
            if (done)
                done(false);
            return;
        }
        m_asked.push_back(std::move(done));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        m_cv.notify_all();
    }

    bool WaitIdle(int limitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto idle = [this] { return m_asked.empty() && !m_saving; };
        if (limitMs < 0) {
            m_cv.wait(lock, idle);
            return true;
        }
        return m_cv.wait_for(lock, std::chrono::milliseconds(limitMs), idle);
    }

    bool Saving()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_saving;
    }

    void Finish(int limitMs)
    {
        WaitIdle(limitMs);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
            m_cv.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Saver() = default;

    void Run()
    {
        for (;;) {
            std::vector<std::function<void(bool)>> serving;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stopped || !m_asked.empty(); });
                if (m_asked.empty())
                    return;
                serving.swap(m_asked);
                m_saving = true;
            }
            const bool saved = IEKeySetting::SaveWhenFree();
            for (const auto& done : serving) {
                if (done)
                    done(saved);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_saving = false;
            m_cv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::function<void(bool)>> m_asked;   // not served by a save begun yet
    bool m_saving = false;
    bool m_stopped = false;
    std::thread m_thread;
};

} // namespace

void StoreSaver::Request(std::function<void(bool saved)> done) { Saver::Instance().Request(std::move(done)); }

bool StoreSaver::WaitIdle(int limitMs) { return Saver::Instance().WaitIdle(limitMs); }

bool StoreSaver::Saving() { return Saver::Instance().Saving(); }

void StoreSaver::Finish(int limitMs) { Saver::Instance().Finish(limitMs); }
