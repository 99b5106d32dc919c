#include "model/ZJsonObjectFile.h"

#include "common/base/ZMemery.h"
#include "common/files/ZBadFile.h"
#include "common/sys/ZGlobal.h"


namespace ZJsonObjectFile {

bool Load(const QString& path, Json::Value& value)
{
    QByteArray bytes;
    if (!ZGlobal::ReadFile(path, bytes) || bytes.isEmpty())
        return false;
    Json::Value parsed;
    if (ZGlobal::JsonObjectFromMemory(bytes, parsed, 1)) {
        value = parsed;
        return true;
    }
    // The next save would overwrite what the user had; keep it.
    ZBadFile::KeepAside(path, bytes, QStringLiteral("not one JSON object"));
    value = Json::Value();
    return false;
}

bool Save(const QString& path, const Json::Value& value)
{
    const std::string text = value.toStyledString();
    return ZMemery::SaveData(reinterpret_cast<const unsigned char*>(text.data()),
                             int(text.size()), path);
}

} // namespace ZJsonObjectFile
