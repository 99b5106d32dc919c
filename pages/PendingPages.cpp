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

void ZVKeyBoardWnd::ShowVKeyBoard(QString, QString, bool, int) {}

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

PELLAN_PENDING_SINGLETON_IMPL(ZDevSettingPage)
PELLAN_PENDING_SINGLETON_IMPL(ZSeniorSettingPage)
PELLAN_PENDING_SINGLETON_IMPL(ZKeySettingPage)
PELLAN_PENDING_SINGLETON_IMPL(ZDialSettingPage)
PELLAN_PENDING_SINGLETON_IMPL(ZScreenCalibrateDlg)
PELLAN_PENDING_SINGLETON_IMPL(ZMuxFuncIndexWnd)
PELLAN_PENDING_SINGLETON_IMPL(ZModWnd)
PELLAN_PENDING_SINGLETON_IMPL(ZKeyViewWnd)
PELLAN_PENDING_SINGLETON_IMPL(ZPreciseModeWnd)

void ZKeyViewWnd::ShowKeyView(QString uuid, QString appPath, int key)
{
    m_strShownFor = uuid + "|" + appPath + "|" + QString::number(key);
}

QPointer<ZShowTouchStatusDlg> ZShowTouchStatusDlg::m_pInstance;

ZShowTouchStatusDlg* ZShowTouchStatusDlg::GetInstance(QWidget* parent)
{
    if (!m_pInstance)
        m_pInstance = new ZShowTouchStatusDlg;
    (void)parent;
    return m_pInstance;
}

void ZShowTouchStatusDlg::Release()
{
    delete m_pInstance.data();
    m_pInstance = nullptr;
}

void ZShowTouchStatusDlg::ShowModal(QWidget*, bool on)
{
    m_bOn = on;
    show();
}

QPointer<ZShowEKeyValueDlg> ZShowEKeyValueDlg::m_pInstance;

ZShowEKeyValueDlg* ZShowEKeyValueDlg::GetInstance(QWidget* parent)
{
    if (!m_pInstance)
        m_pInstance = new ZShowEKeyValueDlg;
    (void)parent;
    return m_pInstance;
}

void ZShowEKeyValueDlg::Release()
{
    delete m_pInstance.data();
    m_pInstance = nullptr;
}

void ZShowEKeyValueDlg::ShowModal(QWidget*, QRect screenArea, QString devRDCode, QString appPath)
{
    if (isVisible()) {
        hide();
        return;
    }
    m_rcArea = screenArea;
    m_strDev = devRDCode;
    m_strApp = appPath;
    show();
}
