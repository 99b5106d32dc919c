// The skin's sixty fonts by id: 0..29 are 10..39 px normal, 30..59 the same
// sizes bold; any other id gives font 4.
#pragma once

#include <QFont>
#include <QString>

class ZFontMng {
public:
    static constexpr int kFallbackId = 4;
    // Shared font; never delete it.
    static QFont* Font(int id);
    // New font owned by the caller.
    static QFont* CreateQFont(const QString& family, int pixelSize, int weight, bool italic);
    static QString Family() { return QStringLiteral("Microsoft YaHei"); }
};
