// Small builders the pages share: skin images by entry name and text labels.
#pragma once

#include "skin/ZButton.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace ZPageParts {

// The skin image of that entry name; a null image when the archive has none.
QImage SkinImage(const QString& name);
// Sets a state image of `control` from the skin archive, placed by `prop`.
void SetNormal(sProperty_UI& control, const QString& name, const QString& prop = QString());
void SetHot(sProperty_UI& control, const QString& name, const QString& prop = QString());
void SetHotBK(sProperty_UI& control, const QString& name, const QString& prop = QString());
void SetSelected(sProperty_UI& control, const QString& name, const QString& prop = QString());
// A colour of the skin's colour table by name; transparent when the skin has none.
QColor SkinColor(const char* name);
// Label with left, vertically centred text.
ZLabelUI* LeftLabel(const QString& name, const QString& text, unsigned colour, int font, int width, int height);
// Width of the translated text in the font of that id.
int TextWidth(const QString& text, int font);
// Text of a dormant-time choice (0 none .. 5 two hours); others read as 1.
QString DormantText(int value);

} // namespace ZPageParts

// One layout size adapted to small screens.
int g_Param(int value);
