// A short, bounded run of the report fuzz target: its seed corpus, then
// inputs mutated from it with a fixed seed.
#include "fuzz/FuzzDriverReports.h"

#include "common/ipc/ZLockObj.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int kMutatedRuns = 1500;

// A few random changes of the kinds a fuzzer makes.
QByteArray Mutate(QByteArray in, const std::vector<QByteArray>& seeds, std::mt19937& rng)
{
    static const char kInteresting[] = {0, 1, 2, 3, 8, 0x66, char(0x80), char(0x88), char(0xA0), char(0xA1),
                                        char(0xE0), char(0xE4), char(0xF0), char(0xF1), char(0xFF), 12, 13, 14};
    const int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        const int at = in.isEmpty() ? 0 : int(rng() % uint32_t(in.size()));
        switch (rng() % 5) {
        case 0: if (!in.isEmpty()) in[at] = char(in[at] ^ char(1 << (rng() % 8))); break;
        case 1: in.insert(at, char(rng())); break;
        case 2: if (!in.isEmpty()) in.remove(at, 1); break;
        case 3: if (!in.isEmpty()) in[at] = kInteresting[rng() % sizeof(kInteresting)]; break;
        case 4: in.append(seeds[rng() % seeds.size()].mid(1)); break;
        }
    }
    return in;
}

} // namespace

TEST(ReportFuzz, SeedCorpusAndBoundedMutations)
{
    ReportFuzz::TheWorld().Apply();
    const std::vector<QByteArray> seeds = TestHelper::FuzzSeeds("driver_reports");
    ASSERT_GE(seeds.size(), 10u);
    std::string why;
    for (const QByteArray& s : seeds)
        ASSERT_TRUE(ReportFuzz::RunOne(reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size()), why))
            << why << " in " << s.toHex().toStdString();
    std::mt19937 rng(20251214);
    for (int i = 0; i < kMutatedRuns; ++i) {
        const QByteArray in = Mutate(seeds[rng() % seeds.size()], seeds, rng);
        ASSERT_TRUE(ReportFuzz::RunOne(reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size()), why))
            << why << " in " << in.toHex().toStdString();
    }
    ZPlatClock::UseRealTime();
    Drv::TlKeyboard::Release();
    Drv::ZEKConfig::Clear();
    Drv::AppConfig::Clear();
    Drv::IDevCfg::LoadFromMemory(QByteArray());
    Drv::ZDevLayout::LoadFromMemory(QByteArray());
    Platform::Displays::ClearSimulated();
    // The driver's own lock of the file was made in this test's folder.
    EXPECT_FALSE(ZLockObj::IsExistLock(QString::fromLatin1(Drv::ZEKConfig::kOwnLockName)))
        << "the driver's own lock is left open";
}
