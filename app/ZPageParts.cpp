/*
 * Small helpers for building pages, which turn skin names, colour names and font numbers into the
 * images, colours and fonts that controls take. The image setters all load through SkinImage and
 * differ only in the control state they fill, with the property name passed on unchanged.
 */
#include "app/ZPageParts.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/text/ZTextConvert.h"
#include "skin/ZFontMng.h"

#include <QFontMetrics>

namespace ZPageParts {

QImage SkinImage(const QString& name) { return ZResLoader::GetImg(name); }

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
    // The converted text is measured, not the source string, as the two can differ in length. An
    // unknown font gives width 0.
    const QFont* f = ZFontMng::Font(font);
    return f ? QFontMetrics(*f).horizontalAdvance(ZTextConvert::Text(text)) : 0;
}

} // namespace ZPageParts
