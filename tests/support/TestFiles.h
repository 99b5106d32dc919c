// Files that tests write: the whole content at once, the folder made first.
#pragma once

#include <QByteArray>
#include <QString>

namespace TestHelper {

// The whole content of the file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);
// Writes `data` to `path` (replacing what was there); false when any of it
// could not be written.
bool WriteFile(const QString& path, const QByteArray& data);
// The same, and the owner may run it.
bool WriteExecutable(const QString& path, const QByteArray& content);

} // namespace TestHelper
