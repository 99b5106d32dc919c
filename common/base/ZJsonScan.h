// Values found in a JSON text without building a tree of it: a writer of a
// few members of a large file finds their places by skipping what lies
// before them. The text must be one that reads whole (ZUserFile's rule:
// one object, comments allowed); in any other text a value may be missed,
// but nothing is ever read beyond its end. A scan is used by one thread at
// a time.
#pragma once

#include <QByteArray>
#include <json/json.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZJson {

// Where the value of a text starts: after a byte-order mark.
int ValueStart(const QByteArray& text);

// The bytes of one value in the text: [start, limit); none when start < 0.
struct sSpan {
    int start = -1;
    int limit = -1;
    bool Valid() const { return start >= 0; }
};

// A member of an object: its name (the string) and its value.
struct sMember {
    sSpan name;
    sSpan value;
};

class TextScan {
public:
    // The text's value begins at `base` (ValueStart); `text` must outlive
    // the scan.
    TextScan(const QByteArray& text, int base);
    explicit TextScan(const QByteArray& text) : TextScan(text, ValueStart(text)) {}

    int Base() const { return m_base; }
    // The top value; none when it is no object.
    sSpan Root() const;
    bool IsObject(sSpan v) const { return Kind(v) == '{'; }
    bool IsArray(sSpan v) const { return Kind(v) == '['; }
    bool IsString(sSpan v) const { return Kind(v) == '"'; }
    // Member `name` of object `owner`; none when absent or `owner` is no object.
    sSpan Member(sSpan owner, const std::string& name) const;
    // Whether object `owner` has no member.
    bool Empty(sSpan owner) const;
    // The elements of an array, in order; none for another value.
    std::vector<sSpan> Elements(sSpan array) const;
    // The members of an object, in order; none for another value.
    std::vector<sMember> Members(sSpan owner) const;
    // The value as jsoncpp reads it; null when none.
    Json::Value Read(sSpan v) const;
    // The text of a string value, its escapes read; false for another value.
    bool String(sSpan v, std::string& out) const;

private:
    // Objects of this size and more have their members found in one pass.
    static constexpr int kIndexedSize = 1 << 16;

    // `visit(name, value)` for each member until it gives true; false when
    // none did.
    bool ForMembers(sSpan owner, const std::function<bool(sSpan name, sSpan value)>& visit) const;
    bool IsName(sSpan name, const std::string& text) const;
    char Kind(sSpan v) const;
    int Blanks(int at) const;   // past blanks and comments
    int Past(int at) const;     // past the value at `at`; -1 when it is none
    int PastString(int at) const;
    int PastNested(int at) const;

    const char* m_data;
    int m_size;
    int m_base;
    mutable std::map<int, std::map<std::string, sSpan>> m_index;   // by the object's start
};

} // namespace ZJson
