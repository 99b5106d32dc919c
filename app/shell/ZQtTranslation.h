// Qt's own texts (its file and message dialogs) in the program's language.
#pragma once

#include <QString>

namespace ZQtTranslation {

// Qt's name of the locale of one of our languages ("CN" is "zh_CN"); empty
// for English, Qt's own language, and for a name we do not know.
QString LocaleOf(const QString& lang);
// Puts Qt's texts of the language in place of those loaded before; false
// when it has none to load (English, a language our texts file lacks, or
// Qt's translations not installed).
bool Load(const QString& lang);

} // namespace ZQtTranslation
