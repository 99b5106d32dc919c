/*
 * Keeps the untranslated text of each control and hands back its translation, so the map holds
 * sources while the screen shows results. Language bits become the names that ZTextConvert looks
 * up.
 */
#include "common/text/ZLangMng.h"

#include "common/text/ZTextConvert.h"

std::map<sProperty_UI*, QString> ZLangMng::m_mapUIItemText;

QString ZLangMng::HookFunc_SetText(sProperty_UI* control, QString text)
{
    m_mapUIItemText[control] = text;
    return ZTextConvert::Text(text);
}

void ZLangMng::HookFunc_UIDestruct(sProperty_UI* control)
{
    // Without this the map would keep a dangling key, and a new control at the same address would
    // inherit the old text.
    m_mapUIItemText.erase(control);
}

QString ZLangMng::LangMaskToLangName(int mask)
{
    switch (mask) {
    case 0x1: return "CN";
    case 0x2: return "TCN";
    case 0x4: return "Korean";
    case 0x8: return "Japan";
    case 0x20: return "German";
    case 0x40: return "French";
    case 0x80: return "Russian";
    case 0x100: return "Polish";
    case 0x200: return "Dutch";
    case 0x400: return "Indonesia";
    case 0x800: return "Italian";
    case 0x1000: return "Spaish";
    case 0x2000: return "Portu";
    case 0x4000: return "Arabic";
    case 0x8000: return "Malaysian";
    case 0x10000: return "Swedish";
    // English's own bit in the language list, 0x10, also ends here.
    default: return "English";
    }
}

void ZLangMng::ResetText(int mask)
{
    ZTextConvert::SetCurLangName(LangMaskToLangName(mask));
}
