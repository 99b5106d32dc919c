// Values as they may stand in a file the programs rewrite (a hand edit,
// another tool, an import), one row each, for every owner's real load and
// save: read whole and written back with the same meaning, or refused (the
// text kept aside, the user told). Each owner puts the value where it keeps
// what it does not know, or where it keeps a text.
#pragma once

#include "common/text/ZStrCoding.h"

#include <json/json.h>
#include <string>
#include <vector>

namespace TestHelper {

struct sFileText {
    const char* what;
    std::string value;   // as it stands in the file
    bool whole;          // read whole; else refused as damaged
    bool text;           // a string: it may stand where a text does
    bool comments;       // read whole with comments, which a save drops
};

inline const std::vector<sFileText>& FileTexts()
{
    static const std::vector<sFileText> rows = {
        {"UTF-8 text", R"("设备 é 😀")", true, true, false},
        {"escapes", R"("q\" \\ \/ \b\f\n\r\t \u0000 \u00e9 \u8BBE \ud83d\ude00")", true, true, false},
        {"a lone low surrogate", R"("a\udc00b")", false, true, false},
        {"a lone high surrogate", R"("a\ud800")", false, true, false},
        {"a high surrogate before no low one", R"("\ud800\u0041")", false, true, false},
        {"a string cut short", R"("a)", false, true, false},
        {"a bare minus", "-", false, false, false},
        {"a plus", "+5", false, false, false},
        {"a leading zero", "05", false, false, false},
        {"a point without digits", "5.", false, false, false},
        {"the largest integers", "[18446744073709551615,-9223372036854775808,-0]", true, false, false},
        {"an integer beyond 64 bits", "18446744073709551616", false, false, false},
        {"reals", "[0.5,1.0,-2.5e-300,1e39,1.7976931348623157e308,1e-400]", true, false, false},
        {"a real beyond a double", "1e400", false, false, false},
        {"a comment", "/* mine */ 7 // more\n", true, false, true},
        {"a text with comments around", "// mine\n\"text\" /* more */", true, true, true},
        {"a name given twice", R"({"a":1,"a":2})", false, false, false},
        {"a value cut short", R"({"a":})", false, false, false},
    };
    return rows;
}

// What the value means, as the reader takes it; null when it is refused.
inline Json::Value MeaningOf(const sFileText& row)
{
    const std::string object = "{\"v\":" + row.value + "\n}";
    Json::Value value;
    if (!ZStrCoding::ParseJsonFile(object.data(), object.data() + object.size(), value))
        return Json::Value();
    return value["v"];
}

} // namespace TestHelper
