#include "platform/PlatformFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {
namespace Folders {
namespace {

QString Home() { return QDir::fromNativeSeparators(QDir::homePath()); }

// The folder when it exists, else the nearest one above it that does; the
// home folder for no path. Nothing is made: a dialog opens where it can.
QString NearestExisting(const QString& path)
{
    QString at = QDir::cleanPath(QDir::fromNativeSeparators(path.isEmpty() ? Home() : path));
    while (!QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    return at;
}

} // namespace

QString Documents()
{
    // XDG_DOCUMENTS_DIR of the user's folders, else ~/Documents.
    return NearestExisting(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString Applications()
{
    // Bundles a user installs for their own account, as in ~/Applications.
    return NearestExisting(Home() + QStringLiteral("/Applications"));
}

} // namespace Folders
} // namespace Platform
