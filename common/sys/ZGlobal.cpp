/*
 * Works out the folders around the executable, reads whole files and JSON, and formats or converts
 * times, sizes, bit masks and points. The folders built on the executable start from ExePath,
 * which prefers a path given to SetAppFilePath, so an override affects only the lookups made after
 * it. JSON travels from the file's bytes through JsonUtf8, which picks the decoding and cuts zero
 * padding, to a parser in ZStrCoding that is handed UTF-8. The override and its mutex are the only
 * changeable state kept here.
 */
#include "common/sys/ZGlobal.h"

#include "common/base/ZClampToInt.h"
#include "common/files/ZDirObj.h"
#include "common/text/ZJsonLex.h"
#include "common/text/ZStrCoding.h"
#include "platform/PlatformClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>
#include <bitset>
#include <climits>
#include <cstring>
#include <vector>

namespace {

const char kBundleExe[] = "/Contents/MacOS";
const char kBundleRes[] = "/Contents/Resources";

QMutex g_exeMutex;
// Empty means that no override is set. Read and write it only while holding g_exeMutex.
QString g_exeOverride;

QString ExePath()
{
    {
        // The lock ends with this block, after the returned copy is made, so the Qt lookup below
        // runs without holding it.
        QMutexLocker lock(&g_exeMutex);
        if (!g_exeOverride.isEmpty())
            return g_exeOverride;
    }
    return QCoreApplication::applicationFilePath();
}

// The executable's path cut before the first "/Contents/MacOS", when present.
QString BundlePath(const QString& exePath, bool* inBundle)
{
    // "/Apps/Foo.app/Contents/MacOS/Foo" is cut to "/Apps/Foo.app"; a path without the marker
    // comes back whole.
    const int cut = exePath.indexOf(QLatin1String(kBundleExe));
    *inBundle = cut >= 0;
    return cut >= 0 ? exePath.left(cut) : exePath;
}

// The bytes from `from` up to the first zero byte; false when anything but
// zero bytes follows it (a text cut there would lose the rest on the next save).
bool BeforeZeroPadding(const QByteArray& bytes, int from, QByteArray& text)
{
    const int zero = bytes.indexOf('\0', from);
    if (zero < 0) {
        text = bytes.mid(from);
        return true;
    }
    // The bytes "ab", 0, 0 pass and give "ab"; "ab", 0, "c" fails and leaves `text` as it was.
    for (int i = zero + 1; i < bytes.size(); ++i)
        if (bytes[i] != '\0')
            return false;
    text = bytes.mid(from, zero - from);
    return true;
}

// 32-bit elements in the machine's byte order up to the first zero element;
// false when anything but zero bytes follows it. A trailing part shorter
// than one element must be zero too.
bool WideToUtf8(const QByteArray& bytes, QByteArray& text)
{
    const size_t count = static_cast<size_t>(bytes.size()) / sizeof(uint);
    std::vector<uint> units(count);
    // Copied rather than read through a cast pointer, because the byte array need not be aligned
    // for uint.
    if (count)
        std::memcpy(units.data(), bytes.constData(), count * sizeof(uint));
    size_t n = 0;
    while (n < count && units[n] != 0)
        ++n;
    // The check starts at the terminating element, or at the leftover bytes when no element is
    // zero. With 10 bytes that hold one character and then a zero element, n is 1 and bytes 4 to 9
    // must be zero.
    for (int i = static_cast<int>(n * sizeof(uint)); i < bytes.size(); ++i)
        if (bytes[i] != '\0')
            return false;
    text = QString::fromUcs4(units.data(), static_cast<int>(n)).toUtf8();
    return true;
}

} // namespace

QString ZGlobal::AppPathOf(const QString& exePath)
{
    bool inBundle = false;
    const QString base = BundlePath(exePath, &inBundle);
    // Dropping the last path part gives "/Apps" for the bundle "/Apps/Foo.app", and "/opt/bin" for
    // a plain executable "/opt/bin/foo".
    return ZDirObj::GetDirectoryName(base);
}

QString ZGlobal::ResPathOf(const QString& exePath)
{
    bool inBundle = false;
    return BundlePath(exePath, &inBundle) + QLatin1String(kBundleRes);
}

void ZGlobal::SetAppFilePath(const QString& exePath)
{
    QMutexLocker lock(&g_exeMutex);
    g_exeOverride = exePath;
}

QString ZGlobal::GetAppPath() { return AppPathOf(ExePath()); }

QString ZGlobal::GetResPath() { return ResPathOf(ExePath()); }

QString ZGlobal::GetAppFullPath() { return ExePath(); }

QString ZGlobal::GetAppName() { return ZDirObj::GetFileName(ExePath()); }

QString ZGlobal::GetMyDocPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ZGlobal::GetAppDataPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool ZGlobal::ReadFile(QString path, QByteArray& data)
{
    QFile file(path);
    // A file that cannot be opened leaves `data` unchanged.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

bool ZGlobal::LoadResour(QString path, QByteArray& data) { return ReadFile(path, data); }

namespace {

// The text as UTF-8 in the given coding, up to its end (Json*FromMemory);
// false for a text with more than zero bytes after its first zero.
bool JsonUtf8(const QByteArray& text, int coding, QByteArray& utf8)
{
    // A start above zero takes the text as UTF-8 from that offset and overrides `coding`, so this
    // test has to come before the coding is looked at.
    const int start = ZJsonLex::ValueStart(text.constData(), text.constData() + text.size());
    if (start > 0)
        return BeforeZeroPadding(text, start, utf8);
    if (coding == 1)
        return BeforeZeroPadding(text, 0, utf8);
    if (coding == 0) {
        QByteArray narrow;
        if (!BeforeZeroPadding(text, 0, narrow))
            return false;
        // The padding is already gone here; the narrow text goes through wide text to become the
        // UTF-8 that the parsers are given.
        utf8 = QByteArray::fromStdString(
            ZStrCoding::UnicodeToUTF8(ZStrCoding::AnsiToUnicode(narrow.toStdString())));
        return true;
    }
    return WideToUtf8(text, utf8);
}

using JsonParser = bool (*)(const char*, const char*, Json::Value&);

bool ParseMemory(const QByteArray& text, Json::Value& value, int coding, JsonParser parse)
{
    // An empty text fails before any decoding. The parser is reached only after JsonUtf8 has
    // accepted the whole text, so damaged input cannot be half parsed.
    if (text.isEmpty())
        return false;
    QByteArray utf8;
    if (!JsonUtf8(text, coding, utf8))
        return false;
    return parse(utf8.constData(), utf8.constData() + utf8.size(), value);
}

bool ParseFile(QString path, Json::Value& value, int coding, JsonParser parse)
{
    // `path` is a copy, so the caller's text keeps its backslashes.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QByteArray content;
    if (!ZGlobal::ReadFile(path, content))
        return false;
    return ParseMemory(content, value, coding, parse);
}

} // namespace

bool ZGlobal::JsonFromMemory(const QByteArray& text, Json::Value& value, int coding)
{
    return ParseMemory(text, value, coding, &ZStrCoding::ParseJson);
}

bool ZGlobal::JsonFromFile(QString path, Json::Value& value, int coding)
{
    return ParseFile(path, value, coding, &ZStrCoding::ParseJson);
}

bool ZGlobal::JsonObjectFromMemory(const QByteArray& text, Json::Value& value, int coding, QString* why,
                                   bool* comments)
{
    // The checks run in order and the first failure sets the reason; the two before the parse do
    // not touch `value`. On success the function returns from inside the chain, so `why` is
    // written only on failure.
    QString reason;
    QByteArray utf8;
    std::string parsed;
    if (text.isEmpty())
        reason = QStringLiteral("empty");
    else if (!JsonUtf8(text, coding, utf8))
        reason = QStringLiteral("text after a zero byte");
    else if (!ZStrCoding::ParseJsonFile(utf8.constData(), utf8.constData() + utf8.size(), value, &parsed, comments))
        reason = QString::fromStdString(parsed);
    else
        return true;
    if (why)
        *why = reason;
    return false;
}

bool ZGlobal::JsonObjectFromFile(QString path, Json::Value& value, int coding)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QByteArray content;
    // The && keeps an unreadable file from being parsed; no reason is passed on, so callers cannot
    // tell the two failures apart.
    return ZGlobal::ReadFile(path, content) && JsonObjectFromMemory(content, value, coding);
}

long ZGlobal::Time_GetTime() { return static_cast<long>(Platform::Clock::NowMs()); }   // tests may hold the clock
qint64 ZGlobal::Time_GetMonotonic() { return Platform::Clock::MonotonicMs(); }

QString ZGlobal::Time_LongToHMS(long seconds)
{
    // 3725 seconds give h = 1, m = 125 / 60 = 2 and s = 5, shown as " 1: 2: 5" because the fields
    // are padded with blanks. Hours do not wrap at 24.
    const long h = seconds / 3600;
    const long m = (seconds - h * 3600) / 60;
    const long s = seconds - h * 3600 - m * 60;
    return QString::asprintf("%2ld:%2ld:%2ld", h, m, s);
}

QString ZGlobal::Time_LongToSting(long long msecs, int type)
{
    // The fields are in local time, so the same `msecs` gives different text in different time
    // zones.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    const int Y = t.date().year(), M = t.date().month(), D = t.date().day();
    const int h = t.time().hour(), m = t.time().minute(), s = t.time().second();
    switch (type) {
    case 1: return QString::asprintf("%4d-%02d-%02d", Y, M, D);
    case 2: return QString::asprintf("%02d:%02d:%02d", h, m, s);
    case 4: return QString::asprintf("%4d-%02d-%02d %02d", Y, M, D, h);
    case 5: return QString::asprintf("%4d-%02d-%02d %02d:%02d", Y, M, D, h, m);
    case 6: return QString::asprintf("%02d-%02d", M, D);
    // Types without a case of their own, 3 among them, get the full date and time.
    default: return QString::asprintf("%4d-%02d-%02d %02d:%02d:%02d", Y, M, D, h, m, s);
    }
}

QString ZGlobal::LongToBKM(long bytes)
{
    // 1023 gives "1023B", 1536 gives "1.50K" and 1572864 gives "1.50M". Negative counts also end
    // here as bytes, and M is the largest unit, so 5 GiB reads "5120.00M".
    if (bytes <= 1023)
        return QString::asprintf("%ldB", bytes);
    if (bytes < 1048576)
        return QString::asprintf("%0.2fK", static_cast<double>(static_cast<float>(bytes) * (1.0f / 1024)));
    return QString::asprintf("%0.2fM", static_cast<double>(static_cast<float>(bytes) * (1.0f / 1048576)));
}

QString ZGlobal::CreateGUID() { return QUuid::createUuid().toString(); }

QString ZGlobal::GetModuleVersion(QString, bool) { return QStringLiteral("16.1.0.53"); }

QSize ZGlobal::GetTextSize(QString text, QFont& font)
{
    const QFontMetrics metrics(font);
    // The width follows the text, while the height is the font's own and does not depend on the
    // text.
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void ZGlobal::EnableWndActive(QWidget*, bool) {}

int ZGlobal::BitCount(unsigned int value) { return static_cast<int>(std::bitset<32>(value).count()); }

void ZGlobal::SetBit(unsigned long long& mask, unsigned char position, bool on)
{
    // Positions outside 1..64 are ignored; they would make the shift below undefined.
    if (position < 1 || position > 64)
        return;
    // The constant must be 64 bits wide, as a plain int could not be shifted to the upper
    // positions. Position 3 gives 1 << 2 = 4.
    const unsigned long long bit = 1ULL << (position - 1);
    mask = on ? (mask | bit) : (mask & ~bit);
}

bool ZGlobal::GetBit(unsigned long long mask, unsigned char position)
{
    // The range tests come first so that the shift is evaluated only for counts 0 to 63.
    return position >= 1 && position <= 64 && (mask >> (position - 1)) & 1ULL;
}

unsigned long long ZGlobal::SetOf1_64ToUINT64(const std::set<unsigned char>& positions)
{
    unsigned long long mask = 0;
    // {1, 3} becomes 1 + 4 = 5. Members outside 1..64 are dropped by SetBit and do not come back
    // from UINT64ToSet.
    for (unsigned char p : positions)
        SetBit(mask, p, true);
    return mask;
}

void ZGlobal::UINT64ToSet(unsigned long long mask, std::set<unsigned char>& positions)
{
    // The set is replaced, not added to.
    positions.clear();
    for (unsigned char p = 1; p <= 64; ++p)
        if (GetBit(mask, p))
            positions.insert(p);
}

ZQX::POINT ZGlobal::PtInRectA_MapToRectB(ZQX::POINT point, const ZQX::RECT& a, const ZQX::RECT& b)
{
    // Wide intermediates: extreme coordinates must not overflow.
    using Wide = __int128;
    // Only a zero size is refused. A negative one is kept, so a rectangle with swapped edges
    // mirrors the point.
    const Wide aw = Wide(a.right) - a.left;
    const Wide ah = Wide(a.bottom) - a.top;
    if (aw == 0 || ah == 0)
        return point;
    // Multiplying before dividing keeps the fraction until the end. With a from 0 to 3, b from 0
    // to 10 and x = 1, the result is 10 / 3 = 3, as the division drops the remainder. The product
    // of two such differences can exceed 64 bits.
    const Wide x = b.left + ((Wide(point.x) - a.left) * (Wide(b.right) - b.left)) / aw;
    const Wide y = b.top + ((Wide(b.bottom) - b.top) * (Wide(point.y) - a.top)) / ah;
    return ZQX::POINT(ClampToInt(x), ClampToInt(y));
}

void ZGlobal::Encrypt(unsigned char* data, unsigned int length)
{
    // A null buffer is accepted and ignored whatever `length` says; otherwise `length` bytes must
    // be writable.
    if (!data)
        return;
    for (unsigned int i = 0; i < length; ++i)
        data[i] = GetCodeOfIndex(data[i]);
}

void ZGlobal::Deciphering(unsigned char* data, unsigned int length)
{
    if (!data)
        return;
    // Undoes Encrypt byte by byte in the same buffer, so it must run over the same bytes.
    for (unsigned int i = 0; i < length; ++i)
        data[i] = GetIndexOfCode(data[i]);
}
