/*
 * Gives small text, path and platform helpers, with the path rules left to ZDirObj.
 */
#include "common/sys/ZQXHelpers.h"

#include "common/files/ZDirObj.h"

namespace ZQX {

int OSystemType()
{
    return 2;
}

std::wstring WStrTrim(std::wstring text, wchar_t ch)
{
    const size_t first = text.find_first_not_of(ch);
    // Covers both an empty text and one made only of `ch`; past this point `last` is valid too.
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = text.find_last_not_of(ch);
    return text.substr(first, last - first + 1);
}

QString GetFileName(const QString& path)
{
    return ZDirObj::GetFileName(path);
}

QString GetDirectoryName(QString path)
{
    return ZDirObj::GetDirectoryName(path);
}

} // namespace ZQX
