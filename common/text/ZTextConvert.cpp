/*
 * Loads the dictionary, picks the current language and translates interface texts. Init reads the
 * dictionary from the archive or a fallback file; along the way the language is set from the
 * system locale and then from a configuration file. Text looks up the source text first and then
 * the language name inside that entry, with English or the source itself as a way out. The
 * language name is guarded by a mutex, but the dictionary is not, so loading must be over before
 * other threads translate.
 */
#include "common/text/ZTextConvert.h"

#include "common/res/ZUnZip.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZStrCoding.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <mutex>

Json::Value ZTextConvert::m_vParam;
std::vector<sLang> ZTextConvert::m_vectLang;

namespace {

// The current language is set on the main thread and read from worker threads
// (the driver link puts it into its mails), so it is only touched under a lock.
QMutex g_langLock;
QString g_strCurLangName;

std::once_flag g_langListOnce;

// Member `name` of an object, or null; never inserts into the value.
const Json::Value* FoundMember(const Json::Value& obj, const std::string& name)
{
    // jsoncpp's find works on objects only, and a dictionary entry may be of another type. The
    // pointer returned leads into `obj` and lasts only as long as that value is unchanged.
    if (!obj.isObject())
        return nullptr;
    return obj.find(name.data(), name.data() + name.size());
}

} // namespace

bool ZTextConvert::Init(QString path)
{
    ZUnZip zip;
    zip.OpenZip(ZGlobal::GetResPath() + "/data.rs");
    QByteArray bytes = zip.GetZipItemData("Lang.json");
    bool ok = LoadDictionary(bytes);
    // The fallback needs no language step of its own, because LoadDictionary chooses the language
    // even when its text does not parse.
    if (!ok)
        ok = LoadJsonResource(path, m_vParam);
    return ok;
}

bool ZTextConvert::LoadDictionary(QByteArray& text)
{
    ChooseLanguage(QLocale::system(), ZGlobal::GetAppPath() + "/Lang.cfg");
    Json::Value dict;
    const bool ok = ZGlobal::JsonFromMemory(text, dict, 1);
    // A failed load clears the old dictionary, after which Text gives back its sources.
    m_vParam = ok ? dict : Json::Value();
    return ok;
}

bool ZTextConvert::LoadJsonResource(QString path, Json::Value& value)
{
    QByteArray data;
    if (!ZGlobal::LoadResour(path, data))
        return false;
    // Parses into a local, so a failure leaves `value` as it was.
    Json::Value parsed;
    if (!ZGlobal::JsonFromMemory(data, parsed, 1))
        return false;
    value = parsed;
    return true;
}

void ZTextConvert::SetCurLangName(QString name)
{
    if (name.trimmed().isEmpty())
        return;
    QMutexLocker lock(&g_langLock);
    g_strCurLangName = name;
}

QString ZTextConvert::GetCurLangName()
{
    // The returned copy is made before the lock is released, so a caller never shares the guarded
    // string itself.
    QMutexLocker lock(&g_langLock);
    return g_strCurLangName;
}

QString ZTextConvert::Labelled(QString label, const QString& value)
{
    QString text = Text(std::move(label));
    if (text.endsWith(QLatin1Char(':')))
        text += QLatin1Char(' ');
    return text + value;
}

QString ZTextConvert::Text(QString source)
{
    const Json::Value& dict = m_vParam;
    const Json::Value* entry = FoundMember(dict, ZStrCoding::QStringToUTF8(source));
    if (!entry)
        return source;
    // English steps in only when the whole dictionary lacks the language. If French has texts
    // elsewhere but none in this entry, the source is shown, not English. The scan in HasTexts
    // runs only after the direct lookup has found nothing usable.
    const QString lang = GetCurLangName();
    const Json::Value* text = FoundMember(*entry, ZStrCoding::QStringToUTF8(lang));
    // A language the dictionary has no texts of reads English.
    if ((!text || !text->isString() || text->asString().empty()) && !HasTexts(lang))
        text = FoundMember(*entry, "English");
    if (!text || !text->isString())
        return source;
    QString translated = ZStrCoding::Utf8ToQString(text->asString());
    return translated.isEmpty() ? source : translated;
}

void ZTextConvert::GetLangList(std::vector<sLang>& list)
{
    // call_once lets several threads ask for the list at the same time: one builds it and the
    // others wait. Each caller then gets its own copy.
    std::call_once(g_langListOnce, [] {
        if (!m_vectLang.empty())
            return;
        // Names and bits must agree with ZLangMng::LangMaskToLangName, so that a row's bit leads
        // back to its name. Dutch, Malaysian and Swedish have no row here, though LangNameOfLocale
        // can return them.
        struct Row { const char* show; const char* name; int mask; };
        static const Row rows[] = {
            {"简体中文", "CN", 0x1},        {"繁体中文", "TCN", 0x2},
            {"日语", "Japan", 0x8},         {"韩语", "Korean", 0x4},
            {"英语", "English", 0x10},      {"法语", "French", 0x40},
            {"德语", "German", 0x20},       {"俄语", "Russian", 0x80},
            {"波兰语", "Polish", 0x100},    {"印尼语", "Indonesia", 0x400},
            {"意大利语", "Italian", 0x800}, {"葡萄牙语", "Portu", 0x2000},
            {"西班牙语", "Spaish", 0x1000}, {"阿拉伯语", "Arabic", 0x4000},
        };
        for (const Row& r : rows)
            m_vectLang.push_back({QString::fromUtf8(r.show), QString::fromUtf8(r.name), r.mask});
    });
    list = m_vectLang;
}

void ZTextConvert::GetLangList(int mask, std::vector<sLang>& list)
{
    list.clear();
    std::vector<sLang> all;
    GetLangList(all);
    for (const sLang& lang : all) {
        // Mask 0x11 selects Chinese, which passes without a lookup, and English if the dictionary
        // has a text of it.
        if ((lang.LangMask & mask) && HasTexts(lang.LangName))
            list.push_back(lang);
    }
}

bool ZTextConvert::HasTexts(const QString& lang)
{
    // The dictionary's keys are the Simplified Chinese texts themselves.
    if (lang.trimmed().compare(QLatin1String("CN"), Qt::CaseInsensitive) == 0)
        return true;
    const Json::Value& dict = m_vParam;
    if (!dict.isObject())
        return false;
    // Unlike the "CN" test above, this name is matched exactly, so "french" does not find
    // "French". The loop stops at the first text found; a language without one costs a pass over
    // all entries.
    const std::string name = ZStrCoding::QStringToUTF8(lang);
    for (const Json::Value& entry : dict) {
        const Json::Value* text = FoundMember(entry, name);
        if (text && text->isString() && !text->asString().empty())
            return true;
    }
    return false;
}

QString ZTextConvert::LangNameOfLocale(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Arabic: return "Arabic";
    // Taiwan alone gives traditional Chinese; any other country, Hong Kong included, gives "CN".
    case QLocale::Chinese: return locale.country() == QLocale::Taiwan ? "TCN" : "CN";
    case QLocale::Dutch: return "Dutch";
    case QLocale::English: return "English";
    case QLocale::French: return "French";
    case QLocale::German: return "German";
    case QLocale::Indonesian: return "Indonesia";
    case QLocale::Italian: return "Italian";
    case QLocale::Japanese: return "Japan";
    case QLocale::Korean: return "Korean";
    case QLocale::Malay: return "Malaysian";
    case QLocale::Polish: return "Polish";
    case QLocale::Portuguese: return "Portu";
    case QLocale::Russian: return "Russian";
    case QLocale::Spanish: return "Spaish";
    case QLocale::Swedish: return "Swedish";
    default: return "English";
    }
}

QString ZTextConvert::QtLocaleName(const QString& lang)
{
    static const std::pair<const char*, const char*> kLocales[] = {
        {"CN", "zh_CN"},     {"TCN", "zh_TW"},    {"Korean", "ko"},  {"Japan", "ja"},   {"German", "de"},
        {"French", "fr"},    {"Russian", "ru"},   {"Polish", "pl"},  {"Dutch", "nl"},   {"Italian", "it"},
        {"Spaish", "es"},    {"Portu", "pt"},     {"Arabic", "ar"},  {"Swedish", "sv"},
    };
    // Mirrors the English fallback in Text, so Qt's own texts do not appear in a language in which
    // the program has none.
    if (!HasTexts(lang))
        return QString();
    for (const auto& entry : kLocales)
        if (lang == QLatin1String(entry.first))
            return QString::fromLatin1(entry.second);
    return QString();
}

void ZTextConvert::ChooseLanguage(const QLocale& locale, const QString& langCfgPath)
{
    // Set first, so that the locale's language remains when the file cannot be read or its entry
    // is missing, not a string or blank.
    SetCurLangName(LangNameOfLocale(locale));
    Json::Value cfg;
    if (!ZGlobal::JsonFromFile(langCfgPath, cfg, 1))
        return;
    const Json::Value* type = FoundMember(cfg, "LangType");
    // Trimmed here because SetCurLangName stores the name as given, and " French " would miss the
    // dictionary's "French". An unknown name is stored too and then reads English.
    if (type && type->isString())
        SetCurLangName(ZStrCoding::Utf8ToQString(type->asString()).trimmed());
}
