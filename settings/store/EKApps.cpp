#include "settings/store/EKApps.h"

#include "common/base/ZJsonRead.h"
#include "common/files/ZDirObj.h"

namespace EKApps {

QString PathOf(const Json::Value& entry)
{
    const Json::Value& stored = ZJson::Member(entry, "AppPath");
    if (!stored.isString())
        return QString();
    const char* begin = nullptr;
    const char* end = nullptr;
    // The text of the stored bytes, not of a copy of them.
    if (stored.getString(&begin, &end))
        return QString::fromUtf8(begin, int(end - begin)).trimmed();
    return ZJson::ToQString(stored).trimmed();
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

namespace {

bool IsAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Key() of a path of ASCII bytes, made of the bytes: trimmed, '\\' as '/',
// in lower case (an ASCII text's one Unicode form, its case folded), cut
// after a bundle's ".app" where it goes on into "Contents/", without a "/"
// at its end. False for a path with another byte: Key() gives its key (a
// letter beyond ASCII may fold to one within it).
bool AsciiKey(const char* begin, const char* end, std::string& key)
{
    for (const char* c = begin; c != end; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80)
            return false;
    }
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (begin != end && space(*begin))
        ++begin;
    while (end != begin && space(end[-1]))
        --end;
    key.assign(begin, end);
    for (char& c : key) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    const size_t cut = key.find(".app/contents/");
    if (cut != std::string::npos)
        key.resize(cut + 4);
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return true;
}

} // namespace

const Json::Value* Find(const Json::Value* devNode, const QString& app)
{
    if (!devNode)
        return nullptr;
    const QString wanted = Key(app);
    const Json::Value& apps = ZJson::Member(*devNode, "Apps");
    if (wanted.isEmpty() || !apps.isArray())
        return nullptr;
    // Most paths are ASCII: their keys are made of their bytes, without a
    // text of each (an entry file may hold tens of thousands).
    const bool wantedAscii = IsAscii(wanted);
    const std::string wantedBytes = wantedAscii ? wanted.toStdString() : std::string();
    std::string key;
    for (const Json::Value& entry : apps) {
        const Json::Value& stored = ZJson::Member(entry, "AppPath");
        const char* begin = nullptr;
        const char* end = nullptr;
        if (!stored.isString() || !stored.getString(&begin, &end))
            continue;
        if (AsciiKey(begin, end, key)) {
            if (wantedAscii && key == wantedBytes)
                return &entry;
            continue;
        }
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
