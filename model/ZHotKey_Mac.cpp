/*
 * Keeps a map from names to ids and grabs around the platform's hot key backend. Registering finds
 * or makes the name's id, asks the backend for the combination under it and stores the reference
 * that comes back. A press arrives as an id, is turned back into the name and is emitted from the
 * single instance. The id counter and the handler flag outlive Release, while the destructor
 * empties the map.
 */
#include "model/ZHotKey_Mac.h"
#include "platform/PlatformHotKeys.h"
#include <QDebug>

ZHotKey_Mac* ZHotKey_Mac::m_pInstance = nullptr;
QMap<QString, ZHotKey_Mac::sHotKeyItem> ZHotKey_Mac::m_mapHotKeyNameToID;
quint32 ZHotKey_Mac::m_nNextID = ZHotKey_Mac::kFirstID;
bool ZHotKey_Mac::m_bHandlerInstalled = false;

ZHotKey_Mac::ZHotKey_Mac()
{
    // The signal spells its parameter type CString, and a queued connection looks the type up by
    // that name.
    qRegisterMetaType<QString>("CString");
}

ZHotKey_Mac* ZHotKey_Mac::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZHotKey_Mac();
    return m_pInstance;
}

void ZHotKey_Mac::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

ZHotKey_Mac::~ZHotKey_Mac()
{
    for (const sHotKeyItem& item : m_mapHotKeyNameToID)
        if (item.hotKeyRef)
            Platform::HotKeys::Current().Unregister(item.hotKeyRef);
    m_mapHotKeyNameToID.clear();
}

bool ZHotKey_Mac::RegisterHotKey(QString name, unsigned modifiers, unsigned keyCode)
{
    Platform::HotKeys::Backend& backend = Platform::HotKeys::Current();
    if (!m_bHandlerInstalled) {
        m_bHandlerInstalled = true;
        Platform::HotKeys::SetHandler(&ZHotKey_Mac::CallBack_HandleHotKey);
        qDebug() << QStringLiteral("InstallApplicationEventHandler backend=%1").arg(backend.Name());
    }
    const quint32 id = GetHotKeyID(name);
    quintptr ref = 0;
    // Only the low four bits reach the backend: modifiers 0x12 become 2, Control alone.
    const int status = backend.Register(modifiers & 0xF, keyCode, id, &ref);
    qDebug() << QStringLiteral("RegisterEventHotKey ret=%1").arg(status);
    if (status != Platform::HotKeys::Ok) {
        // GetHotKeyID has already inserted the name, so a failure takes the entry out again. The
        // id stays used up: if 1024 fails, the next new entry gets 1025.
        m_mapHotKeyNameToID.remove(name);
        return false;
    }
    m_mapHotKeyNameToID[name].hotKeyRef = ref;
    return true;
}

void ZHotKey_Mac::UnRegisterHotKey(QString name)
{
    auto it = m_mapHotKeyNameToID.find(name);
    if (it == m_mapHotKeyNameToID.end())
        return;
    if (it->hotKeyRef)
        Platform::HotKeys::Current().Unregister(it->hotKeyRef);
    m_mapHotKeyNameToID.erase(it);
}

quint32 ZHotKey_Mac::GetHotKeyID(QString name)
{
    auto it = m_mapHotKeyNameToID.find(name);
    if (it != m_mapHotKeyNameToID.end())
        return it->nID;
    sHotKeyItem item;
    item.nID = m_nNextID++;
    m_mapHotKeyNameToID.insert(name, item);
    return item.nID;
}

QString ZHotKey_Mac::GetHotKeyNameByID(quint32 id)
{
    for (auto it = m_mapHotKeyNameToID.cbegin(); it != m_mapHotKeyNameToID.cend(); ++it)
        if (it->nID == id)
            return it.key();
    return QString();
}

// Drops the entry without touching the backend's grab; UnRegisterHotKey does both.
void ZHotKey_Mac::RemoveHotKey(QString name)
{
    m_mapHotKeyNameToID.remove(name);
}

ZHotKey_Mac::sHotKeyItem* ZHotKey_Mac::FindHotKey(QString name)
{
    auto it = m_mapHotKeyNameToID.find(name);
    return it == m_mapHotKeyNameToID.end() ? nullptr : &*it;
}

void ZHotKey_Mac::SendSignal_HotKeyActivated(QString name)
{
    emit GetInstance()->HotKeyActivated(name);
}

void ZHotKey_Mac::CallBack_HandleHotKey(quint32 id)
{
    SendSignal_HotKeyActivated(GetHotKeyNameByID(id));
}
