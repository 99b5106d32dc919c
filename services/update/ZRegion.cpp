/*
 * Derives a region code from the locale name and looks up region names in a shared JSON table.
 * Both paths reduce their code with LastPart, so "zh_CN" and "zh-CN" end as "CN". Name lookups
 * give empty texts until InitRegion has stored an array; the table has no lock, so fill it before
 * other threads read it.
 */
#include "services/update/ZRegion.h"

#include "common/base/ZJsonRead.h"
#include "common/text/ZStrCoding.h"

#include <QFile>
#include <QLocale>

Json::Value ZRegion::m_vRegion;

namespace {

// Upper case, then the part after the last "-" (the whole text without one).
QString LastPart(QString text)
{
    text = text.toUpper();
    const int dash = text.lastIndexOf(QLatin1Char('-'));
    return dash >= 0 ? text.mid(dash + 1) : text;
}

QString NameOf(const QString& code, const char* key)
{
    const QString wanted = LastPart(code);
    QString result;
    if (!ZRegion::m_vRegion.isArray())
        return result;
    // The scan runs on after a match, so of two entries with the same code the later one wins.
    for (const Json::Value& entry : ZRegion::m_vRegion)
        if (ZJson::String(entry, "ab").toUpper() == wanted)
            result = ZJson::String(entry, key);
    return result;
}

} // namespace

QString ZRegion::GetCurrentRegionCode()
{
    return RegionOf(QLocale().name());
}

QString ZRegion::RegionOf(QString localeName)
{
    // Locale names use "_" where LastPart looks for "-".
    return LastPart(localeName.replace(QLatin1Char('_'), QLatin1Char('-')));
}

void ZRegion::InitRegion(QString path, QString)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    Json::Value table;
    ZStrCoding::ParseJson(text.constData(), text.constData() + text.size(), table);
    m_vRegion = table;
}

void ZRegion::InitRegion(Json::Value& table)
{
    m_vRegion = table;
}

QString ZRegion::RegionCodeToChineseName(QString code)
{
    return NameOf(code, "region");
}

QString ZRegion::RegionCodeToEnglishName(QString code)
{
    return NameOf(code, "EnglishName");
}
