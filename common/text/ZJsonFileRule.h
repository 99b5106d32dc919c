// The words of a file the programs rewrite, checked before jsoncpp builds
// the tree: every string and number the reader takes must come back with
// the same meaning from the writer (common/base/ZJsonWrite.h). jsoncpp
// takes more than that: a bare "-", "+5", "05" or "5." as numbers, an
// integer beyond 64 bits as a double that the writer writes otherwise, a
// lone surrogate escape as bytes that are not UTF-8, "\ud800\u0041" as
// another character. Such a text is damaged, never silently changed.
// Comments are taken (a save drops them); the structure (names given twice,
// text cut short) is jsoncpp's to judge.
#pragma once

#include <string>

namespace ZJsonFileRule {

// True when every word of the UTF-8 text is one the writer gives back the
// same: strings with well-formed escapes (a surrogate only in a pair),
// numbers of JSON's form, integers within 64 bits, reals within the range of
// a double, true, false, null, comments. `comments` (when given) tells
// whether there were any. False with the first word that is not, as
// "Line 3, Column 14: ..." in `why` (when given).
bool Check(const char* begin, const char* end, bool* comments = nullptr, std::string* why = nullptr);

} // namespace ZJsonFileRule
