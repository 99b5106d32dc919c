/*
 * Checks that ZMD5 gives the same known digests whichever way the data comes in: as text, as
 * memory, in pieces, as wide strings or from a file. One table of inputs and lower-case hex
 * digests serves most tests, and some pick entries by index, so its order matters and new entries
 * belong at the end.
 */
#include "common/files/ZMD5.h"

#include "common/base/ZMemery.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

namespace {

struct Vector {
    std::string input;
    const char* digest;
};

// RFC 1321 test suite, then inputs around the padding boundaries.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
};

// Only a view into s: the pointer holds as long as the string lives unchanged.
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

TEST(ZMD5, MemoryAndTextMatchTheVectors)
{
    for (const Vector& v : kVectors) {
        EXPECT_EQ(ZMD5::StringToMd5(v.input), v.digest) << v.input.size();
        EXPECT_EQ(ZMD5::GetMd5(Bytes(v.input), unsigned(v.input.size())), v.digest) << v.input.size();
    }
}

TEST(ZMD5, PieceByPieceEqualsWhole)
{
    const std::string& text = kVectors[6].input;  // 80 bytes
    // Sizes around the 64-byte block make MD5Update carry a partial block between calls: 7 gives
    // eleven full pieces and a last one of 3, 65 gives 65 and 15.
    for (unsigned piece : {1u, 7u, 63u, 64u, 65u}) {
        ZMD5::MD5_CTX ctx;
        ZMD5::MD5Init(&ctx);
        for (size_t at = 0; at < text.size(); at += piece)
            ZMD5::MD5Update(&ctx, Bytes(text) + at, unsigned(std::min<size_t>(piece, text.size() - at)));
        unsigned char digest[16];
        ZMD5::MD5Final(&ctx, digest);
        // 32 hex digits and the terminator. Each snprintf writes two digits and a null that the
        // next one overwrites.
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, kVectors[6].digest) << piece;
    }
}

TEST(ZMD5, WideTextsHashTheirUtf16LeBytes)
{
    // 61 00 62 00 63 00
    EXPECT_EQ(ZMD5::CStringToMd5("abc"), QString("ce1473cf80c6b3fda8e3dfc006adc315"));
    // wchar_t is four bytes wide on some platforms, so the text has to be turned into UTF-16
    // before hashing to match the QString result.
    EXPECT_EQ(ZMD5::WStringToMd5(L"abc"), std::wstring(L"ce1473cf80c6b3fda8e3dfc006adc315"));
    EXPECT_EQ(ZMD5::CStringToMd5(QString()), QString("d41d8cd98f00b204e9800998ecf8427e"));
    // The last character lies outside the basic plane and takes two UTF-16 units, so 8 bytes are
    // hashed in all.
    const QString mixed = QString::fromUtf8("中文\xF0\x9F\x98\x80");
    EXPECT_EQ(ZMD5::CStringToMd5(mixed), QString("63b2bac5981999b8581cd13decd8cbf3"));
    EXPECT_EQ(ZMD5::WStringToMd5(mixed.toStdWString()), std::wstring(L"63b2bac5981999b8581cd13decd8cbf3"));
}

TEST(ZMD5, Files)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/abc.bin";
    const std::string& text = kVectors[3].input;
    ASSERT_TRUE(ZMemery::SaveData(Bytes(text), int(text.size()), path));
    EXPECT_EQ(ZMD5::GetFileMD5(path), kVectors[3].digest);

    const QString empty = dir.path() + "/empty.bin";
    ASSERT_TRUE(ZMemery::SaveData(Bytes(text), 0, empty));
    EXPECT_EQ(ZMD5::GetFileMD5(empty), kVectors[0].digest);
    // A file that cannot be read yields an empty string, which sets it apart from an empty file
    // with its regular digest.
    EXPECT_EQ(ZMD5::GetFileMD5(dir.path() + "/missing.bin"), std::string());
}
