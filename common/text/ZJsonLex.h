// The words of a settings text between its values, as jsoncpp's reader
// takes them: blanks, both forms of comment, strings and the byte-order
// mark before the value. Every reader of such a text that does not build a
// tree of it (the files' rule, the scanner, the text diff, the reload's
// patch) lexes it here, so that none of them ends a comment or a string
// where jsoncpp does not.
#pragma once

#include <cstddef>

namespace ZJsonLex {

// The bytes of a byte-order mark at the start of a text: its value starts
// after them (0 or 3).
constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";
int ValueStart(const char* begin, const char* end);

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past the comment at `at` (a '/'): a "//" comment ends at LF or at a lone
// CR (a CR LF ends it too), or at the end of the text; a "/*" comment past
// its "*/". Null when no comment starts there or a "/*" one is not closed.
const char* PastComment(const char* at, const char* end);

// Past blanks and comments from `at`; a comment that is not closed runs to
// `end`.
const char* PastBlanks(const char* at, const char* end);

// Past the string whose opening quote is at `at`: after its closing quote
// (a backslash takes the byte after it, as jsoncpp reads); null when it is
// not closed.
const char* PastString(const char* at, const char* end);

} // namespace ZJsonLex
