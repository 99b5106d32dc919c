// Global hot keys by name, on the simulated backend.
#include "model/ZHotKeyMng.h"
#include "model/ZHotKey_Mac.h"
#include "platform/linux/ZX11HotKeys.h"
#include "platform/sim/ZSimHotKeys.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
// After GoogleTest: X11 defines None as a macro.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {
// Modifier bits add up: 1 maps to Mod1Mask and 2 to ControlMask in the table of HotKeyMapping, so
// 3 asks for both.
constexpr unsigned kAltCtrl = 3;
// Key codes are Mac ones, not X11 keysyms: MacKeyToKeysym turns 2 into XK_d and 46 into XK_m.
constexpr unsigned kKeyD = 2;
constexpr unsigned kKeyM = 46;

class HotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is put in place before the manager is first asked for its instance, so no
        // test here grabs a real key.
        Platform::HotKeys::SetCurrent(std::make_unique<ZSimHotKeys>());
        ZSimHotKeys::Reset();
        m_spy = std::make_unique<QSignalSpy>(ZHotKeyMng::GetInstance(), &ZHotKeyMng::HotKeyActivated);
    }
    void TearDown() override
    {
        // The spy listens to the manager's instance, so it goes before Release; the backend goes
        // last, after the manager has let go of it.
        m_spy.reset();
        ZHotKeyMng::Release();
        Platform::HotKeys::SetCurrent(nullptr);
    }
    // Returns the names emitted since the last call and empties the spy, so each check sees only
    // its own presses.
    QStringList Heard()
    {
        QStringList names;
        for (const QList<QVariant>& args : *m_spy)
            names << args.at(0).toString();
        m_spy->clear();
        return names;
    }
    std::unique_ptr<QSignalSpy> m_spy;
};

TEST_F(HotKeys, RegisteredCombinationEmitsItsName)
{
    ASSERT_TRUE(ZHotKeyMng::RegisterHotKey("ShowMainWnd", kAltCtrl, kKeyD));
    EXPECT_FALSE(ZSimHotKeys::Press(kAltCtrl, kKeyM));
    // Bit 1 alone is part of the registered 3, yet it must not fire: the modifiers have to match
    // in full.
    EXPECT_FALSE(ZSimHotKeys::Press(1, kKeyD));
    EXPECT_TRUE(ZSimHotKeys::Press(kAltCtrl, kKeyD));
    EXPECT_EQ(Heard(), QStringList{"ShowMainWnd"});
}

// With first = n, A gets n and B n + 1; registering A twice moves it to n + 2, then n + 3. The old
// n then leads to no name, so a late press with an outdated id can't reach the new combination.
TEST_F(HotKeys, IdsFollowFirstUseAndAreNeverReused)
{
    const quint32 first = ZHotKey_Mac::GetHotKeyID("A");
    EXPECT_GE(first, ZHotKey_Mac::kFirstID);
    EXPECT_EQ(ZHotKey_Mac::GetHotKeyID("B"), first + 1);
    EXPECT_EQ(ZHotKey_Mac::GetHotKeyID("A"), first);
    // Every registration releases the name's combination and gives a new id.
    ASSERT_TRUE(ZHotKeyMng::RegisterHotKey("A", kAltCtrl, kKeyD));
    EXPECT_EQ(ZHotKey_Mac::GetHotKeyID("A"), first + 2);
    ASSERT_TRUE(ZHotKeyMng::RegisterHotKey("A", kAltCtrl, kKeyM));
    EXPECT_EQ(ZHotKey_Mac::GetHotKeyID("A"), first + 3);
    EXPECT_EQ(ZHotKey_Mac::GetHotKeyNameByID(first + 3), "A");
    EXPECT_TRUE(ZHotKey_Mac::GetHotKeyNameByID(first).isNull());
    EXPECT_FALSE(ZSimHotKeys::Press(kAltCtrl, kKeyD));
    EXPECT_TRUE(ZSimHotKeys::Press(kAltCtrl, kKeyM));
    EXPECT_EQ(Heard(), QStringList{"A"});
    // One grab is left although A was registered twice, as the second registration gave up the
    // first combination.
    EXPECT_EQ(ZSimHotKeys::Grabbed().size(), 1u);
}

TEST_F(HotKeys, FailedRegistrationForgetsTheNameAndKeepsOthersWorking)
{
    ASSERT_TRUE(ZHotKeyMng::RegisterHotKey("ShowMainWnd", kAltCtrl, kKeyD));
    ZSimHotKeys::HoldElsewhere(kAltCtrl, kKeyM, true);
    struct Case {
        const char* what;
        unsigned modifiers, key;
    };
    // Key 52 has no keysym, so it fails before any question of who holds it.
    const Case cases[] = {
        {"held by another program", kAltCtrl, kKeyM},
        {"held by another name", kAltCtrl, kKeyD},
        {"no such key", kAltCtrl, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ZHotKeyMng::RegisterHotKey("CheckScreen", c.modifiers, c.key));
        EXPECT_EQ(ZHotKey_Mac::FindHotKey("CheckScreen"), nullptr);
        // Matters most after the second case: the refused name asked for this very combination,
        // and its clean-up must not release the owner's grab.
        EXPECT_TRUE(ZSimHotKeys::Press(kAltCtrl, kKeyD));
        EXPECT_EQ(Heard(), QStringList{"ShowMainWnd"});
    }
}

TEST_F(HotKeys, UnregisterReleasesTheCombination)
{
    ASSERT_TRUE(ZHotKeyMng::RegisterHotKey("CheckScreen", 8, kKeyM));
    ZHotKeyMng::UnRegisterHotKey("CheckScreen");
    // A name that was never registered is accepted and changes nothing.
    ZHotKeyMng::UnRegisterHotKey("Unknown");
    EXPECT_FALSE(ZSimHotKeys::Press(8, kKeyM));
    EXPECT_TRUE(ZSimHotKeys::Grabbed().empty());
    EXPECT_TRUE(ZHotKeyMng::RegisterHotKey("Other", 8, kKeyM));
}

TEST_F(HotKeys, PressOfAnUnknownIdEmitsANullName)
{
    // No name is registered in this test, so id 7 finds none; the signal is still emitted once,
    // and listeners must expect a null name.
    ZHotKey_Mac::CallBack_HandleHotKey(7);
    ASSERT_EQ(m_spy->size(), 1);
    EXPECT_TRUE(m_spy->at(0).at(0).toString().isNull());
}

TEST(HotKeyMapping, ModifierBitsAndKeyCodes)
{
    struct ModCase {
        unsigned bits, mask;
    };
    // Only the low four bits count: 0x30 | 4 gives the same mask as 4.
    const ModCase mods[] = {
        {1, Mod1Mask}, {2, ControlMask}, {4, ShiftMask}, {8, Mod4Mask},
        {3, Mod1Mask | ControlMask}, {15, Mod1Mask | ControlMask | ShiftMask | Mod4Mask},
        {0x30 | 4, ShiftMask}, {0, 0},
    };
    for (const ModCase& c : mods)
        EXPECT_EQ(ZX11HotKeys::X11Modifiers(c.bits), c.mask) << "bits " << c.bits;
    struct KeyCase {
        unsigned code;
        unsigned long keysym;
    };
    // Code 0 is a real key, the letter a; a missing key shows as keysym 0 in the result.
    const KeyCase keys[] = {
        {2, XK_d}, {46, XK_m}, {0, XK_a}, {29, XK_0}, {122, XK_F1}, {126, XK_Up}, {49, XK_space},
        {52, 0}, {255, 0},
    };
    for (const KeyCase& c : keys)
        EXPECT_EQ(Platform::HotKeys::MacKeyToKeysym(c.code), c.keysym) << "code " << c.code;
    // And back, from the native key of a key event: a keysym without a key is -1.
    const std::pair<unsigned long, int> back[] = {
        {XK_d, 2}, {XK_D, 2}, {XK_m, 46}, {XK_0, 29}, {XK_F1, 122}, {XK_KP_1, 83}, {XK_Up, 126},
        {XK_Shift_L, -1}, {XK_Menu, -1}, {0, -1},
    };
    // Both XK_d and XK_D lead to 2, and a miss is -1 because 0 is already the code of a.
    for (const auto& c : back)
        EXPECT_EQ(Platform::HotKeys::KeysymToMacKey(c.first), c.second) << "keysym " << c.first;
}
} // namespace
