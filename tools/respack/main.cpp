// Packs every file below a folder into a ZIP archive (the resource archives
// "Res.rs" and "data.rs" are made this way at build time).
//   respack <folder> <archive>
#include "common/res/CZipFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: respack <folder> <archive>\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    const QString archive = QFileInfo(args[2]).absoluteFilePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "respack: no folder %s\n", qPrintable(folder));
        return 1;
    }
    // Packed beside the target and renamed, so a failed run leaves no half archive.
    const QString part = archive + ".part";
    if (!CZipFile::ZipDirTo(folder, part, QString())) {
        QFile::remove(part);
        std::fprintf(stderr, "respack: cannot write %s\n", qPrintable(part));
        return 1;
    }
    QFile::remove(archive);
    if (!QFile::rename(part, archive)) {
        std::fprintf(stderr, "respack: cannot write %s\n", qPrintable(archive));
        return 1;
    }
    return 0;
}
