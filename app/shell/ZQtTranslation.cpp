#include "app/shell/ZQtTranslation.h"

#include "common/text/ZTextConvert.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace ZQtTranslation {

QString LocaleOf(const QString& lang)
{
    static const std::pair<const char*, const char*> kLocales[] = {
        {"CN", "zh_CN"},     {"TCN", "zh_TW"},    {"Korean", "ko"},  {"Japan", "ja"},   {"German", "de"},
        {"French", "fr"},    {"Russian", "ru"},   {"Polish", "pl"},  {"Dutch", "nl"},   {"Italian", "it"},
        {"Spaish", "es"},    {"Portu", "pt"},     {"Arabic", "ar"},  {"Swedish", "sv"},
    };
    for (const auto& entry : kLocales)
        if (lang == QLatin1String(entry.first))
            return QString::fromLatin1(entry.second);
    return QString();
}

bool Load(const QString& lang)
{
    static std::unique_ptr<QTranslator> loaded;
    if (loaded) {
        QCoreApplication::removeTranslator(loaded.get());
        loaded.reset();
    }
    // A language without texts of ours reads English: Qt's texts too.
    const QString locale = ZTextConvert::HasTexts(lang) ? LocaleOf(lang) : QString();
    if (locale.isEmpty() || !QCoreApplication::instance())
        return false;
    // "qt_<locale>" gathers the catalogues of Qt's modules.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qt_") + locale, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    loaded = std::move(translator);
    return true;
}

} // namespace ZQtTranslation
