/*
 * Reads and writes whole files for tests; WriteExecutable goes through WriteFile, then adds the
 * owner's run permission to those already set.
 */
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestHelper {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    // Opening a file makes no folders, so a path in a new one would fail without this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool WriteExecutable(const QString& path, const QByteArray& content)
{
    if (!WriteFile(path, content))
        return false;
    QFile f(path);
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace TestHelper
