// A short, bounded run of the fuzz target of the files the programs
// rewrite: its seed corpus, then inputs mutated from it with a fixed seed,
// more often than not with the words a reader may take otherwise than the
// writer gives them back.
#include "fuzz/FuzzUserFiles.h"
#include "tests/support/EnvScope.h"
#include "tests/support/FuzzSeeds.h"
#include "tests/support/NoticeCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr int kMutatedRuns = 200;

QByteArray Mutate(QByteArray in, std::mt19937& rng)
{
    static const char* const kWords[] = {"-", "+5", "05", "5.", "1e400", "1e39", "18446744073709551616",
                                         "-9223372036854775809", "\\udc00", "\\ud800", "\\ud800\\u0041",
                                         "\\ud83d\\ude00", "/* c */", "// c\n", "\"", ",", "}", "{", "null", "\xC3",
                                         "\xE4\xB8\xAD", "\\u0000", "\0"};
    const int changes = 1 + int(rng() % 3);
    for (int c = 0; c < changes; ++c) {
        const int at = in.isEmpty() ? 0 : int(rng() % uint32_t(in.size()));
        const char* word = kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
        switch (rng() % 3) {
        case 0: in.insert(at, word, int(std::max<size_t>(std::strlen(word), 1))); break;
        case 1: if (!in.isEmpty()) in.remove(at, 1 + int(rng() % 4)); break;
        default: {
            // A value replaced: the word after the next colon.
            const int colon = in.indexOf(':', at);
            if (colon >= 0)
                in.insert(colon + 1, word);
            break;
        }
        }
    }
    return in;
}

} // namespace

TEST(UserFilesFuzz, SeedCorpusAndBoundedMutations)
{
    const std::vector<QByteArray> seeds = TestHelper::FuzzSeeds("user_files");
    ASSERT_FALSE(seeds.empty());
    TestHelper::NoticeCapture notices;
    std::string why;
    for (const QByteArray& s : seeds)
        ASSERT_TRUE(UserFilesFuzz::RunOne(reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size()), why))
            << why << " in " << s.left(200).toStdString();
    std::mt19937 rng(20251216);
    for (int i = 0; i < kMutatedRuns; ++i) {
        const QByteArray in = Mutate(seeds[rng() % seeds.size()], rng);
        ASSERT_TRUE(UserFilesFuzz::RunOne(reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size()), why))
            << why << " in " << in.toStdString();
    }
    IEKeySetting::SetDataFolder(QString());
    IEKeySetting::Root() = Json::Value();
    ZVKeyboardMng::Release();
    ZVKeyboardMng::SetDataFolder(QString());
}

// A folder of shared objects that others may enter: the store's lock cannot
// be had there and no save happens. The run does not pass such an input.
TEST(UserFilesFuzz, ASaveThatFailsFailsTheInput)
{
    const QByteArray whole = R"({"CUS31_V633": {"TabFuncOpts": 1}})";
    TestHelper::NoticeCapture notices;
    std::string why;
    ASSERT_TRUE(UserFilesFuzz::RunOne(reinterpret_cast<const uint8_t*>(whole.constData()), size_t(whole.size()), why))
        << why;
    {
        QTemporaryDir open;
        ASSERT_TRUE(open.isValid());
        ASSERT_TRUE(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                           | QFile::ExeOther));
        TestHelper::EnvScope env;
        env.Set("PELLAN_IPC_DIR", QFile::encodeName(open.path()));
        EXPECT_FALSE(UserFilesFuzz::RunOne(reinterpret_cast<const uint8_t*>(whole.constData()), size_t(whole.size()), why));
        EXPECT_NE(why.find("save"), std::string::npos) << why;
    }
    // In the private folder again, the same input passes.
    why.clear();
    EXPECT_TRUE(UserFilesFuzz::RunOne(reinterpret_cast<const uint8_t*>(whole.constData()), size_t(whole.size()), why))
        << why;
    IEKeySetting::SetDataFolder(QString());
    IEKeySetting::Root() = Json::Value();
    ZVKeyboardMng::Release();
    ZVKeyboardMng::SetDataFolder(QString());
}
