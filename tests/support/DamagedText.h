// Damage done to the text of a settings file: the comma after the object's
// first member replaced, so that a reader that stops at the end of the first
// value, or at a zero byte, reads one member and drops the rest.
#pragma once

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>

namespace TestHelper {

inline std::string FirstMemberThen(const std::string& text, const std::string& instead)
{
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' || text[i] == '[')
            ++depth;
        else if (text[i] == '}' || text[i] == ']')
            --depth;
        else if (text[i] == ',' && depth == 1)
            return text.substr(0, i) + instead + text.substr(i + 1);
    }
    ADD_FAILURE() << "no member after the first";
    return text;
}

inline QByteArray FirstMemberThen(const QByteArray& text, const QByteArray& instead)
{
    return QByteArray::fromStdString(FirstMemberThen(text.toStdString(), instead.toStdString()));
}

// "}" and "}" with a zero byte: the first member closes the object.
inline std::string ClosedAfterFirst() { return "}"; }
inline std::string ZeroAfterFirst() { return std::string("}\0", 2); }

} // namespace TestHelper
