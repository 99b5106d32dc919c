// The files of the user's settings that the programs rewrite
// ("EKeySetting.dt", "vk.js", "Setting.json", "pen.json"): one rule, in both
// programs, for when such a file is damaged, when it may be written over and
// when a write of it has landed.
//
// A file holds nothing (missing, empty, blanks and zero bytes, or "null", what
// an empty store writes), or one whole object read strictly
// (ZGlobal::JsonObjectFromMemory: no comments, no name given twice), or it is
// damaged: text the next save would lose. A damaged file is never written
// over before a copy of it is kept aside (ZBadFile), and a file that cannot
// be read at all is never written over.
#pragma once

#include "common/files/ZFileNotice.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <json/json.h>
#include <memory>

namespace ZUserFile {

enum class State { Nothing, Whole, Damaged, Unreadable };

// An owner's own rule on top of the common one: false, with `why`, when a
// whole object does not fit what the owner reads (so that a save would cut it).
using Fits = std::function<bool(const Json::Value& value, QString* why)>;

struct sRead {
    State state = State::Nothing;
    QByteArray text;     // as read
    Json::Value value;   // the object, when whole (null when the text was known)
    QString why;         // what is wrong, when damaged or unreadable
    bool known = false;  // whole because it is the text the caller knew
};

// The rule, for a text and for a file. A text equal to `known`, one the
// caller read or wrote whole before, is whole without being read again.
sRead Judge(const QByteArray& text, const Fits& fits = {}, const QByteArray& known = QByteArray());
sRead Read(const QString& path, const Fits& fits = {}, const QByteArray& known = QByteArray());

// Whether `path` may be written over now. What it holds is read again
// (into `read`, when given): nothing or a whole text may be replaced; a
// damaged text only once a copy of it is kept aside (made now when there is
// none of that text); an unreadable file never. The user is told of a copy
// made now (the settings in use are then written over the file) and of a
// file that may not be written over.
bool MayReplace(const QString& path, const Fits& fits = {}, sRead* read = nullptr,
                const QByteArray& known = QByteArray());

// Tells the user that a damaged file was met while reading it: keeps its
// text aside (`copy` gets the copy's path, empty when none could be kept)
// and says what the program goes on with.
bool KeepAsideAndTell(const QString& path, const sRead& read, sFileNotice::Then then, QString* copy = nullptr);
// Tells the user that a file could not be read at all, or not written.
void TellUnreadable(const QString& path, const QString& why, sFileNotice::Then then);
void TellNotWritten(const QString& path, const QString& why);

// A write that lands whole or not at all: the bytes go to a new file beside
// `path` (folders are made), flushed, and only Land() puts it in the place
// of `path`. Several files that change together are all staged first.
class Staged {
public:
    Staged() = default;
    ~Staged();
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    // False when the bytes could not all be written (a full disk): nothing
    // of `path` changed.
    bool Stage(const QString& path, const QByteArray& bytes);
    // True when the write landed: `path` holds exactly the staged bytes.
    // False, the file as it was, otherwise (also when nothing was staged).
    bool Land();
    // Drops what was staged.
    void Cancel();

private:
    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
};

// Stage and Land in one: true only when the write landed.
bool Write(const QString& path, const QByteArray& bytes);

} // namespace ZUserFile
