// The record being edited in the dial editor, and its headers and texts.
#include "pages/keys/ZDialFuncEdit.h"

using M = sMuxFunc_Pellan;

// Keeps the working copy of a control's record and translates between function groups and panel
// headers. One table ties each header to a class and, for quick functions, to an application;
// HeaderOf reads it from group to header and ApplyHeader the other way. Load fills the copy along
// with index and caller tag, changes go into its current group, and Get copies all three out
// again.
const std::vector<ZDialFuncEdit::ClassHeader>& ZDialFuncEdit::Headers()
{
    // Built on the first call and kept for the program's run, so the returned reference stays
    // valid. Quick-function rows share one class and differ only in the application.
    static const std::vector<ClassHeader> headers = {
        {"ZDialSettingPage_COptionUI_DefaultPage", M::Class_Default, nullptr},
        {"ZDialSettingPage_COptionUI_KeyBordPage", M::Class_Custom, nullptr},
        {"ZDialSettingPage_COptionUI_MouseKeyPage", M::Class_Mouse, nullptr},
        {"ZDialSettingPage_COptionUI_MultimediaPage", M::Class_Multimedia, nullptr},
        {"ZDialSettingPage_COptionUI_NoFunctionPage", M::Class_None, nullptr},
        {"ZDialSettingPage_COptionUI_PhotoshopPage", M::Class_AppQuickFuncs, "Photoshop"},
        {"ZDialSettingPage_COptionUI_LigtroomPage", M::Class_AppQuickFuncs, "Lightroom"},
        {"ZDialSettingPage_COptionUI_PremierePage", M::Class_AppQuickFuncs, "Premiere Pro"},
        {"ZDialSettingPage_COptionUI_ClipStudioPaintPage", M::Class_AppQuickFuncs, "Clip Studio Paint"},
        {"ZDialSettingPage_COptionUI_TVPaintAnimationPage", M::Class_AppQuickFuncs, "TVPaint Animation"},
    };
    return headers;
}

QString ZDialFuncEdit::HeaderOf(const sMuxFunc_Pellan& group)
{
    // The class alone cannot pick a quick-function header, so the application name decides. An
    // unlisted name gives an empty result and does not fall through to the no-function header.
    if (group.CurMuxFuncClass == M::Class_AppQuickFuncs) {
        for (const ClassHeader& h : Headers())
            if (h.app && group.AppName == QLatin1String(h.app))
                return QString::fromLatin1(h.header);
        return QString();
    }
    for (const ClassHeader& h : Headers())
        if (!h.app && h.cls == group.CurMuxFuncClass)
            return QString::fromLatin1(h.header);
    return QStringLiteral("ZDialSettingPage_COptionUI_NoFunctionPage");
}

void ZDialFuncEdit::ApplyHeader(const QString& header, sMuxFunc_Pellan& group)
{
    for (const ClassHeader& h : Headers()) {
        if (header != QLatin1String(h.header))
            continue;
        group.CurMuxFuncClass = h.cls;
        // Rows without an application leave AppName as it was, so a group switched to another
        // class still carries its last application.
        if (h.app)
            group.AppName = QString::fromLatin1(h.app);
        return;
    }
    // Reached for an empty or unlisted header; only the class is set.
    group.CurMuxFuncClass = M::Class_AppQuickFuncs;
}

QString ZDialFuncEdit::TitleOf(uint32_t type)
{
    switch (type) {
    case sUIMKeyInfo::Type_TouchStrip: return QStringLiteral("滑动条设置");
    case sUIMKeyInfo::Type_TouchRing: return QStringLiteral("滑动环设置");
    case sUIMKeyInfo::Type_Dial: return QStringLiteral("Dial设置");
    case sUIMKeyInfo::Type_Scroller: return QStringLiteral("Scroller设置");
    default: return QString();
    }
}

std::pair<QString, QString> ZDialFuncEdit::DirectionTexts(uint32_t type)
{
    if (type == sUIMKeyInfo::Type_TouchStrip)
        return {QStringLiteral("上划"), QStringLiteral("下划")};
    if (type == sUIMKeyInfo::Type_Scroller)
        return {QStringLiteral("向上滚动"), QStringLiteral("向下滚动")};
    // Ring, dial and any other type share these captions. In each pair the first text is for up or
    // clockwise, the second for the opposite direction.
    return {QStringLiteral("顺时针"), QStringLiteral("逆时针")};
}

void ZDialFuncEdit::Load(int index, const sUIMKeyInfo& info, const QString& callerTag)
{
    m_nKeyIndex = index;
    // Record() hands out a reference to this very copy, so it may come back as the argument; then
    // only index and tag change.
    if (&info != &m_KeyInfo)
        m_KeyInfo = info;
    m_strCallerTag = callerTag;
}

void ZDialFuncEdit::Get(int& index, sUIMKeyInfo& info, QString& callerTag) const
{
    index = m_nKeyIndex;
    info = m_KeyInfo;
    callerTag = m_strCallerTag;
}

sMuxFunc_Pellan* ZDialFuncEdit::GroupOrNew()
{
    sMuxFunc_Pellan* g = Group();
    return g ? g : m_KeyInfo.CreateMuxFuncItem(m_KeyInfo.CurGroupIndex);
}

sKeyCode* ZDialFuncEdit::Keys(bool clockwise)
{
    sMuxFunc_Pellan* g = Group();
    if (!g)
        return nullptr;
    // Points into m_KeyInfo, so the pointer must not be kept across a Load, which replaces the
    // record. KeyR holds the clockwise keys, KeyL the others.
    return clockwise ? &g->Custom.KeyR : &g->Custom.KeyL;
}
