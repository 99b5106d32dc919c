// The files of the user's settings that the programs rewrite
// ("EKeySetting.dt", "vk.js", "Setting.json", "pen.json"): one rule, in both
// programs, for when such a file is damaged, when it may be written over and
// when a write of it has landed.
//
// A file holds nothing (missing, empty, blanks and zero bytes, or "null", what
// an empty store writes), or one whole object read strictly
// (ZGlobal::JsonObjectFromMemory: no name given twice, every string and
// number one the writer gives back the same), or it is damaged: text the
// next save would lose or change. A damaged file is never written over
// before a copy of it is kept aside (ZBadFile), and a file that cannot be
// read at all is never written over. Comments are read; a save drops them,
// so a whole text that holds some is kept aside too before it is written
// over, without a word to the user.
#pragma once

#include "common/base/ZTextDiff.h"
#include "common/files/ZFileNotice.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <json/json.h>
#include <memory>
#include <vector>

namespace Platform {
class Folder;
}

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
    bool comments = false;   // whole, with comments a save drops
    // Whole by what changed since the text the caller knew (Judging::Change):
    // `value` is the one object that holds the change, at `at`.
    bool changeOnly = false;
    std::vector<ZJson::sStep> at;
};

// How a text other than the one the caller knew is judged: whole, or, when
// the caller knew a text read whole and has no rule of its own, by the
// innermost object of that text that holds every byte that changed
// (ZJson::ChangedObject): the rest is byte for byte a whole text. A text
// that does not read whole that way is judged whole. `comments` then tells
// of that object only: a caller that minds them knew a text without any.
enum class Judging { Whole, Change };

// The rule, for a text and for a file. A text equal to `known`, one the
// caller read or wrote whole before, is whole without being read again.
sRead Judge(const QByteArray& text, const Fits& fits = {}, const QByteArray& known = QByteArray(),
            Judging judging = Judging::Whole);
sRead Read(const QString& path, const Fits& fits = {}, const QByteArray& known = QByteArray(),
           Judging judging = Judging::Whole);
// Read's first half: the bytes of `path` in `read.text`, not judged yet
// (Judge does). False, with `read` as Read gives it, for a missing or
// unreadable file.
bool ReadBytes(const QString& path, sRead& read);

// Whether `path` may be written over now. What it holds is read again
// (into `read`, when given): nothing or a whole text may be replaced (one
// with comments once a copy of it is kept, unless `known`: the caller read
// it and kept it then); a damaged text only once a copy of it is kept aside
// (made now when there is none of that text); an unreadable file never. The
// user is told of a copy of a damaged text made now (the settings in use
// are then written over the file) and of a file that may not be written
// over.
bool MayReplace(const QString& path, const Fits& fits = {}, sRead* read = nullptr,
                const QByteArray& known = QByteArray(), Judging judging = Judging::Whole);

// Tells the user that a damaged file was met while reading it: keeps its
// text aside (`copy` gets the copy's path, empty when none could be kept)
// and says what the program goes on with.
bool KeepAsideAndTell(const QString& path, const sRead& read, sFileNotice::Then then, QString* copy = nullptr);
// Tells the user that a file could not be read at all (a folder in its
// place is told as such), or not written.
void TellUnreadable(const QString& path, const QString& why, sFileNotice::Then then);
void TellNotWritten(const QString& path, const QString& why);

// A write that lands whole or not at all: the bytes go to a new file beside
// `path` (folders are made; ZOwnNames gives its name), made durable, and
// only Land() puts it in the place of `path`, the folder made durable too,
// before the caller tells anyone. Several files staged on one Staged land
// together: a record of the landing (ZLandingRecord, beside the first file,
// durable before the first of them lands) lets the next reader or writer of
// a file of that folder (Read, Stage) finish what a writer killed midway
// began, so that after a crash at any point they all hold the old texts or
// all the new ones. The files of one landing lie in one folder and are
// files of the programs (ZOwnNames::IsLandingFile). Temporary files that
// killed writes of a file left are removed when it is staged again.
class Staged {
public:
    Staged();
    ~Staged();
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

    // Adds `path` with its new bytes. False when the bytes could not all be
    // written (a full disk): nothing of `path` changed, and it is not staged.
    bool Stage(const QString& path, const QByteArray& bytes);
    // True when the write landed: every staged file holds exactly its
    // staged bytes, durably. False otherwise (also when nothing was staged,
    // and when the folder could not be made durable): when the first file
    // could not land, every file is as it was; a landing cut short later is
    // finished by the next reader or writer of the folder, or given up by
    // it when it cannot be finished (logged).
    bool Land();
    // Drops what was staged.
    void Cancel();

private:
    struct sFile;
    std::vector<std::unique_ptr<sFile>> m_files;
    std::unique_ptr<Platform::Folder> m_folder;   // where they lie
};

// Tests: runs before the landing renames file `step` (0 the first; the
// number of files: after the last, before the record of the landing goes).
// When it gives false, Land() stops there as a killed writer would.
void SetLandingHook(std::function<bool(int step)> hook);

// Finishes what killed writers began in the folder of `path`: landings cut
// short are finished (or given up when they cannot be: true when there was
// one of either), and, those finished first, the temporary files of `path`
// (of its writes and of its copies aside) that nobody writes any more are
// removed. Read and Stage do the first themselves, Stage the second too. A
// temporary file lands only when it reads whole by Judge (or holds what an
// empty store writes).
bool FinishLandings(const QString& path);
void RemoveLeftTemps(const QString& path);

// Told of each read of a file, each write staged (its landing follows on
// the same thread), each copy aside and each clean-up of a folder (the
// path and what is done), on the thread that does it; none when null. The
// application counts those of the window's thread.
using Watch = void (*)(const QString& path, const char* what);
void SetWatch(Watch watch);

// Stage and Land in one: true only when the write landed.
bool Write(const QString& path, const QByteArray& bytes);

} // namespace ZUserFile
