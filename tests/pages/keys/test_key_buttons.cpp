/*
 * Checks the rules that turn a tablet layout into key buttons, the tip shown beside a key, and the
 * repair of a device's missing settings entry. The rule tests feed tables of numbers to plain
 * functions. The build tests go through CreateKeys with the fixture's layout and inspect the
 * buttons it returns, which are children of the picture and die with it. The repair tests share
 * the static settings root, the current device and the command queue, so they set all three before
 * calling RepairCurrentConfig and deliver queued messages before counting them.
 */
#include "pages/keys/ZKeyButtons.h"

#include "tests/pages/keys/KeyButtonsFixture.h"

#include "settings/store/IEKeySetting.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"

#include <QFontMetrics>

using namespace ZKeyButtons;

namespace {

// A missing or null image yields 0, transparent black, which differs from the opaque colours it is
// compared with. A lost state image therefore fails the comparison instead of crashing the test.
QRgb Pixel(const sStatuImg& slot)
{
    return slot.m_pImg && !slot.m_pImg->isNull() ? slot.m_pImg->pixel(1, 1) : 0;
}

// Sets only the function code and key group; the other fields keep the record's defaults, so a
// test depends on nothing else in the entry.
sUIShortkeyInfo Func(uint32_t ekFunc, int group = 0)
{
    sUIShortkeyInfo info;
    info.EKFunc = ekFunc;
    info.KeyGroupNum = group;
    return info;
}

} // namespace

// The codes are matched by equality, not as bit masks: 0xC0000000 contains both 0x40000000 and
// 0x80000000 and still counts as an ordinary function. The two key-group steps, 0x10000 and
// 0x20000, lose their button under the default rule but keep it under the key-pad rule.
TEST(KeyButtonRules, FunctionsWithoutButtonAndKeyGroupKeys)
{
    struct Case {
        uint32_t func;
        bool none, nonePad, groupKey;
    };
    const Case cases[] = {
        {0, false, false, false},
        {0x1, false, false, false},
        {0x10000, true, false, false},          // next key group
        {0x20000, true, false, false},          // previous key group
        {0x40000000, true, true, false},
        {0x80000000, true, true, false},
        {0x20000000, false, false, true},
        {0x10001, false, false, false},         // only exact values count
        {0x20000001, false, false, false},
        {0xC0000000, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.func);
        EXPECT_EQ(HasNoButton(c.func), c.none);
        EXPECT_EQ(HasNoButton_KeyPad(c.func), c.nonePad);
        EXPECT_EQ(IsKeyGroupKey(c.func), c.groupKey);
    }
}

TEST(KeyButtonRules, NamesAndGroupsPerPicture)
{
    EXPECT_EQ(ObjectName(IDevLayout::KeyType_HKey), "COptionUI_TabletKey_H");
    EXPECT_EQ(ObjectName(IDevLayout::KeyType_MKey), "COptionUI_TabletKey_M");
    EXPECT_EQ(ObjectName(IDevLayout::KeyType_SKey), "COptionUI_TabletKey_S");
    QWidget a, b;
    // The picture's address goes into the group name in decimal, so the buttons of two pictures
    // alive at once fall into different groups.
    const QString address = QString::number(reinterpret_cast<quintptr>(&a));
    EXPECT_EQ(KeyGroup(&a), "GroupName:ZPlateShortcutPage_" + address);
    EXPECT_EQ(KeyGroupGroup(&a), "GroupName:GroupKeys" + address);
    EXPECT_NE(KeyGroup(&a), KeyGroup(&b));
}

// The button is centred on the middle of the key's rectangle and is one third of the image high,
// because the image stacks three states. For the odd image, the middle of 21..42 by 141..160 is
// (31, 150), and the 31 x 26 image gives a height of 26 / 3 = 8. The corner is then 31 - 15 = 16
// and 150 - 4 = 146.
TEST(KeyButtonRules, ButtonCentredOnTheKeyOneStateRowHigh)
{
    struct Case {
        const char* what;
        ZQX::RECT pos;
        QSize image;
        QRect button;
        ZQX::RECT bounds;
    };
    const Case cases[] = {
        {"even sizes", {40, 180, 120, 208}, {80, 84}, {40, 180, 80, 28}, {40, 180, 120, 208}},
        {"odd image: halves truncate, size stays W x H/3", {21, 141, 42, 160}, {31, 26}, {16, 146, 31, 8},
         {16, 146, 46, 154}},
        {"odd key rectangle: centre truncates", {0, 0, 5, 5}, {4, 6}, {0, 1, 4, 2}, {0, 1, 4, 3}},
        {"image wider than the key", {100, 100, 110, 110}, {60, 30}, {75, 100, 60, 10}, {75, 100, 135, 110}},
        {"no image", {10, 10, 30, 30}, {0, 0}, {20, 20, 0, 0}, {20, 20, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ButtonRect(c.pos, c.image), c.button);
        // The bounds extend a truncated half to either side of the middle, so an odd width loses a
        // pixel against the button: 31 - 15 = 16 to 31 + 15 = 46 spans 30, while the button stays
        // 31 wide.
        const ZQX::RECT b = KeyBounds(c.pos, c.image);
        // Both sides pass through the same corner constructor, so QRect's inclusive right and
        // bottom edges cancel out of the comparison.
        EXPECT_EQ(QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom)),
                  QRect(QPoint(c.bounds.left, c.bounds.top), QPoint(c.bounds.right, c.bounds.bottom)));
    }
}

// The tip goes right when its x plus its width stays below the page width. With the key at 100, 30
// wide, and a gap of 20, the tip starts at 150 and 150 + 130 = 280, so a width of 281 keeps it
// right and 280 sends it left to 100 - 130 - 5 = -35. That x is not clamped to the page.
// Vertically, half the height difference is added to the key's y, and -23 / 2 gives -11, not -12.
TEST(KeyTipRules, PlacedRightOfTheKeyOrLeftNearTheEdge)
{
    const TipStyle page;                // tablet page: 20 px right
    const TipStyle pad{20, 5, 0};       // key pads: 5 px right
    struct Case {
        const char* what;
        QPoint key;
        QSize keySize, tip;
        int pageWidth;
        TipStyle style;
        QPoint expected;
    };
    const Case cases[] = {
        {"room on the right", {100, 50}, {30, 8}, {130, 28}, 800, page, {150, 40}},
        {"ends on the last column: still right", {100, 50}, {30, 8}, {130, 28}, 281, page, {150, 40}},
        {"one column beyond: left, 5 px away", {100, 50}, {30, 8}, {130, 28}, 280, page, {-35, 40}},
        {"key pad gap", {100, 50}, {30, 8}, {130, 28}, 800, pad, {135, 40}},
        {"odd difference truncates toward zero", {10, 10}, {20, 5}, {50, 28}, 800, page, {50, 10 - 11}},
        {"key taller than the tip", {10, 10}, {20, 61}, {50, 28}, 800, page, {50, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TipPosition(c.key, c.keySize, c.tip, c.pageWidth, c.style), c.expected);
    }
}

// Beside the key, clear of the page's other controls: right, left, above,
// below; never over the key itself; else where it covers least.
TEST(KeyTipRules, PlacedClearOfOtherControls)
{
    // With this key and tip the four candidate places are right (360, 106), left (175, 106), above
    // (260, 67) and below (260, 145). The gap is 20 px on the right and 5 px on the other sides.
    const QRect page(0, 0, 800, 600);
    const QRect key(300, 100, 40, 40);
    const QSize tip(120, 28);
    struct Case {
        const char* what;
        QRect key;
        std::vector<QRect> others;
        QPoint expected;
    };
    // At the page's left edge the centred place above would start at 0 + (40 - 120) / 2 = -40 and
    // is pulled in to 0. Beside the editor, which begins at 320, the tip slides to 195 so that it
    // ends 5 px short of it and still lies over the key's columns from 300. In the last row the
    // left place wins because it covers only the 95 x 2 strip, 190 pixels, while the right, above
    // and below places are covered in full, 120 x 28.
    const Case cases[] = {
        {"nothing beside: right", key, {}, {360, 106}},
        {"a key on the right: left", key, {{350, 100, 40, 40}}, {175, 106}},
        {"keys on both sides: above", key, {{350, 100, 40, 40}, {200, 100, 90, 40}}, {260, 67}},
        {"keys on all sides but below", key, {{350, 100, 40, 40}, {200, 100, 90, 40}, {260, 60, 120, 35}},
         {260, 145}},
        // At the page's left edge the left place would lie over the key.
        {"at the left edge, a card on the right: above, not over the key", {0, 100, 40, 40}, {{60, 100, 300, 40}},
         {0, 67}},
        // An editor over the key's right half and all right of it.
        {"keys on both sides, an editor over the key: above, slid left of the editor", key,
         {{350, 100, 40, 40}, {200, 100, 90, 40}, {320, 0, 480, 600}}, {195, 67}},
        {"covered everywhere: where least", key,
         {{350, 100, 400, 40}, {0, 0, 800, 99}, {0, 141, 800, 400}, {200, 110, 95, 2}}, {175, 106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceTip(c.key, tip, page, c.others), c.expected);
    }
}

// The tip's arrow comes from the side it lies on; above or below the key,
// over the key's columns, clear of the tip's rounded corners where the key
// leaves room.
TEST(KeyTipRules, ArrowTowardsTheKey)
{
    const QRect key(300, 100, 40, 40);
    struct Case {
        const char* what;
        QRect key, tip;
        TipSide side;
        // Holds -1 for a tip beside the key, where no column is compared.
        int column;   // above or below: where the arrow's point goes in the tip
    };
    // The column counts from the tip's left edge and aims at the key's middle: 319 - 260 = 59.
    // When the tip has slid left to 195, that middle lies beyond its last column, so the point
    // stops at 110, ten columns from the far corner, which is x = 305 and still over the key. With
    // a single shared column, 119, staying on the key outranks staying clear of the corner.
    const Case cases[] = {
        {"right of it", key, {360, 106, 120, 28}, TipSide::Right, -1},
        {"left of it", key, {175, 106, 120, 28}, TipSide::Left, -1},
        {"above, centred", key, {260, 67, 120, 28}, TipSide::Above, 59},
        {"below, centred", key, {260, 145, 120, 28}, TipSide::Below, 59},
        {"above, slid left: over the key's first columns, off the corner", key, {195, 67, 120, 28}, TipSide::Above,
         110},
        {"below, slid right: the same at its left", key, {325, 145, 120, 28}, TipSide::Below, 9},
        {"one column over the key: that column, corner or not", {119, 100, 40, 40}, {0, 67, 120, 28},
         TipSide::Above, 119},
        {"a key narrower than the arrow: over its middle", {330, 100, 4, 4}, {260, 67, 120, 28},
         TipSide::Above, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SideOf(c.key, c.tip), c.side);
        if (c.column >= 0) {
            EXPECT_EQ(ArrowColumn(c.key, c.tip), c.column);
            // Converts the column back to page coordinates, so the point is checked against the
            // key itself and not just against the table's number.
            const int x = c.tip.left() + ArrowColumn(c.key, c.tip);
            EXPECT_TRUE(x >= c.key.left() && x <= c.key.right()) << "the point over the key";
        }
    }
}

TEST(KeyTipRules, TextCutAt500PixelsWithAnEllipsis)
{
    QFont font;
    font.setPixelSize(14);
    // Receives the width the tip must reserve for the text, which the tip later adds its padding
    // to.
    int w = 0;
    EXPECT_EQ(ElideTipText(QStringLiteral("Ctrl+Z"), font, w), "Ctrl+Z");
    EXPECT_EQ(w, QFontMetrics(font).horizontalAdvance(QStringLiteral("Ctrl+Z")));

    // Twenty repeats make 380 characters, far wider than 500 px at this font size, so the cut is
    // certain to happen.
    const QString longText = QString(QStringLiteral("Ctrl+Shift+Alt+F12 ")).repeated(20);
    const QString cut = ElideTipText(longText, font, w);
    // A cut text reports the full limit as its width, even where the shortened string measures a
    // little less.
    EXPECT_EQ(w, 500);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    // With the ellipsis taken off, the rest must be an unchanged beginning of the original: the
    // cut is at the end, not in the middle.
    EXPECT_TRUE(longText.startsWith(cut.left(cut.size() - 1)));
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(cut), 500);
}

using KeyButtonsBuild = KeyButtonsFixture;

// The order is dials, hard keys, soft keys. HKey1 gets no button, yet HKey2 keeps index 2: the
// index is the key's place in the layout, not in the button list, and code that maps a button back
// to its key depends on that. The key-group key gets a button too, but a disabled one in a group
// of its own.
TEST_F(KeyButtonsBuild, OneButtonPerEligibleKeyInPageOrder)
{
    ZControlUI picture;
    sUITabletConfig config;
    config.SetShortkeyInfo(QStringLiteral("HKey1"), Func(0x40000000));      // no button
    config.SetShortkeyInfo(QStringLiteral("HKey2"), Func(0x20000000, 1));   // key-group key
    int wired = 0;
    KeyOptions options;
    // Counts the calls to show that the hook runs once for each key button and not for the hidden
    // empty option.
    options.wire = [&](ZOptionUI*) { ++wired; };
    const KeyButtons keys = CreateKeys(&picture, QStringLiteral("KB_X"), Layout(), config, options);

    struct Expect {
        QString name, key;
        int index;
        bool enabled;
        QString group;
    };
    const QString g = KeyGroup(&picture), gk = KeyGroupGroup(&picture);
    const std::vector<Expect> expected = {
        {"COptionUI_TabletKey_M", "MKey0", 0, true, g}, {"COptionUI_TabletKey_M", "MKey1", 1, true, g},
        {"COptionUI_TabletKey_H", "HKey0", 0, true, g}, {"COptionUI_TabletKey_H", "HKey2", 2, false, gk},
        {"COptionUI_TabletKey_H", "HKey3", 3, true, g}, {"COptionUI_TabletKey_H", "HKey4", 4, true, g},
        {"COptionUI_TabletKey_S", "SKey0", 0, true, g}, {"COptionUI_TabletKey_S", "SKey1", 1, true, g},
    };
    // Must stop the test on a mismatch, since the loop indexes the expected list by the button's
    // position.
    ASSERT_EQ(keys.buttons.size(), int(expected.size()));
    EXPECT_EQ(wired, int(expected.size()));
    for (int i = 0; i < keys.buttons.size(); ++i) {
        SCOPED_TRACE(i);
        ZOptionUI* b = keys.buttons[i];
        EXPECT_EQ(b->objectName(), expected[size_t(i)].name);
        EXPECT_EQ(b->m_strUserData, expected[size_t(i)].key);
        EXPECT_EQ(b->m_nUserData, expected[size_t(i)].index);
        EXPECT_EQ(b->isEnabled(), expected[size_t(i)].enabled);
        EXPECT_EQ(b->GetGroup(), expected[size_t(i)].group);
        EXPECT_EQ(b->parentWidget(), &picture);
        // The picture is never shown, so isVisible() would be false for each button; isHidden()
        // tells the button's own state.
        EXPECT_FALSE(b->isHidden());
    }
    ASSERT_TRUE(keys.empty);
    EXPECT_EQ(keys.empty->objectName(), "COptionUI_EmptyEKBtn");
    EXPECT_EQ(keys.empty->GetGroup(), g);
    EXPECT_TRUE(keys.empty->isHidden());
    EXPECT_EQ(keys.empty->size(), QSize(10, 10));
}

// The image's bands from top to bottom become the normal, hot and selected pictures, told apart
// here by red, green and blue. HKey0's 30 x 24 image gives three pictures of 30 x 8, and the
// button takes exactly that size.
TEST_F(KeyButtonsBuild, StatusImageCutIntoThreeStatesAndPlaced)
{
    ZControlUI picture;
    const KeyButtons keys = CreateKeys(&picture, QStringLiteral("KB_X"), Layout(), sUITabletConfig());
    auto find = [&](const QString& key) -> ZOptionUI* {
        for (ZOptionUI* b : keys.buttons)
            if (b->m_strUserData == key)
                return b;
        return nullptr;
    };
    struct Case {
        const char* key;
        QRect geometry;
    };
    const Case cases[] = {
        {"HKey0", {15, 26, 30, 8}},    // 30 x 24 image centred on (30, 30)
        {"HKey3", {16, 146, 31, 8}},   // 31 x 26: halves truncate
        {"MKey1", {210, 120, 40, 20}},
        {"SKey1", {100, 135, 10, 10}}, // second band of the strip (100..110, 100..180)
        {"HKey4", {30, 180, 0, 0}},    // missing image: nothing to see or click
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ZOptionUI* b = find(QLatin1String(c.key));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->geometry(), c.geometry);
        // A key without an image has an empty button at its centre and no state pictures to
        // sample, so only its geometry is compared.
        if (c.geometry.isEmpty())
            continue;
        EXPECT_EQ(Pixel(b->m_NormalImg), QColor(Qt::red).rgba());
        EXPECT_EQ(Pixel(b->m_HotImg), QColor(Qt::green).rgba());
        EXPECT_EQ(Pixel(b->m_SelectedImg), QColor(Qt::blue).rgba());
        EXPECT_EQ(b->m_NormalImg.m_pImg->size(), c.geometry.size());
    }
}

// Building again on the same picture replaces the earlier buttons, so pointers in the first result
// must not be used after the second call.
TEST_F(KeyButtonsBuild, KeyPadVariationsAndRebuild)
{
    ZControlUI picture;
    sUITabletConfig config;
    config.SetShortkeyInfo(QStringLiteral("HKey0"), Func(0x10000));   // next group: a button on key pads
    config.SetShortkeyInfo(QStringLiteral("HKey1"), Func(0x80000000));
    const KeyButtons first = CreateKeys(&picture, QStringLiteral("KB_X"), Layout(), config);
    // A QPointer turns null when its object is destroyed, so it can be tested after the rebuild
    // where a raw pointer would dangle. Deletion put off to the event loop would leave it set.
    QPointer<ZOptionUI> old = first.buttons.front();

    KeyOptions pad;
    pad.hardName = QStringLiteral("ZPlateShortcutPage_R73_COptionUI_TabletKey_H");
    pad.dialName = QStringLiteral("ZPlateShortcutPage_R73_COptionUI_TabletKey_M");
    // An empty name does not suppress the soft keys: they are still built, with an empty object
    // name, hence the entries that begin with a slash.
    pad.softName = QString();
    pad.emptyName = QStringLiteral("ZPlateShortcutPage_R73_COptionUI_EmptyEKBtn");
    // Replaces the default rule, so HKey0 with 0x10000 now gets a button, while HKey1 with
    // 0x80000000 still gets none.
    pad.noButton = HasNoButton_KeyPad;
    // Reverses only the dials, MKey1 before MKey0; each keeps its own layout index, and the other
    // keys stay in order.
    pad.dialsLastFirst = true;
    const KeyButtons keys = CreateKeys(&picture, QStringLiteral("KB_X"), Layout(), config, pad);

    EXPECT_TRUE(old.isNull());   // the first build's buttons are gone
    // The extra one is the empty option. An option left over from the first build would raise the
    // count.
    EXPECT_EQ(picture.findChildren<ZOptionUI*>().size(), keys.buttons.size() + 1);
    QStringList got;
    for (ZOptionUI* b : keys.buttons)
        got << b->objectName() + "/" + b->m_strUserData + "/" + QString::number(b->m_nUserData);
    EXPECT_EQ(got, QStringList({"ZPlateShortcutPage_R73_COptionUI_TabletKey_M/MKey1/1",
                                "ZPlateShortcutPage_R73_COptionUI_TabletKey_M/MKey0/0",
                                "ZPlateShortcutPage_R73_COptionUI_TabletKey_H/HKey0/0",
                                "ZPlateShortcutPage_R73_COptionUI_TabletKey_H/HKey2/2",
                                "ZPlateShortcutPage_R73_COptionUI_TabletKey_H/HKey3/3",
                                "ZPlateShortcutPage_R73_COptionUI_TabletKey_H/HKey4/4", "/SKey0/0", "/SKey1/1"}));
    EXPECT_EQ(keys.empty->objectName(), "ZPlateShortcutPage_R73_COptionUI_EmptyEKBtn");
}

// The hidden empty option shares the keys' group, so selecting it is how the page ends up with no
// key selected.
TEST_F(KeyButtonsBuild, EmptyOptionDeselectsTheKeys)
{
    ZControlUI picture;
    const KeyButtons keys = CreateKeys(&picture, QStringLiteral("KB_X"), Layout(), sUITabletConfig());
    ZOptionUI* key = keys.buttons.front();
    key->Selected(true, false);
    // Confirms that a key was selected to begin with; otherwise the final loop would pass without
    // proving anything.
    ASSERT_TRUE(key->IsSelected());
    keys.empty->Selected(true, true);
    for (ZOptionUI* b : keys.buttons)
        EXPECT_FALSE(b->IsSelected()) << b->m_strUserData.toStdString();
}

// The key's position is translated from the picture to the page before the tip is placed, and the
// tip's width is the text's width plus 30. Hiding the tip also drops its key, so a hidden tip
// refers to none.
TEST_F(KeyButtonsBuild, TipShowsBesideTheKeyAndForgetsIt)
{
    QWidget page;
    page.resize(400, 300);
    auto* picture = new ZControlUI(&page);
    picture->setGeometry(40, 0, 300, 200);
    const KeyButtons keys = CreateKeys(picture, QStringLiteral("KB_X"), Layout(), sUITabletConfig());
    KeyTip tip = BuildKeyTip(&page);
    ASSERT_TRUE(tip.Exists());
    EXPECT_TRUE(tip.tab->isHidden());
    EXPECT_EQ(tip.tab->size(), QSize(300, 28));
    EXPECT_EQ(tip.label->m_rcTextInset.bottom, 3);
    // The style's last value replaces the default bottom inset of 3.
    EXPECT_EQ(BuildKeyTip(&page, TipStyle{20, 5, 0}).label->m_rcTextInset.bottom, 0);

    ZOptionUI* hkey0 = keys.buttons[2];   // at (15, 26) in the picture: (55, 26) in the page
    ShowKeyTip(tip, &page, hkey0, QStringLiteral("Ctrl+C"));
    // The font lookup may give null; the label's own font is then used for the expected width.
    const QFont* font = ZFontMng::Font(4);
    const int w = QFontMetrics(font ? *font : tip.label->font()).horizontalAdvance(QStringLiteral("Ctrl+C"));
    EXPECT_EQ(tip.label->m_strText, "Ctrl+C");
    EXPECT_EQ(tip.tab->width(), w + 30);
    EXPECT_EQ(tip.label->width(), w + 30);
    EXPECT_EQ(tip.tab->pos(), QPoint(55 + 30 + 20, 26 + (8 - 28) / 2));
    EXPECT_FALSE(tip.tab->isHidden());
    EXPECT_EQ(tip.key.data(), hkey0);

    ZOptionUI* dial = keys.buttons[0];    // at (250, 40) in the page: no room on the right
    // These 570 characters are cut to 500 px, which makes the tip 500 + 30 = 530 wide. On the
    // right it would start at 310 and pass the page's width of 400, so it goes left to 250 - 530 -
    // 5 = -285, partly outside the page.
    ShowKeyTip(tip, &page, dial, QString(QStringLiteral("Scroll up and down ")).repeated(30));
    EXPECT_EQ(tip.tab->width(), 530);
    EXPECT_EQ(tip.tab->pos(), QPoint(250 - 530 - 5, 40 + (20 - 28) / 2));

    tip.Hide();
    EXPECT_TRUE(tip.tab->isHidden());
    EXPECT_TRUE(tip.key.isNull());
}

// ---- repair of a missing configuration ----

class KeyButtonsRepair : public KeyButtonsFixture {
protected:
    // Only the type is filled in; an empty type stands for having no current device.
    static sTabletInfo Device(const QString& type)
    {
        sTabletInfo info;
        info.sDevType = type;
        return info;
    }
};

TEST_F(KeyButtonsRepair, AddsOnlyTheMissingFactoryEntryOnce)
{
    // CUS_B has factory settings; the store holds CUS_A's edited entry only.
    IEKeySetting::Root()["CUS_A"] = Json::Value(Json::objectValue);
    IEKeySetting::Root()["CUS_A"]["TabFuncOpts"] = 7;
    IEKeySetting::Root()["CUS_A"]["Edited"] = true;
    DevInterface::SetCurTabletInfo(Device(QStringLiteral("CUS_B")));
    // Drops commands queued earlier, so that the messages counted below come from the repair
    // alone.
    ZCmd::DropPending();
    BusLog bus;

    EXPECT_TRUE(RepairCurrentConfig());
    Deliver();
    // A const copy is read because jsoncpp's operator[] on a non-const value inserts a missing
    // member as null, which would change the store under test.
    const Json::Value root = IEKeySetting::Root();
    EXPECT_TRUE(root["CUS_A"]["Edited"].asBool());      // no wipe of other devices
    EXPECT_EQ(root["CUS_A"]["TabFuncOpts"].asInt(), 7);
    EXPECT_EQ(root["CUS_B"]["TabFuncOpts"].asInt(), 3); // its factory entry
    // Stops the test when the count is wrong, because the next check dereferences the last
    // message. The tag in that message lets a receiver recognise who sent it.
    ASSERT_EQ(bus.Count(ZMsg::DevConfigChanged), 1);
    EXPECT_EQ(bus.Last(ZMsg::DevConfigChanged)->param.vParam, Json::Value(kSelfTag));

    // Readable now: nothing more to do, nothing posted.
    EXPECT_TRUE(RepairCurrentConfig());
    Deliver();
    EXPECT_EQ(bus.Count(ZMsg::DevConfigChanged), 1);
}

// The result says whether the current configuration is readable, not whether anything was
// repaired: it is false for the three types that cannot be helped and true for the one that needs
// no help.
TEST_F(KeyButtonsRepair, NothingToRepairChangesNothing)
{
    struct Case {
        const char* what;
        QString type;
        bool readable;
    };
    const Case cases[] = {
        {"no current device", QString(), false},
        {"type without factory settings", QStringLiteral("CUS_C"), false},
        {"type without a layout", QStringLiteral("CUS_Z"), false},
        {"readable configuration", QStringLiteral("CUS_A"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is static and outlives each row, so it is reset to a single CUS_A entry before
        // every call.
        IEKeySetting::Root() = Json::Value(Json::objectValue);
        IEKeySetting::Root()["CUS_A"]["TabFuncOpts"] = 5;
        DevInterface::SetCurTabletInfo(Device(c.type));
        ZCmd::DropPending();
        BusLog bus;
        EXPECT_EQ(RepairCurrentConfig(), c.readable);
        // Delivery comes before the count, since a message still in the queue would otherwise go
        // unnoticed.
        Deliver();
        // No device entry added or replaced.
        EXPECT_EQ(IEKeySetting::Root().getMemberNames(), std::vector<std::string>{"CUS_A"});
        EXPECT_EQ(IEKeySetting::Root()["CUS_A"]["TabFuncOpts"].asInt(), 5);
        EXPECT_EQ(bus.Count(ZMsg::DevConfigChanged), 0);
    }
}
