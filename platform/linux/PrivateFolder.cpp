#include "platform/PrivateFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder of this user's that nobody else may enter. With `make`, one that
// is missing is made and wider rights are narrowed (it is ours to set up).
bool IsPrivateFolder(const QByteArray& path, bool make)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        if (!make || errno != ENOENT || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST))
            return false;
        if (::lstat(path.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || (make && ::chmod(path.constData(), 0700) == 0);
}

// The user's home: $HOME when absolute, else that of the account.
QByteArray Home()
{
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir || found->pw_dir[0] != '/')
        return QByteArray();
    return QByteArray(found->pw_dir);
}

// A folder of this user's in which nobody else can make a name.
bool NoOtherCanWrite(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QByteArray Clean(const QByteArray& path)
{
    return QFile::encodeName(QDir::cleanPath(QFile::decodeName(path)));
}

QString Fail(const QString& why, QString* error)
{
    if (error)
        *error = why;
    static std::atomic<bool> told {false};
    if (!told.exchange(true))
        qWarning("Private folder: %s; no shared objects or simulation channel can be used", qPrintable(why));
    return QString();
}

} // namespace

namespace Platform {

QString PrivateFolder(QString* error)
{
    QByteArray folder = qgetenv("PELLAN_IPC_DIR");
    if (!folder.isEmpty()) {
        // A relative one would lead programs started in other folders elsewhere.
        if (!folder.startsWith('/'))
            return Fail(QStringLiteral("PELLAN_IPC_DIR %1 is no absolute path").arg(QFile::decodeName(folder)),
                        error);
    } else {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.startsWith('/') && IsPrivateFolder(Clean(runtime), false)) {
            folder = runtime + "/pellan";
        } else {
            const QByteArray home = Home();
            if (home.isEmpty() || !NoOtherCanWrite(Clean(home)))
                return Fail(QStringLiteral("no private runtime folder, and the home %1 is open to others")
                                .arg(QFile::decodeName(home)),
                            error);
            folder = home + "/.pellan-run";
        }
    }
    folder = Clean(folder);
    if (!IsPrivateFolder(folder, true))
        return Fail(QStringLiteral("%1 is not a folder private to this user").arg(QFile::decodeName(folder)), error);
    return QFile::decodeName(folder);
}

QString PrivateFolder(const QString& name, QString* error)
{
    const QString base = PrivateFolder(error);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QLatin1Char('/') + name;
    if (!IsPrivateFolder(QFile::encodeName(folder), true))
        return Fail(QStringLiteral("%1 is not a folder private to this user").arg(folder), error);
    return folder;
}

} // namespace Platform
