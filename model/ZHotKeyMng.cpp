/*
 * Forwards registrations by name to ZHotKey_Mac and passes its signal on. The static calls go
 * through GetInstance, whose first call also makes the connection, so presses are relayed from the
 * first registration on. Releasing this object releases ZHotKey_Mac too.
 */
#include "model/ZHotKeyMng.h"
#include "model/ZHotKey_Mac.h"

ZHotKeyMng* ZHotKeyMng::m_pInstance = nullptr;

ZHotKeyMng::ZHotKeyMng()
{
    // One connection for every name: a failed registration does not cut
    // the delivery of the hot keys that work.
    connect(ZHotKey_Mac::GetInstance(), &ZHotKey_Mac::HotKeyActivated, this, &ZHotKeyMng::OnHotKey);
}

ZHotKeyMng* ZHotKeyMng::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZHotKeyMng();
    return m_pInstance;
}

void ZHotKeyMng::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

ZHotKeyMng::~ZHotKeyMng()
{
    ZHotKey_Mac::Release();
}

bool ZHotKeyMng::RegisterHotKey(QString name, unsigned modifiers, unsigned keyCode)
{
    return GetInstance()->RegisterHotKeyEx(name, modifiers, keyCode);
}

bool ZHotKeyMng::RegisterHotKeyEx(QString name, unsigned modifiers, unsigned keyCode)
{
    // Registering over a held name would overwrite its stored reference, leaving nothing to
    // unregister the old combination by.
    ZHotKey_Mac::UnRegisterHotKey(name);
    return ZHotKey_Mac::RegisterHotKey(name, modifiers, keyCode);
}

void ZHotKeyMng::UnRegisterHotKey(QString name)
{
    GetInstance()->UnRegisterHotKeyEx(name);
}

void ZHotKeyMng::UnRegisterHotKeyEx(QString name)
{
    ZHotKey_Mac::UnRegisterHotKey(name);
}

void ZHotKeyMng::OnHotKey(CString name)
{
    emit HotKeyActivated(name);
}
