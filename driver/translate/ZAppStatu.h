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

    // One reader's copy of an application's brush, looked up again only
    // after a brush changed or for another application. Used by one thread.
    class Cache {
    public:
        int Of(const QString& app, bool ownSettings);

    private:
        QString m_app;
        bool m_own = false;
        quint64 m_changes = 0;   // the count of changes it was taken at; 0: none taken
        int m_brush = kPen;
    };
};

} // namespace Drv
