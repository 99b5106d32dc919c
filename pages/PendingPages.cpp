#include "pages/PendingPages.h"

ZVKeyBoardMngPage* ZVKeyBoardMngPage::m_pInstance = nullptr;

ZVKeyBoardMngPage::ZVKeyBoardMngPage(QWidget* parent) : ZControlUI(parent) { m_pInstance = this; }

ZVKeyBoardMngPage::~ZVKeyBoardMngPage()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ZVKeyBoardMngPage::UpdateUIStatus(QString keyboardId)
{
    m_strLastUpdate = keyboardId;
    ++m_nUpdates;
}

#define PELLAN_PENDING_SINGLETON_IMPL(Class)    \
    QPointer<Class> Class::m_pInstance;         \
    Class* Class::GetInstance()                 \
    {                                           \
        if (!m_pInstance)                       \
            m_pInstance = new Class;            \
        return m_pInstance;                     \
    }                                           \
    void Class::Release()                       \
    {                                           \
        delete m_pInstance.data();              \
        m_pInstance = nullptr;                  \
    }

PELLAN_PENDING_SINGLETON_IMPL(ZModWnd)
PELLAN_PENDING_SINGLETON_IMPL(ZKeyViewWnd)

void ZKeyViewWnd::ShowKeyView(QString uuid, QString appPath, int key)
{
    m_strShownFor = uuid + "|" + appPath + "|" + QString::number(key);
}
