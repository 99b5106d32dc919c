/*
 * Carries out a JSON list of copy commands and returns a text report with one block per command.
 * ParseAndDoCfgCmd parses the text and hands each array element to ParseAndDoCfgItem, which checks
 * the command's form before it touches the disk, then copies the FromDir tree with its layout kept
 * and after it the SrcFiles flat into ToDir. A Report gathers the lines and counts of one command,
 * so a refused or failed command does not stop the ones after it.
 */
#include "common/files/ZFileCopy.h"

#include "common/base/ZJsonRead.h"
#include "common/files/ZDirObj.h"
#include "common/text/ZStrCoding.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <vector>

namespace {

const char kToDir[] = "ToDir";
const char kFromDir[] = "FromDir";
const char kSrcFiles[] = "SrcFiles";
const char kIgnoreFileType[] = "IgnoreFileType";
const char kIgnoreFolder[] = "IgnoreFolder";

const QString kBlockEnd = QStringLiteral("\n\n\n");

bool IsStringArray(const Json::Value& v)
{
    if (!v.isArray())
        return false;
    for (const Json::Value& e : v) {
        if (!e.isString())
            return false;
    }
    return true;
}

// Members of a kind the command format does not allow.
bool WellFormed(const Json::Value& command)
{
    for (const char* key : {kToDir, kFromDir}) {
        if (command.isMember(key) && !command[key].isString())
            return false;
    }
    for (const char* key : {kIgnoreFileType, kIgnoreFolder}) {
        if (command.isMember(key) && !IsStringArray(command[key]))
            return false;
    }
    // A missing SrcFiles reads as null here and passes, as does any other kind that is not an
    // array; the copying step then skips it.
    const Json::Value& files = command[kSrcFiles];
    return !files.isArray() || IsStringArray(files);
}

QString StripTrailingSlash(QString path)
{
    // A lone "/" is kept, so the root stays a path; "D:/out//" becomes "D:/out".
    while (path.length() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

void Collect(QString path, void* context)
{
    static_cast<QStringList*>(context)->append(path);
}

struct Report {
    QString text;
    int done = 0;
    int failed = 0;

    // QFile::copy does not overwrite, so a target that already exists counts as failed.
    void Copy(const QString& source, const QString& target)
    {
        if (QFile::copy(source, target)) {
            text += QStringLiteral("同步成功:") + source + '\n';
            ++done;
        } else {
            text += QStringLiteral("同步失败 Err=%1:%2").arg(ZDirObj::GetLastError(), source) + '\n';
            ++failed;
        }
    }
};

} // namespace

QString ZFileCopy::ParseAndDoCfgCmd(const std::string& commandText)
{
    Json::Value root;
    if (!ZStrCoding::ParseJson(commandText.data(), commandText.data() + commandText.size(), root) || !root.isArray())
        return QStringLiteral("解析命令失败");
    QString report;
    for (const Json::Value& command : root)
        report += ParseAndDoCfgItem(command) + kBlockEnd;
    return report;
}

QString ZFileCopy::ParseAndDoCfgItem(const Json::Value& command)
{
    // isMember may be called only on an object or null, so other kinds are turned away first; null
    // goes on and is reported as lacking ToDir.
    if (!command.isObject() && !command.isNull())
        return QStringLiteral("命令格式错误:\n") + ZStrCoding::JsonToString(command) + kBlockEnd;
    if (!command.isMember(kToDir))
        return QStringLiteral("命令格式错误,找不到[ToDir]项:\n") + ZStrCoding::JsonToString(command) + kBlockEnd;
    if (!command.isMember(kFromDir) && !command.isMember(kSrcFiles))
        return QStringLiteral("命令格式错误，找不到[FromDir] 或 [SrcFiles]项:\n") + ZStrCoding::JsonToString(command)
               + kBlockEnd;
    if (!WellFormed(command))
        return QStringLiteral("命令格式错误:\n") + ZStrCoding::JsonToString(command) + kBlockEnd;

    const QString toDir = StripTrailingSlash(ZJson::Text(command, kToDir).trimmed());
    const QString fromDir = ZJson::Text(command, kFromDir).trimmed();
    QSet<QString> ignoreTypes;
    for (const Json::Value& e : command[kIgnoreFileType])
        ignoreTypes.insert(ZJson::ToText(e));
    // Whole folders: "cache" covers cache/... but not cache2/...
    QStringList ignoreFolders;
    for (const Json::Value& e : command[kIgnoreFolder]) {
        const QString folder = ZJson::ToText(e);
        ignoreFolders << (folder.endsWith('/') ? folder : folder + '/');
    }

    QStringList files;
    QString fromRoot;
    // A FromDir that is empty or not there adds no files and no failure line; SrcFiles are still
    // copied.
    if (!fromDir.isEmpty() && ZDirObj::DirectoryExists(fromDir)) {
        fromRoot = QDir(fromDir).absolutePath();
        ZDirObj::EnumAllFiles(fromDir, &Collect, &files);
    }

    Report report;
    ZDirObj::CreateDir(toDir);
    const QString fromPrefix = fromRoot.endsWith('/') ? fromRoot : fromRoot + '/';
    for (const QString& path : files) {
        bool skip = false;
        // Entries are compared from the start of the path. One that names a file skips that file
        // too: "D:/src/a.txt" was stored as "D:/src/a.txt/", which equals the path plus '/'.
        for (const QString& folder : ignoreFolders)
            skip = skip || path.startsWith(folder) || path + '/' == folder;
        if (skip || ignoreTypes.contains('.' + ZDirObj::GetFileType(path)))
            continue;
        // Only the leading source folder is swapped for the target folder.
        if (!path.startsWith(fromPrefix))
            continue;
        // With ToDir "E:/bak" and prefix "D:/src/", "D:/src/a/b.txt" goes to "E:/bak/a/b.txt".
        // QFile::copy makes no folders, so the parent has to be made before the copy.
        const QString target = toDir + '/' + path.mid(fromPrefix.length());
        ZDirObj::CreateDir(ZDirObj::GetDirectoryName(target));
        report.Copy(path, target);
    }

    const Json::Value& srcFiles = command[kSrcFiles];
    if (srcFiles.isArray()) {
        // The ignore lists do not apply here. Source folders are dropped, so two sources of the
        // same name meet at one target and the second fails once the first is there.
        for (const Json::Value& e : srcFiles) {
            const QString source = ZJson::ToText(e);
            report.Copy(source, toDir + '/' + ZDirObj::GetFileName(source));
        }
    }

    report.text += QStringLiteral("同步完毕  成功:%1个  失败:%2").arg(report.done).arg(report.failed);
    return report.text;
}
