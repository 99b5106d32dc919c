#include "settings/store/StoreSaver.h"

#include "common/bus/ZWorker.h"
#include "common/res/ZLogFile.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/MemoryOwner.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

namespace {

class Saver {
public:
    static Saver& Instance()
    {
        static Saver saver;
        return saver;
    }

    ~Saver() { m_worker.Finish(-1); }

    void Request(std::function<void(bool)> done)
    {
        if (m_worker.Post([&] { m_asked.push_back(std::move(done)); }))
            return;
        g_Log.WriteLog(QStringLiteral("Settings not saved, the program is ending"));
        if (done)
            done(false);
    }

    void AfterSaves(std::function<void()> then)
    {
        {
            const auto lock = m_worker.Hold();
            // Served by the next save when one is asked, else by the one
            // that runs.
            auto* batch = !m_asked.empty() ? &m_asked : m_saving ? &m_serving : nullptr;
            if (batch) {
                batch->push_back([then](bool) { then(); });
                return;
            }
        }
        then();
    }

    bool Run(std::function<void()> work)
    {
        if (m_worker.Post([&] { m_jobs.push_back(std::move(work)); }))
            return true;
        g_Log.WriteLog(QStringLiteral("Settings file work not done, the program is ending"));
        return false;
    }

    bool WaitIdle(int limitMs)
    {
        // The window's thread waits: the store's acts for it meanwhile.
        const MemoryOwner::Parked parked;
        return m_worker.WaitIdle(limitMs);
    }

    bool Saving()
    {
        const auto lock = m_worker.Hold();
        return m_saving;
    }

    void Finish(int limitMs)
    {
        m_ending = true;
        {
            const MemoryOwner::Parked parked;
            m_worker.Finish(limitMs);
        }
        // Work still running past the limit no longer waits for the window's
        // thread, which is ending.
        MemoryOwner::SetNoOwner();
    }

    bool Ending() const { return m_ending.load(); }

private:
    Saver() = default;

    // One save for every request made before it begins, then the work.
    void Work()
    {
        std::vector<std::function<void()>> jobs;
        bool save = false;
        {
            const auto lock = m_worker.Hold();
            m_serving.swap(m_asked);
            jobs.swap(m_jobs);
            save = !m_serving.empty();
            m_saving = save;
        }
        if (save) {
            const bool saved = IEKeySetting::SaveWhenFree();
            std::vector<std::function<void(bool)>> serving;
            {
                const auto lock = m_worker.Hold();
                serving.swap(m_serving);
                m_saving = false;
            }
            for (const auto& done : serving) {
                if (done)
                    done(saved);
            }
        }
        for (auto& job : jobs) {
            job();
            job = nullptr;   // what it holds goes here, on this thread
        }
    }

    // Under m_worker's lock:
    std::vector<std::function<void(bool)>> m_asked;     // not served by a save begun yet
    std::vector<std::function<void(bool)>> m_serving;   // served by the save that runs
    std::vector<std::function<void()>> m_jobs;
    bool m_saving = false;
    std::atomic<bool> m_ending {false};   // reloads are given up
    ZWorker m_worker{[this] { return !m_asked.empty() || !m_jobs.empty(); }, [this] { Work(); }};
};

} // namespace

void StoreSaver::Request(std::function<void(bool saved)> done) { Saver::Instance().Request(std::move(done)); }

void StoreSaver::AfterSaves(std::function<void()> then) { Saver::Instance().AfterSaves(std::move(then)); }

bool StoreSaver::Run(std::function<void()> work) { return Saver::Instance().Run(std::move(work)); }

bool StoreSaver::RunAndWait(std::function<void()> work)
{
    const MemoryOwner::Parked parked;
    if (!Run(std::move(work)))
        return false;
    WaitIdle(-1);
    return true;
}

bool StoreSaver::RunOffKept(std::function<void()> work)
{
    if (IEKeySetting::IsKeptThread())
        return Run(std::move(work));
    work();
    return true;
}

void StoreSaver::Reload(QObject* owner, std::function<void(bool taken)> then)
{
    QPointer<QObject> to(owner);
    Run([to, then] {
        // At the program's end nobody takes what a reload reads.
        if (Saver::Instance().Ending())
            return;
        std::shared_ptr<IEKeySetting::sReload> read = IEKeySetting::ReadForReload();
        QObject* target = to.data();
        if (!target || Saver::Instance().Ending())
            return;
        QMetaObject::invokeMethod(
            target,
            [read, then]() mutable {
                const bool taken = IEKeySetting::TakeReload(*read);
                // The tree it held is let go of on the saver's thread.
                Run([held = std::move(read)]() mutable { held.reset(); });
                if (then)
                    then(taken);
            },
            Qt::QueuedConnection);
    });
}

bool StoreSaver::WaitIdle(int limitMs) { return Saver::Instance().WaitIdle(limitMs); }

bool StoreSaver::Saving() { return Saver::Instance().Saving(); }

void StoreSaver::Finish(int limitMs) { Saver::Instance().Finish(limitMs); }
