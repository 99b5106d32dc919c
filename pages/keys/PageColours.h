// Colours the key and virtual keyboard pages paint with.
#pragma once

#include "common/res/ZColorCfg.h"

#include <QColor>

namespace PageColours {

// The colour of a skin number, 0xAARRGGBB.
inline QColor Argb(unsigned colour) { return QColor::fromRgba(colour); }
// The background of a page's panels.
inline QColor PanelColour() { return Argb(ZColorCfg::dwColor_ParagraphBK); }
// The background of a choice under the mouse.
inline QColor HoverColour() { return Argb(ZColorCfg::dwColor_SwitchOptHotBK); }

} // namespace PageColours
