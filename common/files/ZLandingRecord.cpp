/*
 * Finishes groups of file replacements that were interrupted midway. A record lists pairs of a
 * temporary file and the file it is to replace; Text builds that list, and FinishAll looks through
 * a folder for records, takes each over, parses it in its new or old form and hands a whole one to
 * Finish. Finish renames the temporary files still there into place, or drops them all when one is
 * not whole, and removes the record last, so that an interrupted run can be repeated. Records in
 * use are passed over, and ones with foreign content stay as they are.
 */
#include "common/files/ZLandingRecord.h"

#include "common/files/ZOwnNames.h"
#include "common/res/ZLogFile.h"
#include "common/text/ZAscii.h"

#include <QFile>
#include <QStringList>
#include <memory>
#include <mutex>
#include <set>

namespace ZLandingRecord {

namespace {

using Platform::WorkFile;

const QByteArray kHeader = QByteArrayLiteral("landing 2");
const QByteArray kOldHeader = QByteArrayLiteral("landing");
const QByteArray kEnd = QByteArrayLiteral("end");
const QByteArray kOldInfix = QByteArrayLiteral(".landing-");

enum class Form { New, Old };
// Whole is carried out, CutShort is removed, Foreign is left in place.
enum class Parsed { Whole, CutShort, Foreign };

using ZAscii::IsLetterOrDigit;

// The old random part: six letters and digits, one a capital or a digit.
bool IsOldRandom(const QByteArray& part)
{
    // Set by a character that is not a lowercase letter: "bacKup" passes, the plain word "backup"
    // does not.
    bool mark = false;
    for (char c : part) {
        if (!IsLetterOrDigit(c))
            return false;
        mark = mark || !(c >= 'a' && c <= 'z');
    }
    return part.size() == 6 && mark;
}

// The file a record is named after, and the form of its name; empty when
// `name` is no record's.
QByteArray RecordFileOf(const QByteArray& name, Form* form)
{
    QByteArray file = ZOwnNames::FileOf(name, ZOwnNames::Kind::Landing);
    *form = Form::New;
    if (file.isEmpty()) {
        // "a.ini.landing-Ab3xYz" has 20 characters; less 6 and 9 the infix starts at 5, which
        // leaves "a.ini". An infix at 0 would leave no file name.
        const int infix = name.size() - 6 - kOldInfix.size();
        if (infix > 0 && name.mid(infix, kOldInfix.size()) == kOldInfix
            && IsOldRandom(name.mid(infix + kOldInfix.size())))
            file = name.left(infix);
        *form = Form::Old;
    }
    return ZOwnNames::IsLandingFile(file) ? file : QByteArray();
}

// The lines between the header and "end", when the text is whole.
bool Lines(const QByteArray& text, const QByteArray& header, QList<QByteArray>& lines)
{
    // A whole text ends in a newline, so the split gives an empty last piece: of "landing 2", "A
    // B", "end" and "" just "A B" is kept. A text without entries still passes here; AreOurs
    // refuses it.
    lines = text.split('\n');
    if (lines.size() < 3 || lines.front() != header || lines[lines.size() - 2] != kEnd || !lines.back().isEmpty())
        return false;
    lines = lines.mid(1, lines.size() - 3);
    return true;
}

// Whether the entries are what a writer of the programs stages: files of
// the programs, each once, the first the record's own, each with a
// temporary file of the form `isTemp` gives.
bool AreOurs(const std::vector<sEntry>& entries, const QByteArray& recordFile,
             const std::function<bool(const QByteArray& temp, const QByteArray& file)>& isTemp)
{
    // Finish renames and deletes by these names, so one entry that does not fit turns down the
    // whole record.
    std::set<QByteArray> files;
    for (const sEntry& e : entries) {
        if (!ZOwnNames::IsLandingFile(e.file) || !isTemp(e.temp, e.file) || !files.insert(e.file).second)
            return false;
    }
    return !entries.empty() && entries.front().file == recordFile;
}

Parsed ParseNew(const QByteArray& text, const QByteArray& recordFile, std::vector<sEntry>& entries)
{
    QList<QByteArray> lines;
    if (!Lines(text, kHeader, lines)) {
        // Cut short before it was whole: no file landed yet.
        const QByteArray header = kHeader + '\n';
        // Empty text and "landi" count as begun, as does the full header with entries but no end.
        // Text that closes with "end" and a newline yet is not whole is Foreign, so it is not
        // removed.
        const bool begun = header.startsWith(text) || text.startsWith(header);
        return begun && !text.endsWith(kEnd + '\n') ? Parsed::CutShort : Parsed::Foreign;
    }
    for (const QByteArray& line : lines) {
        const QList<QByteArray> names = line.split(' ');
        if (names.size() != 2)
            return Parsed::Foreign;
        const sEntry e{QByteArray::fromPercentEncoding(names[0]), QByteArray::fromPercentEncoding(names[1])};
        // Each name has just one accepted spelling: "%61.ini" decodes to "a.ini", which encodes
        // back without the escape, so the record is Foreign.
        if (e.temp.toPercentEncoding() != names[0] || e.file.toPercentEncoding() != names[1])
            return Parsed::Foreign;
        entries.push_back(e);
    }
    const auto isTemp = [](const QByteArray& temp, const QByteArray& file) {
        return ZOwnNames::Is(temp, file, ZOwnNames::Kind::Write);
    };
    return AreOurs(entries, recordFile, isTemp) ? Parsed::Whole : Parsed::Foreign;
}

// The folder part of an old record's path, when it leads to `folder`
// however it is spelled; `name` gets the rest.
bool InFolder(const QByteArray& path, const Platform::Folder& folder, QByteArray& name)
{
    // "/etc/app/a.ini" gives the folder "/etc/app" and the name "a.ini". For a file right under
    // the root the part before the slash is empty, so "/" is used.
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return false;
    name = path.mid(slash + 1);
    const QByteArray dir = slash == 0 ? QByteArray("/") : path.left(slash);
    return Platform::Folder::IsBareName(name) && folder.IsSame(QFile::decodeName(dir));
}

// An old record holds full paths, reduced here to bare names so that Finish can treat both forms
// alike. It has no CutShort result: a broken one is Foreign and stays.
Parsed ParseOld(const QByteArray& text, const QByteArray& recordFile, const Platform::Folder& folder,
                std::vector<sEntry>& entries)
{
    QList<QByteArray> lines;
    if (!Lines(text, kOldHeader, lines))
        return Parsed::Foreign;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> paths = line.split('\t');
        sEntry e;
        if (paths.size() != 2 || !InFolder(paths[0], folder, e.temp) || !InFolder(paths[1], folder, e.file))
            return Parsed::Foreign;
        entries.push_back(e);
    }
    const auto isTemp = [](const QByteArray& temp, const QByteArray& file) {
        // Seven more characters are the dot and the six random ones, as in "a.ini.Ab3xYz".
        return temp.size() == file.size() + 7 && temp.startsWith(file + '.') && IsOldRandom(temp.mid(file.size() + 1));
    };
    return AreOurs(entries, recordFile, isTemp) ? Parsed::Whole : Parsed::Foreign;
}

QString PathOf(const Platform::Folder& folder, const QByteArray& name)
{
    return folder.Path() + QLatin1Char('/') + QFile::decodeName(name);
}

// A file with a record's name that is not read as one: logged once a run.
void LeftAlone(const Platform::Folder& folder, const QByteArray& name, const QString& why)
{
    static std::mutex lock;
    static std::set<QString> told;
    const QString path = PathOf(folder, name);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!told.insert(path).second)
            return;
    }
    g_Log.WriteLog(QStringLiteral("Left as it is, not read as a record of a landing: %1 (%2)").arg(path, why));
}

// Finishes one whole record held in `record`.
bool Finish(const Platform::Folder& folder, WorkFile& record, const std::vector<sEntry>& entries, const Lands& lands)
{
    // Works in passes: take over the temporary files, read them all, then land or drop them. False
    // means that no file was landed or dropped and the record waits for another run; true also
    // covers a landing given up.
    const QString name = record.Path();
    std::vector<std::unique_ptr<WorkFile>> temps;
    // Runs parallel to temps and points into entries, which must outlive it unchanged.
    std::vector<const sEntry*> left;
    for (const sEntry& e : entries) {
        auto temp = std::make_unique<WorkFile>();
        const WorkFile::Take taken = temp->TakeOver(folder, e.temp);
        if (taken == WorkFile::Take::Absent)
            continue;   // that file landed
        if (taken != WorkFile::Take::Held) {
            g_Log.WriteLog(QStringLiteral("Kept the record of a landing cut short, %1 cannot be opened (%2): %3")
                               .arg(PathOf(folder, e.temp), taken == WorkFile::Take::Busy ? QStringLiteral("in use")
                                                                                            : temp->Error(),
                                    name));
            return false;
        }
        temps.push_back(std::move(temp));
        left.push_back(&e);
    }
    // Either every file still to land reads whole, or none lands.
    QStringList damaged;
    for (auto& temp : temps) {
        QByteArray text;
        QString why;
        if (!temp->ReadAll(text)) {
            g_Log.WriteLog(QStringLiteral("Kept the record of a landing cut short, %1 cannot be read (%2): %3")
                               .arg(temp->Path(), temp->Error(), name));
            return false;
        }
        // A file that cannot be read may be readable later, so that case keeps the record; content
        // that lands refuses ends the landing for all files still to land.
        if (!lands(text, &why))
            damaged << QStringLiteral("%1 (%2)").arg(temp->Path(), why);
    }
    QStringList kept;
    for (size_t i = 0; i < temps.size(); ++i) {
        // Damage in one file skips the rename for all of them. Without damage, a rename that fails
        // gives up just that file and the others still land.
        if (!damaged.isEmpty() || !temps[i]->Rename(left[i]->file)) {
            kept << PathOf(folder, left[i]->file);
            temps[i]->Remove();
        }
    }
    // The record goes only once what landed is durable.
    if (!folder.Sync()) {
        g_Log.WriteLog(
            QStringLiteral("Kept the record of a landing cut short, the folder cannot be synced: %1").arg(name));
        // Files may already have landed, so this counts as met. The next run finds their temporary
        // files absent and goes on to the sync and the removal.
        return true;
    }
    record.Remove();
    folder.Sync();
    if (kept.isEmpty())
        g_Log.WriteLog(QStringLiteral("Finished a landing cut short: %1").arg(name));
    else if (!damaged.isEmpty())
        g_Log.WriteLog(QStringLiteral("Gave up a landing cut short, %1 not whole; kept as they were: %2 (record %3)")
                           .arg(damaged.join(", "), kept.join(", "), name));
    else
        g_Log.WriteLog(
            QStringLiteral("Gave up a landing cut short, not written: %1 (record %2)").arg(kept.join(", "), name));
    return true;
}

} // namespace

QByteArray Text(const std::vector<sEntry>& entries)
{
    // Escaping keeps spaces and line breaks in names from splitting a line: "my cfg" is written
    // "my%20cfg". The first entry must be the file the record is named after, or ParseNew turns
    // the record down.
    QByteArray text = kHeader + '\n';
    for (const sEntry& e : entries)
        text += e.temp.toPercentEncoding() + ' ' + e.file.toPercentEncoding() + '\n';
    return text + kEnd + '\n';
}

// True when Finish settled at least one record; removing one cut short does not count, and a
// folder that cannot be listed gives false.
bool FinishAll(const Platform::Folder& folder, const Lands& lands)
{
    std::vector<QByteArray> names;
    if (!folder.Names(names))
        return false;
    bool met = false;
    for (const QByteArray& name : names) {
        Form form = Form::New;
        const QByteArray file = RecordFileOf(name, &form);
        if (file.isEmpty())
            continue;
        WorkFile record;
        const WorkFile::Take taken = record.TakeOver(folder, name);
        // Held: a landing under way.
        if (taken == WorkFile::Take::Busy || taken == WorkFile::Take::Absent)
            continue;
        if (taken == WorkFile::Take::Failed) {
            LeftAlone(folder, name, record.Error());
            continue;
        }
        QByteArray text;
        if (record.Size() > kMaxBytes || !record.ReadAll(text, kMaxBytes)) {
            LeftAlone(folder, name, record.Size() > kMaxBytes ? QStringLiteral("larger than a record can be")
                                                               : record.Error());
            continue;
        }
        std::vector<sEntry> entries;
        switch (form == Form::New ? ParseNew(text, file, entries) : ParseOld(text, file, folder, entries)) {
        case Parsed::Whole:
            // Finish stands left of the ||, so it still runs once met is true.
            met = Finish(folder, record, entries, lands) || met;
            break;
        case Parsed::CutShort: {
            const QString path = record.Path();
            if (record.Remove()) {
                folder.Sync();
                g_Log.WriteLog(QStringLiteral("Removed the record of a landing cut short before any file landed: %1")
                                   .arg(path));
            }
            break;
        }
        case Parsed::Foreign:
            LeftAlone(folder, name, QStringLiteral("it names what is not ours to land"));
            break;
        }
    }
    return met;
}

} // namespace ZLandingRecord
