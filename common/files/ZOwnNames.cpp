/*
 * Builds, recognises and clears away the names of the programs' own work files. Create joins the
 * file's name, the infix of the kind and a random part; FileOf takes such a name apart again, and
 * Is and RemoveLeft rest on it. Both directions share Infix and kRandomChars, so a change to
 * either also decides which files already on disk are still recognised.
 */
#include "common/files/ZOwnNames.h"

#include "common/res/ZLogFile.h"
#include "common/text/ZAscii.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <vector>

namespace ZOwnNames {

namespace {

constexpr int kRandomChars = 12;
const char kRandomAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray Infix(Kind kind)
{
    switch (kind) {
    case Kind::Write: return QByteArrayLiteral(".~pellan-write-");
    case Kind::Copy: return QByteArrayLiteral(".~pellan-copy-");
    case Kind::Landing: return QByteArrayLiteral(".~pellan-landing-");
    }
    return QByteArray();
}

using ZAscii::IsLetterOrDigit;

QByteArray Random()
{
    QByteArray part(kRandomChars, 'A');
    // The array's size counts its closing zero, hence the minus one; bounded() leaves out its
    // upper limit, so the index runs from 0 to 61.
    for (char& c : part)
        c = kRandomAlphabet[QRandomGenerator::global()->bounded(int(sizeof kRandomAlphabet) - 1)];
    return part;
}

} // namespace

bool IsLandingFile(const QByteArray& name)
{
    return name == "EKeySetting.dt" || name == "vk.js" || name == "Setting.json" || name == "pen.json";
}

QByteArray FileOf(const QByteArray& name, Kind kind)
{
    const QByteArray infix = Infix(kind);
    // Measured from the end, so the file's own name may hold anything: "vk.js.~pellan-copy-" and
    // 12 characters make 31, less 14 and 12 leaves 5, "vk.js". Zero or less means there is no room
    // for a file name.
    const int fileSize = name.size() - infix.size() - kRandomChars;
    if (fileSize <= 0 || name.mid(fileSize, infix.size()) != infix)
        return QByteArray();
    for (int i = fileSize + infix.size(); i < name.size(); ++i)
        if (!IsLetterOrDigit(name[i]))
            return QByteArray();
    return name.left(fileSize);
}

bool Is(const QByteArray& name, const QByteArray& file, Kind kind)
{
    // The prefix alone would not do: a work file of "vk.js2" also starts with "vk.js", and only
    // the comparison with FileOf tells them apart.
    return !file.isEmpty() && name.startsWith(file) && FileOf(name, kind) == file;
}

bool Create(Platform::WorkFile& made, const Platform::Folder& folder, const QByteArray& file, Kind kind)
{
    // Only a taken name is worth another draw; any other failure ends the search at once.
    for (int tries = 0; tries < 100; ++tries) {
        switch (made.Create(folder, file + Infix(kind) + Random(), file)) {
        case Platform::NewName::Given: return true;
        case Platform::NewName::Taken: continue;
        case Platform::NewName::Failed: return false;
        }
    }
    return false;
}

void RemoveLeft(const Platform::Folder& folder, const QByteArray& file, Kind kind)
{
    std::vector<QByteArray> names;
    folder.Names(names);
    for (const QByteArray& name : names) {
        if (!Is(name, file, kind))
            continue;
        Platform::WorkFile left;
        // Held: a write under way.
        if (left.TakeOver(folder, name) != Platform::WorkFile::Take::Held)
            continue;
        const QString path = left.Path();
        if (left.Remove())
            g_Log.WriteLog(QStringLiteral("Removed what a killed write left: %1").arg(path));
    }
}

QByteArray BareName(const QString& path) { return QFile::encodeName(QFileInfo(path).fileName()); }

} // namespace ZOwnNames
