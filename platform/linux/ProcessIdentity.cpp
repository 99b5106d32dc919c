#include "platform/ProcessIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace Platform {

quint64 ProcessStartTime(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and parentheses,
    // so fields are counted after its last ')'. State is field 3, start time 22.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return 0;
    bool ok = false;
    const quint64 start = fields[19].toULongLong(&ok);
    return ok ? start + 1 : 0;   // never 0 for a running process
}

bool ProcessExists(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// A pidfd names one process for good, whatever gets its id later, and polls
// readable once that process has ended. Where there is none, the start time
// is read at every look instead.
ProcessWatch::ProcessWatch(qint64 pid, quint64 startTime)
{
    if (pid <= 0 || startTime == 0)
        return;
#ifdef SYS_pidfd_open
    m_fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#endif
    // Opened first, compared after: a handle on an earlier holder of the id
    // would fail the comparison or poll as ended.
    if (ProcessStartTime(pid) != startTime) {
        Close();
        return;
    }
    m_pid = pid;
    m_start = startTime;
}

ProcessWatch::~ProcessWatch()
{
    Close();
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)), m_start(std::exchange(other.m_start, 0)),
      m_fd(std::exchange(other.m_fd, -1))
{
}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept
{
    if (this != &other) {
        Close();
        m_pid = std::exchange(other.m_pid, 0);
        m_start = std::exchange(other.m_start, 0);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void ProcessWatch::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pid = 0;
    m_start = 0;
}

bool ProcessWatch::IsRunning() const
{
    if (m_start == 0)
        return false;
    if (m_fd < 0)
        return ProcessStartTime(m_pid) == m_start;
    pollfd ended {m_fd, POLLIN, 0};
    int n;
    do
        n = ::poll(&ended, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return ProcessStartTime(m_pid) == m_start;
    return n == 0;
}

} // namespace Platform
