/*
 * Gives its whole area, without margins, to one tab control; the layout makes this widget its
 * parent, so it is freed with it.
 */
#include "pages/device/ZDigitalPenPage.h"

#include "pages/device/ZPenShortcutPage.h"
#include "skin/ZMenuBar.h"

#include <QTabWidget>
#include <QVBoxLayout>

ZDigitalPenPage::ZDigitalPenPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pTabCtrl = new ZTabCtrl;
    m_pTabCtrl->m_pTabWidget->addTab(new ZPenShortcutPage, QString::fromUtf8("笔快捷键页"));
    layout->addWidget(m_pTabCtrl);
}
