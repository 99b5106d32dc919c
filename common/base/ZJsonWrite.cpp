#include "common/base/ZJsonWrite.h"

#include <cstring>

namespace ZJson {
namespace {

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

} // namespace

void AppendCompact(const Json::Value& value, std::string& out)
{
    switch (value.type()) {
    case Json::nullValue:
        out += "null";
        break;
    case Json::intValue:
        out += Json::valueToString(value.asLargestInt());
        break;
    case Json::uintValue:
        out += Json::valueToString(value.asLargestUInt());
        break;
    case Json::realValue:
        out += Json::valueToString(value.asDouble());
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
    case Json::arrayValue: {
        out += '[';
        bool first = true;
        for (const Json::Value& item : value) {
            if (!first)
                out += ',';
            first = false;
            AppendCompact(item, out);
        }
        out += ']';
        break;
    }
    case Json::objectValue: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            AppendQuoted(name, size_t(end - name), out);
            out += ':';
            AppendCompact(*it, out);
        }
        out += '}';
        break;
    }
    }
}

std::string CompactText(const Json::Value& value)
{
    std::string out;
    AppendCompact(value, out);
    return out;
}

} // namespace ZJson
