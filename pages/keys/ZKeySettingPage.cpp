// Key-function editor: the single instance, its construction, opening and
// closing, the hand-back on the bus, the application-wide filter while it is
// open (a press outside commits, a press inside drags the panel list) and
// dragging the editor.
#include "pages/keys/ZKeySettingPage.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZFileDialogs.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "platform/PlatformFolders.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZUI.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

// Runs the life of one pop-up editor and each edit made in it. ShowModal copies the record, places
// the window, offers the panels that suit the key and starts the application-wide filter;
// LoadShortkeyInfo must follow, to set the caller's tag and open the panel of the key's function.
// The controls then change the held record directly or are read into it by UpdateDataToKeyInfo.
// OnOK and Cancel both pass through EndEdit, whose flag lets an edit end only once. For virtual
// keys, changes are also announced while the editor is still open.
ZKeySettingPage* ZKeySettingPage::m_pInstance = nullptr;

// May be replaced or emptied; OnBrowse treats an empty function like a cancelled dialog.
std::function<QString()> ZKeySettingPage::m_fnChooseFile = [] {
    return ZFileDialogs::OpenFile(nullptr, Platform::Folders::Applications(), QStringLiteral("*.*"));
};

namespace {

// The container whose content widget holds `w`, or null.
ZContainerUI* HostOf(QWidget* w)
{
    // A container keeps its children in a content widget, so the host is two parents up. The
    // comparison with GetContent rejects a widget that merely sits at the same depth.
    QWidget* content = w ? w->parentWidget() : nullptr;
    auto* host = content ? qobject_cast<ZContainerUI*>(content->parentWidget()) : nullptr;
    return host && host->GetContent() == content ? host : nullptr;
}

// Tells whether a press on this widget may drag the panel list. Scroll bars, sliders, buttons and
// edits use the mouse themselves and are left out by exact class name; a widget that is no
// ZControlUI doesn't drag either.
bool DragsList(QWidget* under)
{
    ZControlUI* control = ZControlUI::FromObject(under);
    if (!control)
        return false;
    const QString cls = control->GetClass();
    return cls != QLatin1String("ZScrollBarUI") && cls != QLatin1String("ZSliderUI") &&
           cls != QLatin1String("ZButton") && cls != QLatin1String("ZEditUI");
}

} // namespace

// Created on first use and without a parent. After Release the next call builds a new editor, so
// callers shouldn't keep the pointer.
ZKeySettingPage* ZKeySettingPage::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZKeySettingPage(nullptr);
    return m_pInstance;
}

void ZKeySettingPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void ZKeySettingPage::ReBuild()
{
    // Host and position are read while the old editor still exists, because its destructor
    // detaches it from the container.
    ZContainerUI* host = m_pInstance ? HostOf(m_pInstance) : nullptr;
    const ZQX::POINT at = m_pInstance ? m_pInstance->GetFixedXY() : ZQX::POINT{0, 0};
    // An edit in progress is given up here, and its caller is still told by the posted cancel
    // command.
    if (m_pInstance)
        m_pInstance->Cancel();
    delete m_pInstance;
    m_pInstance = new ZKeySettingPage(nullptr);
    if (host) {
        // Back where the old one floated, hidden until a key is edited.
        host->Add(m_pInstance);
        m_pInstance->SetFloat(true);
        m_pInstance->SetFixedXY(at);
        m_pInstance->hide();
    }
}

// The parts hold references to one another, so the declaration order in the class matters:
// m_Controls before its users, m_KeyInput and m_Keyboards before m_Panels. Members are initialized
// in that order, whatever this list says.
ZKeySettingPage::ZKeySettingPage(QWidget* parent)
    : ZControlUI(parent), m_Controls(this), m_KeyInput(m_Controls), m_Keyboards(m_Controls), m_Plugins(m_Controls),
      m_Panels(m_Controls, m_KeyInput, m_Keyboards), m_Accordion(this, m_Controls.HeaderGroup())
{
    // -9999 stands for a page type whose editor hasn't been dragged yet; PlacementFor tests x
    // against it.
    for (ZQX::POINT& p : m_ptRemembered)
        p = ZQX::POINT{-9999, -9999};
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(364, 518);
    setAttribute(Qt::WA_TranslucentBackground, true);
    ZUI::SetWidgetBackColor(this, Qt::transparent);
    setAutoFillBackground(true);
    connect(&m_Controls, &ZKeyFuncControls::SelectChanged, this, &ZKeySettingPage::OnSelectChanged);
    connect(&m_Controls, &ZKeyFuncControls::Clicked, this, &ZKeySettingPage::OnClicked);
    connect(&m_KeyInput, &ZKeyComboInput::Pressed, this, &ZKeySettingPage::AddKeyCode);
    Build();
}

ZKeySettingPage::~ZKeySettingPage()
{
    m_Accordion.Stop();
    // The application object must stop calling eventFilter before the parts it uses are destroyed.
    StopFilter();
    // A container that held the editor must not lay out a freed child.
    if (ZContainerUI* host = HostOf(this))
        host->Detach(this);
    // Containers hand their children to deferred deletion: the options leave
    // their groups now, since a new editor may get this address and so the
    // names of these groups.
    for (ZOptionUI* option : findChildren<ZOptionUI*>())
        option->SetGroup(QString());
    // The constructor is public: an editor made apart from GetInstance must not clear the pointer
    // to the shared one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ZKeySettingPage::Build()
{
    auto* frame = new ZVBoxUI;
    frame->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SettingPageBK);
    frame->m_szRound = ZQX::SIZE{4, 4};
    frame->SetInset(ZQX::RECT{14, 10, 0, 10});
    frame->Add(BuildTopBar());
    frame->AddSpace(8);
    frame->Add(m_Panels.BuildBody());
    // Body has a list to return only once BuildBody has run, so the accordion gets it afterwards.
    m_Accordion.SetBody(m_Panels.Body());
    // The frame stays still; scrolling belongs to the panel list inside it, whose bar eventFilter
    // drives.
    frame->EnableScroll(false, false);
    ZUI::SetShadowEffect(frame, ZColorCfg::GetColor(QStringLiteral("Shadow")));

    auto* layout = new QVBoxLayout;
    // The margin leaves the frame 354 x 508 of the 364 x 518 window, and a rim in which its shadow
    // can be drawn.
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(frame);
    setLayout(layout);

    // Gives the header group a selection before the first key is loaded.
    if (auto* first = findChild<ZOptionUI*>(QStringLiteral("ZKeySettingPage_COptionUI_ShowDriverWnd")))
        first->Selected(true, false);
}

ZHBoxUI* ZKeySettingPage::BuildTopBar()
{
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(30);
    m_pNameEdit = m_Controls.CreateEdit(QStringLiteral("ZKeySettingPage_ZEdit_CustomKeyName"), ZColorCfg::dwColor_Text,
                                        5, 0, 29);
    ZEditUI* name = m_pNameEdit;
    name->SetMaxChar(15);
    name->SetMargins(QMargins(10, 0, 5, 0));
    name->m_szRound = ZQX::SIZE{4, 4};
    name->SetDefaultText(QStringLiteral("点击重命名"), QColor::fromRgba(ZColorCfg::dwColor_TipText));
    name->m_clrHotBK = Qt::transparent;
    name->SetBkColor(Qt::transparent);
    name->SetTextColor(QColor::fromRgba(ZColorCfg::dwColor_Text));
    name->GetEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A filter on the inner edit itself, which works even while the application-wide one is off.
    name->GetEdit()->installEventFilter(this);
    bar->Add(name);
    bar->AddSpace(10);
    return bar;
}

// ---- opening ----

QWidget* ZKeySettingPage::MainWindowForPlacement() const
{
    // Tried in order: the registered main window, one found by name, then the window of the
    // parent. Null if all fail, and ShowModal then leaves the position alone.
    if (QWidget* main = IMainWnd::Widget())
        return main;
    if (QWidget* main = ZUI::GetMainWindow(QStringLiteral("MainWindow")))
        return main;
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool ZKeySettingPage::PlacementFor(emPageType page, QSize window, ZQX::POINT& at) const
{
    // Centred, then 10 higher: in a window 700 high, (700 - 518) / 2 - 10 gives 81.
    const int y = (window.height() - height()) / 2 - 10;
    switch (page) {
    case Page_VKeyboard:
        at = ZQX::POINT{100, y};
        return true;
    case Page_Tablet:
    case Page_Pen:
    case Page_KeyPad: {
        const ZQX::POINT& kept = m_ptRemembered[page];
        // A place the user dragged the editor to wins over the default at the right edge, which
        // for a window 1000 wide is 1000 - 364 - 30 = 606.
        at = kept.x != -9999 ? kept : ZQX::POINT{window.width() - width() - 30, y};
        return true;
    }
    }
    return false;
}

void ZKeySettingPage::ShowModal(const sUIShortkeyInfo& record, emSettingType type, emPageType page, QString keyName)
{
    // An accordion movement left from the previous key must end before the panels are changed.
    m_Accordion.EndAnimation();
    // A copy: the caller's record stays untouched until it fetches the result itself.
    m_Edit.Record() = record;
    m_nSettingType = type;
    m_nPageType = page;

    ZQX::POINT at;
    if (QWidget* main = MainWindowForPlacement(); main && PlacementFor(page, main->size(), at))
        SetFixedXY(at);

    const sTabletInfo dev = DevInterface::GetCurTabletInfo();
    KeyFuncOffer::Key key;
    key.virtualKey = type == Setting_VKey;
    key.eraser = type == Setting_Eraser;
    key.name = keyName;
    key.hardKeys = dev.hbtnNum != 0;
    key.keyPad = ZKeyPadTypes::IsKeyPad(dev.sDevType);
    // The offer depends on the kind of key and on the connected device, so it is worked out at
    // each opening. FitPanels comes last, when panels and keyboard list are both up to date.
    m_Panels.Offer(KeyFuncOffer::For(key));
    m_Panels.UpdateVKeyboardList(dev.sDevType, m_Edit.Record().VKeyBoardNum);
    m_Panels.FitPanels();

    show();
    raise();
    m_bEditing = true;
    // ShowModal may be called while the editor is already open; the flag then keeps the one
    // filter.
    if (!m_bFiltering) {
        QCoreApplication::instance()->installEventFilter(this);
        m_bFiltering = true;
    }
}

void ZKeySettingPage::StopFilter()
{
    // The application object can already be gone when the editor is destroyed at exit.
    if (m_bFiltering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_bFiltering = false;
}

// ---- load and read back ----

void ZKeySettingPage::LoadShortkeyInfo(QString keyName, int index, sUIShortkeyInfo& record, QString callerTag)
{
    // Null when the key's function isn't among the panels offered for it.
    ZOptionUI* header = m_Panels.Header(ZKeyFuncEdit::HeaderOf(record.EKFunc));
    // Told of the lookup's own result, before the fallback below replaces the null header;
    // UpdateDataToKeyInfo later asks m_Edit whether the loaded function is to be kept.
    m_Edit.Load(keyName, index, record, callerTag, header != nullptr);
    m_Target = DevInterface::EditTarget();
    // The list then opens at the no-function header, while the record still holds the loaded
    // function.
    if (!header)
        header = m_Panels.Header(ZKeyFuncEdit::kNoFunctionHeader);
    if (header) {
        header->Selected(true, false);
        m_Accordion.ExpandOptPanel(header, true, false);
    }
    SetUIStatus(m_Edit.Record());
}

void ZKeySettingPage::GetShortkeyInfo(QString& keyName, int& index, sUIShortkeyInfo& record, QString& callerTag) const
{
    m_Edit.Get(keyName, index, record, callerTag);
}

void ZKeySettingPage::SetUIStatus(sUIShortkeyInfo& record)
{
    m_KeyInput.Show(record);
    m_Panels.Show(record);
    if (m_pNameEdit)
        m_pNameEdit->SetText(record.CustomName.trimmed(), false);
    m_Keyboards.Select(record.VKeyBoardNum);
    m_Plugins.SelectePluginFuncItem(record.PluginAppPath, record.PluginCmd);
}

void ZKeySettingPage::UpdateDataToKeyInfo()
{
    sUIShortkeyInfo& r = m_Edit.Record();
    // The name is read before the test below, so a key can be renamed even when its loaded
    // function is kept.
    if (m_pNameEdit)
        r.CustomName = m_pNameEdit->GetText().trimmed();
    // Stops the panels from overwriting a function that they may not be able to show.
    if (m_Edit.KeepsLoadedFunc())
        return;
    m_Panels.Read(r);
    m_Keyboards.Selected(r.VKeyBoardNum);
    // Both fields are cleared by the call first, so without a selected plugin function they end up
    // empty in the record.
    m_Plugins.GetPluginSelecteInfo(r.PluginAppPath, r.PluginCmd);
    r.EKFunc = m_Panels.SelectedFunc();
}

// ---- hand-back ----

bool ZKeySettingPage::EndEdit()
{
    if (!m_bEditing)
        return false;
    // Cleared before anything else, so that a second commit or cancel arriving during the steps
    // below or the caller's command finds no edit open.
    m_bEditing = false;
    StopFilter();
    m_Accordion.EndAnimation();
    return true;
}

void ZKeySettingPage::OnOK()
{
    if (!EndEdit())
        return;
    // Must precede the command: receivers fetch the record while SendCmd is still running.
    UpdateDataToKeyInfo();
    ZCmd::SendCmd(ZMsg::ZKeySettingPanel_OK);
    // Only after SendCmd has returned, since receivers compare the caller tag to see whether the
    // result is theirs.
    m_Edit.ForgetCaller();
    hide();
}

void ZKeySettingPage::Cancel()
{
    if (!EndEdit())
        return;
    hide();
    // The controls aren't read, and the tag is gone by the time the posted command is handled.
    m_Edit.ForgetCaller();
    ZCmd::PostCmd(ZMsg::ZKeySettingPanel_Cancel, sCmdParam(), false);
}

void ZKeySettingPage::SendLiveUpdate()
{
    // For other kinds of key nothing is announced before OnOK.
    if (m_nSettingType == Setting_VKey)
        ZCmd::SendCmd(ZMsg::ZKeySettingPage_UpdatedKeySetting);
}

void ZKeySettingPage::OnCmd(QString name, sCmdParam&)
{
    // The key being edited may belong to a device that is no longer the current one, so the edit
    // is dropped. Without an open edit Cancel does nothing.
    if (name == ZMsg::DevConnected || name == ZMsg::DevDisConnected || name == ZMsg::UpDateDevList)
        Cancel();
}

// ---- the user's choices ----

void ZKeySettingPage::OnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    // The close button commits, just as a press outside does; it is no cancel.
    if (name == QLatin1String("ZKeySettingPage_ButtonUI_Close"))
        OnOK();
    else if (name == QLatin1String("ZKeySettingPage_ButtonUI_Browse"))
        OnBrowse();
    else if (name == QLatin1String("ZKeySettingPage_ButtonUI_ClearKeys"))
        OnClearKeys();
    else if (name == QLatin1String("ZKeySettingPanel2_ButtonUI_CreateVKeyboard"))
        OnCreateVKeyboard();
    else if (ZKeyFuncEdit::IsHeaderName(name))
        m_Edit.HeaderPicked();
}

void ZKeySettingPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    const QString name = option->objectName();
    if (name == QLatin1String("ZKeySettingPage_COptionUI_PluginItem")) {
        m_Plugins.SwitchPluginPage(option->m_strUserData);
    } else if (ZKeyFuncEdit::IsHeaderName(name)) {
        // Reported before the record is refreshed below, where m_Edit decides whether the loaded
        // function still stands.
        m_Edit.HeaderPicked();
        m_Accordion.ExpandOptPanel(option, false, true);
    }
    // The record is brought up to date before the command goes out, because receivers read the
    // record and not the controls.
    if (m_nSettingType == Setting_VKey) {
        UpdateDataToKeyInfo();
        SendLiveUpdate();
    }
}

void ZKeySettingPage::OnTextChanged(ZRichEditUI* edit, QString text)
{
    // Text of 503 characters is cut to 500. Should setting it raise this signal again, 500 is no
    // longer above the limit and the chain ends. The cursor goes to the end so that typing
    // continues there.
    if (edit && text.size() > 500) {
        edit->SetText(text.left(500));
        edit->GetEdit()->moveCursor(QTextCursor::End);
    }
}

void ZKeySettingPage::AddKeyCode(const KeyChord::Press& press)
{
    // A press that m_Edit doesn't accept changes neither the display nor the virtual key.
    if (!m_Edit.AddKey(press))
        return;
    SetUIStatus(m_Edit.Record());
    SendLiveUpdate();
}

void ZKeySettingPage::OnClearKeys()
{
    m_Edit.ClearKeys();
    SetUIStatus(m_Edit.Record());
    SendLiveUpdate();
}

void ZKeySettingPage::OnBrowse()
{
    // Presses in the chooser are not presses outside the editor.
    m_bBrowsing = true;
    const QString chosen = m_fnChooseFile ? m_fnChooseFile() : QString();
    m_bBrowsing = false;
    // A cancelled dialog keeps the program that was there.
    if (!chosen.isEmpty())
        m_Edit.Record().AppPath = chosen;
    SetUIStatus(m_Edit.Record());
}

void ZKeySettingPage::OnCreateVKeyboard()
{
    // The edit is committed first, so its caller has the result before the keyboard page is asked
    // for.
    OnOK();
    ZCmd::PostCmd(ZMsg::ShowVKeyBoardMngPage, sCmdParam(), false);
}

// ---- presses while open, dragging ----

bool ZKeySettingPage::eventFilter(QObject* obj, QEvent* event)
{
    const QEvent::Type type = event->type();
    ZVBoxUI* list = m_Panels.Body();
    ZScrollBarUI* bar = list ? list->m_pVScrollBar : nullptr;
    // Qt hands a press to the window and then to each widget up the parent
    // chain; the first widget delivery decides.
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove;
    // Mouse events count only during an edit and outside the file chooser. The window object isn't
    // a widget, so its delivery is skipped and the first widget's is used.
    if (mouse && m_bFiltering && !m_bBrowsing && obj->isWidgetType()) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress) {
            const QPoint local = mapFromGlobal(e->globalPos());
            // A press outside ends the edit, yet returns false, so it also acts on whatever it
            // hit.
            if (!QRect(0, 0, width(), height()).contains(local)) {
                OnOK();
                return false;
            }
            // Rows 0 to 30 of the editor are left to their own widgets: y = 30 returns here, y =
            // 31 goes on to the list.
            if (!list || local.y() < 31)
                return false;
            // A press with no child of the list under it is swallowed; otherwise it could reach
            // mousePressEvent and start dragging the whole editor.
            const bool swallow = list->childAt(list->mapFromGlobal(e->globalPos())) == nullptr;
            if (bar && DragsList(childAt(local)))
                bar->DoMousePressEvent(e);
            return swallow;
        }
        // Moves and releases go to the bar wherever the pointer is, so a list drag can go on and
        // end outside the list.
        if (bar && type == QEvent::MouseButtonRelease)
            bar->DoMouseReleaseEvent(e);
        else if (bar)
            bar->DoMouseMoveEvent(e);
    }
    // Leaving the name field stores the name at once, without waiting for the commit. This test
    // lies outside the mouse branch and doesn't depend on the editing flags.
    if (type == QEvent::FocusOut && obj->objectName() == QLatin1String("ZKeySettingPage_ZEdit_CustomKeyName"))
        UpdateDataToKeyInfo();
    return false;
}

void ZKeySettingPage::mousePressEvent(QMouseEvent* e)
{
    // The grip point in the editor's own coordinates, which mouseMoveEvent tries to keep under the
    // pointer.
    m_ptPress = ZQX::POINT{e->pos().x(), e->pos().y()};
    m_bDragging = true;
}

void ZKeySettingPage::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bDragging)
        return;
    const ZQX::POINT at = GetFixedXY();
    // The offset from the grip point is added to the present place: at 100, gripped at 20 and now
    // at 35, the editor moves to 115. Neither coordinate goes below 0 in this step.
    int x = std::max(0, at.x + e->pos().x() - m_ptPress.x);
    int y = std::max(0, at.y + e->pos().y() - m_ptPress.y);
    if (const QWidget* parent = parentWidget()) {
        // Up to half of the editor may hang over the right or bottom edge: in a parent 1000 wide,
        // x stops at 1000 - 182 = 818.
        if (x + width() / 2 > parent->width())
            x = parent->width() - width() / 2;
        if (y + height() / 2 > parent->height())
            y = parent->height() - height() / 2;
    }
    SetFixedXY(ZQX::POINT{x, y});
    // The range test guards the index into the four slots. The place is kept per page type for the
    // next opening; PlacementFor doesn't read the slot of Page_VKeyboard.
    if (m_nPageType >= Page_Tablet && m_nPageType <= Page_KeyPad)
        m_ptRemembered[m_nPageType] = ZQX::POINT{x, y};
}

void ZKeySettingPage::mouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }
