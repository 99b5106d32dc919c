/*
 * Shows the plugins a store offers as a list of rows and takes a row's plugin from button press to
 * unpacked folder. The page asks for the list, and when the finish command arrives it rebuilds its
 * rows from what ZNetPluginMng holds. Rows start transfers on one shared downloader and hear about
 * them through commands in OnCmd, where a row first has to work out whether a transfer is its own.
 * Success and failure both end by removing the task, because a task the downloader still knows
 * keeps the button from starting a new download.
 */
#include "pages/services/ZPage_NetPlugin.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/files/ZDirObj.h"
#include "common/files/ZMD5.h"
#include "common/res/ZResLoader.h"
#include "common/res/ZUnZip.h"
#include "services/download/ZDownLoader.h"
#include "services/download/ZNetImgUI.h"
#include "pages/services/ZPluginRowParts.h"
#include "services/plugins/ZNetPluginMng.h"
#include "services/plugins/ZPluginMng.h"
#include "services/update/ZNetEnd.h"
#include "services/update/ZProtocol.h"
#include "services/update/ZUser.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZListUI.h"
#include "skin/ZProgressBar.h"

#include <QFile>

namespace {

const char kQueryFinish[] = "QUERY_PLUGINS_FINISH";
const char kDownFinish[] = "CMD_PLUGIN_DOWN_FINISH";
using PluginRow::kDeleted;
const char kProgressRow[] = "ZHorizontalBox_Progress";
const char kDownBtn[] = "CButtonUI_DownPlugin";
using PluginRow::kBlack;
const QColor kGrey(0xAA, 0xAA, 0xAA);

// Null until the first DownLoader() call, and null again after ReleaseDownLoader().
ZDownLoader* g_pDownLoader = nullptr;

// Clears the pointer after deleting, so a later DownLoader() call builds a new object and
// registers this function again instead of using a deleted one.
void ReleaseDownLoader()
{
    delete g_pDownLoader;
    g_pDownLoader = nullptr;
}

} // namespace

ZDownLoader& ZPluginCell::DownLoader()
{
    // The test and the assignment take no lock; they rely on the calls staying on the main thread.
    if (!g_pDownLoader) {
        g_pDownLoader = new ZDownLoader;
        // Its worker ends with the network's threads.
        ZNetEnd::Add(ReleaseDownLoader);
    }
    return *g_pDownLoader;
}

// The row keeps its own copy of info, so the vector that UpdatePluginList() fills may go away once
// the rows are built.
ZPluginCell::ZPluginCell(sNetPluginInfo& info, QWidget* parent) : ZContainerUI(parent), m_Info(info)
{
    PluginMng::sPluginInfo installed;
    PluginMng::ZPluginMng::GetPluginInfoByID(m_Info.PluginID, installed);
    // The lookup's return value is not used: an ID that is still empty afterwards means the plugin
    // is not installed.
    const bool isInstalled = !installed.VersionInfo.PluginID.isEmpty();

    auto* row = new ZHBox;
    row->m_nItemSize = PluginRow::kPictureSize;
    auto* picture = new ZNetImgUI(ZResLoader::GetImgP(QStringLiteral("DefImg.png")), m_Info.ImgURL);
    picture->setFixedSize(PluginRow::kPictureSize, PluginRow::kPictureSize);
    row->Add(picture);
    row->addSpacing(20);

    auto* progressRow = new ZControlUI;
    // The name lets OnBtnClicked() show this row and OnDownFinished() hide it without a member
    // pointer.
    progressRow->setObjectName(QString::fromLatin1(kProgressRow));
    progressRow->setFixedHeight(20);
    auto* progressBox = new ZHBox;
    progressBox->m_nItemSize = 20;
    m_pProgress = new ZHProgressBar;
    m_pProgress->setFixedHeight(5);
    // With a range of 100 the percentage from OnDownProgress() can be set as it is.
    m_pProgress->SetRange(100);
    m_pProgress->SetValue(0);
    m_pProgress->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    m_pProgress->m_clrBorder = kGrey;
    m_pProgress->m_szRound = ZQX::SIZE{ 4, 4 };
    m_pProgress->SetBkColor(Qt::transparent);
    m_pProgress->SetProgressColor(0xFF00FF00);
    auto* barColumn = new ZVBox; // the bar, centred in the row's height
    barColumn->addStretch(1);
    barColumn->addWidget(m_pProgress);
    barColumn->addStretch(1);
    progressBox->addLayout(barColumn, 1);
    progressBox->addSpacing(10);
    ZLabelUI* percent = ZLabelUI::Create(QStringLiteral("CLableUI_Progress"), QString(), kBlack, 2, 40, 0);
    percent->m_TextOption = QTextOption(Qt::AlignLeft | Qt::AlignVCenter);
    progressBox->Add(percent);
    progressRow->setLayout(progressBox);

    row->Add(PluginRow::TextColumn(installed, m_Info.PluginName, m_Info.Summary, m_Info.Version, progressRow));
    // The text column is the last item at this point and gets all the spare width. This has to
    // happen before the next addSpacing(), or the index would point at the spacing.
    row->setStretch(row->count() - 1, 1);
    row->addSpacing(20);
    auto* buttons = new ZVBox;
    buttons->m_nItemSize = 120;
    ZButton* enable = CreateBtn(QString::fromLatin1(kDownBtn), QStringLiteral("启用"), 120);
    // The button of an installed plugin stays disabled until OnCmd() sees the delete command with
    // its ID.
    if (isInstalled) {
        enable->setEnabled(false);
        enable->SetText(QStringLiteral("已启用"));
    }
    buttons->Add(enable);
    buttons->addSpacing(10);
    buttons->addStretch(1);
    row->Add(buttons);
    PluginRow::BuildRow(this, row);
}

ZButton* ZPluginCell::CreateBtn(QString name, QString text, int width)
{
    ZButton* button = PluginRow::CreateBtn(name, text, width);
    connect(button, &ZButton::Clicked, this, &ZPluginCell::OnBtnClicked);
    return button;
}

QString ZPluginCell::DownloadFile() const
{
    // The same address gives the same file name, whichever row asks for it.
    return PluginRow::PrivateTempDir() + QLatin1Char('/') + ZMD5::CStringToMd5(m_Info.PluginURL) + QStringLiteral(".temp");
}

// Starts a download only for an address that has no task yet. A paused task is continued, and for
// a task in any other state the press is ignored, so one package is not fetched twice.
void ZPluginCell::OnBtnClicked(ZButton* button)
{
    if (!button || button->objectName() != QLatin1String(kDownBtn))
        return;
    DownFileInfo running;
    if (DownLoader().GetDownInfo(m_Info.PluginURL, running)) {
        if (running.nStatus == DownFileInfo::Status_Paused)
            DownLoader().Continue(m_Info.PluginURL);
        return;
    }
    DownLoader().StartDown(m_Info.PluginURL, DownloadFile());
    button->SetText(QStringLiteral("下载中..."));
    button->setEnabled(false);
    // OnDownFinished() hides the progress row, so a plugin that was deleted and is enabled again
    // needs it shown once more.
    if (auto* progress = findChild<ZControlUI*>(QString::fromLatin1(kProgressRow)))
        progress->setVisible(true);
}

// Commands for other rows arrive here too. A deletion is matched by plugin ID, a transfer by
// IsMine().
void ZPluginCell::OnCmd(QString name, sCmdParam& param)
{
    if (name == QLatin1String(kDeleted)) {
        // The command carries the ID of the deleted plugin; case and surrounding blanks do not
        // count, so " ab12 " matches "AB12".
        if (ZJson::ToQString(param.vParam).trimmed().compare(m_Info.PluginID, Qt::CaseInsensitive) == 0) {
            if (auto* button = findChild<ZButton*>(QString::fromLatin1(kDownBtn))) {
                button->setEnabled(true);
                button->SetText(QStringLiteral("启用"));
            }
        }
        return;
    }
    if (name == QLatin1String(MSG_ZDownItem_DownProgress))
        OnDownProgress(param);
    else if (name == QLatin1String(MSG_ZDownItem_DownFinished))
        OnDownFinished(param);
    else if (name == QLatin1String(MSG_ZDownItem_DownFail))
        OnDownFail(param);
}

// Fills info from the command even when the answer is false, so callers must test the result
// before they read it.
bool ZPluginCell::IsMine(sCmdParam& param, DownFileInfo& info) const
{
    info.FromJson(param.vParam);
    if (info.strURL == m_Info.PluginURL)
        return true;
    // A redirected transfer reports the address it was sent to: the sender,
    // the task of our address, tells.
    const ZDownItem* task = DownLoader().FindItemByUrl(m_Info.PluginURL);
    // nParam1 is the sender's address as a number. Once the task is removed this test fails, and a
    // late command can match by URL only.
    return task && param.nParam1 == qint64(reinterpret_cast<quintptr>(task));
}

void ZPluginCell::OnDownProgress(sCmdParam& param)
{
    DownFileInfo info;
    // IsMine() has to come first because it fills info. The size test also keeps the division
    // below from dividing by zero.
    if (!IsMine(param, info) || info.nFileSize <= 0)
        return; // no size yet: the bar stays as it is
    // Multiplying first keeps the integer division useful: 512 of 2048 bytes gives 51200 / 2048 =
    // 25, while dividing first would give 0 until the end.
    const qint64 percent = info.nHadDownSize * 100 / info.nFileSize;
    m_pProgress->SetValue(unsigned(qBound<qint64>(0, percent, 100)));
    if (auto* label = findChild<ZLabelUI*>(QStringLiteral("CLableUI_Progress")))
        label->SetText(QStringLiteral("%1%").arg(percent));
}

// The task has to go before the button is enabled for another try. Otherwise OnBtnClicked() would
// find it through GetDownInfo() and return before StartDown().
void ZPluginCell::OfferRetry()
{
    DownLoader().RemoveTask(m_Info.PluginURL);
    if (auto* button = findChild<ZButton*>(QString::fromLatin1(kDownBtn))) {
        button->setEnabled(true);
        button->SetText(QStringLiteral("重新下载"));
    }
}

// Returns false both when the address yields no folder name and when the extraction fails; the
// caller treats the two alike.
bool ZPluginCell::Install(const QString& package)
{
    const QString folder = PluginRow::UnpackFolder(m_Info.PluginURL);
    // Our extraction refuses unsafe entry names, links and oversized
    // archives before it writes anything.
    return !folder.isEmpty() && ZUnZip::UnZipFileToPath(package, folder, QString());
}

void ZPluginCell::OnDownFinished(sCmdParam& param)
{
    DownFileInfo info;
    if (!IsMine(param, info))
        return;
    // A finish command may carry another status than Status_Finished; nothing is unpacked then and
    // the user can try again.
    if (info.nStatus != DownFileInfo::Status_Finished) {
        OfferRetry();
        return;
    }
    const bool installed = Install(info.strFileFullName);
    // The package is removed whether or not it could be unpacked, but only after Install() has
    // read it.
    ZDirObj::RemoveFile(info.strFileFullName);
    if (!installed) {
        OfferRetry();
        return;
    }
    if (auto* button = findChild<ZButton*>(QString::fromLatin1(kDownBtn))) {
        button->setEnabled(false);
        button->SetText(QStringLiteral("已启用"));
    }
    if (auto* progress = findChild<ZControlUI*>(QString::fromLatin1(kProgressRow)))
        progress->setVisible(false);
    // Posted only after the unpacking succeeded, so a failed install announces nothing.
    ZCmd::PostCmd(QString::fromLatin1(kDownFinish));
    // Without this, a press after a later deletion would find the old task and start nothing.
    DownLoader().RemoveTask(m_Info.PluginURL);
    ZProtocol::GetInstance()->PluginDownCount(m_Info.PluginID, true);
}

void ZPluginCell::OnDownFail(sCmdParam& param)
{
    DownFileInfo info;
    if (IsMine(param, info))
        OfferRetry();
}

ZPage_NetPlugin::ZPage_NetPlugin(QWidget* parent) : QWidget(parent)
{
    ZNetImgUI::SetSaveDirectory(PluginRow::PrivateTempDir());
    auto* box = new ZVBox;
    box->setContentsMargins(10, 10, 10, 10);
    auto* top = new ZHBox;
    top->m_nItemSize = 30;
    top->Add(CreateBtn(QStringLiteral("CButtonUI_FlashPluginList"), QStringLiteral("刷新"), 100));
    top->addStretch(1);
    box->Add(top);
    box->addSpacing(5);
    box->AddHLine(0xFFAAAAAA, 0, 0, 1);
    box->addSpacing(5);
    m_pList = new ZListUI;
    box->addWidget(m_pList, 1);
    setLayout(box);
    // The list is still empty here; UpdatePluginList() fills it when the finish command reaches
    // OnCmd().
    g_User.QueryPlugins();
}

ZListUI* ZPage_NetPlugin::BuildBody()
{
    m_pList = new ZListUI;
    return m_pList;
}

ZButton* ZPage_NetPlugin::CreateBtn(QString name, QString text, int width)
{
    ZButton* button = ZButton::Create(name, text, kBlack, 4, width, 30);
    // Measures the button's own text rather than the argument. A text 70 wide with a width of 100
    // gives max(100, 70 + 40) = 110.
    button->setFixedWidth(qMax(width, ZGDI::GetTextSize(button->m_strText, *ZFontMng::Font(4)).width() + 40));
    button->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    button->m_clrBorder = kGrey;
    button->m_szRound = ZQX::SIZE{ 7, 7 };
    button->m_clrHotBK = QColor(0x88, 0x88, 0x88);
    connect(button, &ZButton::Clicked, this, &ZPage_NetPlugin::OnBtnClicked);
    return button;
}

void ZPage_NetPlugin::OnBtnClicked(ZButton* button)
{
    if (button && button->objectName() == QLatin1String("CButtonUI_FlashPluginList"))
        OnFlashPluginList();
}

// Refills the list at once from what the manager holds now; the finish command of the new query
// refills it again.
void ZPage_NetPlugin::OnFlashPluginList()
{
    ZNetPluginMng::QueryPlugins();
    UpdatePluginList();
}

void ZPage_NetPlugin::OnCmd(QString name, sCmdParam&)
{
    if (name == QLatin1String(kQueryFinish))
        UpdatePluginList();
}

// Replaces all rows. A running transfer belongs to the shared downloader, not to a row, so a new
// row with the same URL recognises its commands through IsMine().
void ZPage_NetPlugin::UpdatePluginList()
{
    std::vector<sNetPluginInfo> entries;
    ZNetPluginMng::GetPlugins(entries);
    m_pList->RemoveAll();
    for (sNetPluginInfo& entry : entries) {
        auto* cell = new ZPluginCell(entry, nullptr);
        m_pList->AddItem(cell, cell->minimumHeight(), true);
    }
    m_pList->Relayout();
}
