/*
 * Exercises ZUnZip on archives built in memory, from lookup and decoding of single entries to
 * extraction into a folder. Damaged archives are made by writing a valid one and overwriting
 * fields of its central directory with PatchCentral. Extract then unpacks into an emptied folder,
 * waits for the reports and lists the files left behind. The rule behind most of the extraction
 * tests is all or nothing: a refused or failed run returns false, reports status 2 and leaves no
 * new file.
 */
#include "common/res/ZUnZip.h"
#include "tests/common/res/ResTestUtil.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace ResTest;

namespace {

// Walks subfolders but lists a link as an entry instead of following it. Hidden files are included
// and empty folders are not, so an empty result means no files or links, not that no folder was
// created.
QStringList FilesBelow(const QString& root)
{
    QStringList out;
    QDir dir(root);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (fi.isDir() && !fi.isSymLink())
            out += FilesBelow(fi.filePath());
        else
            out << fi.filePath();
    }
    return out;
}

quint32 U32At(const QByteArray& zip, int at)
{
    // The cast to uchar matters: a plain char of 0x80 or more may be negative and would fill the
    // upper bits when widened.
    return quint32(uchar(zip[at])) | quint32(uchar(zip[at + 1])) << 8 | quint32(uchar(zip[at + 2])) << 16
        | quint32(uchar(zip[at + 3])) << 24;
}

int U16At(const QByteArray& zip, int at)
{
    return uchar(zip[at]) | uchar(zip[at + 1]) << 8;
}

// Overwrites a little-endian field of the central directory record of one entry.
void PatchCentral(QByteArray& zip, int entry, int field, quint32 value, int width = 4)
{
    // The end record is searched from the back, as it closes the archive; its bytes 16 to 19 hold
    // the offset of the first central directory record.
    int pos = int(U32At(zip, zip.lastIndexOf(QByteArray("PK\x05\x06", 4)) + 16));
    // A record is 46 fixed bytes plus name, extra field and comment, whose lengths stand at 28, 30
    // and 32. After an entry "a.txt" with neither extra field nor comment, the next record starts
    // 51 bytes later.
    for (int i = 0; i < entry; ++i)
        pos += 46 + U16At(zip, pos + 28) + U16At(zip, pos + 30) + U16At(zip, pos + 32);
    // Catches a wrong offset before bytes are overwritten. The assertion returns from this helper
    // only, so the calling test runs on after a failure.
    ASSERT_EQ(zip.mid(pos, 4), QByteArray("PK\x01\x02", 4));
    // Lowest byte first: 1000 is written as E8 03 00 00. A width of 1 or 2 leaves the neighbouring
    // fields alone.
    for (int b = 0; b < width; ++b)
        zip[pos + field + b] = char(value >> (8 * b));
}

// Central directory fields.
enum { kMethod = 10, kCrc = 16, kPackedSize = 20, kSize = 24, kLocalOffset = 42 };

const int kBigSize = 1 << 20;

// An archive whose second entry is large and packs small.
QByteArray WithBigEntry()
{
    return Zip({{"a.txt", "A"}, {"big.bin", QByteArray(kBigSize, 'x')}, {"z.txt", "Z"}});
}

// Extracts into a fresh folder below `base`; the result, its single failure
// report and whether anything was left behind.
struct Outcome {
    bool ok = false;
    sUnZipMsg failure;
    QStringList left;
};

// Empties and recreates the base folder first, so files of an earlier case cannot be counted as
// left over.
Outcome Extract(ZUnZip& zip, const QString& base)
{
    Outcome o;
    QDir(base).removeRecursively();
    QDir().mkpath(base);
    Reports reports("Test_ZUnZip_Hostile");
    // The target lies one level below the base, so a file that escapes through ".." still shows up
    // in the list of what was left.
    o.ok = zip.UnZipFileToPath(base + "/out", "Test_ZUnZip_Hostile");
    reports.WaitDone();
    // The last report is kept whatever the result; after a successful run failure.nStatus is
    // therefore 1, not 2.
    if (!reports.list.empty())
        o.failure = sUnZipMsg::FromJson(reports.list.back());
    o.left = FilesBelow(base);
    return o;
}

} // namespace

TEST(ZUnZip, ClosedAndMissingArchives)
{
    ZUnZip closed;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.Count(), 0);
    EXPECT_TRUE(closed.GetZipItemData("a").isEmpty());
    EXPECT_EQ(closed.GetImgP("a"), nullptr);
    EXPECT_TRUE(closed.GetIcon("a").isNull());
    EXPECT_TRUE(closed.GetJson("a").isNull());
    EXPECT_EQ(closed.GetZipFileSizeInfo(), std::make_pair(qint64(0), qint64(0)));
    EXPECT_FALSE(closed.UnZipFileToPath(QDir::tempPath(), QString()));

    // Construction with a path that does not exist still counts as open, with no entries. IsOpen
    // therefore does not tell whether the archive can be read; a false from OpenZip does.
    ZUnZip missing("/nonexistent/none.zip");
    EXPECT_TRUE(missing.IsOpen());
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_TRUE(missing.GetZipItemData("a").isEmpty());
    EXPECT_FALSE(missing.OpenZip("/nonexistent/none.zip"));
    EXPECT_TRUE(missing.IsOpen());
}

TEST(ZUnZip, LoadRefusesNoData)
{
    char byte = 0;
    ZUnZip zip;
    const QByteArray good = Zip({{"a", "1"}});
    ASSERT_TRUE(zip.Load(const_cast<char*>(good.data()), good.size()));
    // A refused Load also closes the archive loaded before. The good data is loaded again in
    // between so that the second refusal is tested from an open state too.
    EXPECT_FALSE(zip.Load(nullptr, 10));
    EXPECT_FALSE(zip.IsOpen());
    ASSERT_TRUE(zip.Load(const_cast<char*>(good.data()), good.size()));
    EXPECT_FALSE(zip.Load(&byte, 0));
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(zip.Name(), "Form Memery");
}

TEST(ZUnZip, DecodesEntriesByKind)
{
    const QByteArray png = Png(5, 4, qRgb(255, 0, 0));
    // The JSON entries cover a byte order mark, which is skipped, a zero byte, which ends the text
    // so that "garbage" is ignored, and a comment, which is accepted. Broken text gives a null
    // value.
    QByteArray data = Zip({{"img.png", png},
                           {"junk.png", "not a picture"},
                           {"bom.json", "\xEF\xBB\xBF{\"a\": 1}"},
                           {"zero.json", QByteArray("{}\0garbage", 10)},
                           {"comment.json", "// note\n[1, 2]"},
                           {"bad.json", "{\"a\":"},
                           {"empty", ""}});
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(data.data(), data.size()));

    std::unique_ptr<QImage> img(zip.GetImgP("img.png"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(5, 4));
    // Two kinds of failure are kept apart: data that cannot be decoded gives a valid pointer to a
    // null image, while an empty or missing entry gives a null pointer. Icons follow the same rule
    // below.
    std::unique_ptr<QImage> junk(zip.GetImgP("junk.png"));
    ASSERT_TRUE(junk);
    EXPECT_TRUE(junk->isNull());
    EXPECT_EQ(zip.GetImgP("empty"), nullptr);
    EXPECT_EQ(zip.GetImgP("missing"), nullptr);
    EXPECT_TRUE(zip.GetImg("junk.png").isNull());

    const QIcon icon = zip.GetIcon("img.png");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(5, 4).toImage().pixel(2, 2), qRgb(255, 0, 0));
    std::unique_ptr<QIcon> iconP(zip.GetIconP("img.png"));
    ASSERT_TRUE(iconP);
    EXPECT_FALSE(iconP->isNull());
    EXPECT_EQ(zip.GetIconP("empty"), nullptr);
    std::unique_ptr<QIcon> junkIcon(zip.GetIconP("junk.png"));
    ASSERT_TRUE(junkIcon);
    EXPECT_TRUE(junkIcon->isNull());
    EXPECT_TRUE(zip.GetIcon("missing").isNull());

    struct Case { const char* name; Json::Value expect; };
    Json::Value obj(Json::objectValue);
    obj["a"] = 1;
    Json::Value arr(Json::arrayValue);
    arr.append(1);
    arr.append(2);
    const Case cases[] = {{"bom.json", obj},
                          {"zero.json", Json::Value(Json::objectValue)},
                          {"comment.json", arr},
                          {"bad.json", Json::Value()},
                          {"empty", Json::Value()},
                          {"missing", Json::Value()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zip.GetJson(c.name), c.expect);
    }
}

TEST(ZUnZip, KeptPicturesFollowTheArchive)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/pics.zip";
    auto archive = [](QRgb colour) {
        return Zip({{"p.png", Png(3, 2, colour)}, {"skin/p.png", Png(2, 2, qRgb(9, 9, 9))}});
    };
    auto pixel = [](const QImage& img) { return img.isNull() ? QRgb(0) : img.pixel(0, 0); };
    ASSERT_TRUE(WriteFile(path, archive(qRgb(200, 0, 0))));
    ZUnZip zip;
    // Switches on the keeping of decoded pictures. The rest of the test demands that callers never
    // notice it, neither through a shared image nor through an outdated one.
    zip.KeepDecodedImages(1 << 20);
    ASSERT_TRUE(zip.OpenZip(path));

    // A holder that draws on its copy leaves the next one as stored.
    QImage first = zip.GetImg("p.png");
    first.fill(qRgb(0, 0, 200));
    std::unique_ptr<QImage> second(zip.GetImgP("p.png"));
    ASSERT_TRUE(second);
    EXPECT_EQ(pixel(*second), qRgb(200, 0, 0));
    second->fill(qRgb(0, 0, 200));
    EXPECT_EQ(pixel(zip.GetImg("p.png")), qRgb(200, 0, 0));
    EXPECT_EQ(pixel(zip.GetImg("skin/p.png")), qRgb(9, 9, 9));   // by the whole entry name

    // Whatever the archive becomes, its pictures are its own.
    struct Change { const char* what; QRgb colour; std::function<bool(ZUnZip&, QRgb)> apply; };
    // Lives outside the lambda so that the loaded bytes stay valid after apply has returned.
    QByteArray memory;
    const Change changes[] = {
        {"reopened after a rewrite", qRgb(0, 200, 0),
         [&](ZUnZip& z, QRgb c) { return WriteFile(path, archive(c)) && z.OpenZip(path); }},
        {"loaded from memory", qRgb(0, 0, 200),
         [&](ZUnZip& z, QRgb c) {
             memory = archive(c);
             return z.Load(memory.data(), memory.size());
         }},
        {"closed, rewritten and opened", qRgb(50, 50, 0),
         [&](ZUnZip& z, QRgb c) {
             z.Close();
             // The null image right after Close shows that a picture fetched a moment ago is not
             // served from a closed archive.
             return z.GetImg("p.png").isNull() && WriteFile(path, archive(c)) && z.OpenZip(path);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Besides comparing colours, this fetches the old picture just before the change, so that
        // an outdated kept copy would exist if the change failed to drop it.
        EXPECT_NE(pixel(zip.GetImg("p.png")), c.colour);
        ASSERT_TRUE(c.apply(zip, c.colour));
        EXPECT_EQ(pixel(zip.GetImg("p.png")), c.colour);
        std::unique_ptr<QImage> p(zip.GetImgP("p.png"));
        EXPECT_EQ(p ? pixel(*p) : 0, c.colour);
    }
}

TEST(ZUnZip, ExtractsWithReportsInArchiveOrder)
{
    QTemporaryDir tmp;
    const QByteArray data = Zip({{"b.txt", "B"}, {"sub/a.txt", "A"}, {"dir", "", Entry::Dir}, {"empty.txt", ""}});
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
    Reports reports("Test_ZUnZip_Extract");
    const QString target = tmp.path() + "/out";
    ASSERT_TRUE(zip.UnZipFileToPath(target, "Test_ZUnZip_Extract"));
    reports.WaitDone();
    EXPECT_EQ(ReadFile(target + "/b.txt"), "B");
    EXPECT_EQ(ReadFile(target + "/sub/a.txt"), "A");
    EXPECT_TRUE(QFileInfo(target + "/dir").isDir());
    EXPECT_TRUE(QFileInfo(target + "/empty.txt").isFile());

    // The folder entry gets no report of its own. Three files and the closing report, which has an
    // empty item name, make four.
    const QStringList items = {"b.txt", "sub/a.txt", "empty.txt", ""};
    ASSERT_EQ(reports.list.size(), size_t(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const sUnZipMsg m = sUnZipMsg::FromJson(reports.list[size_t(i)]);
        const bool last = i + 1 == items.size();
        EXPECT_EQ(m.strItemName, items[i]);
        // File reports carry status 0 and rate 0; the closing one carries status 1 and rate 100.
        EXPECT_EQ(m.nStatus, last ? 1 : 0);
        EXPECT_EQ(m.nCompleteRate, last ? 100u : 0u);
        EXPECT_EQ(m.strZipFile, "Form Memery");
        EXPECT_EQ(m.strUnZipToDir, target);
    }
}

TEST(ZUnZip, ExtractsEntriesOfEveryMakerAsFilesAndFolders)
{
    // ZIP "version made by" host codes Qt's reader does not classify.
    struct Host { const char* label; quint32 code; };
    const Host hosts[] = {{"classic Mac OS", 7}, {"BeOS", 16}, {"OS X", 19}};
    // Offsets in a central directory record: byte 5 is the upper half of the two-byte "version
    // made by" field and names the host system, and 38 starts the external attributes.
    enum { kVersionMadeHost = 5, kExternalAttributes = 38 };
    QTemporaryDir tmp;
    for (const Host& h : hosts) {
        SCOPED_TRACE(h.label);
        QByteArray data = Zip({{"Descrip.js", "{}"}, {"res", "", Entry::Dir}, {"res/a.png", "A"}, {"b.txt", "B"}});
        for (int entry = 0; entry < 4; ++entry) {
            PatchCentral(data, entry, kVersionMadeHost, h.code, 1);
            // With the attributes zeroed they no longer tell a folder from a file, so extraction
            // has to decide without them.
            PatchCentral(data, entry, kExternalAttributes, 0);
        }
        ZUnZip zip;
        ASSERT_TRUE(zip.Load(data.data(), data.size()));
        const Outcome o = Extract(zip, tmp.path() + "/" + QString::number(h.code));
        EXPECT_TRUE(o.ok) << qPrintable(o.failure.strErrMsg);
        const QString out = tmp.path() + "/" + QString::number(h.code) + "/out";
        EXPECT_EQ(ReadFile(out + "/Descrip.js"), "{}");
        EXPECT_TRUE(QFileInfo(out + "/res").isDir());
        EXPECT_EQ(ReadFile(out + "/res/a.png"), "A");
        EXPECT_EQ(ReadFile(out + "/b.txt"), "B");
        // The second number adds up unpacked sizes: 2 for "{}", 1 each for "A" and "B", nothing
        // for the folder.
        EXPECT_EQ(zip.GetZipFileSizeInfo().second, 4);
    }
}

TEST(ZUnZip, ExtractsFromFileWithoutReports)
{
    QTemporaryDir tmp;
    const QString zipFile = tmp.path() + "/a.zip";
    WriteFile(zipFile, Zip({{"x/y.txt", "Y"}}));
    Reports reports("Test_ZUnZip_Quiet");
    ASSERT_TRUE(ZUnZip::UnZipFileToPath(zipFile, tmp.path() + "/out", QString()));
    // Gives queued reports a chance to arrive; without it the empty list would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.list.empty());
    EXPECT_EQ(ReadFile(tmp.path() + "/out/x/y.txt"), "Y");
}

TEST(ZUnZip, RefusesEntriesThatLeaveTheFolder)
{
    QTemporaryDir tmp;
    const QString outside = tmp.path() + "/outside";
    QDir().mkpath(outside);
    struct Case { const char* label; Entry evil; };
    const Case cases[] = {
        {"parent", {"../x", "evil"}},
        {"parent inside", {"a/../../x", "evil"}},
        {"absolute", {outside + "/abs.txt", "evil"}},
        {"backslash", {"..\\x", "evil"}},
        {"link", {"lnk", outside.toUtf8(), Entry::Link}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Runs each case without and with a report name, since the refusal must not depend on
        // reporting.
        for (const QString& name : {QString(), QString("Test_ZUnZip_Evil")}) {
            const QString target = tmp.path() + "/t/target";
            QDir(tmp.path() + "/t").removeRecursively();
            const QByteArray data = Zip({{"ok.txt", "fine"}, c.evil});
            ZUnZip zip;
            ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
            Reports reports("Test_ZUnZip_Evil");
            EXPECT_FALSE(zip.UnZipFileToPath(target, name));
            // This covers ok.txt as well, although it stands before the bad entry: names are
            // checked before the first file is written. The empty folder "outside" does not appear
            // in the list.
            EXPECT_EQ(FilesBelow(tmp.path()), QStringList()) << "nothing written anywhere";
            if (!name.isEmpty()) {
                reports.WaitDone();
                // One report, the failure itself; ok.txt was never announced as unpacked.
                ASSERT_EQ(reports.list.size(), 1u);
                EXPECT_EQ(sUnZipMsg::FromJson(reports.list[0]).nStatus, 2);
            }
        }
    }
}

TEST(ZUnZip, LinkOnDiskDoesNotLeadOutside)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/target";
    QDir().mkpath(target);
    QDir().mkpath(tmp.path() + "/outside");
    // Here the entry name is harmless and the way out is a link already on disk, so checking names
    // alone would not stop it.
    ASSERT_TRUE(QFile::link(tmp.path() + "/outside", target + "/lnk"));
    const QByteArray data = Zip({{"lnk/f.txt", "evil"}});
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
    EXPECT_FALSE(zip.UnZipFileToPath(target, QString()));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/outside/f.txt"));
}

TEST(ZUnZip, FailuresStopWithStatusTwo)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/t";
    // Both obstacles are on disk and not in the archive, so they come to light only while writing,
    // after a.txt has been unpacked.
    WriteFile(target + "/f", "a file where a folder should be");
    QDir().mkpath(target + "/d.txt");   // a folder where a file should be
    struct Case { const char* entry; QString err; };
    const Case cases[] = {
        {"f/g.txt", "CreateDirectory fail!    strFile:" + target + "/f/g.txt"},
        {"d.txt", "Write file fail!    strFile:" + target + "/d.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QByteArray data = Zip({{"a.txt", "A"}, {c.entry, "X"}, {"z.txt", "Z"}});
        ZUnZip zip;
        ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
        Reports reports("Test_ZUnZip_Fail");
        EXPECT_FALSE(zip.UnZipFileToPath(target, "Test_ZUnZip_Fail"));
        reports.WaitDone();
        // The first report is for a.txt, the second is the failure; z.txt is never reached.
        ASSERT_EQ(reports.list.size(), 2u);
        const sUnZipMsg m = sUnZipMsg::FromJson(reports.list[1]);
        EXPECT_EQ(m.nStatus, 2);
        EXPECT_EQ(m.strErrMsg, c.err);
        EXPECT_EQ(m.strItemName, c.entry);
        EXPECT_FALSE(QFileInfo::exists(target + "/z.txt"));
        EXPECT_FALSE(QFileInfo::exists(target + "/a.txt")) << "what was written is taken back";
        EXPECT_FALSE(zip.UnZipFileToPath(target, QString()));
    }
}

// An entry that is a folder by its attributes or its name but carries data
// would become an empty folder: the archive is refused, nothing is written.
TEST(ZUnZip, FolderEntriesCarryingDataAreRefused)
{
    enum { kVersionMadeHost = 5, kExternalAttributes = 38 };
    struct Case {
        const char* label;
        const char* name;
        quint32 host;
        quint32 attributes;
    };
    // Unix hosts keep the file mode in the upper 16 bits of the attributes, where octal 040000
    // marks a folder; DOS marks it with bit 0x10. In the third case the closing slash of the name
    // is the sole sign.
    const Case cases[] = {
        {"Unix folder mode", "data", 3, 0040755u << 16},
        {"DOS folder attribute", "data", 0, 0x10},
        {"named as a folder, maker without kinds", "data/", 19, 0},
    };
    QTemporaryDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray data = Zip({{"a.txt", "A"}, {c.name, "the backup's settings"}, {"z.txt", "Z"}});
        PatchCentral(data, 1, kVersionMadeHost, c.host, 1);
        PatchCentral(data, 1, kExternalAttributes, c.attributes);
        ZUnZip zip;
        ASSERT_TRUE(zip.Load(data.data(), data.size()));
        // Shows that the patched archive is still readable, so the refusal below is about the
        // entry and not about a broken directory.
        ASSERT_EQ(zip.Count(), 3);
        const Outcome o = Extract(zip, tmp.path() + "/x");
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.failure.nStatus, 2);
        EXPECT_EQ(o.failure.strItemName, QString::fromLatin1(c.name));
        EXPECT_EQ(o.left, QStringList()) << "nothing written";
    }
    // The same folders without data still unpack.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray data = Zip({{"a.txt", "A"}, {c.name, ""}, {"z.txt", "Z"}});
        PatchCentral(data, 1, kVersionMadeHost, c.host, 1);
        PatchCentral(data, 1, kExternalAttributes, c.attributes);
        ZUnZip zip;
        ASSERT_TRUE(zip.Load(data.data(), data.size()));
        const Outcome o = Extract(zip, tmp.path() + "/y");
        EXPECT_TRUE(o.ok) << qPrintable(o.failure.strErrMsg);
        EXPECT_TRUE(QFileInfo(tmp.path() + "/y/out/data").isDir());
        EXPECT_EQ(ReadFile(tmp.path() + "/y/out/z.txt"), "Z");
    }
}

TEST(ZUnZip, LargeEntriesUnpackInFullFromMemoryAndToDisk)
{
    QTemporaryDir tmp;
    const QByteArray data = WithBigEntry();
    // 1 MiB divided by 100 is 10485 bytes. An archive below that must be compressed, so the test
    // really goes through unpacking.
    ASSERT_LT(data.size(), kBigSize / 100) << "the entry is packed";
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
    EXPECT_EQ(zip.GetZipItemData("big.bin"), QByteArray(kBigSize, 'x'));
    const Outcome o = Extract(zip, tmp.path() + "/x");
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(ReadFile(tmp.path() + "/x/out/big.bin"), QByteArray(kBigSize, 'x'));
}

TEST(ZUnZip, CraftedSizesAndBrokenDataAreErrors)
{
    QTemporaryDir tmp;
    struct Case {
        const char* what;
        int field;
        quint32 value;
        int width;
    };
    // Each case changes one field of big.bin. The first four sizes lie around the limits of signed
    // 32-bit numbers, 0xFFFFFFF0 being -16 when read as signed. The real size is 1048576, so 1000
    // is too small and one more is too large. The method field has two bytes, hence the width of
    // 2.
    const Case cases[] = {
        {"declared size 2 GiB", kSize, 0x80000000u, 4},
        {"declared size 4 GiB", kSize, 0xFFFFFFFFu, 4},
        {"negative packed size", kPackedSize, 0xFFFFFFF0u, 4},
        {"packed size past the end", kPackedSize, 0x7FFFFFF0u, 4},
        {"unpacks to more than declared", kSize, 1000, 4},
        {"unpacks to less than declared", kSize, kBigSize + 1, 4},
        {"checksum", kCrc, 0x12345678u, 4},
        {"local header past the end", kLocalOffset, 0x7FFFFFF0u, 4},
        {"unknown method", kMethod, 99, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray data = WithBigEntry();
        PatchCentral(data, 1, c.field, c.value, c.width);
        ZUnZip zip;
        // Load succeeds in spite of the damage; the error belongs to the one entry and shows when
        // that entry is read.
        ASSERT_TRUE(zip.Load(data.data(), data.size()));
        EXPECT_TRUE(zip.GetZipItemData("big.bin").isEmpty());
        EXPECT_EQ(zip.GetZipItemData("z.txt"), "Z") << "the other entries stay readable";

        const Outcome o = Extract(zip, tmp.path() + "/x");
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.failure.nStatus, 2);
        EXPECT_EQ(o.failure.strItemName, "big.bin") << o.failure.strErrMsg.toStdString();
        // Covers a.txt too, which comes before the damaged entry in the archive.
        EXPECT_EQ(o.left, QStringList()) << "nothing left in the target folder";
    }
}

TEST(ZUnZip, SizeLimitsRefuseBeforeWriting)
{
    QTemporaryDir tmp;
    struct Case {
        const char* what;
        std::vector<quint32> declared;   // per entry, patched into a small archive
    };
    const quint32 entryLimit = quint32(ZUnZip::kMaxEntrySize);
    // In the second case no entry exceeds the entry limit, so the refusal has to come from the
    // sum, four times the limit plus 1.
    const Case cases[] = {
        {"one entry above the limit", {1, entryLimit + 1}},
        {"the archive above the limit", {entryLimit, entryLimit, entryLimit, entryLimit, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entry> entries;
        for (size_t i = 0; i < c.declared.size(); ++i)
            entries.push_back({QString("f%1").arg(i), "x"});
        // The real content is one byte per entry; only the declared sizes are huge. The "Too
        // large!" message shows that the refusal rests on the declaration and not on unpacked
        // data.
        QByteArray data = Zip(entries);
        for (size_t i = 0; i < c.declared.size(); ++i)
            PatchCentral(data, int(i), kSize, c.declared[i]);
        ZUnZip zip;
        ASSERT_TRUE(zip.Load(data.data(), data.size()));
        const Outcome o = Extract(zip, tmp.path() + "/x");
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.failure.nStatus, 2);
        EXPECT_TRUE(o.failure.strErrMsg.startsWith("Too large!")) << o.failure.strErrMsg.toStdString();
        EXPECT_EQ(o.left, QStringList());
    }
}

TEST(ZUnZip, UnreadableArchivesAreErrors)
{
    QTemporaryDir tmp;
    const QByteArray good = Zip({{"a.txt", "A"}, {"sub/b.txt", "B"}});
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The last case keeps 30 bytes of the first 46-byte directory record and then appends the
    // 22-byte end record, which now points to more directory than there is.
    const Case cases[] = {
        {"garbage", QByteArray("this is not an archive at all, only text").repeated(20)},
        {"empty file", QByteArray()},
        {"cut in half", good.left(good.size() / 2)},
        {"end record only half there", good.left(good.size() - 10)},
        {"directory cut short", good.left(good.indexOf(QByteArray("PK\x01\x02", 4)) + 30) + good.right(22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = tmp.path() + "/in.zip";
        ASSERT_TRUE(WriteFile(file, c.bytes));
        // The constructor gives no result, so an unreadable file has to show up as a failed
        // extraction with a status 2 report.
        ZUnZip zip(file);
        const Outcome o = Extract(zip, tmp.path() + "/x");
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.failure.nStatus, 2);
        EXPECT_EQ(o.left, QStringList());
        EXPECT_FALSE(ZUnZip::UnZipFileToPath(file, tmp.path() + "/x/out", QString()));
    }
    EXPECT_FALSE(ZUnZip::UnZipFileToPath(tmp.path() + "/missing.zip", tmp.path() + "/x/out", QString()));

    // An archive without entries is whole: nothing to do.
    const QByteArray empty = Zip({});
    // Even without entries an archive has its end record, and Load refuses zero bytes, so an empty
    // buffer would test something else.
    ASSERT_FALSE(empty.isEmpty());
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(const_cast<char*>(empty.data()), empty.size()));
    const Outcome o = Extract(zip, tmp.path() + "/x");
    EXPECT_TRUE(o.ok);
    // Extract stores the last report here, so status 1 means the run was reported as completed.
    EXPECT_EQ(o.failure.nStatus, 1);
}

TEST(ZUnZip, RepeatedNamesAreRefused)
{
    QTemporaryDir tmp;
    struct Case {
        const char* what;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"same file twice", {{"a.txt", "A"}, {"d.txt", "first"}, {"d.txt", "second"}}},
        {"a file and a folder", {{"a.txt", "A"}, {"n", "file"}, {"n", "", Entry::Dir}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray data = Zip(c.entries);
        ZUnZip zip;
        ASSERT_TRUE(zip.Load(const_cast<char*>(data.data()), data.size()));
        // Reading by name still works and gives the first entry; extraction is stricter, since the
        // second would overwrite or collide with the first.
        EXPECT_EQ(zip.GetZipItemData(c.entries[1].name), c.entries[1].data) << "the first of a name counts";
        const Outcome o = Extract(zip, tmp.path() + "/x");
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.failure.strErrMsg.startsWith("Repeated entry!")) << o.failure.strErrMsg.toStdString();
        EXPECT_EQ(o.left, QStringList());
    }
}

TEST(ZUnZip, FailureHalfwayTakesBackWhatWasWritten)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/t";
    // Two files exist beforehand: keep.txt is also in the archive and gets replaced, mine.txt is
    // not and must stay untouched.
    ASSERT_TRUE(WriteFile(target + "/keep.txt", "old"));
    ASSERT_TRUE(WriteFile(target + "/mine.txt", "untouched"));
    QByteArray data = Zip({{"keep.txt", "new"}, {"sub/deep/a.txt", "A"}, {"big.bin", QByteArray(kBigSize, 'x')}});
    // The entry declares 1000 bytes but unpacks to 1048576. It comes last, so the two files before
    // it have to be undone.
    PatchCentral(data, 2, kSize, 1000);   // fails only while unpacking
    ZUnZip zip;
    ASSERT_TRUE(zip.Load(data.data(), data.size()));
    EXPECT_FALSE(zip.UnZipFileToPath(target, QString()));
    EXPECT_EQ(ReadFile(target + "/keep.txt"), "old") << "a replaced file comes back";
    EXPECT_EQ(FilesBelow(target), QStringList({target + "/keep.txt", target + "/mine.txt"}));
}
