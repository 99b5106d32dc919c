/*
 * Finds the program's path and an identifier for it, either the one set or one derived from the
 * executable's name; a mutex guards the set one.
 */
#include "platform/PlatformApp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace Platform {
namespace App {
namespace {
QMutex g_mutex;
QString g_identifier;

QString FileNameSafe(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("-"));
    // Leading dots would make a hidden file name: "..a" becomes "a".
    while (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    return text;
}
} // namespace

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString BundleIdentifier()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_identifier.isEmpty())
            return g_identifier;
    }
    const QString exe = ExecutablePath();
    QString name = QFileInfo(exe).fileName();
    // Inside a bundle its folder gives the name: "/opt/My Tool.app/Contents/MacOS/run" yields "My
    // Tool", then "my-tool".
    const int cut = exe.indexOf(QLatin1String(".app/Contents/MacOS/"));
    if (cut > 0)
        name = QFileInfo(exe.left(cut)).fileName();
    name = FileNameSafe(name.toLower());
    if (name.isEmpty())
        name = QStringLiteral("app");
    return QStringLiteral("com.pellan.") + name;
}

void SetBundleIdentifier(const QString& identifier)
{
    QMutexLocker lock(&g_mutex);
    // An empty identifier brings the derived one back.
    g_identifier = FileNameSafe(identifier);
}

} // namespace App
} // namespace Platform
