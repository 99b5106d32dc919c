#include "platform/PrivateFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder of this user's that nobody else may enter. With `make`, one that
// is missing is made (0700); one that is there is left as it is, whoever made
// it. `why` (when given) gets the reason when it is not.
bool IsPrivateFolder(const QByteArray& path, bool make, QString* why = nullptr)
{
    struct stat st {};
    const auto failed = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    if (::lstat(path.constData(), &st) != 0) {
        if (!make || errno != ENOENT || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST))
            return failed(systemError());
        if (::lstat(path.constData(), &st) != 0)
            return failed(systemError());
    }
    if (!S_ISDIR(st.st_mode))
        return failed(S_ISLNK(st.st_mode) ? QStringLiteral("a link has its name")
                                          : QStringLiteral("a file has its name"));
    if (st.st_uid != ::geteuid())
        return failed(QStringLiteral("another user owns it"));
    if ((st.st_mode & 077) != 0)
        return failed(QStringLiteral("others may enter it (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
    return true;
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

// Whether the names the programs make in the folder fit a path.
bool FitsItsEntries(const QByteArray& folder, QString* why)
{
    const int most = PATH_MAX - 1 - Platform::kPrivateEntryRoom;
    if (folder.size() <= most)
        return true;
    *why = QStringLiteral("its path is %1 bytes long, at most %2 leave room for the files kept in it")
               .arg(folder.size())
               .arg(most);
    return false;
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
    QString why;
    if (!FitsItsEntries(folder, &why) || !IsPrivateFolder(folder, true, &why))
        return Fail(QStringLiteral("%1 is not a folder private to this user: %2").arg(QFile::decodeName(folder), why),
                    error);
    return QFile::decodeName(folder);
}

QString PrivateFolder(const QString& name, QString* error)
{
    const QString base = PrivateFolder(error);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QLatin1Char('/') + name;
    QString why;
    if (!FitsItsEntries(QFile::encodeName(folder), &why) || !IsPrivateFolder(QFile::encodeName(folder), true, &why))
        return Fail(QStringLiteral("%1 is not a folder private to this user: %2").arg(folder, why), error);
    return folder;
}

} // namespace Platform
