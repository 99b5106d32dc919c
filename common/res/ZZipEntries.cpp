/*
 * Reads the central directory of a ZIP archive into a list of entries and unpacks single entries
 * to a device in blocks of up to 64 KiB. Read fills the list through ReadAt; Unpack is static and
 * needs just the device and one entry record, such as one from List. Unpack checks the record and
 * the local header, leaves the device at the first data byte, and lets CopyStored or Inflate
 * continue from there while they carry a running CRC. Output is written before that CRC can be
 * compared, so after a false result the target may hold partial or wrong bytes.
 */
#include "common/res/ZZipEntries.h"

#include <zlib.h>

namespace {

// Signatures as U32 reads them, low byte first: the bytes 50 4B 05 06 give 0x06054b50.
const quint32 kEndSig = 0x06054b50;
const quint32 kCentralSig = 0x02014b50;
const quint32 kLocalSig = 0x04034b50;
// Fixed parts of the records; names, extra fields and comments of variable length follow them.
const int kEndSize = 22;
const int kCentralSize = 46;
const int kLocalSize = 30;
const int kChunk = 64 * 1024;
const quint16 kEncrypted = 0x0001;
const quint16 kUtf8Name = 0x0800;

quint16 U16(const char* p)
{
    // The uchar casts stop bytes from 0x80 up being sign-extended where char is signed; the bytes
    // 34 12 give 0x1234.
    return quint16(uchar(p[0]) | (uchar(p[1]) << 8));
}

quint32 U32(const char* p)
{
    // Each byte is widened before the shift, as a top byte of 0x80 or more moved up by 24 bits
    // would not fit a signed int.
    return quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8) | (quint32(uchar(p[2])) << 16)
        | (quint32(uchar(p[3])) << 24);
}

// Returns false in every case, so that a caller can note the reason and give up in one expression;
// a null `why` drops the text.
bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

bool Put(QIODevice* out, const char* data, qint64 n)
{
    // Zero bytes succeed without touching the device, since a round of Inflate can yield no
    // output; a short write is a failure.
    return n == 0 || out->write(data, n) == n;
}

bool CopyStored(QIODevice* dev, const sZipEntry& e, QIODevice* out, quint32& crc, QString* why)
{
    // Unpack holds only the declared size to the limit, so this equality is what bounds the copy,
    // which runs by packedSize.
    if (e.packedSize != e.size)
        return Fail(why, QStringLiteral("stored size differs from the declared size"));
    QByteArray buf;
    for (qint64 left = e.packedSize; left > 0;) {
        buf = dev->read(qMin<qint64>(left, kChunk));
        if (buf.isEmpty())
            return Fail(why, QStringLiteral("data cut short"));
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef*>(buf.constData()), uInt(buf.size())));
        if (!Put(out, buf.constData(), buf.size()))
            return Fail(why, QStringLiteral("write failed"));
        // Counts what was really read, as the device may return less than was asked for.
        left -= buf.size();
    }
    return true;
}

bool Inflate(QIODevice* dev, const sZipEntry& e, QIODevice* out, quint32& crc, QString* why)
{
    z_stream zs = {};
    // Negative window bits select raw deflate data, which is how ZIP stores it, without a zlib
    // header or trailer.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return Fail(why, QStringLiteral("no memory to unpack"));
    QByteArray in;
    QByteArray outBuf(kChunk, '\0');
    qint64 left = e.packedSize;
    qint64 produced = 0;
    int res = Z_OK;
    bool ok = true;
    while (ok && res != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            if (left == 0) {
                ok = Fail(why, QStringLiteral("compressed data cut short"));
                break;
            }
            in = dev->read(qMin<qint64>(left, kChunk));
            if (in.isEmpty()) {
                ok = Fail(why, QStringLiteral("data cut short"));
                break;
            }
            left -= in.size();
            zs.next_in = reinterpret_cast<Bytef*>(in.data());
            zs.avail_in = uInt(in.size());
        }
        // The whole buffer is offered again each round, because the previous round's output has
        // already been written out.
        zs.next_out = reinterpret_cast<Bytef*>(outBuf.data());
        zs.avail_out = uInt(outBuf.size());
        const uInt availIn = zs.avail_in;
        res = inflate(&zs, Z_NO_FLUSH);
        // Z_BUF_ERROR alone does not end the loop, so a call that moves neither input nor output
        // would otherwise repeat forever.
        const bool stuck = zs.avail_out == uInt(outBuf.size()) && zs.avail_in == availIn && availIn != 0;
        if ((res != Z_OK && res != Z_STREAM_END && res != Z_BUF_ERROR) || stuck) {
            ok = Fail(why, QStringLiteral("compressed data broken"));
            break;
        }
        // The filled part of the buffer: with 65000 of 65536 bytes still free, this round produced
        // 536.
        const qint64 n = outBuf.size() - qint64(zs.avail_out);
        produced += n;
        // Tested before the write, so `out` never gets more than the declared size: an entry
        // declared as 100 bytes that yields 65536 in its first round writes nothing.
        if (produced > e.size) {
            ok = Fail(why, QStringLiteral("unpacks to more than its declared size"));
            break;
        }
        crc = quint32(crc32(crc, reinterpret_cast<const Bytef*>(outBuf.constData()), uInt(n)));
        if (!Put(out, outBuf.constData(), n))
            ok = Fail(why, QStringLiteral("write failed"));
    }
    // Failures inside the loop break instead of returning, so that the zlib state is released here
    // on those paths too.
    inflateEnd(&zs);
    if (ok && produced != e.size)
        ok = Fail(why, QStringLiteral("unpacks to less than its declared size"));
    return ok;
}

} // namespace

bool ZZipEntries::Read(QIODevice* dev)
{
    // Cleared before the device is checked, so a failed Read does not leave the entries of an
    // earlier archive behind.
    m_list.clear();
    if (!dev || !dev->isOpen() || !dev->isReadable())
        return false;
    // Others reading the device may expect it where it was.
    const qint64 was = dev->pos();
    const bool ok = ReadAt(dev);
    dev->seek(was);
    return ok;
}

bool ZZipEntries::ReadAt(QIODevice* dev)
{
    const qint64 size = dev->size();
    if (size < kEndSize)
        return false;
    // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
    const qint64 tailStart = qMax<qint64>(0, size - kEndSize - 0xFFFF);
    if (!dev->seek(tailStart))
        return false;
    const QByteArray tail = dev->read(size - tailStart);
    // Searches backwards from the last place where a whole record fits. For a file of 1000000
    // bytes the tail starts at 934443 and `at` starts at 65535; a tail shorter than 22 bytes makes
    // it negative and skips the loop.
    int at = tail.size() - kEndSize;
    while (at >= 0 && U32(tail.constData() + at) != kEndSig)
        --at;
    if (at < 0)
        return false;
    const char* end = tail.constData() + at;
    const qint64 endPos = tailStart + at;
    const int count = U16(end + 10);
    const qint64 dirSize = U32(end + 12);
    const qint64 dirStart = U32(end + 16);
    if (U16(end + 4) != 0 || U16(end + 6) != 0 || U16(end + 8) != count)
        return false;   // split over several disks
    // The directory must end before the end record. This also bounds the read below by the file
    // size, whatever the 32-bit fields claim, and their sum cannot overflow in qint64.
    if (dirStart + dirSize > endPos || !dev->seek(dirStart))
        return false;
    const QByteArray dir = dev->read(dirSize);
    if (dir.size() != dirSize)
        return false;

    // Collected aside, so that m_list stays empty when a later record turns out to be broken.
    QVector<sZipEntry> list;
    int pos = 0;
    for (int i = 0; i < count; ++i) {
        if (dir.size() - pos < kCentralSize || U32(dir.constData() + pos) != kCentralSig)
            return false;
        const char* h = dir.constData() + pos;
        const int nameLen = U16(h + 28);
        const int skip = U16(h + 30) + U16(h + 32);
        // The three lengths are 16-bit values, so their sum fits an int; checking it here keeps
        // the name and the next step inside `dir`. A name of 8 bytes with no extra field or
        // comment moves `pos` on by 54.
        if (dir.size() - pos - kCentralSize < nameLen + skip)
            return false;
        sZipEntry e;
        e.flags = U16(h + 8);
        e.method = U16(h + 10);
        e.crc = U32(h + 16);
        e.packedSize = U32(h + 20);
        e.size = U32(h + 24);
        e.offset = U32(h + 42);
        const QByteArray raw(h + kCentralSize, nameLen);
        // Without the UTF-8 flag the archive does not tell its encoding, so the name is read in
        // the local 8-bit one and can differ between systems.
        e.name = (e.flags & kUtf8Name) ? QString::fromUtf8(raw) : QString::fromLocal8Bit(raw);
        list.append(e);
        pos += kCentralSize + nameLen + skip;
    }
    m_list = list;
    return true;
}

int ZZipEntries::IndexOf(const QString& name) const
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list[i].name == name)
            return i;
    }
    return -1;
}

bool ZZipEntries::Unpack(QIODevice* dev, const sZipEntry& e, QIODevice* out, qint64 limit, QString* why)
{
    // Only the declared size is compared here; CopyStored and Inflate hold the real output to it.
    // These first three checks come before the device is touched.
    if (e.size > limit)
        return Fail(why, QStringLiteral("declared size %1 is above the limit of %2 bytes").arg(e.size).arg(limit));
    if (e.flags & kEncrypted)
        return Fail(why, QStringLiteral("encrypted"));
    if (e.method != Z_DEFLATED && e.method != 0)
        return Fail(why, QStringLiteral("unknown compression method %1").arg(e.method));
    if (!dev || e.offset + kLocalSize > dev->size() || !dev->seek(e.offset))
        return Fail(why, QStringLiteral("no local header"));
    const QByteArray local = dev->read(kLocalSize);
    if (local.size() != kLocalSize || U32(local.constData()) != kLocalSig)
        return Fail(why, QStringLiteral("no local header"));
    // The lengths come from the local header, as its extra field may differ from the one in the
    // directory. With offset 1000, a name of 8 and an extra field of 28 bytes, the data starts at
    // 1066.
    const qint64 dataStart = e.offset + kLocalSize + U16(local.constData() + 26) + U16(local.constData() + 28);
    if (dataStart + e.packedSize > dev->size() || !dev->seek(dataStart))
        return Fail(why, QStringLiteral("data runs past the end of the archive"));
    quint32 crc = quint32(crc32(0, nullptr, 0));
    const bool ok = e.method == 0 ? CopyStored(dev, e, out, crc, why) : Inflate(dev, e, out, crc, why);
    if (ok && crc != e.crc)
        return Fail(why, QStringLiteral("checksum mismatch"));
    return ok;
}
