/*
 * Lists the installed plugins and uninstalls one on request. The page and its rows talk over the
 * command bus: the constructor posts a reload command, and OnCmd answers it by rebuilding the
 * list. A row's button asks the user, ends the program, removes its folder and posts the plugin's
 * id. The page then finds the row with that id and removes it, so a cell never touches the list
 * itself.
 */
#include "pages/services/ZPage_LocalPlugin.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZResLoader.h"
#include "common/res/ZUnZip.h"
#include "common/sys/ZSys.h"
#include "pages/services/ZPluginRowParts.h"
#include "services/plugins/ZPluginMng.h"
#include "services/update/ZProtocol.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZListUI.h"
#include "skin/ZMsgDlg.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char kReload[] = "CMD_RELOAD_LOCAL_PLUGIN";
using PluginRow::kDeleted;

QImage* PluginIcon(const QString& descPath)
{
    ZUnZip zip(descPath);
    // Tests the entry's bytes first, so a package with a missing or empty Icon.png gets the
    // default picture.
    if (zip.GetZipItemData(QStringLiteral("Icon.png")).isEmpty())
        return ZResLoader::GetImgP(QStringLiteral("DefImg.png"));
    return zip.GetImgP(QStringLiteral("Icon.png"));
}

} // namespace

// The cell copies the plugin's data, since the list it was built from is a local variable of
// UpdatePluginList.
ZLocalPluginCell::ZLocalPluginCell(const PluginMng::sPluginInfo& info) : m_Info(info)
{
    auto* row = new ZHBox;
    row->m_nItemSize = PluginRow::kPictureSize;
    auto* icon = new ZControlUI;
    icon->setFixedSize(PluginRow::kPictureSize, PluginRow::kPictureSize);
    icon->SetNormalImage(PluginIcon(m_Info.DescPath));
    row->Add(icon);
    row->addSpacing(20);
    const PluginMng::sPluginVersionInfo& v = m_Info.VersionInfo;
    row->Add(PluginRow::TextColumn(m_Info, v.PluginName, v.Summary, v.Version, nullptr));
    // count() - 1 is the text column only while it is the last item, so this must stay ahead of
    // the next addSpacing.
    row->setStretch(row->count() - 1, 1);
    row->addSpacing(20);
    auto* buttons = new ZVBox;
    buttons->m_nItemSize = 120;
    ZButton* remove = CreateBtn(QStringLiteral("CButtonUI_DelePlugin"), QStringLiteral("卸载"), 120);
    buttons->Add(remove);
    buttons->addStretch(1);
    row->Add(buttons);
    PluginRow::BuildRow(this, row);
}

ZButton* ZLocalPluginCell::CreateBtn(QString name, QString text, int width)
{
    ZButton* button = PluginRow::CreateBtn(name, text, width);
    connect(button, &ZButton::Clicked, this, &ZLocalPluginCell::OnBtnClicked);
    return button;
}

void ZLocalPluginCell::OnBtnClicked(ZButton* button)
{
    if (button && button->objectName() == QLatin1String("CButtonUI_DelePlugin"))
        OnDelePlugin();
}

bool ZLocalPluginCell::ConfirmDelete()
{
    ZMsgDlg dlg(nullptr, ZMsgDlg::BtnCancel | ZMsgDlg::BtnOK);
    dlg.m_pTitle->SetText(QStringLiteral("卸载插件"));
    dlg.m_pText->SetText(QStringLiteral("确定卸载插件“%1”吗？").arg(m_Info.VersionInfo.PluginName));
    dlg.UpdateSize();
    return dlg.DoModal() == 1;
}

// The program is ended before its folder is deleted, because Windows does not let the file of a
// running program be removed.
void ZLocalPluginCell::OnDelePlugin()
{
    if (!ConfirmDelete())
        return;
    // Only this plugin's program (its exact path) and only its own folder in
    // the plugin folder.
    ZSys::KillProcessByName(m_Info.AppPath);
    // The folder holding the program: for root/abc/abc.exe this is root/abc.
    const QFileInfo folder(QFileInfo(m_Info.AppPath).path());
    const QString root = QDir(PluginRow::PluginRoot()).canonicalPath();
    // Deletes only a real directory directly under the plugin root. For root/abc/bin/x.exe the
    // folder is root/abc/bin, whose parent is not the root, so nothing is deleted. canonicalPath
    // is empty when the root does not exist, which also stops the deletion.
    if (!root.isEmpty() && folder.isDir() && !folder.isSymLink()
        && QFileInfo(folder.absolutePath()).canonicalFilePath() == root)
        ZDirObj::DeleteDirectory(folder.absoluteFilePath(), nullptr);
    ZCmd::PostCmd(QString::fromLatin1(kDeleted),
                  sCmdParam(0, 0, Json::Value(m_Info.VersionInfo.PluginID.toUtf8().toStdString())));
    ZProtocol::GetInstance()->PluginDownCount(m_Info.VersionInfo.PluginID, false);
}

ZPage_LocalPlugin::ZPage_LocalPlugin()
{
    auto* box = new ZVBox;
    box->setContentsMargins(10, 10, 10, 10);
    m_pList = new ZListUI;
    box->addWidget(m_pList, 1);
    setLayout(box);
    // Posted after the list exists, since the handler fills m_pList.
    ZCmd::PostCmd(QString::fromLatin1(kReload));
}

void ZPage_LocalPlugin::OnCmd(QString name, sCmdParam& param)
{
    if (name == QLatin1String(kReload)) {
        UpdatePluginList();
        return;
    }
    if (name != QLatin1String(kDeleted))
        return;
    // The id arrives as the JSON string posted by OnDelePlugin. It is trimmed and compared without
    // regard to case, so " ABC " finds the row of "abc".
    const QString id = ZJson::ToQString(param.vParam).trimmed();
    for (int i = 0; i < m_pList->GetItemCount(); ++i) {
        ZControlUI* row = m_pList->GetItemAt(i);
        // The class name is checked before the static_cast, which does no check of its own.
        auto* cell = row && row->GetPropClass() == QLatin1String("ZLocalPluginCell")
            ? static_cast<ZLocalPluginCell*>(row)
            : nullptr;
        if (cell && cell->Info().VersionInfo.PluginID.compare(id, Qt::CaseInsensitive) == 0) {
            m_pList->Remove(cell);
            // Removing a row shifts the ones after it, so the loop ends at the first match.
            break;
        }
    }
    m_pList->Relayout();
}

void ZPage_LocalPlugin::UpdatePluginList()
{
    std::vector<PluginMng::sPluginInfo> plugins;
    PluginMng::ZPluginMng::GetPlugins(plugins);
    // The list is emptied before refilling, so repeated reloads do not double the rows.
    m_pList->RemoveAll();
    for (const PluginMng::sPluginInfo& plugin : plugins) {
        auto* cell = new ZLocalPluginCell(plugin);
        m_pList->AddItem(cell, cell->minimumHeight(), true);
    }
    m_pList->Relayout();
}
