#include "common/files/ZBadFile.h"
#include "common/files/ZFileNotice.h"
#include "common/files/ZUserFile.h"
#include "tests/settings/store/StoreFixture.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FileSizeLimit.h"
#include "platform/FileWrite.h"
#include "tests/support/LogCapture.h"

#include <cstring>
#include <future>
#include <memory>
#include <vector>

using StoreFile = StoreFixture;

TEST_F(StoreFile, SaveWritesCompactTextAndOneZeroByte)
{
    Load(R"({"DEV": {"x": 1.0, "b": [true, null], "a": 0.5, "n": -7, "s": "中 \"q\"\n", "e": {}},
             "A": {"u": 4000000000}})");
    IEKeySetting::Save();
    const QByteArray text = R"({"A":{"u":4000000000},"DEV":{"a":0.5,"b":[true,null],"e":{},"n":-7,)"
                            R"("s":"中 \"q\"\n","x":1.0}})";
    EXPECT_EQ(ReadAll(FilePath()), text + QByteArray(1, '\0'));
    EXPECT_EQ(IEKeySetting::SaveFullPath(), FilePath());
    EXPECT_EQ(IEKeySetting::m_strSaveFullPath, FilePath());

    // Loading the saved file gives the same tree; 1.0 stays a real number.
    const Json::Value before = IEKeySetting::Root();
    IEKeySetting::Root() = Json::Value();
    ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath()));
    EXPECT_EQ(IEKeySetting::Root(), before);
    EXPECT_TRUE(IEKeySetting::Root()["DEV"]["x"].isDouble());
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files), QStringList{ "EKeySetting.dt" });
}

TEST_F(StoreFile, SaveCreatesTheFolderAndWritesANullTree)
{
    IEKeySetting::Save();
    EXPECT_EQ(ReadAll(FilePath()), QByteArray("null", 5));
}

namespace {
QStringList g_warnings;
void CollectWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}
} // namespace

TEST_F(StoreFile, SaveThatCannotWriteReportsIt)
{
    Load(R"({"DEV": {"k": 1}})");
    const QString blocked = m_data.path() + QStringLiteral("/blocked");
    ASSERT_TRUE(WriteAll(blocked, "a file where the data folder should be"));
    IEKeySetting::SetDataFolder(blocked);
    IEKeySetting::Root()["DEV"]["k"] = 2;

    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarning);
    const bool saved = IEKeySetting::Save();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(saved);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].contains(blocked + QStringLiteral("/EKeySetting.dt"))) << g_warnings[0].toStdString();

    // The tree keeps the change for the next save that can write.
    ASSERT_TRUE(QFile::remove(blocked));
    EXPECT_TRUE(IEKeySetting::Save());
    ASSERT_TRUE(IEKeySetting::LoadConfig(blocked + QStringLiteral("/EKeySetting.dt")));
    EXPECT_EQ(IEKeySetting::Root()["DEV"]["k"], 2);
}

// As the programs start: no data folder set, so the store uses the brand's
// data folder of the installed bundle.
TEST_F(StoreFile, ProgramsLoadAndSaveInTheirDataFolder)
{
    WriteFactory();
    TestHelper::Process program(QStringLiteral("ek_program_store"),
                                { m_bundle.TabletExe(), TestHelper::UniqueName(QStringLiteral("ekprog")) });
    ASSERT_TRUE(program.WaitForLine(QStringLiteral("RELOADED"))) << program.Lines().join('\n').toStdString();
    EXPECT_EQ(program.WaitExit(), 0);

    const QString file = m_bundle.TabletRes() + QStringLiteral("/Pellan/data/EKeySetting.dt");
    EXPECT_TRUE(program.Lines().contains(QStringLiteral("PATH ") + file)) << program.Lines().join('\n').toStdString();
    Json::Value onDisk = Parse(ReadAll(file).constData());
    EXPECT_EQ(onDisk["DEV_A"]["Brightness"], 4);
    EXPECT_EQ(onDisk["DEV_A"]["TabFuncOpts"], 87);  // the rest of the factory default
}

// What saves killed midway left beside the file goes at the start; the file
// of a save running now (held by its writer) stays, and so do names that
// are not those of a save's temporary files: the user's own beside the
// file, and what the previous version left, which cannot be told from them.
TEST_F(StoreFile, LoadRemovesTemporaryFilesOfSavesKilledMidway)
{
    WriteFactory();
    const struct {
        const char* name;
        bool running;   // held by a save under way
        bool removed;
    } files[] = {
        {"EKeySetting.dt.~pellan-write-qWxyzAqWxyzA", false, true},
        {"EKeySetting.dt.~pellan-write-ZZZZZZ000000", false, true},
        {"EKeySetting.dt.~pellan-copy-a1b2c3a1b2c3", false, true},
        {"EKeySetting.dt.~pellan-write-xYzabcxYzabc", true, false},
        {"EKeySetting.dt.qWxyzA", false, false},
        {"EKeySetting.dt.OLD001", false, false},   // names someone chose
        {"EKeySetting.dt.BACKUP", false, false},
        {"EKeySetting.dt.bad", false, false},
        {"EKeySetting.dt.backup", false, false},
        {"EKeySetting.dt.abc", false, false},
        {"EKeySetting.dt.~pellan-write-a1-2c3a1-2c3", false, false},
        {"Other.dt.~pellan-write-a1B2c3a1B2c3", false, false},
        {"vk.js", false, false},
    };
    for (const auto& f : files)
        ASSERT_TRUE(WriteAll(DataFolder() + QLatin1Char('/') + QLatin1String(f.name), "{\"half\": "));
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(DataFolder()));
    std::vector<std::unique_ptr<Platform::WorkFile>> running;
    for (const auto& f : files) {
        if (f.running) {
            running.push_back(std::make_unique<Platform::WorkFile>());
            ASSERT_EQ(running.back()->TakeOver(folder, f.name), Platform::WorkFile::Take::Held);
        }
    }
    ASSERT_TRUE(IEKeySetting::LoadConfig());
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(DataFolder() + QLatin1Char('/') + QLatin1String(f.name)), !f.removed) << f.name;
}

TEST_F(StoreFile, LoadReadsUpToTheZeroByteAndNothingMayFollowIt)
{
    static const char raw[] = "\xEF\xBB\xBF{\"D\":{\"k\":1}}\0";
    ASSERT_TRUE(WriteAll(FilePath(), QByteArray(raw, sizeof(raw) - 1)));
    ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath()));
    EXPECT_EQ(IEKeySetting::Root(), Parse(R"({"D":{"k":1}})"));

    // A file that does not parse, or has text after its zero byte (which a
    // save would drop), leaves the tree as it was.
    static const char cut[] = "{\"D\":{\"k\":2}}\0,\"E\":{}}";
    ASSERT_TRUE(WriteAll(FilePath(), QByteArray(cut, sizeof(cut) - 1)));
    EXPECT_FALSE(IEKeySetting::LoadConfig(FilePath()));
    ASSERT_TRUE(WriteAll(FilePath(), "{\"D\":"));
    EXPECT_FALSE(IEKeySetting::LoadConfig(FilePath()));
    EXPECT_FALSE(IEKeySetting::LoadConfig(FilePath() + "x"));
    EXPECT_EQ(IEKeySetting::Root(), Parse(R"({"D":{"k":1}})"));
}

TEST_F(StoreFile, MissingOrEmptyFileGetsTheFactoryDefault)
{
    WriteFactory();
    for (bool empty : { false, true }) {
        if (empty)
            ASSERT_TRUE(WriteAll(FilePath(), QByteArray()));
        else
            QFile::remove(FilePath());
        ASSERT_TRUE(IEKeySetting::LoadConfig()) << empty;
        EXPECT_EQ(ReadAll(FilePath()), QByteArray(kFactory)) << empty;
        EXPECT_EQ(IEKeySetting::Root(), Parse(kFactory)) << empty;
        EXPECT_FALSE(QFile::exists(FilePath() + ".bad")) << empty;
        EXPECT_EQ(IEKeySetting::SaveFullPath(), FilePath());
    }

    // An existing good file is loaded as it is.
    ASSERT_TRUE(WriteAll(FilePath(), "{\"MINE\":{}}"));
    ASSERT_TRUE(IEKeySetting::LoadConfig());
    EXPECT_TRUE(IEKeySetting::Root().isMember("MINE"));
}

TEST_F(StoreFile, CorruptFileIsKeptAsideBeforeTheDefaultReplacesIt)
{
    WriteFactory();
    const QByteArray first = "{\"MINE\": {\"HKeys\": ";
    ASSERT_TRUE(WriteAll(FilePath(), first));
    ASSERT_TRUE(IEKeySetting::LoadConfig());
    EXPECT_EQ(ReadAll(FilePath() + ".bad"), first);
    EXPECT_EQ(IEKeySetting::Root(), Parse(kFactory));

    // A second damage gets a copy of its own: the first stays.
    const QByteArray second = "not json at all";
    ASSERT_TRUE(WriteAll(FilePath(), second));
    ASSERT_TRUE(IEKeySetting::LoadConfig());
    EXPECT_EQ(ReadAll(FilePath() + ".bad"), first);
    EXPECT_EQ(ReadAll(FilePath() + ".bad.2"), second);
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files).size(), 3);
}

TEST_F(StoreFile, FileThatIsNotExactlyOneObjectCountsAsUnparsable)
{
    WriteFactory();
    const QByteArray whole = R"({"A":{"k":1},"B":{"k":2},"C":{"k":3}})";
    QByteArray commaToBrace = whole;
    commaToBrace[whole.indexOf("},") + 1] = '}';
    QByteArray braceToDigit = whole;
    braceToDigit[0] = '7';
    QByteArray nameTwice = whole;
    nameTwice.replace("\"C\"", "\"A\"");
    const struct {
        const char* name;
        QByteArray text;
        bool userText;   // else what an empty store writes: nothing to keep
    } cases[] = {
        {"comma after the first device turned into a brace", commaToBrace, true},
        {"first brace turned into a digit", braceToDigit, true},
        {"a device named twice", nameTwice, true},
        {"a lone surrogate escape", R"({"A":{"k":"\udc00"},"B":{"k":2},"C":{"k":3}})", true},
        {"number", "7", true},
        {"string", R"("A")", true},
        {"boolean", "true", true},
        {"array", R"([{"A":{}}])", true},
        {"null", "null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(whole.toStdString());
        ASSERT_TRUE(WriteAll(FilePath(), c.text));
        EXPECT_FALSE(IEKeySetting::LoadConfig(FilePath()));
        EXPECT_EQ(IEKeySetting::Root().size(), 3u);

        const QStringList before = ZBadFile::CopiesOf(FilePath());
        ASSERT_TRUE(IEKeySetting::LoadConfig());
        const QStringList copies = ZBadFile::CopiesOf(FilePath());
        EXPECT_EQ(copies.size(), before.size() + (c.userText ? 1 : 0));
        if (c.userText) {
            EXPECT_EQ(ReadAll(copies.last()), c.text);
        }
        EXPECT_EQ(IEKeySetting::Root(), Parse(kFactory));
        // The next save writes the default, never what was left of the file.
        IEKeySetting::Save();
        EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(kFactory));
    }
}

// A damaged file whose copy cannot be kept at the start (a full disk, the
// copy's names taken) is never written over: the factory settings are used,
// a save waits until the copy is there, and the user is told.
TEST_F(StoreFile, ADamagedFileIsNeverWrittenOverWithoutItsCopy)
{
    WriteFactory();
    // A user's file of some size, cut short.
    std::string user = "{";
    for (int d = 0; d < 200; ++d)
        user += (d ? ",\"DEV_" : "\"DEV_") + std::to_string(d) + R"(": {"TabFuncOpts": 37, "ScreenNum": 1})";
    const QByteArray damaged = QByteArray::fromStdString(user.substr(0, user.size() - 9));
    const struct {
        const char* what;
        bool fullAtStart;
        bool fullAtFirstSave;
        bool folderInTheWay;
        const char* copy;   // where the text goes
    } cases[] = {
        {"disk full at the start, freed before the save", true, false, false, ".bad"},
        {"disk full at the start and the first save", true, true, false, ".bad"},
        {"a folder named as the copy", false, false, true, ".bad.2"},
    };
    std::vector<sFileNotice> told;
    ZFileNotice::Listen([&told](const sFileNotice& n) { told.push_back(n); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& copy : ZBadFile::CopiesOf(FilePath()))
            QFile::remove(copy);
        QDir(FilePath() + ".bad").removeRecursively();
        ZFileNotice::Reset();
        told.clear();
        if (c.folderInTheWay) {
            ASSERT_TRUE(QDir().mkpath(FilePath() + ".bad/mine"));
        }
        ASSERT_TRUE(WriteAll(FilePath(), damaged));
        {
            std::unique_ptr<TestHelper::FileSizeLimit> full;
            if (c.fullAtStart)
                full = std::make_unique<TestHelper::FileSizeLimit>(4096);
            EXPECT_EQ(IEKeySetting::LoadConfig(), !c.fullAtStart);
        }
        EXPECT_EQ(IEKeySetting::Root(), Parse(kFactory));
        if (c.fullAtStart) {
            EXPECT_EQ(ReadAll(FilePath()), damaged);
            ASSERT_FALSE(told.empty());
            EXPECT_TRUE(told[0].copy.isEmpty());
            EXPECT_EQ(told[0].then, sFileNotice::NotWrittenOver);
        }
        IEKeySetting::Root()["DEV_A"]["Brightness"] = 3;   // the user's change
        if (c.fullAtFirstSave) {
            TestHelper::FileSizeLimit full(4096);
            EXPECT_FALSE(IEKeySetting::Save());
            EXPECT_EQ(ReadAll(FilePath()), damaged);
        }
        EXPECT_TRUE(IEKeySetting::Save());
        EXPECT_EQ(ReadAll(FilePath() + c.copy), damaged);
        EXPECT_EQ(Parse(ReadAll(FilePath()).constData())["DEV_A"]["Brightness"].asInt(), 3);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().kind, sFileNotice::Damaged);
        EXPECT_EQ(told.back().copy, FilePath() + c.copy);
    }
    ZFileNotice::Listen(nullptr);
    ZFileNotice::Reset();
}

// Read again on the driver's word, a file that cannot be read leaves the
// settings in use as they are, and nothing is written over it; the next
// save of the settings in use writes them over it, its text kept aside.
TEST_F(StoreFile, ADamagedFileReadAgainLeavesTheSettingsInUse)
{
    WriteFactory();
    const std::string mine = R"({"DEV_A": {"KeyCfgGroupNum": 0, "Apps": [{"AppPath": "/A.app"}, {"AppPath": "/B.app"}],
        "KeyGroup": {"0": {"Name": "mine"}}}})";
    Load(mine);
    const QByteArray damaged = QByteArray::fromStdString(mine.substr(0, 40));
    ASSERT_TRUE(WriteAll(FilePath(), damaged));
    std::vector<sFileNotice> told;
    ZFileNotice::Reset();
    ZFileNotice::Listen([&told](const sFileNotice& n) { told.push_back(n); });
    EXPECT_FALSE(IEKeySetting::ReloadConfig());
    EXPECT_EQ(IEKeySetting::Root(), Parse(mine));
    EXPECT_EQ(ReadAll(FilePath()), damaged);
    EXPECT_EQ(ReadAll(FilePath() + ".bad"), damaged);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].then, sFileNotice::SettingsKept);
    ASSERT_TRUE(IEKeySetting::Save());
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(mine));
    EXPECT_EQ(told.size(), 1u);   // that copy was told already
    EXPECT_EQ(ZBadFile::CopiesOf(FilePath()).size(), 1);
    // A whole file is taken.
    ASSERT_TRUE(WriteAll(FilePath(), kFactory));
    EXPECT_TRUE(IEKeySetting::ReloadConfig());
    EXPECT_EQ(IEKeySetting::Root(), Parse(kFactory));
    ZFileNotice::Listen(nullptr);
    ZFileNotice::Reset();
}

// The driver announces each write it made (and the dial indicator, which
// writes nothing): the file is read once for a text the store has not met,
// and not again for one it read or saved itself.
TEST_F(StoreFile, AReloadReadsOnlyATextNotMetBefore)
{
    Load(R"({"DEV": {"KeyCfgGroupNum": 0, "CurGroupIndex": 1}})");
    const struct {
        const char* what;
        const char* written;   // by the other program first; null: nothing
        int parses;
        const char* tree;
    } steps[] = {
        {"the text loaded", nullptr, 0, R"({"DEV": {"KeyCfgGroupNum": 0, "CurGroupIndex": 1}})"},
        {"a write of the other program", R"({"DEV": {"KeyCfgGroupNum": 0, "CurGroupIndex": 2}})", 1,
         R"({"DEV": {"KeyCfgGroupNum": 0, "CurGroupIndex": 2}})"},
        {"announced again", nullptr, 0, R"({"DEV": {"KeyCfgGroupNum": 0, "CurGroupIndex": 2}})"},
        {"another write", R"({"DEV": {"KeyCfgGroupNum": 0, "CurGroupIndex": 3}})", 1,
         R"({"DEV": {"KeyCfgGroupNum": 0, "CurGroupIndex": 3}})"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.written) {
            ASSERT_TRUE(WriteAll(FilePath(), step.written));
        }
        const int parses = IEKeySetting::SettingsFileParses();
        EXPECT_TRUE(IEKeySetting::ReloadConfig());
        EXPECT_EQ(IEKeySetting::SettingsFileParses() - parses, step.parses);
        EXPECT_EQ(IEKeySetting::Root(), Parse(step.tree));
    }
    // The store's own save is met: neither it nor a reload after it reads it.
    IEKeySetting::Root()["DEV"]["KeyCfgGroupNum"] = 1;
    const int parses = IEKeySetting::SettingsFileParses();
    ASSERT_TRUE(IEKeySetting::Save());
    EXPECT_TRUE(IEKeySetting::ReloadConfig());
    ASSERT_TRUE(IEKeySetting::Save());
    EXPECT_EQ(IEKeySetting::SettingsFileParses() - parses, 0);
    EXPECT_EQ(IEKeySetting::Root()["DEV"]["KeyCfgGroupNum"].asInt(), 1);
}

// The driver changed a few members of the file in place since the store
// met it: a save reads that change alone, not the whole text, and keeps
// what the driver wrote where it wrote it; a damaged change is judged as
// a damaged file is.
TEST_F(StoreFile, ASaveReadsAChangeMadeInPlaceByItselfAlone)
{
    const std::string text = R"({"DEV":{"KeyCfgGroupNum":0,"ScreenNum":0,"Apps":[)"
                             R"({"AppPath":"/A.app","MKeys":{"MKey0":{"CurGroupIndex":0}}},{"AppPath":"/B.app"},)"
                             R"({"AppPath":"/A.app","MKeys":{"MKey0":{"CurGroupIndex":0}}}]}})";
    const QByteArray member("\"CurGroupIndex\":0");
    const auto at = [&](bool last) { return last ? text.rfind(member.constData()) : text.find(member.constData()); };
    const struct {
        const char* what;
        size_t where;
        const char* from;
        const char* to;
        int first, second, display, parses;
    } cases[] = {
        {"the second entry of a name", at(true), "\"CurGroupIndex\":0", "\"CurGroupIndex\":2", 0, 2, 0, 0},
        {"the first entry of that name", at(false), "\"CurGroupIndex\":0", "\"CurGroupIndex\":3", 3, 0, 0, 0},
        {"the device's display", text.find("\"ScreenNum\":0"), "\"ScreenNum\":0", "\"ScreenNum\":1", 0, 0, 1, 0},
        {"a damaged change", at(true), "\"CurGroupIndex\":0", "\"CurGroupIndex\":-", 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& copy : ZBadFile::CopiesOf(FilePath()))
            QFile::remove(copy);
        Load(text);
        IEKeySetting::Root()["DEV"]["KeyCfgGroupNum"] = 1;   // the user's change
        std::string changed = text;
        ASSERT_NE(c.where, std::string::npos);
        changed.replace(c.where, std::strlen(c.from), c.to);
        ASSERT_TRUE(WriteAll(FilePath(), QByteArray::fromStdString(changed)));
        const int parses = IEKeySetting::SettingsFileParses();
        ASSERT_TRUE(IEKeySetting::Save());
        EXPECT_EQ(IEKeySetting::SettingsFileParses() - parses, c.parses);
        const Json::Value dev = Parse(ReadAll(FilePath()).constData())["DEV"];
        EXPECT_EQ(dev["KeyCfgGroupNum"].asInt(), 1);
        EXPECT_EQ(dev["Apps"][0]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), c.first);
        EXPECT_EQ(dev["Apps"][2]["MKeys"]["MKey0"]["CurGroupIndex"].asInt(), c.second);
        EXPECT_EQ(dev["ScreenNum"].asInt(), c.display);
        EXPECT_EQ(ZBadFile::CopiesOf(FilePath()).size(), c.parses) << "the damaged text kept aside";
    }
    ZFileNotice::Reset();
}

TEST_F(StoreFile, WithoutAFactoryDefaultTheTreeStays)
{
    Load(R"({"OLD": {}})");
    const struct {
        const char* name;
        std::map<QString, QByteArray> archive;
    } cases[] = {
        { "no archive", {} },
        { "no entry", { { QStringLiteral("Lang.json"), "{}" } } },
        { "entry not json", { { QStringLiteral("EKeySetting.dt"), "{" } } },
    };
    for (const auto& c : cases) {
        if (!c.archive.empty())
            WriteDataRs(c.archive);
        QFile::remove(FilePath());
        EXPECT_FALSE(IEKeySetting::LoadConfig()) << c.name;
        EXPECT_TRUE(QFile::exists(FilePath())) << c.name;
        EXPECT_EQ(IEKeySetting::Root(), Parse(R"({"OLD": {}})")) << c.name;
    }
}

TEST_F(StoreFile, ShippedFactoryDefaultParsesAndHasItsDevices)
{
    Json::Value root;
    ASSERT_TRUE(ZGlobal::JsonFromFile(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/EKeySetting.dt"), root, 1));
    ASSERT_TRUE(root.isObject());
    ASSERT_TRUE(root.isMember("CUS31_V633"));
    for (const std::string& dev : root.getMemberNames()) {
        const Json::Value& node = root[dev];
        ASSERT_TRUE(node.isObject()) << dev;
        EXPECT_TRUE(node["TabFuncOpts"].isUInt()) << dev;
        EXPECT_TRUE(node["HKeys"].isObject()) << dev;
        EXPECT_FALSE(node.isMember("Apps")) << dev;
    }
}

TEST_F(StoreFile, PackedFactoryDefaultIsInstalled)
{
    const QString archive = QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs");
    if (!QFile::exists(archive))
        GTEST_SKIP() << "resource archives not built";
    const QByteArray shipped = ReadAll(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/EKeySetting.dt"));
    ASSERT_TRUE(m_bundle.WriteRes(QStringLiteral("data.rs"), ReadAll(archive)));
    ASSERT_TRUE(IEKeySetting::LoadConfig());
    EXPECT_EQ(ReadAll(FilePath()), shipped);
    EXPECT_TRUE(IEKeySetting::Root().isMember("CUS31_V633"));
}

// The store's lock is what keeps a save from meeting the driver's change of
// the file halfway: no save goes ahead without it.
TEST_F(StoreFile, NoSaveWithoutTheStoresLock)
{
    Load(R"({"DEV_A": {"ScreenNum": 0}})");
    const QByteArray before = ReadAll(FilePath());
    {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        IEKeySetting::Root()["DEV_A"]["ScreenNum"] = 1;
    }
    {
        // No folder for shared objects: the lock cannot be opened.
        TestHelper::EnvScope env;
        env.Set("PELLAN_IPC_DIR", "relative/folder");
        IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("ekcfg")));
        LogCapture log;
        ASSERT_TRUE(log.IsOpen());
        EXPECT_FALSE(IEKeySetting::Save());
        EXPECT_EQ(ReadAll(FilePath()), before);
        EXPECT_FALSE(log.Lines().filter("lock cannot be had").isEmpty()) << log.Lines().join('\n').toStdString();
    }
    // Once it can be had, the change (kept in the tree) is saved.
    IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("ekcfg")));
    ASSERT_TRUE(IEKeySetting::Save());
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData())["DEV_A"]["ScreenNum"].asInt(), 1);
}

// A save of the text the file holds already writes nothing: two saves
// asked for one change land once.
TEST_F(StoreFile, ASaveOfWhatTheFileHoldsWritesNothing)
{
    Load(R"({"DEV": {"k": 1}})");
    const struct {
        const char* what;
        int change;   // the value set before the save; 0: none
        int writes;
    } saves[] = {
        {"the text loaded, saved as it is", 0, 1},
        {"saved again", 0, 0},
        {"a change", 2, 1},
        {"the same change saved again", 0, 0},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        if (save.change)
            IEKeySetting::Root()["DEV"]["k"] = save.change;
        const int writes = IEKeySetting::SettingsFileWrites();
        ASSERT_TRUE(IEKeySetting::Save());
        EXPECT_EQ(IEKeySetting::SettingsFileWrites() - writes, save.writes);
    }
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(R"({"DEV": {"k": 2}})"));
}

// While a save writes the file, the tree is free: the window's thread reads
// and changes it meanwhile.
TEST_F(StoreFile, TheTreeIsFreeWhileTheFileLands)
{
    Load(R"({"DEV": {"k": 1}})");
    IEKeySetting::Root()["DEV"]["k"] = 2;
    int free = 0;
    ZUserFile::SetLandingHook([&free](int step) {
        if (step == 0)
            free = std::async(std::launch::async, [] {
                       std::unique_lock<TreeLock> tree(IEKeySetting::TreeMutex(), std::try_to_lock);
                       return tree.owns_lock() ? 1 : -1;
                   }).get();
        return true;
    });
    const bool saved = IEKeySetting::Save();
    ZUserFile::SetLandingHook(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(free, 1);
    EXPECT_EQ(Parse(ReadAll(FilePath()).constData()), Parse(R"({"DEV": {"k": 2}})"));
}
