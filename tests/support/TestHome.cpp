/*
 * Puts the home and XDG folders into the environment, which processes started later inherit; only
 * the runtime folder is created here.
 */
#include "tests/support/TestHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace TestHelper {

void UseTestHome()
{
    const QByteArray home = PELLAN_BINARY_DIR "/test-home";
    const QByteArray runtime = home + "/run";
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_RUNTIME_DIR", runtime);
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    // mkpath can leave wider permissions; this sets 0700, on an existing folder too.
    QFile::setPermissions(QString::fromLocal8Bit(runtime),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace TestHelper
