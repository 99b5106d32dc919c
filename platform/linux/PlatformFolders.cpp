#include "platform/PlatformFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace Platform {
namespace Folders {
namespace {

QString Home() { return QDir::fromNativeSeparators(QDir::homePath()); }

// The folder, made when missing; the home folder when it cannot be had.
QString MadeOrHome(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return Home();
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

} // namespace

QString Documents()
{
    // XDG_DOCUMENTS_DIR of the user's folders, else ~/Documents.
    return MadeOrHome(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString Applications()
{
    // Bundles a user installs for their own account, as in ~/Applications.
    return MadeOrHome(Home() + QStringLiteral("/Applications"));
}

} // namespace Folders
} // namespace Platform
