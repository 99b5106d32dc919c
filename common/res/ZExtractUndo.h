// What one extraction changed below its target folder, so that a failed
// extraction can be taken back: folders and files it created, and files it
// replaced (moved aside until the extraction is done).
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <memory>

class ZExtractUndo {
public:
    explicit ZExtractUndo(QString root);
    ~ZExtractUndo();   // takes back what was not committed
    ZExtractUndo(const ZExtractUndo&) = delete;
    ZExtractUndo& operator=(const ZExtractUndo&) = delete;

    // Makes the folder and its missing parents; false when one cannot be made.
    bool MakePath(const QString& dir);
    // Clears the way for writing a new file at `path`: an existing file is
    // moved aside. False when something else stands there or it cannot move.
    bool BeginFile(const QString& path);

    void Commit();     // keeps the changes and drops the replaced files
    void RollBack();   // removes what was made and puts replaced files back

private:
    struct sMoved {
        QString path;
        QString aside;
    };
    QString m_root;
    QStringList m_dirs;     // in the order made
    QStringList m_files;
    QVector<sMoved> m_moved;
    std::unique_ptr<QTemporaryDir> m_aside;
    bool m_done = false;
};
