/*
 * Turns memory, strings and whole files into MD5 digests written as hex text. The string and file
 * entry points end in GetMd5, which runs one context through MD5Init, MD5Update and MD5Final, in
 * that order. MD5Update collects input into 64-byte blocks and has MD5Transform mix each full one
 * into the state; MD5Final pads through MD5Update too. All progress lives in the context, so
 * nothing is shared between two digests.
 */
#include "common/files/ZMD5.h"

#include "common/base/ZMemery.h"

#include <QByteArray>
#include <cstdio>
#include <cstring>

namespace {

inline uint32_t RotateLeft(uint32_t x, int n)
{
    // Holds for n from 1 to 31 only, since shifting a 32-bit value by 32 is undefined; kShift
    // stays between 4 and 23.
    return (x << n) | (x >> (32 - n));
}

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Per-step shift amounts of the four rounds.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32)
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::string DigestText(const unsigned char digest[16])
{
    // Each snprintf also writes a closing zero, which the next pair overwrites; the last one lands
    // in text[32], hence 33 bytes.
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return std::string(text, 32);
}

QByteArray Utf16Le(const QString& text)
{
    // The low byte goes first whatever the machine's own order, and no byte order mark is added:
    // U+20AC gives AC 20.
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xff));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes;
}

} // namespace

void ZMD5::MD5Init(MD5_CTX* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void ZMD5::MD5Update(MD5_CTX* context, const unsigned char* input, unsigned int length)
{
    // The count is in bits, so this is how many bytes wait in the buffer: after 100 bytes, 800 >>
    // 3 is 100, and 100 & 0x3f is 36.
    unsigned int index = (context->count[0] >> 3) & 0x3f;
    const uint32_t bits = uint32_t(length) << 3;
    context->count[0] += bits;
    // An unsigned sum smaller than what was added has wrapped, so one is carried into the high
    // word.
    if (context->count[0] < bits)
        ++context->count[1];
    // The top three bits of the length, which the shift by 3 pushed out of `bits`, belong to the
    // high word.
    context->count[1] += uint32_t(length) >> 29;

    const unsigned int partLength = 64 - index;
    unsigned int i = 0;
    // With 36 bytes waiting and 100 coming, 28 complete the buffered block, 64 are transformed
    // straight from the input, and the last 8 go to the start of the buffer.
    if (length >= partLength) {
        std::memcpy(&context->buffer[index], input, partLength);
        MD5Transform(context->state, context->buffer);
        for (i = partLength; i + 63 < length; i += 64)
            MD5Transform(context->state, &input[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&context->buffer[index], &input[i], length - i);
}

void ZMD5::MD5Final(MD5_CTX* context, unsigned char digest[16])
{
    static const unsigned char padding[64] = {0x80};
    unsigned char bits[8];
    // Taken before the padding goes in, because MD5Update counts the padding as well and the
    // digest must hold the message's own length.
    MD5Encode(bits, context->count, 8);
    const unsigned int index = (context->count[0] >> 3) & 0x3f;
    // Pads to 56 bytes modulo 64, leaving 8 for the length. At least one byte is always added:
    // index 3 gives 53, index 56 gives a full 64, index 60 gives 60 and runs into another block.
    const unsigned int padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, padding, padLength);
    // These 8 bytes fill the block exactly, so the last transform has run before the state is
    // read.
    MD5Update(context, bits, 8);
    MD5Encode(digest, context->state, 16);
}

void ZMD5::MD5Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t x[16];
    MD5Decode(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
        case 0: f = F(b, c, d); k = i; break;
        // Each round reads all 16 words once in an order of its own; this one begins 1, 6, 11, 0.
        case 1: f = G(b, c, d); k = (5 * i + 1) % 16; break;
        case 2: f = H(b, c, d); k = (3 * i + 5) % 16; break;
        default: f = I(b, c, d); k = (7 * i) % 16; break;
        }
        const uint32_t next = b + RotateLeft(a + f + x[k] + kSine[i], kShift[round][i % 4]);
        // The order matters: each variable is handed on before it is overwritten, and `next` was
        // worked out from the old four.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void ZMD5::MD5Encode(unsigned char* output, const uint32_t* input, unsigned int length)
{
    for (unsigned int i = 0, j = 0; j + 3 < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

void ZMD5::MD5Decode(uint32_t* output, const unsigned char* input, unsigned int length)
{
    // Widened before the shift: a byte of 0x80 or more shifted by 24 would not fit a signed int.
    for (unsigned int i = 0, j = 0; j + 3 < length; ++i, j += 4)
        output[i] = uint32_t(input[j]) | (uint32_t(input[j + 1]) << 8) | (uint32_t(input[j + 2]) << 16)
                    | (uint32_t(input[j + 3]) << 24);
}

std::string ZMD5::GetMd5(const unsigned char* data, unsigned int length)
{
    MD5_CTX context;
    MD5Init(&context);
    // Null or empty input skips the update and gives the digest of the empty message.
    if (data && length > 0)
        MD5Update(&context, data, length);
    unsigned char digest[16];
    MD5Final(&context, digest);
    return DigestText(digest);
}

std::string ZMD5::StringToMd5(std::string text)
{
    // Hashes the bytes as they stand, so the result differs from CStringToMd5 for the same text:
    // "A" is 41 here and 41 00 there.
    return GetMd5(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()));
}

QString ZMD5::CStringToMd5(QString text)
{
    const QByteArray bytes = Utf16Le(text);
    return QString::fromStdString(GetMd5(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size())));
}

std::wstring ZMD5::WStringToMd5(std::wstring text)
{
    // Code points beyond 16 bits are hashed as their UTF-16 surrogate pair.
    const QString qtext = QString::fromWCharArray(text.data(), int(text.size()));
    const QString digest = CStringToMd5(qtext);
    return digest.toStdWString();
}

std::string ZMD5::GetFileMD5(QString path)
{
    ZMemery buffer;
    if (!buffer.ReadFileData(path))
        return std::string();
    return GetMd5(buffer.GetData(), buffer.GetLength());
}
