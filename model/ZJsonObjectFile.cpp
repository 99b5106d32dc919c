#include "model/ZJsonObjectFile.h"

#include "common/base/ZJsonWrite.h"
#include "common/files/ZUserFile.h"

namespace ZJsonObjectFile {

bool Load(const QString& path, Json::Value& value)
{
    ZUserFile::sRead read = ZUserFile::Read(path);
    switch (read.state) {
    case ZUserFile::State::Whole:
        value.swap(read.value);
        return true;
    case ZUserFile::State::Nothing:
        return false;
    case ZUserFile::State::Damaged:
        // The next save would overwrite what the user had; keep it.
        ZUserFile::KeepAsideAndTell(path, read, sFileNotice::DefaultsUsed);
        break;
    case ZUserFile::State::Unreadable:
        ZUserFile::TellUnreadable(path, read.why, sFileNotice::DefaultsUsed);
        break;
    }
    value = Json::Value();
    return false;
}

bool Save(const QString& path, const Json::Value& value)
{
    const std::string text = ZJson::IndentedText(value);
    if (!ZUserFile::MayReplace(path))
        return false;
    if (ZUserFile::Write(path, QByteArray::fromRawData(text.data(), int(text.size()))))
        return true;
    ZUserFile::TellNotWritten(path, QStringLiteral("cannot be written"));
    return false;
}

} // namespace ZJsonObjectFile
