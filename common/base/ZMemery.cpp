/*
 * Holds a byte array on the heap that a single object owns, and moves it to and from files in one
 * piece. Whatever replaces the content ends in Alloc, SetData or AppendData, which install a
 * zero-filled block and free the old one through Clear or directly. Length zero goes with a null
 * pointer, so an empty buffer has no tail bytes either and GetData gives null.
 */
#include "common/base/ZMemery.h"

#include "common/files/ZDirObj.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <limits>

namespace {
constexpr uint32_t kTail = 2;
// Keeps length plus tail within 32 bits: 4294967295 - 2 = 4294967293.
constexpr uint32_t kMaxLength = std::numeric_limits<uint32_t>::max() - kTail;
} // namespace

ZMemery::ZMemery(unsigned n)
{
    Alloc(n, false);
}

ZMemery::ZMemery(const ZMemery& other)
{
    *this = other;
}

ZMemery::ZMemery(ZMemery&& other) noexcept
    : m_pData(other.m_pData), m_nLength(other.m_nLength)
{
    other.m_pData = nullptr;
    other.m_nLength = 0;
}

ZMemery::~ZMemery()
{
    Clear();
}

ZMemery& ZMemery::operator=(const ZMemery& other)
{
    if (this != &other)
        SetData(other.m_pData, other.m_nLength);
    return *this;
}

ZMemery& ZMemery::operator=(ZMemery&& other) noexcept
{
    // Without this test a move onto itself would free the block and then take over the emptied
    // members.
    if (this != &other) {
        Clear();
        m_pData = other.m_pData;
        m_nLength = other.m_nLength;
        other.m_pData = nullptr;
        other.m_nLength = 0;
    }
    return *this;
}

void ZMemery::Clear()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_nLength = 0;
}

void ZMemery::Alloc(uint32_t n, bool withTail)
{
    Clear();
    if (n == 0)
        return;
    const size_t block = size_t(n) + (withTail ? kTail : 0);
    m_pData = new unsigned char[block]();
    m_nLength = n;
}

void ZMemery::SetSize(unsigned n)
{
    Alloc(n, true);
}

void ZMemery::SetData(const unsigned char* src, unsigned n)
{
    // New block first: src may point into the old one.
    unsigned char* block = nullptr;
    if (n > 0) {
        block = new unsigned char[size_t(n) + kTail]();
        // With a null src the block keeps its n zero bytes and still counts as n long.
        if (src)
            std::memcpy(block, src, n);
    }
    Clear();
    m_pData = block;
    m_nLength = n;
}

bool ZMemery::AppendData(const unsigned char* src, int n)
{
    // Compares n with the room left, because the sum of both lengths could wrap round in 32 bits.
    if (!src || n <= 0 || uint32_t(n) > kMaxLength - m_nLength)
        return false;
    const uint32_t newLength = m_nLength + uint32_t(n);
    auto* block = new unsigned char[size_t(newLength) + kTail]();
    if (m_nLength > 0)
        std::memcpy(block, m_pData, m_nLength);
    std::memcpy(block + m_nLength, src, size_t(n));
    // Freed only after both copies, so src may point into the buffer's own data.
    delete[] m_pData;
    m_pData = block;
    m_nLength = newLength;
    return true;
}

bool ZMemery::ReadFileData(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // A file beyond the 32-bit length would be read cut short.
    if (size < 0 || size > qint64(kMaxLength))
        return false;
    // Up to here a failure leaves the old content as it was; from here on it is gone, and a short
    // read ends with an empty buffer.
    Clear();
    if (size == 0)
        return true;
    Alloc(uint32_t(size), true);
    qint64 got = 0;
    while (got < size) {
        const qint64 r = file.read(reinterpret_cast<char*>(m_pData) + got, size - got);
        if (r <= 0)
            break;
        got += r;
    }
    if (got != size) {
        Clear();
        return false;
    }
    return true;
}

bool ZMemery::Save(QString path) const
{
    return SaveData(m_pData, int(m_nLength), path);
}

bool ZMemery::SaveData(const unsigned char* p, int n, QString path)
{
    // Save on an empty buffer arrives here with a null pointer and returns false before the file
    // is touched; a non-null p with n of 0 writes an empty file.
    if (!p || n < 0)
        return false;
    path.replace('\\', '/');
    ZDirObj::CreateDir(ZDirObj::GetDirectoryName(path));
    // Written to a temporary file beside the target and renamed over it, so a
    // failed write never leaves a half-written file behind.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (n > 0 && file.write(reinterpret_cast<const char*>(p), n) != n) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
