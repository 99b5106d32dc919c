// The main window's application bar: one cell for all programs and one per
// application with its own settings on the current device, paged six at a
// time, with the add and device-settings buttons.
#include "app/MainWindow.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZTextConvert.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "pages/device/ZAppListDlg.h"
#include "settings/store/EKApps.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZUIImg.h"

#include <QEvent>
#include <algorithm>
#include <memory>

using namespace ZPageParts;

namespace {

const QString kAppsBox = QStringLiteral("ZDevDetailPage_ZHBoxUI_Apps");
const QString kAppsGroup = QStringLiteral("ZDevDetailPage_Group_Apps");
// eventFilter and OnSelectChanged use this name to tell the application cells from other objects.
const QString kCellName = QStringLiteral("CLabelUI_AppName");
// Paging, the arrows and the visible width all follow from this: applications 0 to 5 are page 0, 6
// to 11 are page 1.
const int kPageCells = 6;
const int kCellGap = 8;

QString AllProgramsText() { return QString::fromUtf8("所有程序"); }

} // namespace

// Sets m_pAppBar and m_pAppListBox as well as returning the bar. The list box stays empty until
// InitAppList fills it, and the bar stays hidden until ShowAppBar allows it.
ZHBoxUI* MainWindow::BuildAppCombo()
{
    m_pAppBar = new ZHBoxUI;
    m_pAppBar->setObjectName(QStringLiteral("MainWindow_ZHBoxUI_AppBar"));
    m_pAppBar->setFixedSize(450, 50);
    m_pAppBar->SetFloat(true);
    m_pAppBar->SetFixedXY(ZQX::POINT{467, 10});

    m_pAppListBox = new ZHBoxUI;
    m_pAppListBox->setFixedHeight(64);
    m_pAppBar->Add(m_pAppListBox);

    struct Btn { const char* name; const char* normal; const char* hot; const char* tip; };
    for (const Btn& b : {Btn{"ZButtonUI_AddApp", "add.png", "add_pushed.png", "新增应用程序"},
                         Btn{"ZButtonUI_DevSetting", "devsetting.png", "devsetting_pushed.png", "设备设置"}}) {
        ZButton* button = ZButton::Create(QString::fromLatin1(b.name), QString(), 0, 4, 33, 33);
        SetNormal(*button, QString::fromLatin1(b.normal), QStringLiteral("dest='2,2,30,30'"));
        SetHot(*button, QString::fromLatin1(b.hot), QStringLiteral("dest='2,2,30,30'"));
        button->setToolTip(ZTextConvert::Text(QString::fromUtf8(b.tip)));
        connect(button, &ZButton::Clicked, this, &MainWindow::OnBtnClicked);
        m_pAppBar->Add(button);
    }
    m_pAppBar->AddSpace(8);
    m_pAppBar->AddVLine(ZColorCfg::GetColor(QStringLiteral("ZDevDetailPage_TopBar_VLine")), 6, 22, 1);
    m_pAppBar->AddSpace(10);
    m_pAppBar->setVisible(false);
    return m_pAppBar;
}

ZOptionUI* MainWindow::CreateUI_AppCell(QString appPath, QString group)
{
    // The application's name, also of a path stored with a "/" at its end.
    QString name = ZDirObj::GetFileName(EKApps::Identity(appPath));
    // Only the label and the tooltip lose the ending, so Foo.app reads Foo; m_strUserData below
    // keeps the full path, by which the cell is selected, found and deleted.
    name.remove(QStringLiteral(".app")).remove(QStringLiteral(".APP"));
    ZOptionUI* cell = ZOptionUI::Create(kCellName, name, QColor(0, 0, 0, 0), 4, 32, 42, group);
    cell->m_strUserData = appPath;
    cell->setToolTip(name);
    SetSelected(*cell, QStringLiteral("slectedLine.png"), QStringLiteral("dest='4,32,28,34'"));
    SetHotBK(*cell, QStringLiteral("Rect2.png"), QStringLiteral("dest='0,0,32,32', corner='3,3,3,3'"));

    // The cell for all programs is known by its text in place of a path; it gets a fixed picture
    // and no delete button.
    const bool allPrograms = appPath == ZTextConvert::Text(AllProgramsText());
    auto* icon = new ZUIImg;
    const QRect place(QPoint(4, 4), QPoint(27, 27));
    if (allPrograms)
        icon->SetImg(ZResLoader::GetImgP(QStringLiteral("allApp_normal.png")), place, ZQX::RECT());
    else
        icon->SetIcon(new QIcon(AppConfig::GetAppIcon(appPath)), place, ZQX::RECT());
    cell->m_ImgSet.AddItem(icon, QStringLiteral("AppIcon"));

    if (!allPrograms) {
        ZButton* dele = ZButton::Create(QStringLiteral("ZButtonUI_DeleApp"), QString(), 0xff000000, 4, 12, 12);
        dele->m_strUserData = appPath;
        SetNormal(*dele, QStringLiteral("dele2_normal.png"));
        SetHot(*dele, QStringLiteral("dele2_hot.png"));
        // Sits in the cell's top right corner, x 20 to 31 of 32, and stays hidden until
        // eventFilter sees the pointer enter the cell.
        dele->setParent(cell);
        dele->setGeometry(20, 0, 12, 12);
        dele->setVisible(false);
        connect(dele, &ZButton::Clicked, this, &MainWindow::OnBtnClicked);
    }
    cell->installEventFilter(this);
    connect(cell, &ZOptionUI::SelectChanged, this, &MainWindow::OnSelectChanged);
    return cell;
}

ZHBoxUI* MainWindow::AppInnerBox() const { return m_pAppInner.data(); }

void MainWindow::InitAppList(ZHBoxUI* box, const QString& alsoShow)
{
    if (!box)
        return;
    // Noted for OnConnected, which leaves the bar alone while the same device stays connected.
    m_strAppBarDev = DevInterface::GetCurTabletInfo().UUID;
    m_vAppPaths = DevInterface::GetAllAppPath();
    const int n = int(m_vAppPaths.size());
    box->RemoveAll();
    box->AddStretch();

    const QString current = CurrentAppPath();
    ZOptionUI* all = CreateUI_AppCell(ZTextConvert::Text(AllProgramsText()), kAppsGroup);
    box->Add(all);
    box->AddSpace(8);
    auto arrow = [this](const char* name, const char* image) {
        ZButton* button = ZButton::Create(QString::fromLatin1(name), QString(), 0, 4, 24, 32);
        SetNormal(*button, QString::fromLatin1(image), QStringLiteral("dest='4,4,20,28'"));
        SetHotBK(*button, QStringLiteral("Rect2.png"));
        connect(button, &ZButton::Clicked, this, &MainWindow::OnBtnClicked);
        return button;
    };
    if (n > kPageCells) {
        box->Add(arrow("ZButtonUI_Left", "toleft.png"));
        box->AddSpace(8);
    }
    auto* inner = new ZHBoxUI;
    inner->setObjectName(kAppsBox);
    inner->setFixedHeight(42);
    box->Add(inner);
    m_pAppInner = inner;
    // Cell width plus gap: with cells 32 wide, 32 + 8 = 40. Without applications it is 0, which
    // BuildAppPages and ScrollApps test before they build or divide by it.
    m_nAppCellPitch = n > 0 ? all->GetFixedWidth() + kCellGap : 0;
    m_vAppPagesBuilt.clear();

    if (n < 1) {
        // The second argument lets the change be reported, so OnSelectChanged makes this the
        // current configuration; BuildAppPages passes false to mark a cell only.
        all->Selected(true, true);
    } else {
        // The first two pages, and those of the current application and of
        // `alsoShow`; the others are built when scrolled to.
        std::set<int> pages{0, 1};
        for (const QString& path : {current, alsoShow})
            if (const int page = AppPageOf(path); page >= 0)
                pages.insert(page);
        BuildAppPages(pages, false);
        ZOptionUI* chosen = AppCellOf(current);
        (chosen ? chosen : all)->Selected(true, true);
    }
    // Shows at most one page. At a pitch of 40, three applications give 120, while seven or more
    // are cut to 6 * 40 = 240 and the rest is reached by scrolling.
    inner->setFixedWidth(std::min(inner->ItemsTotalWidth(), kPageCells * m_nAppCellPitch));
    if (n == 0)
        inner->setVisible(false);
    if (n > kPageCells) {
        box->Add(arrow("ZButtonUI_Right", "toright.png"));
        box->AddSpace(8);
    }
    // From 18 applications on, three full pages, the add button is hidden.
    if (auto* add = m_pAppBar->findChild<ZButton*>(QStringLiteral("ZButtonUI_AddApp")))
        add->setVisible(n < 18);
    ZCmd::PostCmd(QStringLiteral("UpdateAppItemHotStatu"));
}

QString MainWindow::CurrentAppPath() const
{
    const QString current = DevInterface::GetAppPathByCfgName(DevInterface::GetCurCfg());
    return current.isEmpty() ? AllProgramsText() : current;
}

int MainWindow::AppPageOf(const QString& appPath) const
{
    if (appPath.isEmpty())
        return -1;
    const auto found = std::find(m_vAppPaths.begin(), m_vAppPaths.end(), appPath);
    return found == m_vAppPaths.end() ? -1 : int(found - m_vAppPaths.begin()) / kPageCells;
}

ZOptionUI* MainWindow::AppCellOf(const QString& appPath) const
{
    ZHBoxUI* inner = m_pAppInner.data();
    // Searches the built cells only, so an application on a page not yet built gives null; spaces
    // fall out at the cast.
    for (int i = 0; inner && i < inner->GetItemCount(); ++i) {
        auto* cell = qobject_cast<ZOptionUI*>(inner->GetItemAt(i));
        if (cell && cell->m_strUserData == appPath)
            return cell;
    }
    return nullptr;
}

// The inner box holds the cells of the pages built and, for the others,
// one space each run of them: it is as wide as with every cell, so that
// scrolling finds each page where it was. The last page is filled up with
// space.
void MainWindow::BuildAppPages(const std::set<int>& wanted, bool markCurrent)
{
    ZHBoxUI* inner = m_pAppInner.data();
    const int n = int(m_vAppPaths.size());
    if (!inner || n < 1 || m_nAppCellPitch < 1)
        return;
    // Rounded up: 13 applications give (13 + 5) / 6 = 3 pages. Callers may pass page numbers
    // outside that range, such as -1 for no page, and the loop below drops them.
    const int pageCount = (n + kPageCells - 1) / kPageCells;
    std::set<int> pages;
    for (int page : wanted)
        if (page >= 0 && page < pageCount)
            pages.insert(page);
    if (pages == m_vAppPagesBuilt)
        return;
    m_vAppPagesBuilt = pages;
    inner->RemoveAll();

    const QString current = markCurrent ? CurrentAppPath() : QString();
    // Width owed for pages skipped since the last cell. With 15 applications, a pitch of 40 and
    // pages 0 and 2 built: 240 for page 0, a space of 240 for page 1, 120 for the three cells of
    // page 2 and 120 of filling make 720, three full pages.
    int space = 0;
    for (int page = 0; page < pageCount; ++page) {
        const int first = page * kPageCells;
        const int last = std::min(n, first + kPageCells);
        if (!pages.count(page)) {
            space += (last - first) * m_nAppCellPitch;
            continue;
        }
        if (space > 0)
            inner->AddSpace(space);
        space = 0;
        for (int i = first; i < last; ++i) {
            ZOptionUI* cell = CreateUI_AppCell(m_vAppPaths[size_t(i)], kAppsGroup);
            inner->Add(cell);
            inner->AddSpace(kCellGap);
            // Marked only: the current application stays as it is.
            if (markCurrent && m_vAppPaths[size_t(i)] == current)
                cell->Selected(true, false);
        }
    }
    if (n % kPageCells != 0 && n > kPageCells)
        space += (kPageCells - n % kPageCells) * m_nAppCellPitch;
    if (space > 0)
        inner->AddSpace(space);
}

void MainWindow::OnSelectChanged(ZOptionUI* option)
{
    // A cell that has lost the selection is ignored, so one change of cell switches the
    // configuration once.
    if (!option || option->objectName() != kCellName || !option->IsSelected())
        return;
    OnAppSelect(option->m_strUserData);
}

void MainWindow::OnAppSelect(QString appPath)
{
    // The configuration is switched before the command goes out, so that pages reading GetCurCfg
    // find the new one.
    DevInterface::SetCurCfg(appPath);
    ZCmd::PostCmd(ZMsg::ConfigIndexChanged, sCmdParam(0, 0, Json::Value("AppSelect")));
}

bool MainWindow::eventFilter(QObject* object, QEvent* event)
{
    if (object->objectName() == kCellName) {
        // The filter also sits on the window itself, hence the name test above. A cell without a
        // delete button, the one for all programs, needs nothing here and lets its event pass.
        auto* dele = object->findChild<ZButton*>(QStringLiteral("ZButtonUI_DeleApp"));
        if (!dele)
            return false;
        if (event->type() == QEvent::Enter)
            dele->setVisible(true);
        else if (event->type() == QEvent::Leave)
            dele->setVisible(false);
    }
    return QDialog::eventFilter(object, event);
}

void MainWindow::OnDeleApp(QString appPath)
{
    // The profile is the device's it was shown for, also when another
    // device has become current while the user answered. The question is
    // asked after the click: a device change rebuilds the bar, and the
    // clicked button with it, while the dialog is open.
    const sTabletInfo device = DevInterface::GetCurTabletInfo();
    QMetaObject::invokeMethod(this, [this, appPath, device] {
        ZMsgDlg dlg(this, ZMsgDlg::BtnCancel | ZMsgDlg::BtnOK);
        // The dialog asks the delete question by default.
        dlg.setObjectName(QStringLiteral("MainWindow_DeleAppDlg"));
        if (dlg.DoModal() != 1)
            return;
        if (!DevInterface::IsConnected(device.UUID)) {
            ZMsgDlg gone(this, ZMsgDlg::BtnOK);
            gone.setObjectName(QStringLiteral("MainWindow_DevGoneDlg"));
            gone.m_pTitle->setVisible(false);
            gone.m_pText->SetText(QStringLiteral("设备已断开，未做任何更改"));
            if (gone.m_pBtnOK)
                gone.m_pBtnOK->SetText(QStringLiteral("确定"));
            gone.UpdateSize();
            gone.DoModal();
            return;
        }
        // Uses the device captured at the click and not the current one. The entry is removed
        // before the pages and the driver are told, so that whoever reads the settings on hearing
        // of it finds it gone.
        DevInterface::RemoveAppConfig(device.sDevType, appPath);
        ZCmd::PostCmd(ZMsg::ConfigIndexChanged, sCmdParam(0, 0, Json::Value("DeleApp")));
        DevInterface::SendMsgToDriverFor(device.UUID, 4);
    }, Qt::QueuedConnection);
}

void MainWindow::OnLeftScroll() { ScrollApps(-1); }
void MainWindow::OnRightScroll() { ScrollApps(1); }

// One page in ten frames of 30 ms, on a timer; the box found at the start
// is the one scrolled, even when a rebuild replaces it meanwhile.
void MainWindow::ScrollApps(int direction)
{
    QPointer<ZHBoxUI> box = m_pAppInner;
    if (!box)
        return;
    const int page = kPageCells * m_nAppCellPitch;
    const int start = box->HScrollPos();
    const int target = start + direction * page;
    // A scroll still running is dropped, and the new one starts from wherever it had got to.
    m_ScrollTimer.stop();
    m_ScrollTimer.disconnect();
    // Keeps two cases from the arithmetic below: a pitch of 0 would divide by zero when the page
    // numbers are worked out, and a pitch of 1 gives a page of 6 and a step of 0, with which the
    // timer would never end.
    if (m_nAppCellPitch < 2) {
        box->HScrollTo(target);
        return;
    }
    // The cells of the pages on view now and at the end (and of the current
    // application's page), before the first frame.
    std::set<int> pages{AppPageOf(CurrentAppPath())};
    // A position between pages shows two of them. With a page of 240, a start of 96 needs pages 0
    // and 1 and the target 336 needs pages 1 and 2; a target of -240 gives page -1, which
    // BuildAppPages drops.
    for (const int at : {start, target}) {
        pages.insert(at / page);
        if (at % page != 0)
            pages.insert(at / page + 1);
    }
    BuildAppPages(pages, true);
    box->Relayout();
    if (!box->isVisible()) {
        box->HScrollTo(target);
        return;
    }
    const int step = page / 10;
    // Shared because connect stores a copy of the lambda: the direct first call and the timer's
    // calls must advance one and the same offset.
    auto offset = std::make_shared<int>(0);
    auto frame = [this, box, start, target, direction, step, page, offset] {
        if (!box) {
            m_ScrollTimer.stop();
            return;
        }
        // With a page of 240 the step is 24, the offsets run from 0 to 216 in ten frames, and the
        // next call ends here. Going to the target itself makes up for a page that ten does not
        // divide.
        if (*offset >= page) {
            m_ScrollTimer.stop();
            box->HScrollTo(target);
            return;
        }
        box->HScrollTo(start + direction * *offset);
        box->update();
        *offset += step;
    };
    connect(&m_ScrollTimer, &QTimer::timeout, this, frame);
    frame();
    m_ScrollTimer.start();
}

void MainWindow::OnAppListDlgOK()
{
    ZAppListDlg::AddChosenApp();
}

void MainWindow::OnAddOneNewApp(sCmdParam& param)
{
    const QString app = ZJson::String(param.vParam, "app");
    // The new application's page is built with the rest, even beyond the first two; otherwise
    // there would be no cell to select below.
    InitAppList(m_pAppListBox, app);
    if (ZHBoxUI* inner = AppInnerBox()) {
        for (int i = 0; i < inner->GetItemCount(); ++i) {
            ZControlUI* item = inner->GetItemAt(i);
            // The class name is tested because the static_cast that follows does not check, and
            // spaces are items of the box too.
            if (item && item->m_strUserData == app && item->GetClass() == QLatin1String("ZOptionUI")) {
                static_cast<ZOptionUI*>(item)->Selected(true, true);
                break;
            }
        }
    }
    m_pAppListBox->Relayout();
    ZCmd::SendCmd(QStringLiteral("AppListScrollToEnd"), param);
}
