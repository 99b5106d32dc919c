/*
 * Pins the full geometry record that GetButtonLayoutInfo returns for a keyboard, given its size
 * step and layout. The table test creates a keyboard in the ZVKeyboardMng store, sets its Size in
 * place, asks for the record by device and guid, and compares it flattened to a plain list of
 * ints. The second test covers lookups that find no keyboard. The store is reached through static
 * calls, so each test ends with Release, after its last use of the store.
 */
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "settings/vkeyboard/sButtonLayoutInfo.h"

#include <gtest/gtest.h>

namespace {

// Every field in declaration order, for whole-record comparison.
std::vector<int> Fields(const sButtonLayoutInfo& i)
{
    // The order here is the order of the numbers in the expected lists, 17 in all. A field added
    // to the record is not compared until it is added here and to each list.
    return { i.Size, i.KeyFont, i.KeyCount, i.Columns, i.HSpacing, i.VSpacing, i.KeyWidth, i.KeyHeight,
             i.WndWidth, i.WndHeight, i.BandWidth, i.BarHeight, i.TitleFont, i.CornerRadius, i.TitleInset,
             i.BarInset, i.ButtonMargin };
}

// The inputs of one case and the record they must give, in the order of Fields. The size may lie
// outside the steps 1 to 5, which the fallback rows use.
struct Row {
    int size, layout;
    std::vector<int> expected;
};

TEST(ButtonLayout, TableBySizeAndLayout)
{
    // size, font, keys, columns, h, v, key w x h, window w x h, band, bar, title, radius, insets, margin
    const std::vector<Row> rows = {
        { 1, 0, { 1, 2, 4, 1, 10, 10, 72, 36, 360, 360, 106, 28, 32, 8, 12, 5, 5 } },
        { 1, 1, { 1, 2, 24, 4, 10, 10, 72, 36, 364, 350, 10, 28, 32, 8, 12, 5, 5 } },
        { 1, 2, { 1, 2, 10, 2, 12, 20, 72, 36, 196, 316, 10, 28, 32, 8, 12, 5, 5 } },
        { 1, 3, { 1, 2, 8, 4, 12, 20, 72, 36, 364, 158, 10, 28, 32, 8, 12, 5, 5 } },
        { 2, 0, { 2, 4, 4, 1, 10, 10, 86, 44, 460, 460, 136, 32, 34, 8, 14, 6, 6 } },
        { 2, 1, { 2, 4, 24, 4, 15, 10, 86, 44, 428, 392, 10, 32, 34, 8, 14, 6, 6 } },
        { 2, 2, { 2, 4, 10, 2, 12, 23, 86, 44, 232, 373, 10, 32, 34, 8, 14, 6, 6 } },
        { 2, 3, { 2, 4, 8, 4, 12, 23, 86, 44, 428, 171, 10, 32, 34, 8, 14, 6, 6 } },
        { 3, 0, { 3, 10, 4, 1, 10, 10, 122, 60, 620, 620, 183, 48, 40, 12, 20, 10, 10 } },
        { 3, 1, { 3, 10, 24, 4, 20, 15, 122, 60, 628, 530, 10, 48, 40, 12, 20, 10, 10 } },
        { 3, 2, { 3, 10, 10, 2, 20, 35, 122, 60, 332, 534, 10, 48, 40, 12, 20, 10, 10 } },
        { 3, 3, { 3, 10, 8, 4, 24, 34, 122, 60, 628, 249, 10, 48, 40, 12, 20, 10, 10 } },
        { 4, 0, { 4, 16, 4, 1, 10, 10, 160, 80, 800, 800, 235, 62, 46, 20, 26, 13, 13 } },
        { 4, 1, { 4, 16, 24, 4, 25, 20, 160, 80, 800, 693, 10, 62, 46, 20, 26, 13, 13 } },
        { 4, 2, { 4, 16, 10, 2, 24, 44, 160, 80, 432, 695, 10, 62, 46, 20, 26, 13, 13 } },
        { 4, 3, { 4, 16, 8, 4, 24, 44, 160, 80, 800, 324, 10, 62, 46, 20, 26, 13, 13 } },
        { 5, 0, { 5, 22, 4, 1, 10, 10, 194, 96, 980, 980, 288, 76, 52, 24, 32, 15, 15 } },
        { 5, 1, { 5, 22, 24, 4, 32, 30, 194, 96, 984, 857, 10, 76, 52, 24, 32, 15, 15 } },
        { 5, 2, { 5, 22, 10, 2, 32, 56, 194, 96, 532, 857, 10, 76, 52, 24, 32, 15, 15 } },
        { 5, 3, { 5, 22, 8, 4, 32, 56, 194, 96, 984, 401, 10, 76, 52, 24, 32, 15, 15 } },
        // A new keyboard (Size 0) and any other step take the first row but keep their Size.
        { 0, 2, { 0, 2, 10, 2, 12, 20, 72, 36, 196, 316, 10, 28, 32, 8, 12, 5, 5 } },
        { 7, 0, { 7, 2, 4, 1, 10, 10, 72, 36, 360, 360, 106, 28, 32, 8, 12, 5, 5 } },
        { -1, 1, { -1, 2, 24, 4, 10, 10, 72, 36, 364, 350, 10, 28, 32, 8, 12, 5, 5 } },
        // An unknown layout keeps the base columns, spacings, window and band.
        { 3, 9, { 3, 10, 0, 1, 10, 10, 122, 60, 500, 400, 10, 48, 40, 12, 20, 10, 10 } },
    };
    // The rows share one device, so its list grows with each row; the guid keeps each lookup on
    // the row's own keyboard.
    const QString dev = QStringLiteral("GEOMETRY");
    for (const Row& r : rows) {
        const QString guid = ZVKeyboardMng::CreateVKeyboard(dev, r.layout);
        // A created keyboard starts with Size 0, so the step is written through the pointer the
        // store returns. The lookup by guid below then sees it, as both reach the same stored
        // object.
        ZVKeyboardMng::FindVKeyboard(dev, guid)->Size = r.size;
        // The message names the failing row as size/layout, such as 3/1.
        EXPECT_EQ(Fields(GetButtonLayoutInfo(dev, guid)), r.expected) << r.size << "/" << r.layout;
    }
    ZVKeyboardMng::Release();
}

// Both a guid that was never created and a null pointer must give the same record.
TEST(ButtonLayout, UnknownKeyboardGivesTheBaseRecord)
{
    // Not the row of size 1: the key is 100 x 40 instead of 72 x 36, and the count is 1. An
    // unknown layout differs again, with a count of 0 and the key size of its step.
    const std::vector<int> base = { 1, 2, 1, 1, 10, 10, 100, 40, 500, 400, 10, 28, 32, 8, 12, 5, 5 };
    EXPECT_EQ(Fields(GetButtonLayoutInfo(QStringLiteral("GEOMETRY"), QStringLiteral("{none}"))), base);
    EXPECT_EQ(Fields(GetButtonLayoutInfo(nullptr)), base);
    ZVKeyboardMng::Release();
}

} // namespace
