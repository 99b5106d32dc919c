/*
 * Shows a floating list of running application bundles and reports the user's choice through one
 * shared instance. ShowDlg clears the previous choice, fills the list and watches the mouse events
 * of the whole program; a row click, the file dialog or a press outside the panel then leads to
 * OnOK, which sends the bus command and hides the panel. The result travels in m_strAppPath, where
 * an empty string means that nothing was chosen. AddChosenApp reads that field afterwards and
 * turns it into a configuration for the device.
 */
#include "pages/device/ZAppListDlg.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZColorCfg.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"
#include "model/DevInterface.h"
#include "model/ZFileDialogs.h"
#include "model/ZPageParts.h"
#include "platform/PlatformFolders.h"
#include "settings/store/EKApps.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZUI.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMouseEvent>
#include <QUrl>

using namespace ZPageParts;

ZAppListDlg* ZAppListDlg::m_pInstance = nullptr;

namespace {

// Gives paths one spelling for comparison: lower case and forward slashes. The result serves
// matching; the bundle paths put in the list keep their own case.
QString Canonical(QString path)
{
    return path.toLower().replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// Creates the picker on the first call. The parent counts on that call alone; later callers get
// the existing object whatever they pass.
ZAppListDlg* ZAppListDlg::Instance(QWidget* parent)
{
    if (!m_pInstance)
        m_pInstance = new ZAppListDlg(parent);
    return m_pInstance;
}

ZAppListDlg::ZAppListDlg(QWidget* parent) : ZControlUI(parent)
{
    setFixedSize(293, 565);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    ZUI::SetWidgetBackColor(this, Qt::transparent);

    // The 5 pixel margin around the panel leaves room inside the translucent window for the shadow
    // set below.
    auto* outer = new ZVBox;
    outer->setContentsMargins(5, 5, 5, 5);
    setLayout(outer);
    m_pPanel = new ZControlUI;
    SetNormal(*m_pPanel, QStringLiteral("add_app_bg.png"));
    m_pPanel->m_szRound = ZQX::SIZE{5, 5};
    ZUI::SetShadowEffect(m_pPanel, ZColorCfg::GetColor(QStringLiteral("Shadow")));
    outer->Add(m_pPanel);

    auto* stack = new ZVBox;
    stack->setContentsMargins(0, 0, 0, 0);
    m_pPanel->setLayout(stack);

    auto* title = new ZHBox;
    title->m_nItemSize = 52;
    ZLabelUI* caption = LeftLabel(QString(), QStringLiteral("新增应用程序"), ZColorCfg::dwColor_Text, 5, 0, 52);
    caption->m_rcTextInset = ZQX::RECT{17, 12, 17, 0};
    caption->m_bElideText = true;
    title->Add(caption);
    stack->Add(title);

    m_pAppList = new ZVBoxUI;
    m_pAppList->SetInset(ZQX::RECT{17, 0, 5, 0});
    m_pAppList->EnableScroll(true, false);
    if (ZScrollBarUI* bar = m_pAppList->m_pVScrollBar) {
        bar->m_clrThumb = ZScrollBarUI::AccentThumb();
        bar->m_szThumbRound = ZQX::SIZE{5, 5};
    }
    stack->Add(m_pAppList);

    auto* bottom = new ZHBoxUI;
    bottom->setFixedHeight(48);
    SetHotBK(*bottom, QStringLiteral("appBtn_hotbk.png"), QStringLiteral("dest='1,1,-1,-1'"));
    bottom->AddSpace(17);
    const QString browseText = QStringLiteral("其他应用程序");
    ZButton* browse = ZButton::Create(QStringLiteral("ButtonUI_Browse"), browseText, ZColorCfg::dwColor_Text, 5,
                                      TextWidth(browseText, 5) + 5, 48);
    browse->m_clrHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    browse->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(browse, &ZButton::Clicked, this, &ZAppListDlg::OnClicked);
    bottom->Add(browse);
    bottom->AddStretch();
    bottom->AddSpace(26);
    stack->Add(bottom);
    hide();
}

// Clears the shared pointer, so a later Instance call builds a new picker instead of returning a
// dangling one.
ZAppListDlg::~ZAppListDlg()
{
    StopFilter();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// Right-hand placement, 15 pixels from the edge and 45 above the vertical centre. A 293 x 565
// panel in a 1000 x 700 window lands at x = 692 and y = 67 - 45 = 22.
QPoint ZAppListDlg::PanelPos(QSize window, QSize panel)
{
    return QPoint(window.width() - panel.width() - 15, (window.height() - panel.height()) / 2 - 45);
}

void ZAppListDlg::ShowDlg()
{
    // Without this, a press outside the panel would report the application chosen last time.
    m_strAppPath.clear();
    QWidget* mainWindow = ZUI::GetMainWindow(QStringLiteral("MainWindow"));
    if (!mainWindow && parentWidget())
        mainWindow = parentWidget()->window();
    if (mainWindow) {
        const QPoint at = PanelPos(mainWindow->size(), size());
        SetFixedXY(ZQX::POINT{at.x(), at.y()});
    }
    LoadAppList();
    show();
    raise();
    // Installed on the application object, because presses outside the panel go to other widgets.
    // Qt moves a filter that is already installed instead of adding it twice, so showing the
    // picker again is harmless.
    QCoreApplication::instance()->installEventFilter(this);
    m_bFiltering = true;
}

std::set<QString> ZAppListDlg::RunningBundles()
{
    std::vector<ZQX::sProcesssInfo> processes;
    ZSys::GetAllProcessInfo(processes);
    QString own = Canonical(ZGlobal::GetAppFullPath());
    // The search text is in lower case because Canonical has already lowered the path. Cutting
    // there leaves the program's own bundle folder as the prefix tested below.
    const int contents = own.indexOf(QLatin1String("/contents/macos"));
    if (contents >= 0)
        own = own.left(contents);

    std::set<QString> bundles;
    for (const ZQX::sProcesssInfo& p : processes) {
        if (p.path.isEmpty())
            continue;
        QString path = ZSys::GetProcessPathByPID(static_cast<unsigned int>(p.pid));
        if (!path.contains(QLatin1String(".app")))
            continue;
        // Several processes can map to one bundle; the set then keeps a single entry, and it also
        // gives the list its path order.
        path = EKApps::Identity(path);
        if (!path.isEmpty() && !Canonical(path).startsWith(own))
            bundles.insert(path);
    }
    return bundles;
}

void ZAppListDlg::LoadAppList()
{
    m_pAppList->RemoveAll();
    for (const QString& path : RunningBundles()) {
        QIcon icon = ZSys::GetAppIcon(path);
        // An application without an icon is left out, unless AppConfig lists its file name as
        // special; then the generic icon is used.
        if (icon.isNull()) {
            if (!AppConfig::IsSpecialApp(ZDirObj::GetFileName(path)))
                continue;
            icon = AppConfig::GetUnkownAppIcon();
        }
        m_pAppList->Add(CreateAppItem(path, icon));
        m_pAppList->AddSpace(8);
    }
    m_pAppList->Relayout();
    m_pAppList->VScrollTo(0);
}

// Builds a row whose text is the bundle name without its extension. The full path goes into
// m_strUserData, from which the click handlers take it, and the object name is what OnClicked
// tests.
ZButton* ZAppListDlg::CreateAppItem(const QString& bundlePath, const QIcon& icon)
{
    QString name = ZDirObj::GetFileName(bundlePath);
    name.remove(QLatin1String(".app")).remove(QLatin1String(".APP"));
    ZButton* row = ZButton::Create(QStringLiteral("ButtonUI_AppItem"), QString(), ZColorCfg::dwColor_Text, 6, 0, 48);
    row->m_strText = name;
    row->setToolTip(name);
    row->m_clrHotText = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    row->m_clrBK = QColor(128, 128, 128, 204);
    row->m_szRound = ZQX::SIZE{4, 4};
    row->m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    row->m_rcTextInset = ZQX::RECT{52, 0, 10, 0};
    row->m_bElideText = true;
    row->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* decoration = new ZUIImg;
    // The corner points are inclusive, so the icon area is 24 x 24 pixels; the left text inset of
    // 52 keeps the name clear of it.
    decoration->SetIcon(new QIcon(icon), QRect(QPoint(14, 12), QPoint(37, 35)), ZQX::RECT());
    row->m_ImgSet.AddItem(decoration, QStringLiteral("AppIcon"));
    row->m_strUserData = bundlePath;
    connect(row, &ZButton::Clicked, this, &ZAppListDlg::OnClicked);
    connect(row, &ZButton::DoubleClicked, this, &ZAppListDlg::OnDoubleClicked);
    return row;
}

// Can be called repeatedly: the flag makes a second call do nothing. The check of the application
// object covers a picker destroyed after the application itself.
void ZAppListDlg::StopFilter()
{
    if (m_bFiltering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_bFiltering = false;
}

void ZAppListDlg::hideEvent(QHideEvent* e)
{
    // A hidden picker never ends on a later click elsewhere.
    StopFilter();
    ZControlUI::hideEvent(e);
}

void ZAppListDlg::OnOK()
{
    // The filter goes first, so that a press handled while receivers of the command run cannot
    // enter OnOK again through it. The hide that follows finds it already removed.
    StopFilter();
    ZCmd::SendCmd(QStringLiteral("ZAppListDlg_OK"));
    hide();
}

void ZAppListDlg::OnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == QLatin1String("ButtonUI_AppItem")) {
        m_strAppPath = button->m_strUserData;
        OnOK();
    } else if (name == QLatin1String("ButtonUI_Browse")) {
        OnBrowse();
    } else if (name == QLatin1String("ButtonUI_Close")) {
        close();
    } else if (name == QLatin1String("ButtonUI_AddUWP")) {
        OnAddUWP();
    }
}

// Records the path without ending the picker; the end is left to OnClicked.
void ZAppListDlg::OnDoubleClicked(ZButton* button)
{
    if (button && button->objectName() == QLatin1String("ButtonUI_AppItem"))
        m_strAppPath = button->m_strUserData;
}

// Works on the text alone, without looking at the disk. "/Applications/X.app/Contents" has ".app/"
// after the X, and keeping four characters from there gives "/Applications/X.app". Trailing
// slashes are cut first so that "X.app/" counts as the folder itself; the size test keeps a lone
// "/" intact.
QString ZAppListDlg::BundleOf(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QLatin1String(".app")))
        return path;
    const int at = path.indexOf(QLatin1String(".app/"));
    return at < 0 ? QString() : path.left(at + 4);
}

void ZAppListDlg::OnBrowse()
{
    // A bundle is a folder here, which a dialog for files only opens: the
    // dialog chooses a folder in the applications folder, listing the
    // bundles by their filter, and the bundle chosen or the one that holds
    // the choice is taken.
    const QString applications = ZTextConvert::Text(QStringLiteral("应用"));
    QFileDialog dialog(nullptr, applications, Platform::Folders::Applications());
    dialog.setFileMode(QFileDialog::Directory);
    // After the mode, which names its own filter.
    dialog.setNameFilter(applications + QStringLiteral(" (*.app)"));
    ZFileDialogs::Prepare(dialog);
    // Cleared before the dialog runs, so that cancelling it ends the picker with an empty choice,
    // just like a selection outside a bundle.
    m_strAppPath.clear();
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_strAppPath = BundleOf(dialog.selectedFiles().constFirst());
    OnOK();
}

// Opens a help article in the system browser. The host comes from the configured server address,
// the scheme is fixed to https, and the language decides between the Chinese and the English path.
void ZAppListDlg::OnAddUWP()
{
    const QString lang = ZTextConvert::GetCurLangName();
    const bool cn = lang == QLatin1String("CN") || lang == QLatin1String("TCN");
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QUrl(AppConfig::GetUrl_Server()).host());
    url.setPath(cn ? QStringLiteral("/service/qa/xiazaianzhuang/148.html")
                   : QStringLiteral("/en/support/solutions/articles/"
                                    "44002288046-how-to-set-different-shortcuts-keys-for-uwp-software-on-pellan-driver"));
    QDesktopServices::openUrl(url);
}

void ZAppListDlg::OnCmd(QString name, sCmdParam&)
{
    if (name == QLatin1String("DevDisConnected") || name == QLatin1String("UpDateDevList")) {
        // A change of devices withdraws the picker without "ZAppListDlg_OK", so no choice is
        // reported for a device that may be gone.
        hide();
    } else if (name == QLatin1String("MsgType_Exit")) {
        // Unregistered before closing, so the bus holds no pointer to this handler while the
        // program shuts down.
        ZCmd::UnRegiste(static_cast<ICmdMsgHandler*>(this));
        close();
    }
}

// Observes the mouse while the picker is shown. Mouse events are passed on by returning false, so
// the click that ends the picker still reaches the widget under it.
bool ZAppListDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return ZControlUI::eventFilter(watched, event);
    // Qt hands one press to the widget and each of its parents; look at it once.
    if (!watched->isWidgetType())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    ZScrollBarUI* bar = m_pAppList ? m_pAppList->m_pVScrollBar : nullptr;
    if (type == QEvent::MouseButtonPress) {
        // The event's own position is relative to the watched widget, which may be anywhere, hence
        // the way through global coordinates.
        const QPoint local = mapFromGlobal(mouse->globalPos());
        if (!rect().contains(local)) {
            OnOK();
            return false;
        }
        QWidget* under = childAt(local);
        // A press on the list's background is handed to the scroll bar, which lets a drag there
        // scroll. Buttons and the bar itself are left out because they receive the press directly.
        ZControlUI* control = ZControlUI::FromObject(under);
        if (bar && control && control->GetClass() != QLatin1String("ZScrollBarUI")
            && control->GetClass() != QLatin1String("ZButton"))
            bar->DoMousePressEvent(mouse);
    } else if (bar) {
        if (type == QEvent::MouseButtonRelease)
            bar->DoMouseReleaseEvent(mouse);
        else
            bar->DoMouseMoveEvent(mouse);
    }
    return false;
}

void ZAppListDlg::AddChosenApp()
{
    // Must run after OnOK and before the next ShowDlg, which clears the path.
    const QString path = Instance(nullptr)->m_strAppPath;
    if (path.isEmpty() || !DevInterface::GetAppCfgName(path).isEmpty())
        return;
    // The configuration is created before the message is posted, so receivers of AddOneNewApp can
    // already look it up.
    DevInterface::CreateAppConfig(path);
    Json::Value app(Json::objectValue);
    app["app"] = ZStrCoding::QStringToUTF8(path);
    ZCmd::PostCmd(ZMsg::AddOneNewApp, sCmdParam(0, 0, app));
}
