#include "tests/settings/store/StoreFixture.h"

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

TEST_F(StoreFile, LoadReadsUpToTheZeroByte)
{
    static const char raw[] = "\xEF\xBB\xBF{\"D\":{\"k\":1}}\0{garbage";
    ASSERT_TRUE(WriteAll(FilePath(), QByteArray(raw, sizeof(raw) - 1)));
    ASSERT_TRUE(IEKeySetting::LoadConfig(FilePath()));
    EXPECT_EQ(IEKeySetting::Root(), Parse(R"({"D":{"k":1}})"));

    // A file that does not parse leaves the tree as it was.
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

    // One copy is kept: the newest.
    const QByteArray second = "not json at all";
    ASSERT_TRUE(WriteAll(FilePath(), second));
    ASSERT_TRUE(IEKeySetting::LoadConfig());
    EXPECT_EQ(ReadAll(FilePath() + ".bad"), second);
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files).size(), 2);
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
