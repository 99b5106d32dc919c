#include "app/shell/ZQtTranslation.h"

#include "common/text/ZTextConvert.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace ZQtTranslation {

bool Load(const QString& lang)
{
    static std::unique_ptr<QTranslator> loaded;
    if (loaded) {
        QCoreApplication::removeTranslator(loaded.get());
        loaded.reset();
    }
    // A language without texts of ours reads English: Qt's texts too.
    const QString locale = ZTextConvert::QtLocaleName(lang);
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
