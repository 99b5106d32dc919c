// MD5 digests (RFC 1321) as 32 lower-case hexadecimal digits.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

class ZMD5 {
public:
    struct MD5_CTX {
        uint32_t count[2];   // message length in bits, low word first
        uint32_t state[4];
        unsigned char buffer[64];
    };

    ZMD5() = default;
    ~ZMD5() = default;

    static std::string GetMd5(const unsigned char* data, unsigned int length);
    static std::string StringToMd5(std::string text);
    // Hashes the UTF-16LE bytes of the text.
    static QString CStringToMd5(QString text);
    // Hashes the text as UTF-16LE, as CStringToMd5 does.
    static std::wstring WStringToMd5(std::wstring text);
    // Empty when the file cannot be read in full.
    static std::string GetFileMD5(QString path);

    static void MD5Init(MD5_CTX* context);
    static void MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int length);
    static void MD5Final(MD5_CTX* context, unsigned char digest[16]);
    static void MD5Transform(uint32_t state[4], const unsigned char block[64]);
    static void MD5Encode(unsigned char* output, const uint32_t* input, unsigned int length);
    static void MD5Decode(uint32_t* output, const unsigned char* input, unsigned int length);
};
