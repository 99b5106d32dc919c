/*
 * Writes jsoncpp trees as text, compact or indented by three spaces, always at the end of the
 * caller's string. The recursive Append does the work for containers and passes scalars, strings
 * and names on to the helpers above it. A caller may give `goOn`, which is asked now and then;
 * once it refuses, each level returns at once, the text stays unfinished in `out` and the result
 * is false. The form with `replacing` merges the members of two objects while writing, so neither
 * tree is copied or changed.
 */
#include "common/base/ZJsonWrite.h"

#include "common/base/ZUtf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZJson {
namespace {

// Plain bytes are gathered in a run and appended together when an escape or the end comes. For a"b
// the quote flushes a, then its escape is written, and the run starts again at b.
void AppendQuoted(const char* text, size_t length, std::string& out)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char* run = text;   // bytes written as they are, not yet appended
    const char* end = text + length;
    for (const char* c = text; c != end; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        const char* escape = nullptr;
        switch (byte) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default:
            if (byte >= 0x80) {
                // A positive result is taken as the length of a whole sequence: `c` moves to its
                // last byte and the loop steps past it. Otherwise this one byte is replaced and
                // the next is looked at by itself.
                const int n = ZUtf8::SequenceAt(reinterpret_cast<const unsigned char*>(c),
                                                reinterpret_cast<const unsigned char*>(end));
                if (n > 0) {
                    c += n - 1;
                    // This continues the for loop, leaving the bytes in the run; a break only
                    // leaves the switch and goes on to the escape below.
                    continue;
                }
                escape = "\xEF\xBF\xBD";   // U+FFFD in place of a byte that is no UTF-8
                break;
            }
            if (byte >= 0x20)
                continue;
            break;
        }
        out.append(run, size_t(c - run));
        run = c + 1;
        if (escape) {
            out += escape;
        } else {
            const char unicode[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            out.append(unicode, sizeof unicode);
        }
    }
    out.append(run, size_t(end - run));
    out += '"';
}

void AppendScalar(const Json::Value& value, std::string& out)
{
    switch (value.type()) {
    case Json::intValue:
        out += Json::valueToString(value.asLargestInt());
        break;
    case Json::uintValue:
        out += Json::valueToString(value.asLargestUInt());
        break;
    case Json::realValue:
        // JSON has no form for infinity or NaN; null keeps the text readable, but the value is
        // lost.
        if (std::isfinite(value.asDouble()))
            out += Json::valueToString(value.asDouble());
        else
            out += "null";
        break;
    case Json::booleanValue:
        out += value.asBool() ? "true" : "false";
        break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // (jsoncpp's writer writes nothing for a string without storage)
        if (value.getString(&begin, &end))
            AppendQuoted(begin, size_t(end - begin), out);
        break;
    }
    default:
        out += "null";
        break;
    }
}

void AppendName(Json::ValueConstIterator it, std::string& out)
{
    const char* end = nullptr;
    const char* name = it.memberName(&end);
    AppendQuoted(name, size_t(end - name), out);
}

// Asks now and then whether a text is to go on.
struct Asking {
    // Held by reference, so the function must outlive the writing.
    const std::function<bool()>& goOn;
    unsigned count = 0;
    bool stopped = false;

    bool Stop()
    {
        // The count runs through all levels of the tree, and `goOn` is first asked at the 256th
        // call. A refusal is remembered, so it is not asked again.
        if (!stopped && ++count % 256 == 0 && !goOn())
            stopped = true;
        return stopped;
    }
};

// `depth` < 0: compact; else the level of indentation.
void Append(const Json::Value& value, std::string& out, int depth, Asking* asking = nullptr)
{
    const bool object = value.type() == Json::objectValue;
    if (!object && value.type() != Json::arrayValue) {
        AppendScalar(value, out);
        return;
    }
    out += object ? '{' : '[';
    // An empty container stays on one line in the indented form too.
    if (value.empty()) {
        out += object ? '}' : ']';
        return;
    }
    const auto newLine = [&out](int level) {
        out += '\n';
        // For {"a":[1]} from depth 0 the member is indented by 3 spaces, the 1 by 6, the closing
        // bracket by 3 and the brace by none.
        out.append(size_t(level) * 3, ' ');
    };
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Asked before `it` is read. Returning here leaves the container unclosed, so a stopped
        // text is not valid JSON.
        if (asking && asking->Stop())
            return;
        if (!first)
            out += ',';
        first = false;
        if (depth >= 0)
            newLine(depth + 1);
        if (object) {
            AppendName(it, out);
            out += depth >= 0 ? " : " : ":";
        }
        // A negative depth is passed on unchanged, so compact stays compact at every level.
        Append(*it, out, depth >= 0 ? depth + 1 : depth, asking);
        // Stopped: the tree may have changed, `it` is not stepped on.
        if (asking && asking->stopped)
            return;
    }
    if (depth >= 0)
        newLine(depth);
    out += object ? '}' : ']';
}

} // namespace

void AppendCompact(const Json::Value& value, std::string& out) { Append(value, out, -1); }

bool AppendCompact(const Json::Value& value, std::string& out, const std::function<bool()>& goOn)
{
    Asking asking{goOn};
    Append(value, out, -1, &asking);
    return !asking.stopped;
}

namespace {

// Members ordered as an object of jsoncpp orders them: by their bytes, a
// shorter name before a longer one it begins.
bool NameBefore(const char* a, size_t aLength, const char* b, size_t bLength)
{
    // memcmp compares bytes as unsigned. For ab and abc the first two are equal, and the lengths
    // put ab first. The merge below needs the very order in which the iterators run, or a name
    // found in both objects could be written twice.
    const int order = memcmp(a, b, std::min(aLength, bLength));
    return order != 0 ? order < 0 : aLength < bLength;
}

} // namespace

bool AppendCompact(const Json::Value& value, const Json::Value& replacing, std::string& out,
                   const std::function<bool()>& goOn)
{
    // With nothing to replace, `value` is written alone; that also holds when `value` is no
    // object, and `replacing` is then ignored.
    if (value.type() != Json::objectValue || replacing.type() != Json::objectValue || replacing.empty())
        return AppendCompact(value, out, goOn);
    Asking asking{goOn};
    out += '{';
    bool first = true;
    // Takes a copy of the iterator: the callers' `mine++` and `theirs++` have stepped on before
    // anything is written, so no iterator is advanced after `goOn` has refused.
    const auto member = [&](Json::ValueConstIterator it) {
        if (!first)
            out += ',';
        first = false;
        AppendName(it, out);
        out += ':';
        Append(*it, out, -1, &asking);
    };
    auto mine = value.begin();
    auto theirs = replacing.begin();
    // Merges two sorted sequences. With {"a":1,"c":3} and {"b":2,"c":4}, a is written from
    // `value`, b from `replacing`, and at c both names are equal, so the 3 is skipped and the 4
    // written: {"a":1,"b":2,"c":4}.
    while ((mine != value.end() || theirs != replacing.end()) && !asking.stopped) {
        if (asking.Stop())
            break;
        // Must come before the names are read, as an iterator at the end has none.
        if (theirs == replacing.end()) {
            member(mine++);
            continue;
        }
        const char* theirEnd = nullptr;
        const char* theirName = theirs.memberName(&theirEnd);
        if (mine != value.end()) {
            const char* myEnd = nullptr;
            const char* myName = mine.memberName(&myEnd);
            if (NameBefore(myName, size_t(myEnd - myName), theirName, size_t(theirEnd - theirName))) {
                member(mine++);
                continue;
            }
            if (!NameBefore(theirName, size_t(theirEnd - theirName), myName, size_t(myEnd - myName)))
                ++mine;   // the same name: written as the replacing one
        }
        member(theirs++);
    }
    // `out` keeps its earlier content and the part written so far; cutting that off is left to the
    // caller.
    if (asking.stopped)
        return false;
    out += '}';
    return true;
}

std::string CompactText(const Json::Value& value)
{
    std::string out;
    AppendCompact(value, out);
    return out;
}

void AppendIndented(const Json::Value& value, std::string& out)
{
    Append(value, out, 0);
    // Added here and not in Append, which calls itself for each nested value.
    out += '\n';
}

std::string IndentedText(const Json::Value& value)
{
    std::string out;
    AppendIndented(value, out);
    return out;
}

} // namespace ZJson
