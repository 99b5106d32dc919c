/*
 * Records each change an extraction makes to the disk so that it can be reversed. The caller runs
 * MakePath and BeginFile before writing each file and Commit at the end; without Commit the
 * destructor rolls everything back.
 */
#include "common/res/ZExtractUndo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Renames the entry itself, also a link (whatever it points to).
bool Move(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

ZExtractUndo::ZExtractUndo(QString root) : m_root(std::move(root)) {}

ZExtractUndo::~ZExtractUndo()
{
    if (!m_done)
        RollBack();
}

bool ZExtractUndo::MakePath(const QString& dir)
{
    QStringList missing;
    QString p = QDir::cleanPath(dir);
    for (;;) {
        const QFileInfo fi(p);
        // The link test also catches a link whose target is gone, for which exists() is false.
        if (fi.exists() || fi.isSymLink()) {
            if (!fi.isDir())
                return false;
            break;
        }
        missing.prepend(p);
        const int cut = p.lastIndexOf('/');
        if (cut <= 0)
            break;
        p = p.left(cut);
    }
    for (const QString& d : missing) {
        if (!QDir().mkdir(d))
            return false;
        // Noted one by one, so parents made before a failing mkdir are still removed by RollBack.
        m_dirs << d;
    }
    return true;
}

bool ZExtractUndo::BeginFile(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists() || fi.isSymLink()) {
        if (fi.isDir() && !fi.isSymLink())
            return false;
        if (!m_aside) {
            // Lies below the root because rename cannot move a file to another file system.
            m_aside.reset(new QTemporaryDir(m_root + "/.unzip-XXXXXX"));
            if (!m_aside->isValid()) {
                m_aside.reset();
                return false;
            }
        }
        const QString aside = m_aside->filePath(QString::number(m_moved.size()));
        if (!Move(path, aside))
            return false;
        m_moved.append({path, aside});
    }
    m_files << path;
    return true;
}

void ZExtractUndo::Commit()
{
    m_done = true;
    m_aside.reset();   // removes the replaced files
}

void ZExtractUndo::RollBack()
{
    m_done = true;
    for (int i = m_files.size() - 1; i >= 0; --i)
        QFile::remove(m_files[i]);
    // New files are gone by now, so the old paths are free. This must come before the reset, which
    // deletes whatever is still aside.
    for (int i = m_moved.size() - 1; i >= 0; --i)
        Move(m_moved[i].aside, m_moved[i].path);
    m_aside.reset();
    // Backwards, since rmdir takes only empty folders and children were made after their parents.
    for (int i = m_dirs.size() - 1; i >= 0; --i)
        QDir().rmdir(m_dirs[i]);
    m_files.clear();
    m_moved.clear();
    m_dirs.clear();
}
