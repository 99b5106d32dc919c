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
#include <memory>
#include <mutex>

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

// A text of `path` that lands by another road (staged with another file).
// While a Hold lives no other write of the file runs, so what lands between
// making such a text and its landing is that text alone: make the text
// (taking its number) and land it while holding it, then call Landed. The
// texts asked before the number are not written after it; those asked
// since are.
class Hold {
public:
    explicit Hold(const QString& path);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // The number of a text made now (on any thread).
    quint64 Take();
    void Landed(quint64 number);

private:
    QString m_path;
    std::shared_ptr<std::mutex> m_writing;
};

} // namespace LatestText
