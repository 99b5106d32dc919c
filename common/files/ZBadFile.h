// Copies aside of files the programs rewrite: the text of a file that could
// not be read whole is kept beside it before anything is written over it,
// so that what the user had is never silently lost.
//
// Copies are numbered: "<file>.bad", then "<file>.bad.2", "<file>.bad.3"...
// A new copy never replaces an earlier one, nor is it written through a link
// or into a folder of that name: a name that is taken is passed over. The
// newest kKept copies of a file are kept; a copy of the same text as one
// already kept is not made twice. Both programs keep copies this one way.
// A copy is written to a temporary file of its own first (ZOwnNames), which
// is named and removed through the folder's descriptor; what a killed copy
// left goes with the next copy of that file, or its next save.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ZBadFile {

// How many copies of one file stay; making one more removes the oldest.
constexpr int kKept = 10;

// The name of copy `n` (1 the first): "<path>.bad", "<path>.bad.<n>".
QString PathOf(const QString& path, int n = 1);
// The copies of `path` there are (regular files), oldest first.
QStringList CopiesOf(const QString& path);

// Keeps `bytes`, the text as it was read, as a new copy of `path` and logs it
// with `why`; the file itself is left as it is. An earlier copy holding the
// same text is taken instead. True with the copy's path in `copy` (when
// given); false, with a log line, when no copy could be written whole.
bool KeepAside(const QString& path, const QByteArray& bytes, const QString& why, QString* copy = nullptr);
// The same with the file's content as it is now; false when it cannot be read.
bool KeepAside(const QString& path, const QString& why, QString* copy = nullptr);

} // namespace ZBadFile
