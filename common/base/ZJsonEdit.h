// Changes of a few members made in the text a tree was read from, at their
// places, everything else of the text byte for byte as it was: a writer of
// one member of a large file neither copies the tree nor writes it again.
// The places come from jsoncpp's reader of that text (ZStrCoding's
// readers), which tells where each value stands in it, or from a scan of
// the text (ZJsonScan).
#pragma once

#include "common/base/ZJsonScan.h"

#include <QByteArray>
#include <json/json.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ZJson {

class TextEdits {
public:
    // Member `name` of `owner`, an object of the tree read, becomes `value`
    // (in the one writer's form); a later change of the same member replaces
    // an earlier one. False when `owner` is no object.
    bool Set(const Json::Value& owner, const std::string& name, const Json::Value& value);
    // The same for object `owner` found in the text by `scan`.
    bool Set(const TextScan& scan, sSpan owner, const std::string& name, const Json::Value& value);
    bool Empty() const { return m_replaced.empty() && m_added.empty(); }

    // `text` with the changes; the reader's offsets count from `base` in it
    // (after a byte-order mark). False, `out` untouched, when a place does
    // not lie in `text` as the tree says.
    bool Apply(const QByteArray& text, int base, QByteArray& out) const;

private:
    // Offsets from the base: the member's value, when it has one, else the
    // owner's closing brace.
    void Place(const sSpan* member, ptrdiff_t closing, bool empty, const std::string& name,
               const Json::Value& value);

    struct sAdded {
        bool empty = true;   // the owner had no member
        std::vector<std::pair<std::string, std::string>> members;   // name, value text
    };
    std::map<ptrdiff_t, std::pair<ptrdiff_t, std::string>> m_replaced;   // start: end, text
    std::map<ptrdiff_t, sAdded> m_added;                                 // the owner's closing brace
};

} // namespace ZJson
