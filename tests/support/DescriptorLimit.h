// Opens of files past the next `spare` free descriptors fail while it lives,
// as in a program out of file descriptors: the kernel refuses them (the
// descriptor limit of this process and of the programs it starts meanwhile).
//
// The sanitizers' type checks need descriptors of their own (a pipe) the
// first time they meet a call, and out of them report it as one on an
// object of a wrong type: a test meets the calls it makes under a limit
// before it (MeetUserFileCalls for reads of the user's files).
#pragma once

#include "common/files/ZUserFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TestHelper {

class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare)
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        // The lowest free descriptor: the next open takes it.
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowest >= 0)
            ::close(lowest);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(lowest < 0 ? 0 : lowest) + rlim_t(spare);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_old{};
};

// Reads of the user's files whose landings were cut short, once finished
// and once kept (the temporary file a folder), in a folder of their own.
inline void MeetUserFileCalls()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("EKeySetting.dt"));
    const QString b = dir.filePath(QStringLiteral("vk.js"));
    for (const bool kept : {false, true}) {
        ZUserFile::Write(a, "{}");
        ZUserFile::Write(b, "{}");
        ZUserFile::SetLandingHook([](int step) { return step != 1; });
        ZUserFile::Staged staged;
        if (staged.Stage(a, R"({"a": 1})") && staged.Stage(b, R"({"b": 1})"))
            staged.Land();
        ZUserFile::SetLandingHook(nullptr);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (kept && name.startsWith(QStringLiteral("vk.js.")) && !name.contains(QStringLiteral("landing"))) {
                QFile::remove(dir.filePath(name));
                QDir().mkpath(dir.filePath(name));
            }
        }
        ZUserFile::Read(a);
        ZUserFile::Read(b);
    }
}

} // namespace TestHelper
