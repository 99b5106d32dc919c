/*
 * Puts the plugin store page and the page of enabled plugins into one tab control and switches
 * between them with two options in a top bar. The constructor builds both pages at once, and a
 * later switch only changes which one is shown. An option and its page are tied by the option's
 * object name and the page's index.
 */
#include "pages/services/ZPluginPage.h"

#include "common/res/ZResLoader.h"
#include "model/ZPageParts.h"
#include "pages/services/ZPage_LocalPlugin.h"
#include "pages/services/ZPage_NetPlugin.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZMenuBar.h"

#include <QTabWidget>

ZPluginPage::ZPluginPage(QWidget* parent) : QWidget(parent)
{
    auto* column = new ZVBox;

    auto* bar = new ZControlUI;
    bar->setFixedHeight(52);
    bar->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("bk_topbar2.png")));
    auto* options = new ZHBox;
    options->m_nItemSize = g_Param(52);
    const QString group = QStringLiteral("Group:ZPluginPage");
    ZOptionUI* store = CreateOpt(QStringLiteral("ZOptionUI_NetPlugin"), QStringLiteral("插件"), group);
    store->m_bSelected = true; // set directly: no selection notice
    options->addWidget(store, 0, Qt::AlignVCenter);
    options->addWidget(CreateOpt(QStringLiteral("ZOptionUI_LocalPlugin"), QStringLiteral("已启用插件"), group), 0,
                       Qt::AlignVCenter);
    options->addStretch(1);
    bar->setLayout(options);
    column->Add(bar);
    column->AddHLine(0xFFC7C7C7, 0, 0, 1);

    m_pTab = new ZTabCtrl;
    // The order of the two addTab() calls fixes the indexes, 0 for the store and 1 for the local
    // plugins, that OnSelectChanged() uses.
    m_pTab->m_pTabWidget->addTab(new ZPage_NetPlugin(nullptr), QString());
    m_pTab->m_pTabWidget->addTab(new ZPage_LocalPlugin, QString());
    m_pTab->ShowPage(0);
    column->addWidget(m_pTab, 1);
    setLayout(column);
}

ZOptionUI* ZPluginPage::CreateOpt(QString name, QString text, QString group)
{
    ZOptionUI* option = ZOptionUI::Create(name, text, QColor(0x33, 0x33, 0x33), 7, 200, 52, group);
    option->m_clrSelectedText = QColor(0x4A, 0x49, 0x49);
    option->m_clrHotText = QColor(0x33, 0x33, 0x33);
    // Works out as dest='50,49,150,52': in an option of 200 by 52 the line is 100 wide, centred,
    // and fills the bottom 3 pixels.
    option->SetSelectedImage(ZResLoader::GetImg(QStringLiteral("slectedLine.png")),
                             QStringLiteral("dest='50,%1,150,%2'").arg(49).arg(52));
    connect(option, &ZOptionUI::SelectChanged, this, &ZPluginPage::OnSelectChanged);
    return option;
}

// The names must match those given in the constructor; any other name leaves the page as it is.
void ZPluginPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    if (option->objectName() == QLatin1String("ZOptionUI_NetPlugin"))
        m_pTab->ShowPage(0);
    else if (option->objectName() == QLatin1String("ZOptionUI_LocalPlugin"))
        m_pTab->ShowPage(1);
}
