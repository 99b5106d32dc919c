#include "settings/store/StoreSaver.h"

#include "common/bus/ZWorker.h"
#include "common/res/ZLogFile.h"
#include "settings/store/IEKeySetting.h"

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

    bool WaitIdle(int limitMs) { return m_worker.WaitIdle(limitMs); }

    bool Saving() { return m_worker.Busy(); }

    void Finish(int limitMs) { m_worker.Finish(limitMs); }

private:
    Saver() = default;

    // One save for every request made before it begins.
    void Save()
    {
        std::vector<std::function<void(bool)>> serving;
        {
            const auto lock = m_worker.Hold();
            serving.swap(m_asked);
        }
        const bool saved = IEKeySetting::SaveWhenFree();
        for (const auto& done : serving) {
            if (done)
                done(saved);
        }
    }

    std::vector<std::function<void(bool)>> m_asked;   // not served by a save begun yet (m_worker's lock)
    ZWorker m_worker{[this] { return !m_asked.empty(); }, [this] { Save(); }};
};

} // namespace

void StoreSaver::Request(std::function<void(bool saved)> done) { Saver::Instance().Request(std::move(done)); }

bool StoreSaver::WaitIdle(int limitMs) { return Saver::Instance().WaitIdle(limitMs); }

bool StoreSaver::Saving() { return Saver::Instance().Saving(); }

void StoreSaver::Finish(int limitMs) { Saver::Instance().Finish(limitMs); }
