/*
 * Checks the per-device configuration: the brightness range, the option bits, access to keys by
 * name or by type and number, and copying to another device. The tests set the public fields and
 * maps directly, go through the methods, then look at the fields again, so they pin down both the
 * result and what is left stored. Key lookups translate an outside name such as "HKey2" into a map
 * and the member name used in it. Failed lookups must leave the caller's record as it was.
 */
#include "settings/records/OptionBits.h"
#include "settings/records/sUITabletConfig.h"

#include <gtest/gtest.h>

namespace {

sUIShortkeyInfo Key(uint32_t kind)
{
    sUIShortkeyInfo k;
    k.EKFunc = kind;
    return k;
}

} // namespace

TEST(TabletConfig, Brightness)
{
    // Pairs of a stored value and the one expected, with 1 to 5 as the range: -4 becomes 1 and 9
    // becomes 5.
    const std::pair<int, int> stored[] = { { 0, 1 }, { -4, 1 }, { 1, 1 }, { 3, 3 }, { 5, 5 }, { 9, 5 } };
    for (const auto& c : stored) {
        sUITabletConfig t;
        t.Brightness = c.first;
        EXPECT_EQ(t.GetBrightness(), c.second) << c.first;
        // Reading corrects the field too, so a stored 9 is 5 after GetBrightness.
        EXPECT_EQ(t.Brightness, c.second) << c.first;
        t.SetBrightness(c.first);
        EXPECT_EQ(t.Brightness, c.second) << c.first;
    }
    sUITabletConfig t;
    // Unlike the brightness, the sleep time has no range: a negative value comes back unchanged.
    t.SetDormantTime(-30);
    EXPECT_EQ(t.GetDormantTime(), -30);
}

TEST(TabletConfig, OptionBits)
{
    // Indexed by option number. The bits skip 0x8, so option 3 is 0x10 and not 1 << 3; a bit can't
    // be worked out by shifting 1 by the number.
    const uint32_t bits[] = { 0x1, 0x2, 0x4, 0x10, 0x20, 0x40, 0x80, 0x100 };
    for (int opt = 0; opt < 8; ++opt) {
        sUITabletConfig t;
        t.Enable(sUITabletConfig::emTabFuncOpt(opt), true);
        EXPECT_EQ(t.TabFuncOpts, bits[opt]) << opt;
        EXPECT_TRUE(t.IsEnable(sUITabletConfig::emTabFuncOpt(opt)));
        // Starting from all bits set shows that switching one option off leaves the other bits
        // alone, those without an option included.
        t.TabFuncOpts = 0xFFFFFFFF;
        t.Enable(sUITabletConfig::emTabFuncOpt(opt), false);
        EXPECT_EQ(t.TabFuncOpts, ~bits[opt]) << opt;
    }
    // A device without "TabFuncOpts": express keys, strip keys, dials, media
    // keys and the touch screen on.
    using T = sUITabletConfig;
    EXPECT_EQ(OptionBits::TabletDefault(), T::OptBit(T::TabOpt_HKey) | T::OptBit(T::TabOpt_SKey)
                  | T::OptBit(T::TabOpt_MKey) | T::OptBit(T::TabOpt_Multimedia) | T::OptBit(T::TabOpt_TouchScreen));
    // Numbers just outside 0 to 7 and around the width of the word. They read as off even with all
    // bits set, and Enable leaves the word untouched.
    for (int opt : { -1, 8, 31, 32 }) {
        sUITabletConfig t;
        t.TabFuncOpts = 0xFFFFFFFF;
        EXPECT_FALSE(t.IsEnable(sUITabletConfig::emTabFuncOpt(opt))) << opt;
        t.Enable(sUITabletConfig::emTabFuncOpt(opt), false);
        EXPECT_EQ(t.TabFuncOpts, 0xFFFFFFFFu) << opt;
    }
}

TEST(TabletConfig, KeyNames)
{
    // Express and strip keys are both stored as "key2", in separate maps, while a dial is stored
    // under its full name "MKey2".
    sUITabletConfig t;
    t.HKeys["key2"] = Key(0x1);
    t.SKeys["key2"] = Key(0x2);
    t.MKeys["MKey2"].Number = 2;

    const struct {
        const char* name;
        bool found;
        uint32_t kind;
    } reads[] = {
        { "HKey2", true, 0x1 }, { "SKey2", true, 0x2 }, { "key2", false, 0 },
        { "MKey2", false, 0 }, { "HKey3", false, 0 }, { "xHKey2", false, 0 },
    };
    for (const auto& r : reads) {
        // Filled with a kind that no row expects, so a failed lookup that wrote to the record
        // would show.
        sUIShortkeyInfo out = Key(0x400);
        EXPECT_EQ(t.GetShortkeyInfo(QString::fromLatin1(r.name), out), r.found) << r.name;
        EXPECT_EQ(out.EKFunc, r.found ? r.kind : 0x400u) << r.name;
    }

    sUIShortkeyInfo out;
    EXPECT_TRUE(t.GetShortkeyInfo(EKeyType_SKey, 2, out));
    EXPECT_EQ(out.EKFunc, 0x2u);
    EXPECT_FALSE(t.GetShortkeyInfo(EKeyType_PenKey, 2, out));
    EXPECT_FALSE(t.GetShortkeyInfo(EKeyType_HKey, 5, out));

    // A name with an unknown prefix is dropped, "SKey0" adds a second strip key, and "HKey2"
    // replaces the entry already there, so HKeys stays at one.
    t.SetShortkeyInfo(QStringLiteral("XKey1"), Key(0x8));
    t.SetShortkeyInfo(QStringLiteral("SKey0"), Key(0x8));
    t.SetShortkeyInfo(QStringLiteral("HKey2"), Key(0x10));
    EXPECT_EQ(t.HKeys.size(), 1u);
    EXPECT_EQ(t.HKeys["key2"].EKFunc, 0x10u);
    EXPECT_EQ(t.SKeys.size(), 2u);
    EXPECT_EQ(t.SKeys["key0"].EKFunc, 0x8u);

    sUIMKeyInfo dial;
    EXPECT_TRUE(t.GetMKeyInfo(2, dial));
    EXPECT_EQ(dial.Number, 2);
    EXPECT_FALSE(t.GetMKeyInfo(QStringLiteral("key2"), dial));
    // The item is made in the local copy; reading "MKey0" into a fresh record shows that it went
    // through the store and back.
    dial.CreateMuxFuncItem(1);
    t.SetMKeyInfo(QStringLiteral("MKey0"), dial);
    sUIMKeyInfo back;
    ASSERT_TRUE(t.GetMKeyInfo(QStringLiteral("MKey0"), back));
    EXPECT_NE(back.GetMuxFunc(1), nullptr);
}

// Clone writes into its argument. The target's maps are replaced, not merged, so "key9" is gone,
// while its own brightness and sleep time stay.
TEST(TabletConfig, CloneKeepsBrightnessAndSleepTime)
{
    sUITabletConfig source;
    source.TabFuncOpts = 0x57;
    source.Brightness = 5;
    source.DormantTime = 10;
    source.HKeys["key0"] = Key(0x1);
    source.MKeys["MKey0"].Sensibility = 3;

    sUITabletConfig target;
    target.Brightness = 2;
    target.DormantTime = 4;
    target.SKeys["key9"] = Key(0x2);
    source.Clone(target);
    EXPECT_EQ(target.TabFuncOpts, 0x57u);
    EXPECT_EQ(target.Brightness, 2);
    EXPECT_EQ(target.DormantTime, 4);
    EXPECT_EQ(target.HKeys.size(), 1u);
    EXPECT_TRUE(target.SKeys.empty());
    EXPECT_EQ(target.MKeys["MKey0"].Sensibility, 3);
}
