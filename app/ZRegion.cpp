/*
 * Cuts a locale name after its last separator: "zh_Hans_CN" gives "CN", a name without one stays
 * whole.
 */
#include "app/ZRegion.h"

#include <QLocale>

QString ZRegion::GetCurrentRegionCode() { return RegionOf(QLocale().name()); }

QString ZRegion::RegionOf(QString localeName)
{
    localeName.replace(QLatin1Char('_'), QLatin1Char('-'));
    return localeName.mid(localeName.lastIndexOf(QLatin1Char('-')) + 1).toUpper();
}
