// The short forms of Qt text <-> UTF-8 that many files spell: a text of UTF-8
// bytes (the pages' literals), the UTF-8 bytes of a text (JSON strings).
#pragma once

#include "common/text/ZStrCoding.h"

#include <QString>
#include <string>

namespace ZUtf8Text {

// The text of the UTF-8 bytes up to the first zero byte.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }
// The UTF-8 bytes of `text`, zero characters kept.
inline std::string U8(const QString& text) { return ZStrCoding::QStringToUTF8(text); }

} // namespace ZUtf8Text
