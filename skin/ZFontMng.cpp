/*
 * Builds the shared font table on the first Font call and returns pointers into it.
 */
#include "skin/ZFontMng.h"

#include <array>

QFont* ZFontMng::Font(int id)
{
    // Built once, kept for the whole run.
    static const std::array<QFont*, 60> fonts = [] {
        std::array<QFont*, 60> table{};
        for (int i = 0; i < 60; ++i) {
            const bool bold = i >= 30;
            // Id 4 gives 14 px normal and id 34 gives 34 - 20 = 14 px bold, as bold sizes start
            // again at 10.
            table[i] = CreateQFont(Family(), bold ? i - 20 : i + 10, bold ? QFont::Bold : QFont::Normal, false);
        }
        return table;
    }();
    return fonts[id >= 0 && id < 60 ? id : kFallbackId];
}

QFont* ZFontMng::CreateQFont(const QString& family, int pixelSize, int weight, bool italic)
{
    auto* font = new QFont(family);
    font->setPixelSize(pixelSize);
    font->setWeight(weight);
    font->setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    return font;
}
