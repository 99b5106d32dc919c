// Translation of interface texts: the Simplified Chinese source text is the
// key of the dictionary "Lang.json"; a missing translation shows the source.
#pragma once

#include <QByteArray>
#include <QString>
#include <json/json.h>
#include <vector>

class QLocale;

// One selectable language.
struct sLang {
    QString ShowName;   // display name in the language list
    QString LangName;   // "CN", "English", ...
    int LangMask = 0;   // the language's bit
};

class ZTextConvert {
public:
    // Dictionary from "Lang.json" of "data.rs" (else the JSON file at `path`)
    // and the language from the system locale and "Lang.cfg".
    static bool Init(QString path);
    static bool LoadDictionary(QByteArray& text);
    static bool LoadJsonResource(QString path, Json::Value& value);

    // Ignores a name without any non-blank character; otherwise stores it as given.
    static void SetCurLangName(QString name);
    // Safe from any thread.
    static QString GetCurLangName();

    // The translation into the current language; a language the dictionary
    // has no texts of reads English, a missing translation the source.
    static QString Text(QString source);
    // The translation of a label ending in a colon, followed by `value`:
    // a space after a colon of Latin script, none after a full-width one.
    static QString Labelled(QString label, const QString& value);
    // "CN", the language of the source texts, or one the dictionary has a
    // (non-empty) text of.
    static bool HasTexts(const QString& lang);

    // Every language of the table.
    static void GetLangList(std::vector<sLang>& list);
    // Those whose bit is in `mask` and which have texts.
    static void GetLangList(int mask, std::vector<sLang>& list);

    // Language name for a system locale ("English" for languages without one).
    static QString LangNameOfLocale(const QLocale& locale);
    // Qt's name of the locale the program reads in with this language
    // ("zh_CN" for "CN"), for Qt's own texts, dates and numbers; empty when
    // it reads English: English, a language without texts of ours, a name
    // we do not know.
    static QString QtLocaleName(const QString& lang);
    // The two layers below the program settings: the locale, then the
    // "LangType" of the override file at `langCfgPath` when it is not blank.
    static void ChooseLanguage(const QLocale& locale, const QString& langCfgPath);

    static Json::Value m_vParam;            // the dictionary; only read after start-up
    static std::vector<sLang> m_vectLang;   // built once on first request
};
