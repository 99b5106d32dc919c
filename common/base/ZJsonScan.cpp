/*
 * Walks JSON bytes where they lie and hands out values as offsets, building a tree only for a
 * piece that is read. Root gives the first span, Member, Members and Elements narrow it, and Read
 * or String turns a span into a value. All of them move forward by two steps, Blanks over blanks
 * and comments and Past over one value, where -1 means that no value was found. Spans are offsets
 * into the text of their scan and mean nothing for another text. Member, though const, fills an
 * index for large objects, which assumes that the bytes stay unchanged.
 */
#include "common/base/ZJsonScan.h"

#include "common/text/ZJsonLex.h"

#include <cstring>
#include <exception>
#include <memory>

namespace ZJson {

namespace {

using ZJsonLex::IsBlank;

// The bytes a nested value's scan stops at; all others are skipped.
struct sStops {
    bool stop[256] = {};
    sStops()
    {
        // Commas and colons are not needed, as only the nesting depth counts. The slash is,
        // because a comment may hold quotes or brackets that must not be counted.
        for (unsigned char c : {'"', '{', '}', '[', ']', '/'})
            stop[c] = true;
    }
};
const sStops kStops;

} // namespace

int ValueStart(const QByteArray& text)
{
    return ZJsonLex::ValueStart(text.constData(), text.constData() + text.size());
}

// A base outside the text becomes its end, where Root finds no value.
TextScan::TextScan(const QByteArray& text, int base)
    : m_data(text.constData()), m_size(text.size()), m_base(base >= 0 && base <= text.size() ? base : text.size())
{
}

char TextScan::Kind(sSpan v) const
{
    // The bounds are tested before the byte is read; the zero byte for a bad span makes IsObject,
    // IsArray and IsString all false.
    return v.Valid() && v.start < v.limit && v.limit <= m_size ? m_data[v.start] : '\0';
}

int TextScan::Blanks(int at) const
{
    // A position outside the text comes back unchanged, so callers must still compare the result
    // with their limit before reading there.
    if (at < 0 || at >= m_size)
        return at;
    return int(ZJsonLex::PastBlanks(m_data + at, m_data + m_size) - m_data);
}

// `at` must be the opening quote, inside the text; it is not tested here.
int TextScan::PastString(int at) const
{
    const char* past = ZJsonLex::PastString(m_data + at, m_data + m_size);
    return past ? int(past - m_data) : -1;
}

// Starts on the opening bracket and returns the place after the one that brings the depth back to
// 0. In [{"a":"]"}] the depth goes 1, 2, 1, 0, as the bracket in the string is skipped with it.
// Braces and square brackets share one count, so their pairing is not checked.
int TextScan::PastNested(int at) const
{
    int depth = 0;
    for (int i = at; i < m_size;) {
        const unsigned char c = static_cast<unsigned char>(m_data[i]);
        if (!kStops.stop[c]) {
            ++i;
        } else if (c == '"') {
            i = PastString(i);
            if (i < 0)
                return -1;
        } else if (c == '/') {
            const int next = Blanks(i);
            // When Blanks does not move, the slash starts no comment; one byte is stepped over so
            // that the loop still advances.
            i = next > i ? next : i + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++i;
        } else {
            ++i;
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

int TextScan::Past(int at) const
{
    if (at < 0 || at >= m_size)
        return -1;
    const char c = m_data[at];
    if (c == '"')
        return PastString(at);
    if (c == '{' || c == '[')
        return PastNested(at);
    // None of these starts a value; without this test the colon of a malformed member would be
    // taken for a scalar.
    if (c == ',' || c == ':' || c == '}' || c == ']')
        return -1;
    // A number, true, false or null.
    int i = at;
    // The scalar is only delimited, not checked. A slash ends it too, as a comment may follow
    // without a blank.
    while (i < m_size && !IsBlank(m_data[i]) && m_data[i] != ',' && m_data[i] != '}' && m_data[i] != ']'
           && m_data[i] != '/')
        ++i;
    return i;
}

sSpan TextScan::Root() const
{
    const int at = Blanks(m_base);
    const int end = Past(at);
    // A valid `end` proves that `at` lies in the text, so the byte may be read only after that
    // test.
    if (end < 0 || m_data[at] != '{')
        return sSpan();
    return {at, end};
}

// Goes name, colon, value, comma, testing each place against the owner's limit so as not to run
// into what follows it. False can mean the end, no object or a malformed member; the members
// before the break have been visited by then.
bool TextScan::ForMembers(sSpan owner, const std::function<bool(sSpan name, sSpan value)>& visit) const
{
    if (!IsObject(owner))
        return false;
    int at = Blanks(owner.start + 1);
    while (at >= 0 && at < owner.limit && m_data[at] == '"') {
        const int nameEnd = PastString(at);
        if (nameEnd < 0)
            return false;
        int value = Blanks(nameEnd);
        if (value >= owner.limit || m_data[value] != ':')
            return false;
        value = Blanks(value + 1);
        const int end = Past(value);
        if (end < 0 || end > owner.limit)
            return false;
        if (visit({at, nameEnd}, {value, end}))
            return true;
        at = Blanks(end);
        if (at >= owner.limit || m_data[at] != ',')
            return false;
        at = Blanks(at + 1);
    }
    return false;
}

bool TextScan::IsName(sSpan name, const std::string& text) const
{
    const char* begin = m_data + name.start + 1;
    const size_t length = size_t(name.limit - name.start - 2);
    if (!std::memchr(begin, '\\', length))
        return text.compare(0, std::string::npos, begin, length) == 0;
    std::string read;
    return String(name, read) && read == text;
}

sSpan TextScan::Member(sSpan owner, const std::string& name) const
{
    sSpan found;
    // A small object is scanned anew at each call, up to the first match. A span with no value has
    // size 0, takes this way too and gives none.
    if (owner.limit - owner.start < kIndexedSize) {
        ForMembers(owner, [&](sSpan n, sSpan value) {
            if (IsName(n, name))
                found = value;
            return found.Valid();
        });
        return found;
    }
    // A large object's members are found once.
    auto it = m_index.find(owner.start);
    if (it == m_index.end()) {
        std::map<std::string, sSpan> members;
        ForMembers(owner, [&](sSpan n, sSpan value) {
            std::string read;
            if (String(n, read))
                members.emplace(read, value);
            return false;
        });
        it = m_index.emplace(owner.start, std::move(members)).first;
    }
    const auto member = it->second.find(name);
    return member != it->second.end() ? member->second : sSpan();
}

bool TextScan::Empty(sSpan owner) const
{
    const int at = Blanks(owner.start + 1);
    // IsObject comes first, so an invalid span never leads to a read; false therefore also stands
    // for a value that is no object.
    return IsObject(owner) && at < owner.limit && m_data[at] == '}';
}

std::vector<sSpan> TextScan::Elements(sSpan array) const
{
    std::vector<sSpan> elements;
    if (!IsArray(array))
        return elements;
    int at = Blanks(array.start + 1);
    if (at >= array.limit || m_data[at] == ']')
        return elements;
    while (at >= 0 && at < array.limit) {
        const int end = Past(at);
        // A malformed element drops the whole list, so a caller does not take the elements before
        // it for all of them.
        if (end < 0 || end > array.limit)
            return {};
        elements.push_back({at, end});
        at = Blanks(end);
        if (at >= array.limit || m_data[at] != ',')
            break;
        at = Blanks(at + 1);
    }
    return elements;
}

std::vector<sMember> TextScan::Members(sSpan owner) const
{
    std::vector<sMember> members;
    ForMembers(owner, [&](sSpan name, sSpan value) {
        members.push_back({name, value});
        return false;
    });
    return members;
}

Json::Value TextScan::Read(sSpan v) const
{
    if (!Kind(v))
        return Json::Value();
    // As the files' reader reads them, for a value of any type.
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Strict mode accepts only an object or array at the root, but a span may be a lone string or
    // number.
    builder["strictRoot"] = false;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    try {
        if (reader->parse(m_data + v.start, m_data + v.limit, &value, nullptr))
            return value;
    } catch (const std::exception&) {
    }
    // A failed parse and a literal null look the same to the caller. Exceptions end here too, such
    // as jsoncpp's for nesting that is too deep.
    return Json::Value();
}

bool TextScan::String(sSpan v, std::string& out) const
{
    // Both quotes must be there, or the length below would wrap round as an unsigned number.
    if (!IsString(v) || v.limit - v.start < 2)
        return false;
    const char* begin = m_data + v.start + 1;
    const size_t length = size_t(v.limit - v.start - 2);
    // A string without escapes is copied as it stands; only one with a backslash pays for a
    // jsoncpp reader.
    if (!std::memchr(begin, '\\', length)) {
        out.assign(begin, length);
        return true;
    }
    const Json::Value read = Read(v);
    if (!read.isString())
        return false;
    out = read.asString();
    return true;
}

} // namespace ZJson
