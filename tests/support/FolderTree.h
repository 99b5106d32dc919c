// What a folder holds, as a text a test compares before and after: a line
// per entry below it, sorted, with what it is (a link's target, a folder's
// mark, a file's text, the size of a large one).
#pragma once

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <string>

namespace TestHelper {

inline QString Entry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("-> ") + info.symLinkTarget();
    if (info.isDir())
        return QStringLiteral("folder");
    if (!info.exists())
        return QStringLiteral("missing");
    if (info.size() > 1 << 20)
        return QString::number(info.size());
    return QString::fromUtf8(ReadFile(path));
}

inline std::string Tree(const QString& root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        lines << QDir(root).relativeFilePath(path) + QStringLiteral(": ") + Entry(path);
    }
    lines.sort();
    return lines.join('\n').toStdString();
}

} // namespace TestHelper
