#include "common/files/ZBadFile.h"

#include "common/files/ZOwnNames.h"
#include "common/res/ZLogFile.h"
#include "platform/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace ZBadFile {

namespace {

// Names taken before a copy is given up: other programs may be making
// copies of the same file at the same time.
constexpr int kTries = 50;
// The highest number a copy's name may carry (nine digits).
constexpr int kLastNumber = 999999999;

// Every name of a copy of `path` in its folder by number, whatever it is
// (a file, a folder, a link).
std::map<int, QFileInfo> Taken(const QString& path)
{
    const QFileInfo file(path);
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(file.fileName()) + QStringLiteral("\\.bad(?:\\.([1-9][0-9]{0,8}))?")));
    std::map<int, QFileInfo> taken;
    const QFileInfoList found =
        file.dir().entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : found) {
        const QRegularExpressionMatch m = name.match(entry.fileName());
        if (m.hasMatch())
            taken[m.captured(1).isEmpty() ? 1 : m.captured(1).toInt()] = entry;
    }
    return taken;
}

bool IsCopy(const QFileInfo& entry) { return entry.isFile() && !entry.isSymLink(); }

// The bare name of copy `n` of `path`.
QByteArray NameOf(const QString& path, int n) { return ZOwnNames::BareName(PathOf(path, n)); }

// The text written to a new file beside `path` (one of the copies' own
// temporary files), flushed to the disk and then given the name `target`
// only when nothing has it.
Platform::NewName WriteNew(const Platform::Folder& folder, const QString& path, const QByteArray& bytes,
                           const QByteArray& target)
{
    const QByteArray file = ZOwnNames::BareName(path);
    ZOwnNames::RemoveLeft(folder, file, ZOwnNames::Kind::Copy);
    Platform::WorkFile temp;
    if (!ZOwnNames::Create(temp, folder, file, ZOwnNames::Kind::Copy))
        return Platform::NewName::Failed;
    const bool written = temp.Write(bytes) && temp.Sync();
    Platform::NewName named = written ? folder.GiveNewName(temp.Name(), target) : Platform::NewName::Failed;
    // Kept only once its name is on the disk too.
    if (named == Platform::NewName::Given && !folder.Sync()) {
        folder.Remove(target);
        named = Platform::NewName::Failed;
    }
    if (named != Platform::NewName::Given)
        temp.Remove();
    return named;
}

// The numbers ran out: every copy takes the lowest number free, in their
// order, so that the next copy has a number again.
void Renumber(const Platform::Folder& folder, const QString& path)
{
    std::map<int, QFileInfo> taken = Taken(path);
    std::vector<std::pair<int, QFileInfo>> copies;
    for (const auto& entry : taken)
        if (IsCopy(entry.second))
            copies.push_back(entry);
    int free = 1;
    for (const auto& copy : copies) {
        while (taken.count(free))
            ++free;
        if (free >= copy.first)
            continue;
        if (folder.GiveNewName(NameOf(path, copy.first), NameOf(path, free)) == Platform::NewName::Given) {
            taken[free] = QFileInfo(PathOf(path, free));
            taken.erase(copy.first);
        }
    }
    folder.Sync();
}

// The number after the newest copy of `path`.
int NextNumber(const std::map<int, QFileInfo>& taken)
{
    int newest = 0;
    for (const auto& entry : taken)
        if (IsCopy(entry.second))
            newest = entry.first;
    return newest + 1;
}

// The oldest copies past kKept go.
void RemoveOldest(const Platform::Folder& folder, const QString& path)
{
    std::vector<int> copies;
    for (const auto& entry : Taken(path))
        if (IsCopy(entry.second))
            copies.push_back(entry.first);
    for (size_t i = 0; i + kKept < copies.size(); ++i) {
        if (folder.Remove(NameOf(path, copies[i])))
            g_Log.WriteLog(QStringLiteral("Removed the old copy %1").arg(PathOf(path, copies[i])));
    }
}

} // namespace

QString PathOf(const QString& path, int n)
{
    return n <= 1 ? path + QStringLiteral(".bad") : path + QStringLiteral(".bad.") + QString::number(n);
}

QStringList CopiesOf(const QString& path)
{
    QStringList copies;
    for (const auto& entry : Taken(path))
        if (IsCopy(entry.second))
            copies << PathOf(path, entry.first);
    return copies;
}

namespace {

// The number of a copy of `path` below `before` that holds `bytes`; 0 when none does.
int SameCopy(const std::map<int, QFileInfo>& taken, const QByteArray& bytes, int before)
{
    for (const auto& entry : taken) {
        if (entry.first >= before)
            break;
        QFile earlier(entry.second.absoluteFilePath());
        if (IsCopy(entry.second) && entry.second.size() == bytes.size() && earlier.open(QIODevice::ReadOnly)
            && earlier.readAll() == bytes)
            return entry.first;
    }
    return 0;
}

} // namespace

bool KeepAside(const QString& path, const QByteArray& bytes, const QString& why, QString* copy)
{
    const std::map<int, QFileInfo> taken = Taken(path);
    if (const int same = SameCopy(taken, bytes, std::numeric_limits<int>::max())) {
        const QString kept = PathOf(path, same);
        g_Log.WriteLog(QStringLiteral("%1 is kept as %2 already: %3").arg(path, kept, why));
        if (copy)
            *copy = kept;
        return true;
    }
    Platform::Folder folder;
    if (!folder.Open(QFileInfo(path).absolutePath())) {
        g_Log.WriteLog(QStringLiteral("Cannot keep %1 aside (%2): its folder cannot be opened").arg(path, why));
        return false;
    }
    int n = NextNumber(taken);
    if (n > kLastNumber - kTries) {
        Renumber(folder, path);
        n = NextNumber(Taken(path));
    }
    for (int tried = 0; tried < kTries && n <= kLastNumber; ++tried, ++n) {
        const QString target = PathOf(path, n);
        const Platform::NewName named = WriteNew(folder, path, bytes, NameOf(path, n));
        if (named == Platform::NewName::Taken)
            continue;
        if (named == Platform::NewName::Failed)
            break;
        // Another program that kept the same text meanwhile took a lower
        // number: that copy stays, this one goes.
        if (const int same = SameCopy(Taken(path), bytes, n)) {
            folder.Remove(NameOf(path, n));
            if (copy)
                *copy = PathOf(path, same);
            return true;
        }
        g_Log.WriteLog(QStringLiteral("Kept %1 as %2: %3").arg(path, target, why));
        RemoveOldest(folder, path);
        if (copy)
            *copy = target;
        return true;
    }
    g_Log.WriteLog(QStringLiteral("Cannot keep %1 aside (%2)").arg(path, why));
    return false;
}

bool KeepAside(const QString& path, const QString& why, QString* copy)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        g_Log.WriteLog(QStringLiteral("Cannot keep %1 aside (%2): it cannot be read").arg(path, why));
        return false;
    }
    return KeepAside(path, file.readAll(), why, copy);
}

} // namespace ZBadFile
