#include "common/files/ZBadFile.h"

#include "common/base/ZMemery.h"
#include "common/res/ZLogFile.h"

#include <QFile>

namespace ZBadFile {

QString PathOf(const QString& path) { return path + QStringLiteral(".bad"); }

bool KeepAside(const QString& path, const QByteArray& bytes, const QString& why)
{
    const QString bad = PathOf(path);
    if (ZMemery::SaveData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), bad)) {
        g_Log.WriteLog(QStringLiteral("Kept %1 as %2: %3").arg(path, bad, why));
        return true;
    }
    g_Log.WriteLog(QStringLiteral("Cannot keep %1 as %2 (%3)").arg(path, bad, why));
    return false;
}

bool KeepAside(const QString& path, const QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        g_Log.WriteLog(QStringLiteral("Cannot keep %1 aside (%2): it cannot be read").arg(path, why));
        return false;
    }
    return KeepAside(path, file.readAll(), why);
}

} // namespace ZBadFile
