/*
 * Finds where comments, blanks and strings end by moving pointers over the text, copying and
 * changing nothing. PastBlanks relies on PastComment, and a null result stands for a word that is
 * not there or not closed.
 */
#include "common/text/ZJsonLex.h"

#include <cstring>

namespace ZJsonLex {

int ValueStart(const char* begin, const char* end)
{
    return end - begin >= 3 && std::memcmp(begin, kByteOrderMark, 3) == 0 ? 3 : 0;
}

const char* PastComment(const char* at, const char* end)
{
    if (end - at < 2 || at[0] != '/')
        return nullptr;
    if (at[1] == '/') {
        for (const char* p = at + 2; p < end; ++p) {
            if (*p == '\n')
                return p + 1;
            if (*p == '\r')
                return p + 1 < end && p[1] == '\n' ? p + 2 : p + 1;
        }
        return end;
    }
    if (at[1] != '*')
        return nullptr;
    for (const char* p = at + 2; p + 1 < end; ++p) {
        if (p[0] == '*' && p[1] == '/')
            return p + 2;
    }
    return nullptr;
}

const char* PastBlanks(const char* at, const char* end)
{
    while (at < end) {
        if (IsBlank(*at)) {
            ++at;
            continue;
        }
        // A slash that opens no comment ends the blanks and is itself returned.
        if (*at != '/' || end - at < 2 || (at[1] != '/' && at[1] != '*'))
            break;
        const char* past = PastComment(at, end);
        at = past ? past : end;
    }
    return at;
}

const char* PastString(const char* at, const char* end)
{
    // The next quote closes the string unless an odd run of backslashes
    // (within the string) stands before it.
    for (const char* from = at + 1; from < end;) {
        const void* found = std::memchr(from, '"', size_t(end - from));
        if (!found)
            return nullptr;
        const char* quote = static_cast<const char*>(found);
        size_t escapes = 0;
        // Backslashes pair up: two before the quote are one escaped backslash, so the quote
        // closes; three leave it escaped. The opening quote bounds the walk back.
        while (quote - 1 - escapes > at && quote[-1 - std::ptrdiff_t(escapes)] == '\\')
            ++escapes;
        if (escapes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
    return nullptr;
}

} // namespace ZJsonLex
