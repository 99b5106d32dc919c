/*
 * Walks the text once from front to back and tests each word by itself, building no values. Check
 * makes a Scanner and copies out its results; Run picks a method by the first character of a word,
 * and that method either moves m_p just past the word or records the reason and stops the scan.
 * Brackets, colons and commas are stepped over without regard to order, so "[}" passes. A
 * byte-order mark is not skipped here: its bytes fail as "not JSON", so begin must lie after it.
 */
#include "common/text/ZJsonFileRule.h"

#include "common/text/ZJsonLex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace ZJsonFileRule {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Scanner {
public:
    Scanner(const char* begin, const char* end) : m_begin(begin), m_end(end), m_p(begin) {}

    bool Run()
    {
        while (m_p < m_end) {
            const char c = *m_p;
            switch (c) {
            case ' ': case '\t': case '\n': case '\r':
            case '{': case '}': case '[': case ']': case ':': case ',':
                ++m_p;
                break;
            case '"':
                if (!String())
                    return false;
                break;
            case '/':
                if (!Comment())
                    return false;
                break;
            case 't':
                if (!Word("true"))
                    return false;
                break;
            case 'f':
                if (!Word("false"))
                    return false;
                break;
            case 'n':
                if (!Word("null"))
                    return false;
                break;
            default:
                if (c == '-' || IsDigit(c)) {
                    if (!Number())
                        return false;
                    break;
                }
                return Fail(m_p, "not JSON");
            }
        }
        return true;
    }

    bool comments = false;
    std::string why;

private:
    bool Fail(const char* at, const char* what)
    {
        // Lines end as jsoncpp ends them: at LF, CR or CR LF.
        long line = 1;
        const char* lineStart = m_begin;
        for (const char* q = m_begin; q < at; ++q) {
            if (*q == '\r' && q + 1 < at && q[1] == '\n')
                ++q;
            if (*q == '\n' || *q == '\r') {
                ++line;
                lineStart = q + 1;
            }
        }
        why = "Line " + std::to_string(line) + ", Column " + std::to_string(at - lineStart + 1) + ": " + what;
        return false;
    }

    bool Word(const char* word)
    {
        const size_t n = std::strlen(word);
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return Fail(m_p, "not JSON");
        m_p += n;
        return true;
    }

    bool Comment()
    {
        const char* past = ZJsonLex::PastComment(m_p, m_end);
        if (!past)
            return Fail(m_p, m_end - m_p >= 2 && m_p[1] == '*' ? "a comment that is not closed" : "not JSON");
        comments = true;
        m_p = past;
        return true;
    }

    // Four hex digits at `at`; -1 when they are not.
    int Hex4(const char* at) const
    {
        if (m_end - at < 4)
            return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = HexValue(at[i]);
            if (h < 0)
                return -1;
            // Each digit shifts the earlier ones by 16: "00e9" gives 14 * 16 + 9 = 233.
            v = v * 16 + h;
        }
        return v;
    }

    bool String()
    {
        const char* start = m_p++;
        // Bytes of multi-byte UTF-8 characters are 0x80 or above, so none is mistaken for a quote
        // or a backslash.
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c != '\\') {
                ++m_p;
                continue;
            }
            const char* escape = m_p;
            // A backslash as the last byte has nothing to escape; the loop ends and the string
            // counts as not closed.
            if (m_end - m_p < 2)
                break;
            switch (m_p[1]) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                m_p += 2;
                break;
            case 'u': {
                const int unit = Hex4(m_p + 2);
                if (unit < 0)
                    return Fail(escape, "an escape without four hex digits");
                m_p += 6;
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return Fail(escape, "a lone surrogate escape");
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // Only the low half of a pair may follow.
                    const int low = m_end - m_p >= 2 && m_p[0] == '\\' && m_p[1] == 'u' ? Hex4(m_p + 2) : -1;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return Fail(escape, "a lone surrogate escape");
                    m_p += 6;
                }
                break;
            }
            default:
                return Fail(escape, "an unknown escape");
            }
        }
        return Fail(start, "a string that is not closed");
    }

    // JSON's form: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, then
    // within what the writer gives back: an integer of 64 bits, a finite real.
    bool Number()
    {
        const char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        const char* digits = m_p;
        if (m_p == m_end || !IsDigit(*m_p))
            return Fail(start, "not a number");
        if (*m_p == '0') {
            ++m_p;
            if (m_p < m_end && IsDigit(*m_p))
                return Fail(start, "a number with a leading zero");
        } else {
            while (m_p < m_end && IsDigit(*m_p))
                ++m_p;
        }
        const char* digitsEnd = m_p;
        const char* fraction = nullptr;
        const char* fractionEnd = nullptr;
        long exponent = 0;
        bool real = false;
        if (m_p < m_end && *m_p == '.') {
            fraction = ++m_p;
            while (m_p < m_end && IsDigit(*m_p))
                ++m_p;
            fractionEnd = m_p;
            if (fraction == fractionEnd)
                return Fail(start, "a number without digits after its point");
            real = true;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            bool minus = false;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                minus = *m_p++ == '-';
            if (m_p == m_end || !IsDigit(*m_p))
                return Fail(start, "a number without digits in its exponent");
            while (m_p < m_end && IsDigit(*m_p)) {
                // The cap keeps a long row of exponent digits from overflowing: the next step
                // reaches at most 10^10 + 9, within a 64-bit long.
                exponent = std::min(exponent * 10 + (*m_p - '0'), 1000000000L);
                ++m_p;
            }
            if (minus)
                exponent = -exponent;
            real = true;
        }
        // A point or an exponent makes it a real, so 1e2 goes to the range check of a double.
        if (!real)
            return IntegerFits(start, digits, digitsEnd, negative);
        return RealFits(start, digits, digitsEnd, fraction, fractionEnd, exponent);
    }

    bool IntegerFits(const char* start, const char* digits, const char* end, bool negative)
    {
        // The largest magnitudes jsoncpp keeps as integers: -2^63 and 2^64 - 1.
        const std::string limit = negative ? "9223372036854775808" : "18446744073709551615";
        // Compared as text, since the value may fit no integer type. Number has refused leading
        // zeros, so fewer digits mean a smaller number, and at equal length text order is numeric
        // order: 18446744073709551616 has 20 digits like the limit and fails on the last.
        const size_t n = size_t(end - digits);
        if (n < limit.size() || (n == limit.size() && std::string(digits, n) <= limit))
            return true;
        return Fail(start, "an integer beyond 64 bits");
    }

    bool RealFits(const char* start, const char* digits, const char* digitsEnd, const char* fraction,
                  const char* fractionEnd, long exponent)
    {
        // The power of ten of the first digit that is not zero.
        long lead = 0;
        const char* first = std::find_if(digits, digitsEnd, [](char c) { return c != '0'; });
        if (first != digitsEnd) {
            // 1234.5 has four digits before the point, so lead is 3.
            lead = long(digitsEnd - first) - 1;
        } else if (fraction) {
            first = std::find_if(fraction, fractionEnd, [](char c) { return c != '0'; });
            if (first == fractionEnd)
                return true;   // zero
            // 0.00123 has two zeros before the 1, so lead is -3.
            lead = -long(first - fraction) - 1;
        } else {
            // 0e999 ends here: zero stays zero at any exponent.
            return true;
        }
        // 1234.5e306 gives 3 + 306 = 309 and is refused without being parsed.
        const long power = lead + exponent;
        if (power < 308)
            return true;   // below 10^308, below the largest double; a number too small reads as 0
        // Only here is the answer open, the largest double being about 1.797 * 10^308: 1e308
        // passes and 2e308 does not. m_p still stands at the end of the number, which bounds the
        // text to parse.
        if (power == 308) {
            std::istringstream in(std::string(start, size_t(m_p - start)));
            // The global locale could expect another decimal point.
            in.imbue(std::locale::classic());
            double d = 0;
            in >> d;
            if (!in.fail() && std::isfinite(d))
                return true;
        }
        return Fail(start, "a number beyond the range of a double");
    }

    const char* m_begin;
    const char* m_end;
    const char* m_p;
};

} // namespace

bool Check(const char* begin, const char* end, bool* comments, std::string* why)
{
    Scanner scanner(begin, end);
    const bool ok = scanner.Run();
    // Set on failure too, then covering just the comments before the bad word.
    if (comments)
        *comments = scanner.comments;
    if (!ok && why)
        *why = scanner.why;
    return ok;
}

} // namespace ZJsonFileRule
