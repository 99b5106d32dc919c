#include "settings/store/EKApps.h"

#include "common/base/ZJsonRead.h"
#include "common/files/ZDirObj.h"

namespace EKApps {

QString PathOf(const Json::Value& entry)
{
    const Json::Value& stored = ZJson::Member(entry, "AppPath");
    return stored.isString() ? ZJson::ToQString(stored).trimmed() : QString();
}

QStringList AllPaths(const Json::Value* devNode)
{
    QStringList paths;
    if (!devNode)
        return paths;
    const Json::Value& apps = ZJson::Member(*devNode, "Apps");
    if (!apps.isArray())
        return paths;
    for (const Json::Value& entry : apps) {
        const QString path = PathOf(entry);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

QString Identity(const QString& path)
{
    QString id = path.trimmed();
    id.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int cut = id.indexOf(QLatin1String(".app/Contents/"), 0, Qt::CaseInsensitive);
    if (cut >= 0)
        id.truncate(cut + 4);
    while (id.size() > 1 && id.endsWith(QLatin1Char('/')))
        id.chop(1);
    return id;
}

QString Key(const QString& path)
{
    // One form of each accented letter (names typed and names the file
    // system gives differ in it), then one case.
    return Identity(path).normalized(QString::NormalizationForm_C).toCaseFolded().normalized(
        QString::NormalizationForm_C);
}

const Json::Value* Find(const Json::Value* devNode, const QString& app)
{
    if (!devNode)
        return nullptr;
    const QString wanted = Key(app);
    const Json::Value& apps = ZJson::Member(*devNode, "Apps");
    if (wanted.isEmpty() || !apps.isArray())
        return nullptr;
    for (const Json::Value& entry : apps) {
        const QString path = PathOf(entry);
        if (!path.isEmpty() && Key(path) == wanted)
            return &entry;
    }
    return nullptr;
}

Json::Value* Find(Json::Value* devNode, const QString& app)
{
    return const_cast<Json::Value*>(Find(static_cast<const Json::Value*>(devNode), app));
}

const Json::Value* PenSettings(const Json::Value& penNode, const QString& entryPath)
{
    for (const std::string& name : {PenMember(entryPath), OldPenMember(entryPath)}) {
        if (name.empty())
            continue;
        const Json::Value& member = ZJson::Member(penNode, name.c_str());
        if (member.isObject())
            return &member;
    }
    return nullptr;
}

std::string PenMember(const QString& entryPath)
{
    return entryPath.isEmpty() ? std::string("DefaultSetting") : entryPath.toUtf8().toStdString();
}

std::string OldPenMember(const QString& entryPath)
{
    if (entryPath.isEmpty())
        return PenMember(entryPath);
    // An entry's settings never go by the device's own name, whatever its
    // path ("/A/Krita.app/", "/A/DefaultSetting.app").
    const QString name = ZDirObj::GetFileNameWithoutExtension(Identity(entryPath));
    const std::string member = name.toUtf8().toStdString();
    return member == PenMember(QString()) ? std::string() : member;
}

} // namespace EKApps
