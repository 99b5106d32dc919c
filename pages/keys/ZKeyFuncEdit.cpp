// The key being edited in the key-function editor, and its headers.
#include "pages/keys/ZKeyFuncEdit.h"

using F = sUIShortkeyInfo;

// Holds the editor's working copy of one key between Load and Get, and maps function kinds to
// panel headers by one ordered table. HeaderOf and IsHeaderName both read that table, so a new
// kind needs its entry there. Key presses change the copy alone; the caller's record stays as it
// was until it takes the copy back.
const char* const ZKeyFuncEdit::kNoFunctionHeader = "ZKeySettingPage_COptionUI_NoFunctionPage";
const char* const ZKeyFuncEdit::kPluginHeader = "ZKeySettingPage_COptionUI_PluginPage";

const std::vector<ZKeyFuncEdit::Header>& ZKeyFuncEdit::Headers()
{
    static const std::vector<Header> headers = {
        {F::Func_KeyComb, "ZKeySettingPage_COptionUI_KeyBordPage"},
        {F::Func_Text, "ZKeySettingPage_COptionUI_TextPage"},
        {F::Func_Mouse, "ZKeySettingPage_COptionUI_MouseKeyPage"},
        {F::Func_Tool, "ZKeySettingPage_COptionUI_SwitchPage"},
        {F::Func_Multimedia, "ZKeySettingPage_COptionUI_MultimediaPage"},
        {F::Func_ShowWnd, "ZKeySettingPage_COptionUI_ShowUIWndPage"},
        {F::Func_Precise, "ZKeySettingPage_COptionUI_PreciseMode"},
        {F::Func_Scroll, "ZKeySettingPage_COptionUI_Scroll"},
        {F::Func_VKeyboard, "ZKeySettingPage_COptionUI_VKeyboard"},
        {F::Func_RunApp, "ZKeySettingPage_COptionUI_RunAppPage"},
        {F::Func_FixedPressure, "ZKeySettingPage_COptionUI_FixedPressPage"},
    };
    return headers;
}

const char* ZKeyFuncEdit::HeaderOf(uint32_t func)
{
    // The first match wins: a record with both the key-combination and the mouse bit opens the
    // keyboard header. A func of 0 matches no entry and gives the no-function header.
    for (const Header& h : Headers()) {
        if (func & h.func)
            return h.name;
    }
    return kNoFunctionHeader;
}

bool ZKeyFuncEdit::IsHeaderName(const QString& name)
{
    for (const Header& h : Headers())
        if (name == QLatin1String(h.name))
            return true;
    return name == QLatin1String(kNoFunctionHeader) || name == QLatin1String(kPluginHeader);
}

void ZKeyFuncEdit::Load(const QString& keyName, int index, const sUIShortkeyInfo& record, const QString& callerTag,
                        bool headerBuilt)
{
    m_strKeyName = keyName;
    m_KeyInfo = record;
    m_strCallerTag = callerTag;
    m_nIndex = index;
    // Comparing pointers is enough here, since HeaderOf returns this very constant. An EKFunc of 0
    // gives false; a text record whose header was not built gives true, so its kind survives until
    // HeaderPicked.
    m_bKeepLoadedFunc =
        record.EKFunc != 0 && (!headerBuilt || HeaderOf(record.EKFunc) == kNoFunctionHeader);
}

void ZKeyFuncEdit::Get(QString& keyName, int& index, sUIShortkeyInfo& record, QString& callerTag) const
{
    keyName = m_strKeyName;
    index = m_nIndex;
    record = m_KeyInfo;
    callerTag = m_strCallerTag;
}

bool ZKeyFuncEdit::AddKey(const KeyChord::Press& press)
{
    return KeyChord::Add(m_KeyInfo.Keys, m_KeyInfo.CombKeyMask, press);
}

void ZKeyFuncEdit::SetHotKey(const KeyChord::Press& press)
{
    // Replaces the whole list by one key, where AddKey extends it.
    m_KeyInfo.Keys.assign(1, press.key);
    m_KeyInfo.CombKeyMask = static_cast<uint16_t>(KeyChord::Modifiers(press));
}

void ZKeyFuncEdit::ClearKeys()
{
    m_KeyInfo.Keys.clear();
    m_KeyInfo.CombKeyMask = 0;
}
