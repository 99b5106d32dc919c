/*
 * Finds the measures for drawing a keyboard in two constant tables, one by size step and one by
 * size step and layout. The result is filled in two stages, so a keyboard of unknown layout still
 * gets the measures of its size. The overload for a device and GUID asks the store for the
 * keyboard first, which registers a device the store does not know.
 */
#include "settings/vkeyboard/sButtonLayoutInfo.h"

#include "settings/vkeyboard/ZVKeyboardMng.h"

namespace {

// The rows of kSizes are filled by position: a field moved or added here needs the same change in
// each row.
struct SizeRow {
    int keyFont, keyWidth, keyHeight, barHeight, titleFont, cornerRadius, titleInset, barInset, buttonMargin;
};

// Filled by position too, with the band width last.
struct LayoutRow {
    int columns, hSpacing, vSpacing, width, height, band;
};

// Rows by size step 1 .. 5.
const SizeRow kSizes[5] = {
    { 2, 72, 36, 28, 32, 8, 12, 5, 5 },
    { 4, 86, 44, 32, 34, 8, 14, 6, 6 },
    { 10, 122, 60, 48, 40, 12, 20, 10, 10 },
    { 16, 160, 80, 62, 46, 20, 26, 13, 13 },
    { 22, 194, 96, 76, 52, 24, 32, 15, 15 },
};

// [size step][layout]; the ring uses only the window size and band, the
// others keep the base band width (10).
const LayoutRow kLayouts[5][4] = {
    { { 1, 10, 10, 360, 360, 106 }, { 4, 10, 10, 364, 350, 10 }, { 2, 12, 20, 196, 316, 10 }, { 4, 12, 20, 364, 158, 10 } },
    { { 1, 10, 10, 460, 460, 136 }, { 4, 15, 10, 428, 392, 10 }, { 2, 12, 23, 232, 373, 10 }, { 4, 12, 23, 428, 171, 10 } },
    { { 1, 10, 10, 620, 620, 183 }, { 4, 20, 15, 628, 530, 10 }, { 2, 20, 35, 332, 534, 10 }, { 4, 24, 34, 628, 249, 10 } },
    { { 1, 10, 10, 800, 800, 235 }, { 4, 25, 20, 800, 693, 10 }, { 2, 24, 44, 432, 695, 10 }, { 4, 24, 44, 800, 324, 10 } },
    { { 1, 10, 10, 980, 980, 288 }, { 4, 32, 30, 984, 857, 10 }, { 2, 32, 56, 532, 857, 10 }, { 4, 32, 56, 984, 401, 10 } },
};

} // namespace

sButtonLayoutInfo GetButtonLayoutInfo(const ZVKeyboard* kb)
{
    sButtonLayoutInfo info;
    // Also the way out for a GUID the store does not find: the result keeps its initial values.
    if (!kb)
        return info;
    info.Size = kb->Size;
    info.KeyCount = kb->GetKeyCount();
    // Sizes 1 to 5 map to rows 0 to 4, and any other size to row 0: size 3 gives row 2 with a key
    // width of 122, sizes 0 and 7 give 72. The Size reported above stays as stored.
    const int step = (kb->Size >= 2 && kb->Size <= 5) ? kb->Size - 1 : 0;
    const SizeRow& s = kSizes[step];
    info.KeyFont = s.keyFont;
    info.KeyWidth = s.keyWidth;
    info.KeyHeight = s.keyHeight;
    info.BarHeight = s.barHeight;
    info.TitleFont = s.titleFont;
    info.CornerRadius = s.cornerRadius;
    info.TitleInset = s.titleInset;
    info.BarInset = s.barInset;
    info.ButtonMargin = s.buttonMargin;
    const int layout = kb->GetLayout();
    // Must stand before the lookup, as each row of kLayouts has just four entries, in the order of
    // the layout numbers.
    if (layout < 0 || layout > 3)
        return info;
    // Size 3 with the rectangle layout reads [2][1]: 4 columns in a window of 628 by 530.
    const LayoutRow& l = kLayouts[step][layout];
    info.Columns = l.columns;
    info.HSpacing = l.hSpacing;
    info.VSpacing = l.vSpacing;
    info.WndWidth = l.width;
    info.WndHeight = l.height;
    info.BandWidth = l.band;
    return info;
}

sButtonLayoutInfo GetButtonLayoutInfo(QString rd, QString guid)
{
    return GetButtonLayoutInfo(ZVKeyboardMng::FindVKeyboard(rd, guid));
}
