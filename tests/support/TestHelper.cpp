/*
 * Runs sub-commands in a second process and lets a test wait on what they print. Process starts
 * the helper; its output gathers in m_pending and is cut at newlines into m_lines, which is never
 * emptied. Both line waits go through WaitFor, which reads, then asks its condition again.
 * StartWithPid sets the kernel's last process id before it starts such a Process.
 */
#include "tests/support/TestHelper.h"

#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <cstdio>

namespace TestHelper {

std::map<std::string, Command>& Registry()
{
    // Made on first use, so a Registrar in another file can register during static initialisation,
    // whichever file comes first.
    static std::map<std::string, Command> registry;
    return registry;
}

void Say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

#ifdef PELLAN_TEST_HELPER
Process::Process(const QString& command, const QStringList& args)
    : m_proc(new QProcess)
{
    m_proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc->start(QStringLiteral(PELLAN_TEST_HELPER), QStringList{command} + args);
    m_proc->waitForStarted(kWaitMs);
}
#else
// Without the helper's path nothing is started: the state stays NotRunning, and WaitFor gives up
// in its first round.
Process::Process(const QString&, const QStringList&) : m_proc(new QProcess) {}
#endif

Process::~Process()
{
    if (m_proc->state() != QProcess::NotRunning) {
        m_proc->kill();
        m_proc->waitForFinished(5000);
    }
}

bool Process::Started() const { return m_proc->state() == QProcess::Running; }

qint64 Process::Pid() const { return m_proc->processId(); }

void Process::ReadAvailable()
{
    m_pending += m_proc->readAllStandardOutput();
    int nl;
    // An unfinished line stays in m_pending until its newline comes: "READY\nab" adds READY and
    // leaves "ab".
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(nl));
        m_pending.remove(0, nl + 1);
    }
}

// Reads the helper's lines until `found` says it has what it waits for,
// the time is up or the helper has ended.
bool Process::WaitFor(const std::function<bool()>& found, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        ReadAvailable();
        if (found())
            return true;
        if (m_proc->state() == QProcess::NotRunning) {
            // The helper may have printed between the read above and its end.
            ReadAvailable();
            return found();
        }
        if (timer.elapsed() > timeoutMs)
            return false;
        m_proc->waitForReadyRead(50);
    }
}

bool Process::WaitForLine(const QString& line, int timeoutMs)
{
    // Kept across the rounds, so each looks at new lines only; starting from 0, a line read before
    // this call matches too.
    int seen = 0;
    return WaitFor([&] {
        for (; seen < m_lines.size(); ++seen)
            if (m_lines[seen] == line)
                return true;
        return false;
    }, timeoutMs);
}

bool Process::WaitForLines(int count, int timeoutMs)
{
    return WaitFor([&] { return m_lines.size() >= count; }, timeoutMs);
}

void Process::Write(const QByteArray& data)
{
    m_proc->write(data);
    m_proc->waitForBytesWritten(5000);
}

void Process::Kill()
{
    m_proc->kill();
    m_proc->waitForFinished(kWaitMs);
}

int Process::WaitExit(int timeoutMs)
{
    // waitForFinished is false also for a process that has already ended, so the state tells that
    // from a timeout.
    if (!m_proc->waitForFinished(timeoutMs) && m_proc->state() != QProcess::NotRunning)
        return -1;
    ReadAvailable();
    if (m_proc->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_proc->exitCode();
}

bool Process::Crashed() const
{
    return m_proc->state() == QProcess::NotRunning && m_proc->exitStatus() == QProcess::CrashExit;
}

bool CanChoosePid()
{
    QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    return last.open(QIODevice::WriteOnly);
}

std::unique_ptr<Process> StartWithPid(qint64 pid, const QString& command, const QStringList& args)
{
    // The system's last id handed out; other processes may take the id
    // first, so it is tried a number of times while it is free.
    QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    const QString taken = QStringLiteral("/proc/%1").arg(pid);
    for (int attempt = 0; attempt < 200 && !QFileInfo::exists(taken); ++attempt) {
        if (!last.open(QIODevice::WriteOnly))
            return nullptr;
        // The kernel tries the id after the last one: for 5000, 4999 is written.
        const bool set = last.write(QByteArray::number(pid - 1)) > 0;
        // QFile buffers the write; closing hands it to the kernel before the helper starts.
        last.close();
        if (!set)
            return nullptr;
        auto p = std::make_unique<Process>(command, args);
        // A helper with another id is killed as p goes, before the next attempt.
        if (p->Pid() == pid)
            return p;
    }
    return nullptr;
}

QString UniqueName(const QString& prefix)
{
    static int counter = 0;
    // The counter separates calls within a process, the random part processes that get the same
    // id.
    return QStringLiteral("%1_%2_%3_%4")
        .arg(prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
}

} // namespace TestHelper
