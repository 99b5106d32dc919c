/*
 * Gives pages their skin images, colours, labels and texts, looked up by name or id, and shrinks a
 * few layout sizes for small screens. Nothing is kept between calls: g_Param reads the primary
 * screen anew each time, so its result can change with the screen.
 */
#include "model/ZPageParts.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/text/ZTextConvert.h"
#include "skin/ZFontMng.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace ZPageParts {

QImage SkinImage(const QString& name) { return ZResLoader::GetImg(name); }

// fromRgba keeps the alpha of the table's value; the QColor constructor that takes a QRgb would
// drop it.
QColor SkinColor(const char* name) { return QColor::fromRgba(ZColorCfg::GetColor(QString::fromLatin1(name))); }

void SetNormal(sProperty_UI& c, const QString& name, const QString& prop) { c.SetNormalImage(SkinImage(name), prop); }
void SetHot(sProperty_UI& c, const QString& name, const QString& prop) { c.SetHotImage(SkinImage(name), prop); }
void SetHotBK(sProperty_UI& c, const QString& name, const QString& prop) { c.SetHotBKImage(SkinImage(name), prop); }
void SetSelected(sProperty_UI& c, const QString& name, const QString& prop)
{
    c.SetSelectedImage(SkinImage(name), prop);
}

ZLabelUI* LeftLabel(const QString& name, const QString& text, unsigned colour, int font, int width, int height)
{
    ZLabelUI* label = ZLabelUI::Create(name, text, colour, font, width, height);
    label->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

int TextWidth(const QString& text, int font)
{
    const QFont* f = ZFontMng::Font(font);
    // Measures what ZTextConvert::Text returns, not the text passed in; without a font the width
    // is 0.
    return f ? QFontMetrics(*f).horizontalAdvance(ZTextConvert::Text(text)) : 0;
}

QString DormantText(int value)
{
    static const char* const kTexts[] = {"无", "15mins", "30mins", "1hr", "1.5hr", "2hr"};
    return QString::fromUtf8(value >= 0 && value <= 5 ? kTexts[value] : kTexts[1]);
}

} // namespace ZPageParts

int g_Param(int value)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return value;
    const QRect area = screen->availableGeometry();
    // Both sides must be large enough. On a 1366 x 600 area 48 and 52 become 30, 64 becomes 40 and
    // 670 becomes 600 - 40 = 560.
    if (area.width() >= 1000 && area.height() >= 670)
        return value;
    switch (value) {
    case 48:
    case 52:
        return 30;
    case 64:
        return 40;
    case 670:
        return area.height() - 40;
    default:
        return value;
    }
}
