#include "skin/sProperty_UI.h"

#include <QWidget>

sProperty_UI::HookFunc_Construct sProperty_UI::m_pHookFunc_Construct = nullptr;
sProperty_UI::HookFunc_Destruct sProperty_UI::m_pHookFunc_Destruct = nullptr;
sProperty_UI::HookFunc_SetText sProperty_UI::m_pHookFunc_SetText = nullptr;

sProperty_UI::sProperty_UI(QWidget* owner) : m_pOwner(owner)
{
    if (m_pHookFunc_Construct)
        m_pHookFunc_Construct(this);
}

sProperty_UI::~sProperty_UI()
{
    // The hook sees the record whole, before anything is released.
    if (m_pHookFunc_Destruct)
        m_pHookFunc_Destruct(this);
}

void sProperty_UI::SetText(QString text)
{
    m_strText = m_pHookFunc_SetText ? m_pHookFunc_SetText(this, text) : text;
    if (m_pOwner)
        m_pOwner->update();
}
