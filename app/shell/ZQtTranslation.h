// Qt's own texts (its file and message dialogs) in the program's language.
#pragma once

#include <QString>

namespace ZQtTranslation {

// Puts Qt's texts of the language in place of those loaded before; false
// when it has none to load (English, a language our texts file lacks, or
// Qt's translations not installed).
bool Load(const QString& lang);

} // namespace ZQtTranslation
