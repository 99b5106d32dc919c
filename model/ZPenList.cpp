/*
 * Keeps a JSON document of pen ids in memory and saves it whole when a pen is added or removed.
 * Init belongs first: a change made before it would save a list without the ids in the file.
 * AddPen and RemovePen get the model's list by reference from Pens and edit it in place.
 */
#include "model/ZPenList.h"

#include "common/base/ZJsonRead.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZStrCoding.h"
#include "model/ZJsonObjectFile.h"

Json::Value ZPenList::m_vList;

namespace {

QString& PathOverride()
{
    static QString path;
    return path;
}

std::string IdText(int id)
{
    return ZStrCoding::QStringToUTF8(ZStrCoding::LongToStr(id));
}

} // namespace

QString ZPenList::FilePath()
{
    if (!PathOverride().isEmpty())
        return PathOverride();
    return AppConfig::GetDataPath() + QStringLiteral("/pen.json");
}

void ZPenList::SetFilePath(const QString& path) { PathOverride() = path; }

bool ZPenList::Init() { return ZJsonObjectFile::Load(FilePath(), m_vList); }

void ZPenList::Save() { ZJsonObjectFile::Save(FilePath(), m_vList); }

Json::Value& ZPenList::Pens(const QString& model)
{
    // jsoncpp can't index a string or number by name, so anything but an object is replaced first,
    // at both levels.
    if (!m_vList.isObject())
        m_vList = Json::Value(Json::objectValue);
    Json::Value& entry = m_vList[ZStrCoding::QStringToUTF8(model)];
    if (!entry.isObject())
        entry = Json::Value(Json::objectValue);
    return entry["Pens"];
}

bool ZPenList::GetPenList(QString model, std::vector<int>& out)
{
    out.clear();
    // Reads without inserting, unlike Pens, so asking for an unknown model leaves the document as
    // it was.
    const Json::Value& pens = ZJson::Member(ZJson::Member(m_vList, ZStrCoding::QStringToUTF8(model).c_str()), "Pens");
    if (!pens.isObject())
        return false;
    for (const std::string& name : pens.getMemberNames())   // sorted by name
        out.push_back(ZJson::ToInt(pens[name]));
    return true;
}

void ZPenList::AddPen(QString model, int id)
{
    Json::Value& pens = Pens(model);
    if (!pens.isObject())
        pens = Json::Value(Json::objectValue);
    // Keyed by the id's text, so adding the same id twice keeps one entry.
    pens[IdText(id)] = id;
    ZJsonObjectFile::SaveChange(FilePath(), m_vList);
}

void ZPenList::RemovePen(QString model, int id)
{
    Json::Value& pens = Pens(model);
    if (pens.isObject())
        pens.removeMember(IdText(id));
    ZJsonObjectFile::SaveChange(FilePath(), m_vList);
}

bool ZPenList::IsNewPen(QString model, int id)
{
    // Pens may add an entry for the model to m_vList; nothing is saved here.
    const Json::Value& pens = Pens(model);
    return !pens.isObject() || !pens.isMember(IdText(id));
}
