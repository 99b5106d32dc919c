// Device types of the express-key pads. The driver reports types in upper
// case ("PELLAN_V612"), the pages name them "Pellan_V612": every
// comparison goes through here and ignores case.
#pragma once

#include <QString>

namespace ZKeyPadTypes {

static const QString R73 = QStringLiteral("Pellan_V612");        // key pad with its own page
static const QString R73_B = QStringLiteral("Pellan_V65D");      // the same pad family
static const QString R79 = QStringLiteral("Pellan_V618");        // key pad with a display
static const QString R79_Display = QStringLiteral("Pellan_V604");

inline bool Is(const QString& devType, const QString& type)
{
    return devType.compare(type, Qt::CaseInsensitive) == 0;
}
inline bool IsR73(const QString& devType) { return Is(devType, R73) || Is(devType, R73_B); }
inline bool IsR79(const QString& devType) { return Is(devType, R79) || Is(devType, R79_Display); }
inline bool IsKeyPad(const QString& devType) { return IsR73(devType) || IsR79(devType); }

} // namespace ZKeyPadTypes
