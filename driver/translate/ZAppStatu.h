// Pen or eraser per application: the brush the pen posts as. Shared by every
// tablet's read thread, so guarded.
#pragma once

#include <QString>

namespace Drv {

class ZAppStatu {
public:
    ZAppStatu() = delete;
    enum { kPen = 1, kEraser = 2 };

    static int GetBrush(const QString& dev, const QString& app);
    // The same for an application known to have its own settings or not.
    static int GetBrushOf(const QString& app, bool ownSettings);
    static void SwitchBrush(const QString& app, bool ownSettings);
    static void SetEraser(const QString& app, bool ownSettings, bool eraser);
    // Forgets every entry (tests).
    static void Clear();
};

} // namespace Drv
