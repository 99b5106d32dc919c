// Joins the translation to the skin records: the set-text hook shows every
// control text translated, and device language bits map to language names.
// The application installs the two hooks on the skin record at start-up.
#pragma once

#include <QString>
#include <map>

class sProperty_UI;

class ZLangMng {
public:
    // Remembers `text` as the control's source text and returns its translation.
    static QString HookFunc_SetText(sProperty_UI* control, QString text);
    // Forgets a destroyed control.
    static void HookFunc_UIDestruct(sProperty_UI* control);

    // Name of a single language bit; anything else (0, several bits) is "English".
    static QString LangMaskToLangName(int mask);
    // Changes the current language only; texts already shown stay as they are.
    static void ResetText(int mask);

    // Last source text of every live control that went through the hook (main thread only).
    static std::map<sProperty_UI*, QString> m_mapUIItemText;
};
