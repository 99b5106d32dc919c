// Path texts, file and folder operations over the Qt file classes.
#pragma once

#include <QString>
#include <vector>

// Receiver of DeleteDirectory's reports.
class ZDirNotify {
public:
    virtual void OnDeleteProgress(int done, int total) = 0;
    virtual void OnDeleteFailed(QString path) = 0;
    virtual ~ZDirNotify() = default;
};

// Status texts are "SUCCESS" or a failure text (mostly GetLastError()).
// Paths are '/'-separated; most operations turn '\' into '/' first.
class ZDirObj {
public:
    using EnumCallback = void (*)(QString path, void* context);

    // Path texts.
    static QString QualifyPath(const QString& path);
    static QString QualifyFile(const QString& path);
    static QString GetFileName(const QString& path);
    static QString GetDirectoryName(QString path);
    static QString GetFileType(QString path);
    static QString GetFileNameWithoutExtension(const QString& path);
    static bool TestPart(const QString& text);
    static QString GetOnlyFileName(QString path);
    static QString GetAppPath();

    // Queries.
    static bool FileExists(const QString& path);
    static bool DirectoryExists(const QString& path);
    static int GetFileSize(QString path);
    static bool FileHasOpen(QString path);
    static int FilesCountOfDirectory(QString path);

    // Creating, copying, moving, renaming, deleting.
    static bool CreateDir(const QString& path);
    static bool CreateNewFile(QString path);
    static QString CopyFileToDir(QString source, QString folder, bool overwrite);
    static QString CopyFileTo(QString source, QString target);
    static QString CopyFileTo(QString source, QString folder, QString name);
    static QString CopyFiles(QString sourceFolder, QString targetFolder, bool overwrite);
    static QString CopyFiles(std::vector<QString>& files, QString folder, bool overwrite);
    static QString CopyDirectories(QString sourceFolder, QString targetFolder);
    static QString MoveFileTo(QString source, QString target);
    static QString RemoveFile(QString path);
    static QString RemoveAllFiles(QString folder, QString pattern);
    // Removes the tree at path; links inside it are removed, never followed.
    // True when the folder is gone afterwards.
    static bool DeleteDirectory(QString path, ZDirNotify* notify);
    static bool RenameFile(QString from, QString to);
    static bool RenameDirectory(QString path, QString newName);

    // Enumerating; results are appended.
    static QString EnumFolders(QString folder, std::vector<QString>& names);
    static QString EnumAllDirs(QString folder, std::vector<QString>& folders);
    static QString EnumAllFilesWF(QString pattern, QString folder, std::vector<QString>& files);
    static void EnumAllFiles(QString folder, EnumCallback callback, void* context);

    static QString GetLastError();
};

// Recursive worker of ZDirObj::DeleteDirectory.
bool DoDeleteDirectory(QString path, int& done, int total, ZDirNotify* notify);
