// A file the programs rewrite that could not be read whole is kept as
// "<file>.bad" (one copy, the newest) before anything is written over it,
// so that the next save never silently drops what the user had.
#pragma once

#include <QByteArray>
#include <QString>

namespace ZBadFile {

// "<path>.bad".
QString PathOf(const QString& path);
// Writes `bytes`, the text as it was read, to "<path>.bad" atomically and
// logs it with `why`; the file itself is left as it is. False, with a log
// line, when the copy could not be written.
bool KeepAside(const QString& path, const QByteArray& bytes, const QString& why);
// The same with the file's content as it is now; false when it cannot be read.
bool KeepAside(const QString& path, const QString& why);

} // namespace ZBadFile
