// Text conversions between Qt, UTF-8, wide (one code point per element) and
// GBK ("Ansi") texts, JSON text helpers, Base64, hex and small string tools.
#pragma once

#include <QString>
#include <QStringList>
#include <json/json.h>
#include <string>
#include <vector>

class ZStrCoding {
public:
    ZStrCoding() {}
    ~ZStrCoding() {}

    // Qt text <-> UTF-8.
    static std::string QStringToUTF8(const QString& text);   // keeps zero characters
    static QString Utf8ToQString(const std::string& text);   // up to the first zero byte

    // Wide text, UTF-8 and GBK; every input is read up to its first zero.
    static std::wstring Utf8ToUnicode(const std::string& text);
    static std::string UnicodeToUTF8(const std::wstring& text);
    static std::string UnicodeToAnsi(const std::wstring& text);   // GBK
    static std::wstring AnsiToUnicode(const std::string& text);   // GBK
    // Passes the text through the UTF-8 codec: the result is UTF-8, with
    // ill-formed sequences replaced by U+FFFD.
    static std::string Utf8ToAnsi(const std::string& text);
    static std::string Utf8ToAnsi(const char* text);
    // As above, skipping a leading UTF-8 byte-order mark.
    static std::wstring Utf8ToUnicodeEx(const char* text);
    static std::string Utf8ToAnsiEx(const char* text);

    // Full-width and half-width forms of GBK text.
    static std::string ToHalf(std::string text);
    static std::string ToFull(std::string text);

    // JSON.
    static QString JsonToString(const Json::Value& value);   // styled text
    static Json::Value StringToJson(const QString& text);    // what was read; null when nothing
    // Parses UTF-8 JSON text (comments allowed, any root, text after the
    // value ignored); never throws, nesting is bounded.
    static bool ParseJson(const char* begin, const char* end, Json::Value& value);
    // For texts that hold one object (mails): the whole text must be
    // that object, with nothing but blanks and comments after it. Any other
    // text fails and leaves `value` untouched.
    static bool ParseJsonObject(const char* begin, const char* end, Json::Value& value);
    // How deep jsoncpp's strict reader reads a value (the top one is 0).
    static constexpr int kJsonDepthLimit = 1000;
    // For files the programs rewrite, read strictly: the text must be valid
    // UTF-8 and exactly one object, without trailing commas or a member name
    // given twice (a save would keep one of them), every string and number
    // one the writer gives back the same (ZJsonFileRule). Comments are taken
    // (`comments`, when given, tells whether there were any: a save drops
    // them). Any other text fails, `value` untouched, and `why` (when given)
    // says what is wrong. An object read `depth` levels deep in a file (0:
    // the file's own) nests only as deep as the whole file may.
    static bool ParseJsonFile(const char* begin, const char* end, Json::Value& value, std::string* why = nullptr,
                              bool* comments = nullptr, int depth = 0);
    // "Json=" + text with every '"' written as "\@" + "JsonEnd". Texts holding
    // "\@" or "JsonEnd" would not come back unchanged: they give an empty result.
    static QString JsonToCmdLineJson(QString json);
    // Reads that form from the first argument after the program path.
    static bool GetJsonObjFromCmdLine(Json::Value& value);
    static bool GetJsonObjFromArgs(const QStringList& args, Json::Value& value);

    // Numbers.
    static QString LongToStr(long long n);
    static float StrToFloat(QString text);
    static QString FloatToStr(float value, int decimals);   // >0: three decimals, else six

    // Splitting and replacing.
    static std::vector<QString> StrSplit(QString text, QString separator);
    static QString ReplaceChars(QString text, QString chars, QString with);
    static void Replace(std::string& text, const std::string& from, const std::string& to);

    // Pinyin initials of GB2312 level-1 characters (zone-position code 1601..5589).
    static void FirstLetter(int code, char& letter);
    // Writes the initials of a zero-terminated GBK text into `letters` (at most
    // size - 1 of them, then a zero). Characters without an initial add nothing.
    static void GetFirstLetter(const char* text, char* letters, int size);
    static bool IsChinese(short ch);

    // Byte encodings.
    static int BASE64_Encode(const unsigned char* data, int length, std::string& out);
    static int BASE64_Decode(std::string text, std::vector<unsigned char>& out);
    static std::string BinToHex(const unsigned char* data, int length, bool prefix, bool space);
    static bool HexToBin(const std::string& text, std::vector<unsigned char>& out);

    // Byte substitution through the program's table; results end before a zero byte.
    static std::string Encrypt(std::string text);
    static std::string Deciphering(std::string text);
};

// Entry b of the substitution table, and the first index holding b.
unsigned char GetCodeOfIndex(unsigned char b);
unsigned char GetIndexOfCode(unsigned char b);
