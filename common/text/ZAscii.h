// Character classes of ASCII alone, whatever the locale.
#pragma once

namespace ZAscii {

inline bool IsLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

} // namespace ZAscii
