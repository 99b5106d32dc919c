#include "tests/support/IpcLeakCheck.h"

#include "platform/ZShmSegment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace TestHelper {
namespace {

std::string g_folder __attribute__((init_priority(101)));

// Removes the segment or semaphore set behind a Qt key file ('Q' is the
// project id Qt gives ftok); true when there was one.
bool RemoveObjectOf(const std::string& path, bool semaphore)
{
    const key_t key = ftok(path.c_str(), 'Q');
    if (key == -1)
        return false;
    if (semaphore) {
        const int id = semget(key, 0, 0);
        return id >= 0 && semctl(id, 0, IPC_RMID) == 0;
    }
    const int id = shmget(key, 0, 0);
    return id >= 0 && shmctl(id, IPC_RMID, nullptr) == 0;
}

// Key files below `folder`, with their objects removed, in `leaks`.
void CollectLeaks(const std::string& folder, std::vector<std::string>& leaks)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            CollectLeaks(path, leaks);
            continue;
        }
        const bool sem = name.rfind("qipc_systemsem_", 0) == 0;
        const bool shm = name.rfind("qipc_sharedmemory_", 0) == 0;
        if (sem || shm)
            leaks.push_back(path.substr(g_folder.size() + 1) + (RemoveObjectOf(path, sem) ? "" : " (key file only)"));
    }
}

void CheckAtExit()
{
    std::vector<std::string> leaks;
    CollectLeaks(g_folder, leaks);
    QDir(QString::fromStdString(g_folder)).removeRecursively();
    if (leaks.empty())
        return;
    std::fprintf(stderr, "Shared-memory objects left behind by the tests:\n");
    for (const std::string& leak : leaks)
        std::fprintf(stderr, "  %s\n", leak.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Made before every other static of a test program, so it ends after them
// all: the mail object delivers its last mails as it ends, and their keys are
// in use until then.
struct CheckAtEnd {
    ~CheckAtEnd()
    {
        if (!g_folder.empty())
            CheckAtExit();
    }
} g_checkAtEnd __attribute__((init_priority(101)));

} // namespace

void CheckIpcLeaksAtExit()
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    // A new name every time: process numbers come round again, and a folder
    // of a killed test program with this number may still be there.
    std::string pattern = base.toStdString() + "/pellan-test-" + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        // Without it the tests' keys would meet those of other test programs.
        std::perror(("cannot make " + pattern).c_str());
        std::_Exit(1);
    }
    g_folder = pattern;
    qputenv("TMPDIR", QByteArray::fromStdString(g_folder));
    qputenv("PELLAN_IPC_DIR", QByteArray::fromStdString(g_folder));
}


void UseFreshTempFolder(const std::string& name)
{
    if (g_folder.empty())
        return;
    static int count = 0;
    std::string safe;
    for (const char c : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // Short: the simulation's channel sockets lie below it too.
    const std::string folder = g_folder + "/" + std::to_string(++count) + "_" + safe.substr(0, 20);
    if (mkdir(folder.c_str(), 0700) == 0) {
        qputenv("TMPDIR", QByteArray::fromStdString(folder));
        qputenv("PELLAN_IPC_DIR", QByteArray::fromStdString(folder));
    }
}

void RemoveOrphanSegments()
{
    const QDir tmp(ZShmSegment::KeyFolder());
    for (const QString& name : tmp.entryList({"qipc_sharedmemory_*"}, QDir::Files)) {
        if (name.endsWith(".guard"))
            continue;
        const QByteArray path = tmp.filePath(name).toLocal8Bit();
        const key_t key = ftok(path.constData(), 'Q');
        const int id = key == -1 ? -1 : shmget(key, 0, 0);
        shmid_ds info{};
        if (id >= 0 && shmctl(id, IPC_STAT, &info) == 0 && info.shm_nattch == 0) {
            shmctl(id, IPC_RMID, nullptr);
            QFile::remove(tmp.filePath(name));
            QFile::remove(tmp.filePath(name + ".guard"));
        }
    }
}

std::vector<int> SegmentsMadeBy(qint64 pid)
{
    std::vector<int> ids;
    QFile table(QStringLiteral("/proc/sysvipc/shm"));
    if (!table.open(QIODevice::ReadOnly))
        return ids;
    table.readLine();   // the columns' names
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        // key shmid perms size cpid ...
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[4].toLongLong() == pid)
            ids.push_back(fields[1].toInt());
    }
    return ids;
}

QStringList KeyFilesOfOthers()
{
    const QDir folder(ZShmSegment::KeyFolder());
    QStringList left;
    for (const QString& name : folder.entryList({"qipc_*"}, QDir::Files | QDir::System)) {
        QString key = folder.filePath(name);
        if (key.endsWith(".guard"))
            key.chop(6);
        const key_t id = ftok(QFile::encodeName(key).constData(), 'Q');
        const int segment = id == -1 ? -1 : shmget(id, 0, 0);
        shmid_ds info {};
        if (segment >= 0 && shmctl(segment, IPC_STAT, &info) == 0 && info.shm_cpid == getpid())
            continue;
        left << name;
    }
    return left;
}

} // namespace TestHelper
