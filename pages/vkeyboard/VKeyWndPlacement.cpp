/*
 * Places a floating window by first choosing a screen, then a side of the cursor, and finally
 * clamping to the edges. ScreenGeometries supplies the rectangles that MakePos hands to
 * ScreenUnder, while KeepInside clamps to bounds given by the caller.
 */
#include "pages/vkeyboard/VKeyWndPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace VKeyWndPlacement {

std::vector<QRect> ScreenGeometries()
{
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->geometry());
    return screens;
}

QRect ScreenUnder(const std::vector<QRect>& screens, QPoint p)
{
    for (const QRect& screen : screens)
        if (screen.contains(p))
            return screen;
    return screens.empty() ? QRect() : screens.back();
}

QPoint MakePos(QPoint cursor, QSize size, const std::vector<QRect>& screens)
{
    const QRect screen = ScreenUnder(screens, cursor);
    const int w = size.width();
    const int h = size.height();
    // Beside what was clicked, not over it: right of the cursor, else left.
    constexpr int gap = 32;
    int x = cursor.x() + gap;
    // Goes left only if the window fits there. On a screen spanning 0 to 1919, a cursor at 1800
    // and width 400 give 2232 on the right, so x becomes 1368.
    if (x + w > screen.right() && cursor.x() - gap - w >= screen.left())
        x = cursor.x() - gap - w;
    x = std::max(x, screen.left());
    int y = std::max(cursor.y() - h / 2, screen.top());
    if (x + w > screen.right())
        x = screen.right() - w;
    if (y + h > screen.bottom())
        y = screen.bottom() - h;
    return QPoint(x, y);
}

QPoint KeepInside(QPoint topLeft, QSize content, const ZQX::RECT& bounds)
{
    // The upper limit is applied last, so it wins when the content is too large.
    const int x = std::min(std::max(topLeft.x(), bounds.left), bounds.right - content.width());
    const int y = std::min(std::max(topLeft.y(), bounds.top), bounds.bottom - content.height());
    return QPoint(x, y);
}

} // namespace VKeyWndPlacement
