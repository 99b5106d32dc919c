/*
 * Checks the static helpers of ZGlobal: bundle folders, JSON loading, text formatting, bit masks,
 * rectangle mapping and the byte scrambler. Many tests are tables whose rows pair an input with
 * the exact result. The folder tests work in two ways: the path functions get plain texts, while
 * the functions without arguments are asked while a BundleFixture is alive, or from a helper
 * program run inside such a bundle. A fixture changes what ZGlobal reports for this whole process,
 * so one is destroyed before the next is made.
 */
#include "common/sys/ZGlobal.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <climits>

namespace {

// Gives the text as elements of four bytes each, in the machine's byte order. The byte array
// copies the data, so it outlives the local vector. A character beyond 16 bits, such as U+1F600,
// becomes one element and not two surrogates.
QByteArray Ucs4Bytes(const QString& text)
{
    const QVector<uint> units = text.toUcs4();
    return QByteArray(reinterpret_cast<const char*>(units.constData()), units.size() * 4);
}

// Resolves links so that two spellings of one file compare equal; a path that does not exist gives
// an empty text.
QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

} // namespace

TEST(GlobalFolders, FromExecutablePath)
{
    // The expected folders follow from the text before the first "/Contents/MacOS": for the third
    // row that is "/x/A.app", whose parent is "/x", and the inner B.app plays no part. Without the
    // marker, which is case-sensitive, the whole path stands in for the bundle, so "/usr/bin/tool"
    // gives "/usr/bin".
    const struct {
        const char* exe;
        const char* app;
        const char* res;
    } cases[] = {
        {"/Applications/PellanTablet.app/Contents/MacOS/PellanTablet",
         "/Applications", "/Applications/PellanTablet.app/Contents/Resources"},
        {"/Applications/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver",
         "/Applications/PellanTablet.app/Contents/Resources",
         "/Applications/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/Resources"},
        {"/x/A.app/Contents/MacOS/B.app/Contents/MacOS/B", "/x", "/x/A.app/Contents/Resources"},
        {"/usr/bin/tool", "/usr/bin", "/usr/bin/tool/Contents/Resources"},
        {"/x/A.app/contents/macos/A", "/x/A.app/contents/macos", "/x/A.app/contents/macos/A/Contents/Resources"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZGlobal::AppPathOf(c.exe), c.app) << c.exe;
        EXPECT_EQ(ZGlobal::ResPathOf(c.exe), c.res) << c.exe;
    }
}

TEST(GlobalFolders, FixtureBundle)
{
    {
        // The answers depend on the fixture being alive, so the block limits it to these checks.
        BundleFixture bundle(BundleFixture::Tablet);
        ASSERT_TRUE(bundle.IsValid());
        EXPECT_EQ(ZGlobal::GetAppPath(), bundle.AppDir());
        EXPECT_EQ(ZGlobal::GetResPath(), bundle.TabletRes());
        EXPECT_EQ(ZGlobal::GetAppFullPath(), bundle.TabletExe());
        EXPECT_EQ(ZGlobal::GetAppName(), "PellanTablet");
        EXPECT_TRUE(QFileInfo(ZGlobal::GetResPath()).isDir());
    }
    {
        // The driver's application folder is the configuration application's resource folder.
        BundleFixture bundle(BundleFixture::Driver);
        EXPECT_EQ(ZGlobal::GetAppPath(), bundle.TabletRes());
        EXPECT_EQ(ZGlobal::GetResPath(), bundle.DriverRes());
        EXPECT_EQ(ZGlobal::GetAppName(), "PellanDriver");
    }
    // With both fixtures destroyed, the reported path is the test program's own again.
    EXPECT_EQ(ZGlobal::GetAppFullPath(), QCoreApplication::applicationFilePath());
}

TEST(GlobalFolders, RunningProgramsInBundle)
{
    BundleFixture bundle;
    // The helper is placed under both program names, so the answers below come from where a real
    // process was started.
    ASSERT_TRUE(bundle.InstallProgram(BundleFixture::Tablet, PELLAN_TEST_HELPER));
    ASSERT_TRUE(bundle.InstallProgram(BundleFixture::Driver, PELLAN_TEST_HELPER));
    const struct {
        QString exe, app, res, name;
    } programs[] = {
        {bundle.TabletExe(), bundle.AppDir(), bundle.TabletRes(), "PellanTablet"},
        {bundle.DriverExe(), bundle.TabletRes(), bundle.DriverRes(), "PellanDriver"},
    };
    for (const auto& p : programs) {
        QProcess proc;
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(p.exe, {"print_folders"});
        ASSERT_TRUE(proc.waitForFinished(TestHelper::kWaitMs)) << p.name.toStdString();
        // Skipping empty parts drops the item after the last newline, which leaves just the
        // printed lines.
        const QStringList lines = QString::fromUtf8(proc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines, QStringList({"AppPath=" + Canonical(p.app), "ResPath=" + Canonical(p.res),
                                      "AppName=" + p.name, "AppFullPath=" + Canonical(p.exe)}));
    }
}

TEST(GlobalFolders, SystemLocations)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // The exact folder can be compared only if the environment names it; the loop below holds
    // either way.
    if (!dataHome.isEmpty()) {
        EXPECT_EQ(ZGlobal::GetAppDataPath(), QString::fromLocal8Bit(dataHome));
    }
    // Code that appends "/name" to these folders needs them absolute and without a closing slash.
    for (const QString& folder : {ZGlobal::GetAppDataPath(), ZGlobal::GetMyDocPath()}) {
        EXPECT_TRUE(folder.startsWith('/')) << folder.toStdString();
        EXPECT_FALSE(folder.endsWith('/')) << folder.toStdString();
    }
}

TEST(GlobalJson, FromMemory)
{
    const QByteArray zhongUtf8 = "\xE4\xB8\xAD";
    // The coding picks how bytes become text: the rows use 0 for GBK, 1 for UTF-8, and 2, 4 and -1
    // for wide elements, and a UTF-8 byte order mark wins over it. Zero bytes may only close the
    // text. Lengths are explicit because a plain literal would stop at its first zero: {"k":"z"}
    // has 9 bytes, so 10 takes in one zero and 17 also the 7 bytes of "garbage".
    const struct {
        const char* name;
        QByteArray text;
        int coding;
        bool ok;
        const char* k;   // expected text of member "k", if any
    } cases[] = {
        {"utf8", "{\"k\":\"" + zhongUtf8 + "\"}", 1, true, "\xE4\xB8\xAD"},
        {"gbk", "{\"k\":\"\xD6\xD0\"}", 0, true, "\xE4\xB8\xAD"},
        {"bom overrides gbk", "\xEF\xBB\xBF{\"k\":\"" + zhongUtf8 + "\"}", 0, true, "\xE4\xB8\xAD"},
        {"bom overrides wide", "\xEF\xBB\xBF{\"k\":\"x\"}", 4, true, "x"},
        {"bom only", "\xEF\xBB\xBF", 1, false, nullptr},
        {"one zero byte ends a saved file", QByteArray("{\"k\":\"z\"}\0", 10), 1, true, "z"},
        {"zero bytes only after the text", QByteArray("{\"k\":\"z\"}\0\0\0", 12), 1, true, "z"},
        {"text after a zero byte", QByteArray("{\"k\":\"z\"}\0garbage", 17), 1, false, nullptr},
        {"empty object, zero, more text", QByteArray("{}\0{{{", 6), 1, false, nullptr},
        {"gbk, text after a zero byte", QByteArray("{\"k\":1}\0x", 9), 0, false, nullptr},
        {"bom, text after a zero byte", QByteArray("\xEF\xBB\xBF{\"k\":1}\0x", 12), 1, false, nullptr},
        {"wide", Ucs4Bytes("{\"k\":\"\U0001F600\"}"), 2, true, "\xF0\x9F\x98\x80"},
        {"wide zero element", Ucs4Bytes("{\"k\":\"w\"}") + QByteArray(4, '\0'), -1, true, "w"},
        {"wide text after a zero element", Ucs4Bytes("{\"k\":\"w\"}") + QByteArray(4, '\0') + "junkjunk", -1, false,
         nullptr},
        {"wide zero partial tail", Ucs4Bytes("{\"k\":\"w\"}") + QByteArray(2, '\0'), 2, true, "w"},
        {"wide partial tail", Ucs4Bytes("{\"k\":\"w\"}") + "ab", 2, false, nullptr},
        {"wide too short", "ab", 2, false, nullptr},
        {"comments", "// brand\n{\"k\":\"c\" /* x */}", 1, true, "c"},
        {"scalar root", "42", 1, true, nullptr},
        {"not json", "{\"k\":", 1, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value value;
        EXPECT_EQ(ZGlobal::JsonFromMemory(c.text, value, c.coding), c.ok);
        // Rows without an expected text skip the lookup, which JsonCpp does not allow on a scalar
        // such as 42.
        if (c.k) {
            ASSERT_TRUE(value["k"].isString());
            EXPECT_EQ(value["k"].asString(), c.k);
        }
    }
    Json::Value kept("kept");
    // Empty input is refused, and the caller's value stays as it was.
    EXPECT_FALSE(ZGlobal::JsonFromMemory(QByteArray(), kept, 1));
    EXPECT_EQ(kept, Json::Value("kept"));
    // Deep nesting can make a JSON parser throw, and that must not reach the caller. The result
    // itself is not checked.
    EXPECT_NO_THROW(ZGlobal::JsonFromMemory(QByteArray(50000, '['), kept, 1));
}

TEST(GlobalJson, ObjectFromMemoryKeepsTheCodingRules)
{
    // Unlike JsonFromMemory, which accepts 42, this function wants an object at the root. The
    // zero-byte rules stay the same: 8 bytes take in {"k":1} and its closing zero, while 16 also
    // take in the text after it.
    const struct {
        const char* name;
        QByteArray text;
        int coding;
        bool ok;
    } cases[] = {
        {"zero byte ends the text", QByteArray("{\"k\":1}\0", 8), 1, true},
        {"text after a zero byte", QByteArray("{\"k\":1}\0{garbage", 16), 1, false},
        {"one member, zero, the others", QByteArray("{\"a\":1}\0,\"b\":2}", 15), 1, false},
        {"bom and gbk", "\xEF\xBB\xBF{\"k\":1}", 0, true},
        {"wide", Ucs4Bytes("{\"k\":1}"), 2, true},
        {"text after the object", "{\"k\":1}}", 1, false},
        {"scalar root", "42", 1, false},
        {"wide array root", Ucs4Bytes("[1]"), 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The value starts as a string, so it can be an object only if the call made it one; a
        // failed call must not leave an object behind.
        Json::Value value("kept");
        EXPECT_EQ(ZGlobal::JsonObjectFromMemory(c.text, value, c.coding), c.ok);
        EXPECT_EQ(value.isObject(), c.ok);
    }
}

TEST(GlobalJson, FromFileAndReadFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.path() + "/cfg.json";
    const QString empty = dir.path() + "/empty.json";
    {
        // Leaving this block closes both files, so the buffered bytes are written before they are
        // read back.
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF{\"a\": [1, 2]}");
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    Json::Value value;
    QString backslashed = good;
    backslashed.replace('/', '\\');
    EXPECT_TRUE(ZGlobal::JsonFromFile(backslashed, value, 1));
    EXPECT_EQ(value["a"][1], Json::Value(2));
    EXPECT_FALSE(ZGlobal::JsonFromFile(empty, value, 1));
    EXPECT_FALSE(ZGlobal::JsonFromFile(dir.path() + "/missing.json", value, 1));

    QByteArray data = "old";
    // Neither a missing file nor a folder may disturb the caller's old data.
    EXPECT_FALSE(ZGlobal::ReadFile(dir.path() + "/missing.json", data));
    EXPECT_FALSE(ZGlobal::LoadResour(dir.path(), data));
    EXPECT_EQ(data, "old");
    EXPECT_TRUE(ZGlobal::LoadResour(good, data));
    // Raw reading keeps the byte order mark that the JSON functions skip.
    EXPECT_EQ(data, QByteArray("\xEF\xBB\xBF{\"a\": [1, 2]}"));
    // An empty file is a success here, unlike for JsonFromFile, and it replaces the old data.
    EXPECT_TRUE(ZGlobal::ReadFile(empty, data));
    EXPECT_TRUE(data.isEmpty());
}

TEST(GlobalTexts, Durations)
{
    // Each field is padded with a blank to two places, and hours do not wrap into days: 3725 is 1
    // * 3600 + 2 * 60 + 5, and 360000 / 3600 gives 100 hours.
    const struct {
        long seconds;
        const char* text;
    } cases[] = {
        {0, " 0: 0: 0"}, {59, " 0: 0:59"}, {3725, " 1: 2: 5"}, {86399, "23:59:59"}, {360000, "100: 0: 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZGlobal::Time_LongToHMS(c.seconds), c.text) << c.seconds;
}

TEST(GlobalTexts, PointsInTime)
{
    // Built from local time, so the expected texts hold in whatever zone the test runs. The extra
    // 999 ms show that parts of a second are cut off, not rounded up to 07:08:10.
    const qint64 msecs = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::LocalTime).toMSecsSinceEpoch() + 999;
    // Types 0, 3 and 99 share the full date and time, which serves as the fallback.
    const struct {
        int type;
        const char* text;
    } cases[] = {
        {1, "2024-03-05"}, {2, "07:08:09"}, {4, "2024-03-05 07"}, {5, "2024-03-05 07:08"},
        {6, "03-05"}, {0, "2024-03-05 07:08:09"}, {3, "2024-03-05 07:08:09"}, {99, "2024-03-05 07:08:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZGlobal::Time_LongToSting(msecs, c.type), c.text) << c.type;

    // The clock is read on both sides of the call, which gives bounds without a tolerance.
    const long before = QDateTime::currentMSecsSinceEpoch();
    const long now = ZGlobal::Time_GetTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentMSecsSinceEpoch());
}

TEST(GlobalTexts, Sizes)
{
    // The unit is chosen from the byte count before rounding, so 1048575 / 1024 = 1023.999 shows
    // as 1024.00K and not as 1.00M. Large values stay in M: 5368709120 / 1048576 = 5120.
    const struct {
        long bytes;
        const char* text;
    } cases[] = {
        {-5, "-5B"}, {0, "0B"}, {1023, "1023B"}, {1024, "1.00K"}, {1536, "1.50K"},
        {1048575, "1024.00K"}, {1048576, "1.00M"}, {5368709120L, "5120.00M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZGlobal::LongToBKM(c.bytes), c.text) << c.bytes;
}

TEST(GlobalTexts, GuidVersionAndTextSize)
{
    // The form of a random GUID, version 4: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    const QRegularExpression form(
        "^\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}$");
    const QString a = ZGlobal::CreateGUID();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, ZGlobal::CreateGUID());

    EXPECT_EQ(ZGlobal::GetModuleVersion(ZGlobal::GetAppFullPath(), true), "16.1.0.53");
    EXPECT_EQ(ZGlobal::GetModuleVersion(QString(), false), "16.1.0.53");

    QFont font;
    const QSize one = ZGlobal::GetTextSize("W", font);
    const QSize two = ZGlobal::GetTextSize("WW", font);
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(two.width(), one.width());
    EXPECT_GT(one.height(), 0);
    EXPECT_EQ(ZGlobal::GetTextSize("", font).width(), 0);
}

TEST(GlobalBits, Positions)
{
    const struct {
        unsigned int value;
        int count;
    } counts[] = {{0, 0}, {1, 1}, {0x80000001u, 2}, {0xFFFFFFFFu, 32}};
    for (const auto& c : counts)
        EXPECT_EQ(ZGlobal::BitCount(c.value), c.count) << c.value;

    // Positions count from 1, so position p is bit p - 1: switching off position 3 in 0b111 clears
    // bit 2 and leaves 0b011. Positions 0 and 65 lie outside 1 to 64 and must leave the mask
    // alone, since shifting by such a distance would be undefined.
    const struct {
        unsigned char position;
        bool on;
        unsigned long long before, after;
    } sets[] = {
        {1, true, 0, 1},
        {64, true, 0, 1ULL << 63},
        {64, false, ~0ULL, ~0ULL >> 1},
        {3, false, 0b111, 0b011},
        {0, true, 0, 0},
        {65, true, 0, 0},
        {0, false, ~0ULL, ~0ULL},
    };
    for (const auto& s : sets) {
        unsigned long long mask = s.before;
        ZGlobal::SetBit(mask, s.position, s.on);
        EXPECT_EQ(mask, s.after) << int(s.position);
    }
    EXPECT_TRUE(ZGlobal::GetBit(1ULL << 63, 64));
    EXPECT_TRUE(ZGlobal::GetBit(1, 1));
    EXPECT_FALSE(ZGlobal::GetBit(~0ULL, 0));
    EXPECT_FALSE(ZGlobal::GetBit(~0ULL, 65));

    // Members outside 1 to 64 are dropped, which leaves bits 0 and 63.
    EXPECT_EQ(ZGlobal::SetOf1_64ToUINT64({0, 1, 64, 65}), (1ULL << 63) | 1ULL);
    std::set<unsigned char> positions = {7, 9};
    // The set is replaced, not added to: 7 and 9 must go although the mask has no bits.
    ZGlobal::UINT64ToSet(0, positions);
    EXPECT_TRUE(positions.empty());
    ZGlobal::UINT64ToSet((1ULL << 63) | 0b101, positions);
    EXPECT_EQ(positions, (std::set<unsigned char>{1, 3, 64}));
    EXPECT_EQ(ZGlobal::SetOf1_64ToUINT64(positions), (1ULL << 63) | 0b101);
}

TEST(GlobalGeometry, PointMapping)
{
    using P = ZQX::POINT;
    using R = ZQX::RECT;
    // Each coordinate is scaled by the ratio of the sides: 5 of 10 becomes 100 + 5 * 200 / 10 =
    // 200. An empty side would mean dividing by zero, so the point comes back unchanged. In the
    // row with 2000000000 the width of the first rectangle is 4000000000, beyond 32 bits, so
    // differences and products need a wider type.
    const struct {
        P point;
        R a, b;
        P expected;
    } cases[] = {
        {{5, 5}, {0, 0, 10, 10}, {100, 200, 300, 400}, {200, 300}},
        {{10, 0}, {0, 0, 10, 10}, {100, 200, 300, 400}, {300, 200}},
        {{-1, 4}, {0, 0, 3, 3}, {0, 0, 10, 10}, {-3, 13}},            // truncation toward zero, no clamping
        {{2, 3}, {0, 0, 10, 10}, {10, 10, 0, 0}, {8, 7}},             // mirrored target
        {{7, 8}, {5, 5, 5, 10}, {0, 0, 100, 100}, {7, 8}},            // no width
        {{7, 8}, {5, 5, 10, 5}, {0, 0, 100, 100}, {7, 8}},            // no height
        {{2000000000, 5}, {-2000000000, 0, 2000000000, 10}, {0, 0, 2000000000, 10}, {2000000000, 5}},
        {{INT_MAX, 0}, {0, 0, 1, 1}, {0, 0, INT_MAX, 1}, {INT_MAX, 0}},
    };
    for (const auto& c : cases) {
        const P got = ZGlobal::PtInRectA_MapToRectB(c.point, c.a, c.b);
        EXPECT_EQ(got, c.expected) << c.point.x << "," << c.point.y << " -> " << got.x << "," << got.y;
    }
}

TEST(GlobalScrambler, RestoresEveryByte)
{
    // Holds one byte of each value, so a value that cannot be restored shows up.
    unsigned char data[256];
    for (int i = 0; i < 256; ++i)
        data[i] = static_cast<unsigned char>(i);
    ZGlobal::Encrypt(data, sizeof data);
    int moved = 0;
    // Counts the changed bytes; the check below allows values that map to themselves.
    for (int i = 0; i < 256; ++i)
        moved += data[i] != i;
    EXPECT_GT(moved, 0);
    ZGlobal::Deciphering(data, sizeof data);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(data[i], i);
    // A null pointer and a zero length must both do nothing.
    ZGlobal::Encrypt(nullptr, 4);
    ZGlobal::Encrypt(data + 1, 0);
    EXPECT_EQ(data[1], 1);
}
