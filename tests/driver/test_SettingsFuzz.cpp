// A short, bounded run of the settings fuzz target: its seed corpus, then
// inputs mutated from it with a fixed seed.
#include "fuzz/FuzzDriverSettings.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int kMutatedRuns = 150;

// A few random changes of the kinds a fuzzer makes, numbers made large,
// negative or of another type more often than not.
// The first digit at or after `from`; -1 when none.
int DigitFrom(const QByteArray& in, int from)
{
    for (int i = from; i < in.size(); ++i) {
        if (in[i] >= '0' && in[i] <= '9')
            return i;
    }
    return -1;
}

QByteArray Mutate(QByteArray in, std::mt19937& rng)
{
    static const char* const kTokens[] = {"-", "9", "99999", "2147483648", "-2147483649", "1e300", "0.5", "\"x\"",
                                          "[]", "{}", "null", ",", "\"", "}", "]", "\\u0000"};
    const int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        const int at = in.isEmpty() ? 0 : int(rng() % uint32_t(in.size()));
        switch (rng() % 5) {
        case 0: if (!in.isEmpty()) in[at] = char(in[at] ^ char(1 << (rng() % 8))); break;
        case 1: in.insert(at, kTokens[rng() % (sizeof(kTokens) / sizeof(kTokens[0]))]); break;
        case 2: if (!in.isEmpty()) in.remove(at, 1 + int(rng() % 8)); break;
        case 3: {
            // A number: the digit found next changes.
            const int digit = DigitFrom(in, at);
            if (digit >= 0)
                in[digit] = char('0' + rng() % 10);
            break;
        }
        case 4: {
            // A number replaced by a token.
            const int digit = DigitFrom(in, at);
            if (digit >= 0)
                in.replace(digit, 1, kTokens[rng() % 6]);
            break;
        }
        }
    }
    return in;
}

} // namespace

TEST(SettingsFuzz, SeedCorpusAndBoundedMutations)
{
    ReportFuzz::TheWorld().Apply();
    const std::vector<QByteArray> seeds = TestHelper::FuzzSeeds("driver_settings");
    ASSERT_FALSE(seeds.empty());
    std::string why;
    for (const QByteArray& s : seeds)
        ASSERT_TRUE(SettingsFuzz::RunOne(reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size()), why))
            << why << " in " << s.left(200).toStdString();
    std::mt19937 rng(20251216);
    for (int i = 0; i < kMutatedRuns; ++i) {
        const QByteArray in = Mutate(seeds[rng() % seeds.size()], rng);
        ASSERT_TRUE(SettingsFuzz::RunOne(reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size()), why))
            << why << " in " << in.toStdString();
    }
    Drv::ZTranslateTabletEvent::SetLauncher(nullptr);
    Drv::ZTranslateTabletEvent::Reset();
    Drv::ZAppStatu::Clear();
    ZPlatClock::UseRealTime();
    Drv::TlKeyboard::Release();
    Drv::ZEKConfig::Clear();
    Drv::AppConfig::Clear();
    Drv::IDevCfg::LoadFromMemory(QByteArray());
    Drv::ZDevLayout::LoadFromMemory(QByteArray());
    Platform::Displays::ClearSimulated();
}
