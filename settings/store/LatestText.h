// Whole texts of the application's own files ("Setting.json", "pen.json",
// "vk.js"), taken on the thread that changed them and written later by
// another (the store's thread, StoreSaver). Per file the newest text asked
// is the one written: queued writes of a file collapse to it, a text is
// never written after a newer one landed, and one that did not land (a full
// disk) waits until the next write of the file or WriteAll carries it.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace LatestText {

// Writes a text whole; true once it landed (false: the user was told).
using Writer = std::function<bool(const QString& path, const QByteArray& text)>;

// Takes `text` as the newest of `path`, to be written with `write`.
void Ask(const QString& path, const QByteArray& text, Writer write);
// Writes the newest text of `path` that has not landed, when there is one;
// true when none waits after it.
bool Write(const QString& path);
// Writes what waits of every file.
void WriteAll();
// The same on the store's thread after the work asked before (StoreSaver),
// as the program ends.
void WriteAllAtTheEnd();
// Whether a text of `path` waits to be written.
bool Waits(const QString& path);

// A text of `path` that lands by another road (staged with another file):
// its number, taken when the text is, then Landed once it landed. The texts
// of `path` asked before it are not written after it.
quint64 Take();
void Landed(const QString& path, quint64 number);

} // namespace LatestText
