// A short, bounded run of the mail fuzz target: its seed corpus, then
// inputs mutated from it with a fixed seed.
#include "fuzz/FuzzDriverMail.h"
#include "tests/support/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int kMutatedRuns = 600;

// A few random changes of the kinds a fuzzer makes, header bytes included.
QByteArray Mutate(QByteArray in, std::mt19937& rng)
{
    static const char kInteresting[] = {0, 1, 2, '"', '{', '}', '[', ']', ',', ':', '\\', char(0x80), char(0xFF)};
    const int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        const int at = in.isEmpty() ? 0 : int(rng() % uint32_t(in.size()));
        switch (rng() % 4) {
        case 0: if (!in.isEmpty()) in[at] = char(in[at] ^ char(1 << (rng() % 8))); break;
        case 1: in.insert(at, kInteresting[rng() % sizeof(kInteresting)]); break;
        case 2: if (!in.isEmpty()) in.remove(at, 1); break;
        case 3: if (!in.isEmpty()) in[at] = kInteresting[rng() % sizeof(kInteresting)]; break;
        }
    }
    return in;
}

} // namespace

TEST(MailFuzz, SeedCorpusAndBoundedMutations)
{
    const std::vector<QByteArray> seeds = TestHelper::FuzzSeeds("driver_mail");
    ASSERT_GE(seeds.size(), 20u);
    MailFuzz::World world;
    std::string why;
    for (const QByteArray& s : seeds)
        ASSERT_TRUE(MailFuzz::RunOne(world, reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size()), why))
            << why << " in " << s.left(80).toStdString();
    std::mt19937 rng(20251215);
    for (int i = 0; i < kMutatedRuns; ++i) {
        const QByteArray in = Mutate(seeds[rng() % seeds.size()], rng);
        ASSERT_TRUE(MailFuzz::RunOne(world, reinterpret_cast<const uint8_t*>(in.constData()), size_t(in.size()), why))
            << why << " in " << in.left(80).toHex().toStdString();
    }
}
