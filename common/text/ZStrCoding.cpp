/*
 * Converts text between Qt strings, UTF-8, wide text and GBK, and adds JSON reading, Base64, hex
 * and string tools. Most conversions pass through Qt, with small helpers in the unnamed namespace
 * cutting the input at its first zero. JSON text meets one of two readers: a lenient one for
 * messages and command lines, and a strict one for files that get rewritten. Nothing is kept
 * between calls; the shared data are constant tables. Some functions append to their out parameter
 * while others replace it, which matters when a buffer is reused.
 */
#include "common/text/ZStrCoding.h"

#include "common/base/ZUtf8.h"
#include "common/text/ZJsonFileRule.h"
#include "common/text/ZJsonLex.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

const char kCmdJsonBegin[] = "Json=";
const char kCmdJsonEnd[] = "JsonEnd";
const char kCmdJsonQuote[] = "\\@";

// A permutation of the byte values that keeps 0 at 0, so a scrambled text
// ends where the plain one does and every byte can be restored.
struct SubstTable {
    // Both arrays are zeroed first because a constexpr object may not hold uninitialised elements.
    std::array<unsigned char, 256> code{};
    std::array<unsigned char, 256> index{};
    constexpr SubstTable()
    {
        for (int b = 0; b < 256; ++b) {
            // Rotates the byte left by three bits, then multiplies by 167 modulo 256. Both steps
            // can be undone, the second because 167 is odd; an even factor would give two bytes
            // the same code. Byte 1 becomes 8, then 1336 & 0xFF = 56, and the loop below stores
            // index[56] = 1.
            const int rot = ((b << 3) | (b >> 5)) & 0xFF;
            code[b] = static_cast<unsigned char>((rot * 167) & 0xFF);
        }
        for (int b = 0; b < 256; ++b)
            index[code[b]] = static_cast<unsigned char>(b);
    }
};
constexpr SubstTable kSubst;

// Null when Qt has no codec of that name, which the callers turn into an empty result. The codec
// belongs to Qt and must not be deleted.
QTextCodec* Codec(const char* name) { return QTextCodec::codecForName(name); }

// Bytes of a narrow text before its first zero.
QByteArray UpToZero(const std::string& text)
{
    return QByteArray(text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}

// Qt text of a wide text before its first zero element.
QString WideUpToZero(const std::wstring& text)
{
    const wchar_t* p = text.c_str();
    return QString::fromWCharArray(p, static_cast<int>(std::wcslen(p)));
}

std::string CutAtZero(const QByteArray& bytes) { return std::string(bytes.constData()); }

int Base64Index(char c)
{
    const char* p = std::strchr(kBase64, c);
    // strchr also finds the terminating zero, hence the test for '\0'. The pad character '='
    // stands last in the alphabet and gives 64, which BASE64_Decode uses as its padding mark.
    return (c != '\0' && p) ? static_cast<int>(p - kBase64) : -1;
}

} // namespace

unsigned char GetCodeOfIndex(unsigned char b) { return kSubst.code[b]; }
unsigned char GetIndexOfCode(unsigned char b) { return kSubst.index[b]; }

std::string ZStrCoding::QStringToUTF8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString ZStrCoding::Utf8ToQString(const std::string& text)
{
    return QString::fromUtf8(UpToZero(text));
}

std::wstring ZStrCoding::Utf8ToUnicode(const std::string& text)
{
    return QString::fromUtf8(UpToZero(text)).toStdWString();
}

std::string ZStrCoding::UnicodeToUTF8(const std::wstring& text)
{
    QTextCodec* codec = Codec("UTF-8");
    return codec ? CutAtZero(codec->fromUnicode(WideUpToZero(text))) : std::string();
}

std::string ZStrCoding::UnicodeToAnsi(const std::wstring& text)
{
    QTextCodec* codec = Codec("GBK");
    return codec ? CutAtZero(codec->fromUnicode(WideUpToZero(text))) : std::string();
}

std::wstring ZStrCoding::AnsiToUnicode(const std::string& text)
{
    QTextCodec* codec = Codec("GBK");
    return codec ? codec->toUnicode(UpToZero(text)).toStdWString() : std::wstring();
}

std::string ZStrCoding::Utf8ToAnsi(const std::string& text)
{
    QTextCodec* codec = Codec("UTF-8");
    return codec ? CutAtZero(codec->fromUnicode(codec->toUnicode(UpToZero(text)))) : std::string();
}

std::string ZStrCoding::Utf8ToAnsi(const char* text)
{
    return text ? Utf8ToAnsi(std::string(text)) : std::string();
}

static const char* SkipBom(const char* text)
{
    return text + ZJsonLex::ValueStart(text, text + std::strlen(text));
}

std::wstring ZStrCoding::Utf8ToUnicodeEx(const char* text)
{
    return text ? Utf8ToUnicode(std::string(SkipBom(text))) : std::wstring();
}

std::string ZStrCoding::Utf8ToAnsiEx(const char* text)
{
    return text ? Utf8ToAnsi(std::string(SkipBom(text))) : std::string();
}

std::string ZStrCoding::ToHalf(std::string text)
{
    std::string out;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (b == 0xA3) {
            // Pairs led by A3 are the full-width forms of ASCII, with the second byte 0x80 above
            // the plain character: A3 C1 gives 41, 'A'.
            out.push_back(static_cast<char>((next - 0x80) & 0xFF));
            i += 2;
        } else if (b > 0xA3) {
            // Copies a two-byte character whole, so that its second byte is not taken for the
            // start of another one.
            out.push_back(text[i]);
            if (i + 1 < n)
                out.push_back(text[i + 1]);
            i += 2;
        } else if (b == 0xA1 && next == 0xA1) {
            // The full-width space A1 A1 is dropped, not turned into 0x20, so ToHalf(ToFull("a
            // b")) gives "ab".
            i += 2;
        } else {
            out.push_back(text[i]);
            i += 1;
        }
    }
    return out;
}

std::string ZStrCoding::ToFull(std::string text)
{
    std::string out;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b >= 0x21 && b <= 0x7F) {
            out.push_back(static_cast<char>(0xA3));
            out.push_back(static_cast<char>(b + 0x80));
            i += 1;
        } else if (b == 0x20) {
            out.push_back(static_cast<char>(0xA1));
            out.push_back(static_cast<char>(0xA1));
            i += 1;
        } else {
            // The byte is taken as the first of a pair and its partner is copied untouched, since
            // the second byte of a GBK character may lie in the ASCII range and would otherwise be
            // widened by itself.
            out.push_back(text[i]);
            if (i + 1 < n)
                out.push_back(text[i + 1]);
            i += 2;
        }
    }
    return out;
}

QString ZStrCoding::JsonToString(const Json::Value& value)
{
    return Utf8ToQString(value.toStyledString());
}

namespace {

// jsoncpp's classic reader features (comments allowed and kept, any root),
// with its default nesting bound; `whole` refuses text after the value.
bool ParseWith(const char* begin, const char* end, Json::Value& value, bool whole)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    builder["strictRoot"] = false;
    builder["failIfExtra"] = whole;
    builder["skipBom"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // jsoncpp reports nesting beyond its stack limit by throwing, so the exception is turned into
    // an ordinary failure here.
    try {
        // Reads straight into the caller's value, so a failed parse can leave a part of the text
        // there. ParseJsonObject avoids this by parsing into a local first.
        return reader->parse(begin, end, &value, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

// The first ill-formed UTF-8 sequence of a text: its offset, -1 when none.
long InvalidUtf8At(const char* begin, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    const auto* start = p;
    while (p < e) {
        const int n = ZUtf8::SequenceAt(p, e);
        // Zero marks an ill-formed sequence and has to end the loop, because p would no longer
        // move.
        if (n == 0)
            return long(p - start);
        p += n;
    }
    return -1;
}

} // namespace

// Four checks run in order: valid UTF-8, a usable depth, the rules of ZJsonFileRule, and jsoncpp's
// strict reader with an object as root. The first failure ends the call. The result is built in a
// local and swapped in at the end, which is what keeps the caller's `value` and `comments`
// unchanged on failure.
bool ZStrCoding::ParseJsonFile(const char* begin, const char* end, Json::Value& value, std::string* why,
                               bool* comments, int depth)
{
    const long bad = InvalidUtf8At(begin, end);
    if (bad >= 0) {
        if (why)
            *why = "not UTF-8 at byte " + std::to_string(bad);
        return false;
    }
    // Keeps the stack limit computed below between 1 and 1000. Depth 3 leaves 997 levels; depth
    // 1000 would leave none, and a negative depth would raise the limit.
    if (depth < 0 || depth >= kJsonDepthLimit) {
        if (why)
            *why = "nested too deep";
        return false;
    }
    bool commented = false;
    if (!ZJsonFileRule::Check(begin, end, &commented, why))
        return false;
    Json::CharReaderBuilder builder;
    // strictMode writes a whole set of options, so it must run before the changes below or it
    // would undo them. The refusal of duplicate names and of text after the value comes from here.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    builder["stackLimit"] = kJsonDepthLimit - depth;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    bool ok = false;
    try {
        ok = reader->parse(begin, end, &parsed, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
    }
    // The strict reader also accepts an array as the root, so the type still has to be tested.
    if (ok && !parsed.isObject()) {
        ok = false;
        errors = "not one object";
    }
    if (!ok) {
        if (why) {
            // jsoncpp's first message ("* Line 1, Column 8\n  Duplicate key: 'a'\n"), on one line.
            const QString one = QString::fromStdString(errors).simplified();
            // simplified() has turned the line breaks into single blanks, so a second message
            // begins with " * ". The first message's own "* " has no blank before it and does not
            // match; it is removed below.
            const int next = one.indexOf(QLatin1String(" * "));
            QString first = next >= 0 ? one.left(next) : one;
            if (first.startsWith(QLatin1String("* ")))
                first.remove(0, 2);
            *why = first.isEmpty() ? std::string("not one object") : first.toStdString();
        }
        return false;
    }
    value.swap(parsed);
    if (comments)
        *comments = commented;
    return true;
}

bool ZStrCoding::ParseJson(const char* begin, const char* end, Json::Value& value)
{
    return ParseWith(begin, end, value, false);
}

bool ZStrCoding::ParseJsonObject(const char* begin, const char* end, Json::Value& value)
{
    Json::Value parsed;
    // The lenient reader takes any root, so a bare 5 parses and is only refused by the isObject
    // test.
    if (!ParseWith(begin, end, parsed, true) || !parsed.isObject())
        return false;
    value.swap(parsed);
    return true;
}

Json::Value ZStrCoding::StringToJson(const QString& text)
{
    const std::string utf8 = QStringToUTF8(text);
    Json::Value value;
    ParseJson(utf8.data(), utf8.data() + utf8.size(), value);
    return value;
}

QString ZStrCoding::JsonToCmdLineJson(QString json)
{
    // {"a":1} becomes Json={\@a\@:1}JsonEnd. A "\@" already in the text would be read back as a
    // quote, and an inner "JsonEnd" would cut the text short.
    if (json.contains(QLatin1String(kCmdJsonQuote)) || json.contains(QLatin1String(kCmdJsonEnd)))
        return QString();
    json.replace(QLatin1Char('"'), QLatin1String(kCmdJsonQuote));
    return QLatin1String(kCmdJsonBegin) + json + QLatin1String(kCmdJsonEnd);
}

bool ZStrCoding::GetJsonObjFromCmdLine(Json::Value& value)
{
    return GetJsonObjFromArgs(QCoreApplication::arguments(), value);
}

bool ZStrCoding::GetJsonObjFromArgs(const QStringList& args, Json::Value& value)
{
    if (args.size() < 2)
        return false;
    const QString& arg = args[1];
    const int s = arg.indexOf(QLatin1String(kCmdJsonBegin));
    const int e = arg.indexOf(QLatin1String(kCmdJsonEnd));
    if (s < 0 || e < 0)
        return false;
    const int from = s + static_cast<int>(std::strlen(kCmdJsonBegin));
    // For "Json=5JsonEnd", s is 0, from is 5 and e is 6, so the piece is "5". An end marker found
    // before `from` does not count, and the rest of the argument is taken.
    QString json = e >= from ? arg.mid(from, e - from) : arg.mid(from);
    json.replace(QLatin1String(kCmdJsonQuote), QStringLiteral("\""));
    // From here on the old value is gone, even if the parse fails. The early returns above leave
    // it as it was.
    value = Json::Value();
    const std::string utf8 = QStringToUTF8(json);
    return ParseJson(utf8.data(), utf8.data() + utf8.size(), value);
}

QString ZStrCoding::LongToStr(long long n) { return QString::number(n); }

float ZStrCoding::StrToFloat(QString text)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    // Text that is not a number as a whole gives 0: "1.5x" is 0, not 1.5.
    return ok ? v : 0.0f;
}

QString ZStrCoding::FloatToStr(float value, int decimals)
{
    return QString::number(static_cast<double>(value), 'f', decimals > 0 ? 3 : 6);
}

std::vector<QString> ZStrCoding::StrSplit(QString text, QString separator)
{
    std::vector<QString> pieces;
    if (text.isEmpty())
        return pieces;
    if (separator.isEmpty()) {
        pieces.push_back(text);
        return pieces;
    }
    // The added separator lets the loop find the last piece like the others: "a,,b" becomes
    // "a,,b," and gives "a", "" and "b". A text ending in a separator yields a final empty piece.
    const QString s = text + separator;
    int b = 0;
    for (int a = s.indexOf(separator, b); a >= 0; a = s.indexOf(separator, b)) {
        pieces.push_back(s.mid(b, a - b));
        b = a + separator.size();
    }
    return pieces;
}

QString ZStrCoding::ReplaceChars(QString text, QString chars, QString with)
{
    // Each character is replaced in the whole text, including what earlier rounds put in, so the
    // order of `chars` matters. With chars "a_" and with "_x", "a" becomes "_x" and then "_xx".
    for (const QChar c : chars)
        text.replace(c, with, Qt::CaseSensitive);
    return text;
}

void ZStrCoding::Replace(std::string& text, const std::string& from, const std::string& to)
{
    // An empty `from` is found at every position, so the loop below would never end.
    if (from.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues after the inserted text, so replacing "a" by "aa" does not match its own
        // output.
        pos += to.size();
    }
}

void ZStrCoding::FirstLetter(int code, char& letter)
{
    // Last code of each initial's range, in pinyin order from A.
    static const struct { int last; char letter; } kRanges[] = {
        {1636, 'A'}, {1832, 'B'}, {2077, 'C'}, {2273, 'D'}, {2301, 'E'}, {2432, 'F'},
        {2593, 'G'}, {2786, 'H'}, {3105, 'J'}, {3211, 'K'}, {3471, 'L'}, {3634, 'M'},
        {3721, 'N'}, {3729, 'O'}, {3857, 'P'}, {4026, 'Q'}, {4085, 'R'}, {4389, 'S'},
        {4557, 'T'}, {4683, 'W'}, {4924, 'X'}, {5248, 'Y'}, {5589, 'Z'},
    };
    // `letter` stays as it was for a code outside the table; GetFirstLetter presets it to 0 to
    // notice this.
    if (code < 1601 || code > 5589)
        return;
    // The ranges ascend and touch, so the first one whose end is not below the code is the right
    // one: 1637 is past 1636 and within 1832, giving 'B'.
    for (const auto& r : kRanges) {
        if (code <= r.last) {
            letter = r.letter;
            return;
        }
    }
}

void ZStrCoding::GetFirstLetter(const char* text, char* letters, int size)
{
    if (!letters || size <= 0)
        return;
    int k = 0;
    if (text) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        for (size_t j = 0; p[j] != 0 && k < size - 1; ++j) {
            // Steps one byte past anything that is not a pair of high bytes. Reading p[j + 1]
            // stays inside the text because p[j] is not zero, so at worst it is the terminator.
            if (p[j] < 0xA1 || p[j + 1] < 0xA1)
                continue;
            // Zone and position are the two bytes less 160 each, and 160 * 100 + 160 is 16160. The
            // pair B0 A1 gives 17600 + 161 - 16160 = 1601, the first code with a letter.
            const int code = p[j] * 100 + p[j + 1] - 16160;
            char letter = 0;
            FirstLetter(code, letter);
            if (letter)
                letters[k++] = letter;
            // Skips the second byte of the pair, on top of the loop's own step.
            ++j;
        }
    }
    letters[k] = 0;
}

bool ZStrCoding::IsChinese(short ch)
{
    // Goes through unsigned short so that a character above 0x7FFF, negative as a short, is not
    // sign-extended into another wide value.
    const std::wstring wide(1, static_cast<wchar_t>(static_cast<unsigned short>(ch)));
    const std::string gbk = UnicodeToAnsi(wide);
    if (gbk.size() < 2)
        return false;
    const unsigned char lead = static_cast<unsigned char>(gbk[0]);
    const unsigned char trail = static_cast<unsigned char>(gbk[1]);
    // This is the GB2312 block of Chinese characters. U+4E2D is D6 D0 in GBK and passes; the
    // full-width 'A', A3 C1, does not, nor do characters GBK places outside the block.
    return lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

int ZStrCoding::BASE64_Encode(const unsigned char* data, int length, std::string& out)
{
    if (!data || length <= 0)
        return -1;
    int i = 0;
    for (; i + 2 < length; i += 3) {
        // Three bytes form 24 bits, written as four groups of six from the top: "Man" becomes
        // "TWFu". The output is appended to `out`, which is not cleared.
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(kBase64[(v >> 6) & 63]);
        out.push_back(kBase64[v & 63]);
    }
    if (length - i == 1) {
        // A single leftover byte gives two characters and two pads: 0x4D yields 19 and 16, so
        // "TQ==". Two leftover bytes give three characters and one pad.
        out.push_back(kBase64[data[i] >> 2]);
        out.push_back(kBase64[(data[i] & 3) << 4]);
        out += "==";
    } else if (length - i == 2) {
        out.push_back(kBase64[data[i] >> 2]);
        out.push_back(kBase64[((data[i] & 3) << 4) | (data[i + 1] >> 4)]);
        out.push_back(kBase64[(data[i + 1] & 15) << 2]);
        out.push_back('=');
    }
    return 0;
}

int ZStrCoding::BASE64_Decode(std::string text, std::vector<unsigned char>& out)
{
    std::string s;
    for (char c : text)
        if (c != '\n' && c != '\r')
            s.push_back(c);
    if (s.empty())
        return -1;
    if (s.size() % 4 != 0)
        return -2;
    // The checks above return with `out` untouched. After this point a failure leaves the bytes of
    // the groups decoded so far.
    out.clear();
    for (size_t g = 0; g < s.size(); g += 4) {
        const int i1 = Base64Index(s[g]);
        const int i2 = Base64Index(s[g + 1]);
        // Padding may not stand in the first two places, since these carry the bits of the group's
        // first byte.
        if (i1 < 0 || i2 < 0 || i1 == 64 || i2 == 64)
            return -2;
        const int i3 = Base64Index(s[g + 2]);
        if (i3 < 0)
            return -2;
        out.push_back(static_cast<unsigned char>(i1 * 4 + i2 / 16));
        // A pad in third place means the group held one byte, and decoding ends here: "TQ==" gives
        // 19 * 4 + 16 / 16 = 77.
        if (i3 == 64)
            return 0;
        const int i4 = Base64Index(s[g + 3]);
        if (i4 < 0) {
            // Takes back this group's first byte, so a bad group adds nothing to `out`.
            out.pop_back();
            return -2;
        }
        out.push_back(static_cast<unsigned char>((i2 % 16) * 16 + i3 / 4));
        if (i4 == 64)
            return 0;
        out.push_back(static_cast<unsigned char>((i3 % 4) * 64 + i4));
    }
    return 0;
}

std::string ZStrCoding::BinToHex(const unsigned char* data, int length, bool prefix, bool space)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    if (!data || length <= 0)
        return out;
    for (int i = 0; i < length; ++i) {
        if (prefix)
            out += "0x";
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 15]);
        // The blank follows the last byte too: the byte 0A with both options gives "0x0a ".
        // HexToBin reads this form back.
        if (space)
            out.push_back(' ');
    }
    return out;
}

bool ZStrCoding::HexToBin(const std::string& text, std::vector<unsigned char>& out)
{
    std::string s;
    for (char c : text)
        if (c != ' ')
            s.push_back(c);
    // Runs after the blanks are gone, so "0x0a 0xff" becomes "0x0a0xff" and then "0aff". Only the
    // lower-case prefix is removed.
    Replace(s, "0x", "");
    // An odd number of digits fails before `out` is changed. Otherwise the bytes are appended to
    // what it already holds.
    if (s.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        const char pair[3] = {s[i], s[i + 1], 0};
        out.push_back(static_cast<unsigned char>(std::strtol(pair, nullptr, 16) & 0xFF));
    }
    return true;
}

std::string ZStrCoding::Encrypt(std::string text)
{
    std::string out;
    for (char c : text) {
        const unsigned char b = GetCodeOfIndex(static_cast<unsigned char>(c));
        // The table gives 0 for byte 0 alone, so this stops at the first zero of the text and no
        // other byte can cut the result short. The same holds in Deciphering.
        if (b == 0)
            break;
        out.push_back(static_cast<char>(b));
    }
    return out;
}

std::string ZStrCoding::Deciphering(std::string text)
{
    std::string out;
    for (char c : text) {
        const unsigned char b = GetIndexOfCode(static_cast<unsigned char>(c));
        if (b == 0)
            break;
        out.push_back(static_cast<char>(b));
    }
    return out;
}
