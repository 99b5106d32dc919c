// Second-process side of the tests of copies kept aside.
#include "common/files/ZBadFile.h"
#include "tests/support/TestHelper.h"

#include <csignal>
#include <sys/resource.h>

// keep_aside_killed <path> <bytes>: keeps that many bytes aside as a copy of
// `path`, and is killed midway by the file size limit, as by a full disk.
PELLAN_HELPER_COMMAND(keep_aside_killed)
{
    if (args.size() < 2)
        return 2;
    const QByteArray bytes(args[1].toInt(), 'x');
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(bytes.size() / 2);
    setrlimit(RLIMIT_FSIZE, &limit);
    ZBadFile::KeepAside(args[0], bytes, QStringLiteral("damaged"));
    return 0;
}
