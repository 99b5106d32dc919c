// A child process that runs as another local user ("nobody"), for tests of
// what such a user can do to our shared objects. The child of a threaded
// program: its work may only make system calls (no allocation, no Qt).
//
//   TestHelper::OtherUser other([key] { return ::shmget(key, 8, 0666 | IPC_CREAT) == -1; });
//   if (other.Result() == TestHelper::OtherUser::kNoUser) GTEST_SKIP() << other.Why();
//
// The child stays, with whatever it made, until the object goes; then it runs
// its clean-up and ends.
#pragma once

#include "platform/ZShmSegment.h"
#include "tests/support/WaitUntil.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestHelper {

class OtherUser {
public:
    static constexpr int kNoUser = 100;   // Result() when no other user can be had

    explicit OtherUser(std::function<int()> work, std::function<void()> cleanup = {})
    {
        const passwd* user = ::getpwnam("nobody");
        if (::geteuid() != 0) {
            m_why = "needs root to become another user";
            return;
        }
        if (!user || user->pw_uid == 0) {
            m_why = "no user \"nobody\" on this machine";
            return;
        }
        m_uid = user->pw_uid;
        const gid_t gid = user->pw_gid;
        if (::pipe(m_ready) != 0 || ::pipe(m_stay) != 0) {
            m_why = "no pipes";
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_ready[0]);
            ::close(m_stay[1]);
            int code = kNoUser;
            if (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(m_uid) == 0 && ::geteuid() != 0)
                code = work();
            (void)!::write(m_ready[1], &code, sizeof(code));
            for (char c;;) {
                const ssize_t n = ::read(m_stay[0], &c, 1);
                if (n == 0 || (n < 0 && errno != EINTR))
                    break;
            }
            if (code == 0 && cleanup)
                cleanup();
            ::_exit(0);
        }
        ::close(m_ready[1]);
        ::close(m_stay[0]);
        m_ready[1] = m_stay[0] = -1;
        if (m_pid < 0)
            m_why = "cannot fork";
    }

    ~OtherUser()
    {
        if (m_stay[1] >= 0)
            ::close(m_stay[1]);
        if (m_ready[0] >= 0)
            ::close(m_ready[0]);
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    // Waits for the child's work: its result (0 when it did it), kNoUser when
    // no other user can be had, -1 when the child gave no answer.
    int Result()
    {
        if (m_result != kUnknown)
            return m_result;
        if (m_pid <= 0)
            return m_result = kNoUser;
        pollfd fd {m_ready[0], POLLIN, 0};
        int code = -1;
        if (::poll(&fd, 1, TestHelper::kWaitMs) == 1 && ::read(m_ready[0], &code, sizeof(code)) == sizeof(code))
            m_result = code;
        else
            m_result = -1;
        if (m_result == kNoUser && m_why.empty())
            m_why = "this machine does not let the tests become user \"nobody\"";
        return m_result;
    }
    std::string Why() const { return m_why; }
    uid_t Uid() const { return m_uid; }
    pid_t Pid() const { return m_pid; }

private:
    static constexpr int kUnknown = -2;
    int m_ready[2] = {-1, -1};
    int m_stay[2] = {-1, -1};
    pid_t m_pid = -1;
    uid_t m_uid = 0;
    int m_result = kUnknown;
    std::string m_why;
};

// A segment another user made under the key of one of ours, open to all
// (0666), held by its maker until this object goes, `fill` at its start.
// The key file is made (empty) when missing, as one left behind would be;
// on the way out it goes unless a segment of ours is still behind it.
class ForeignSegment {
public:
    ForeignSegment(const QString& nativeKey, int size, const QByteArray& fill = QByteArray())
        : m_nativeKey(nativeKey)
    {
        const int count = qMin(fill.size(), int(sizeof(m_fill)));
        std::memcpy(m_fill, fill.constData(), size_t(count));
        const QByteArray path = QFile::encodeName(nativeKey);
        QStringList held;
        // A key another test's segment happens to hold: another inode, another key.
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (attempt > 0) {
                held << nativeKey + ".held" + QString::number(attempt);
                QFile::rename(nativeKey, held.last());
            }
            QFile file(nativeKey);
            if (!file.exists())
                file.open(QIODevice::WriteOnly);
            file.close();
            m_key = ::ftok(path.constData(), 'Q');
            const key_t key = m_key;
            const size_t bytes = size_t(size);
            State* state = &m_state;
            const char* data = m_fill;
            // The last try's child ends first: a child forked while it
            // lives would hold its pipe open, and it would never end.
            m_user.reset();
            m_user.reset(new OtherUser(
                [=] {
                    state->id = ::shmget(key, bytes, 0666 | IPC_CREAT | IPC_EXCL);
                    if (state->id == -1)
                        return errno == EEXIST ? kKeyTaken : 2;
                    state->at = ::shmat(state->id, nullptr, 0);
                    if (state->at == reinterpret_cast<void*>(-1)) {
                        ::shmctl(state->id, IPC_RMID, nullptr);
                        return 3;
                    }
                    std::memcpy(state->at, data, size_t(count));
                    return 0;
                },
                [=] {
                    ::shmdt(state->at);
                    ::shmctl(state->id, IPC_RMID, nullptr);
                }));
            if (m_user->Result() != kKeyTaken)
                break;
        }
        for (const QString& name : held)
            QFile::remove(name);
    }
    ~ForeignSegment()
    {
        m_user.reset();
        if (!ZShmSegment(m_nativeKey).Exists())
            QFile::remove(m_nativeKey);
    }
    ForeignSegment(const ForeignSegment&) = delete;
    ForeignSegment& operator=(const ForeignSegment&) = delete;

    // 0 once the other user holds the segment; see OtherUser::Result.
    int Result() { return m_user->Result(); }
    std::string Why() const { return m_user->Why(); }
    key_t Key() const { return m_key; }
    // What the segment holds now (read as the test's own user, root).
    QByteArray Bytes(int count) const
    {
        const int id = ::shmget(m_key, 0, 0);
        void* at = id == -1 ? reinterpret_cast<void*>(-1) : ::shmat(id, nullptr, SHM_RDONLY);
        if (at == reinterpret_cast<void*>(-1))
            return QByteArray();
        const QByteArray bytes(static_cast<const char*>(at), count);
        ::shmdt(at);
        return bytes;
    }

private:
    static constexpr int kKeyTaken = 1;
    struct State {
        int id = -1;
        void* at = nullptr;
    };
    QString m_nativeKey;
    key_t m_key = -1;
    char m_fill[64] = {};
    State m_state;
    std::unique_ptr<OtherUser> m_user;
};

} // namespace TestHelper
