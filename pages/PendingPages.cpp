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
