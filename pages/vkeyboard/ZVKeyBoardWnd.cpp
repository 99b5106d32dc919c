/*
 * Runs the floating keyboard windows, each kept in a shared map under its device and keyboard. The
 * static functions find or create a window, and ShowVKeyBoardEx fills it: it reads the keyboard
 * from the store, sets title, size and opacity, and has UpdateKeyList build rows or a ring. A
 * clicked key goes through SendKey to the driver. Hiding keeps the window in the map for the next
 * show, and shows and hides made here are announced on the bus. OnCmd keeps a visible window in
 * step with changes to its keyboard, its device and the displays.
 */
#include "pages/vkeyboard/ZVKeyBoardWnd.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZDisplay.h"
#include "model/DevInterface.h"
#include "model/ZMacWindow.h"
#include "model/ZPageParts.h"
#include "platform/PlatformTranslucency.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "settings/vkeyboard/sButtonLayoutInfo.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZUI.h"
#include "pages/vkeyboard/VKeyWndPlacement.h"
#include "pages/vkeyboard/ZRingUI.h"

#include <QCursor>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

// Keyed by MapKey, so device "A" and keyboard "B" are stored as "A:B". The windows have no Qt
// parent; CloseAllWnd deletes those listed here, and the destructor removes a window's own entry.
std::map<QString, ZVKeyBoardWnd*> ZVKeyBoardWnd::m_mapVKeyBoardWnd;

namespace {

const QString kPin = QStringLiteral("ZVKeyBoardWnd_ZBUttonUI_Ding");
const QString kClose = QStringLiteral("ZVKeyBoardWnd_ZBUttonUI_Close");
const QString kRingPin = QStringLiteral("ZVKeyBoardWnd_ZBUttonUI_DingRing");
const QString kRingClose = QStringLiteral("ZVKeyBoardWnd_ZBUttonUI_CloseRing");
const QString kArcPrefix = QStringLiteral("ZVKeyBoardWnd_ZOptionUI_VKeyBoard_KeyItem");

using ZPageParts::SkinColor;

QString MapKey(const QString& rd, const QString& guid) { return rd + ":" + guid; }

// Side of the pin and close buttons by the keyboard's size step.
int BarButtonSide(int size)
{
    // Step 3 gives 28 pixels; a step outside 1 to 5 falls back to 16.
    static const int sides[] = {16, 20, 28, 36, 46};
    return size >= 1 && size <= 5 ? sides[size - 1] : 16;
}

void SetButtonImages(ZButton* button, const char* normal, const char* hot)
{
    button->SetNormalImage(ZResLoader::GetImgP(QString::fromLatin1(normal)));
    button->SetHotImage(ZResLoader::GetImgP(QString::fromLatin1(hot)));
}

} // namespace

// ---- the stored windows ----

ZVKeyBoardWnd* ZVKeyBoardWnd::FindWnd(const QString& rd, const QString& guid)
{
    // A lookup with operator[] would insert a null entry for an unknown keyboard, which the loops
    // over the map would then dereference.
    auto it = m_mapVKeyBoardWnd.find(MapKey(rd, guid));
    return it == m_mapVKeyBoardWnd.end() ? nullptr : it->second;
}

// An existing window gets the request itself, so a second call for a visible keyboard hides it
// unless force is set.
void ZVKeyBoardWnd::ShowVKeyBoard(QString rd, QString guid, bool force, int mode)
{
    if (ZVKeyBoardWnd* wnd = FindWnd(rd, guid)) {
        wnd->ShowVKeyBoardEx(rd, guid, force, mode);
        return;
    }
    CreateWnd(rd, guid, force, mode);
}

ZVKeyBoardWnd* ZVKeyBoardWnd::CreateWnd(const QString& rd, const QString& guid, bool force, int mode)
{
    // A keyboard that is not in the store gets no window.
    if (!ZVKeyboardMng::FindVKeyboard(rd, guid))
        return nullptr;
    auto* wnd = new ZVKeyBoardWnd;
    // The first show comes before the window is entered in the map, so FindWnd does not return it
    // while ShowVKeyBoardEx is still running.
    wnd->ShowVKeyBoardEx(rd, guid, force, mode);
    m_mapVKeyBoardWnd[MapKey(rd, guid)] = wnd;
    return wnd;
}

bool ZVKeyBoardWnd::IsVisible(QString rd, QString guid)
{
    ZVKeyBoardWnd* wnd = FindWnd(rd, guid);
    return wnd && wnd->isVisible();
}

bool ZVKeyBoardWnd::IsExistVisibleWnd()
{
    for (const auto& entry : m_mapVKeyBoardWnd)
        if (entry.second->isVisible())
            return true;
    return false;
}

void ZVKeyBoardWnd::CloseAllWnd()
{
    // The map is empty before the first window closes.
    std::vector<ZVKeyBoardWnd*> windows;
    // The pointers are copied because the destructor erases from the map, which would invalidate
    // the iterator of a loop running over it.
    windows.reserve(m_mapVKeyBoardWnd.size());
    for (const auto& entry : m_mapVKeyBoardWnd)
        windows.push_back(entry.second);
    m_mapVKeyBoardWnd.clear();
    for (ZVKeyBoardWnd* wnd : windows) {
        wnd->close();
        delete wnd;
    }
}

void ZVKeyBoardWnd::SetTransparency(QString rd, QString guid, int mode)
{
    if (ZVKeyBoardWnd* wnd = FindWnd(rd, guid)) {
        wnd->SetTransparencyEx(rd, guid, mode);
        return;
    }
    // With no window yet, one is created and shown by force. The call that follows applies the
    // opacity again and, for a positive mode, restarts the preview time.
    if (ZVKeyBoardWnd* wnd = CreateWnd(rd, guid, true, mode))
        wnd->SetTransparencyEx(rd, guid, mode);
}

// ---- construction ----

ZVKeyBoardWnd::ZVKeyBoardWnd() : QWidget(nullptr), m_bBlends(Platform::Translucency::Supported())
{
    // The window stays above others and refuses the focus, so the application in use keeps it
    // while keys are clicked here. WA_ShowWithoutActivating does the same for the moment of
    // showing.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_TranslucentBackground, m_bBlends);
    QPalette pal = palette();
    QColor back = SkinColor("ZVKeyBoardWnd_BK");
    // Without blending the background must be fully opaque, whatever alpha the skin colour
    // carries.
    back.setAlpha(255);
    pal.setBrush(QPalette::All, QPalette::Window, m_bBlends ? QBrush(Qt::transparent) : QBrush(back));
    setPalette(pal);
    setAutoFillBackground(true);
    connect(&m_Timer, &QTimer::timeout, this, &ZVKeyBoardWnd::OnTimeOut);
    BuildFrame();
}

ZVKeyBoardWnd::~ZVKeyBoardWnd()
{
    // Searches by pointer, not by key, and finding nothing is normal: CloseAllWnd empties the map
    // before it deletes. The loop must stop after erase, which invalidates the iterator.
    for (auto it = m_mapVKeyBoardWnd.begin(); it != m_mapVKeyBoardWnd.end(); ++it) {
        if (it->second == this) {
            m_mapVKeyBoardWnd.erase(it);
            break;
        }
    }
}

ZButton* ZVKeyBoardWnd::BarButton(const QString& name, const char* normal, const char* hot)
{
    // The size of 23 and the margin of 8 are only starting values; SizeBarButtons replaces both
    // when keys are built.
    ZButton* button = ZButton::Create(name, QString(), 0xFF000000, 4, 23, 23);
    SetButtonImages(button, normal, hot);
    button->m_rcMargin.top = 8;
    connect(button, &ZButton::Clicked, this, &ZVKeyBoardWnd::OnClicked);
    return button;
}

// Hands the two buttons back through the reference parameters. With a title, the label takes the
// left part and is kept in m_pTitle; without one, a stretch pushes the buttons to the right.
ZHBoxUI* ZVKeyBoardWnd::BuildBar(const QString& pinName, const QString& closeName, ZButton*& pin, ZButton*& close,
                                 bool withTitle)
{
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(40);
    bar->SetInset(ZQX::RECT(0, 0, 5, 0));
    if (withTitle) {
        m_pTitle = ZLabelUI::Create(QString(), QString(), ZColorCfg::dwColor_Text, 4, 0, 40);
        m_pTitle->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_pTitle->m_rcTextInset = ZQX::RECT(10, 0, 0, 0);
        bar->Add(m_pTitle);
    } else {
        bar->AddStretch();
    }
    pin = BarButton(pinName, "notding_normal.png", "notding_hot.png");
    bar->Add(pin);
    bar->AddSpace(10);
    close = BarButton(closeName, "close_normalV.png", "close_hotRV.png");
    bar->Add(close);
    return bar;
}

// Both bars are made once and live as long as the window; BuildRows and BuildRing show one and
// hide the other. Only the contents of m_pBody are rebuilt, and the stretches around it centre it
// vertically.
void ZVKeyBoardWnd::BuildFrame()
{
    m_pFrame = new ZVBoxUI;
    m_pFrame->m_clrBK = SkinColor("ZVKeyBoardWnd_BK");
    m_pFrame->m_szRound = ZQX::SIZE{10, 10};
    m_pFrame->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    m_pFrame->m_clrBorder = SkinColor("ZVKeyBoardWnd_BD");

    m_pBar = BuildBar(kPin, kClose, m_pPin, m_pClose, true);
    m_pFrame->Add(m_pBar);
    m_pFrame->AddStretch();
    m_pBody = new ZVBoxUI;
    m_pFrame->Add(m_pBody);
    m_pFrame->AddStretch();
    m_pRingBar = BuildBar(kRingPin, kRingClose, m_pRingPin, m_pRingClose, false);
    m_pRingBar->m_clrBK = SkinColor("ZVKeyBoardWnd_Ring_BtnBK");
    m_pRingBar->m_szRound = ZQX::SIZE{5, 5};
    // Floating takes the bar out of the column, so BuildRing can place it at fixed coordinates
    // over the ring.
    m_pRingBar->SetFloat(true);
    m_pFrame->Add(m_pRingBar);

    ZUI::SetShadowEffect(m_pFrame, ZColorCfg::GetColor(QStringLiteral("Shadow")));
    auto* layout = new QVBoxLayout(this);
    // These 5 pixels on each side are the 10 that ShowVKeyBoardEx adds to the layout's width and
    // height. UpdateKeyList sets the margins again for each layout.
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_pFrame);
}

// ---- showing and hiding ----

void ZVKeyBoardWnd::ShowVKeyBoardEx(QString rd, QString guid, bool force, int mode)
{
    // Asking again for the keyboard on display works as a toggle, unless force is set.
    if (guid == m_strGUID && isVisible() && !force) {
        HideWnd();
        return;
    }
    ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(rd, guid);
    if (!kb) {
        // Nothing to show: the keyboard left the store.
        if (isVisible())
            HideWnd();
        return;
    }
    // Mode 0 opens the window to stay. A later preview with a positive mode does not clear the
    // flag, so its timeout leaves such a window open; HideWnd clears it.
    if (mode == 0)
        m_bStayOpen = true;
    // Both must be set before MakePos, UpdateKeyList and PostVisibleStatuMsg, which work from the
    // members.
    m_strRD = rd;
    m_strGUID = guid;
    const sButtonLayoutInfo g = GetButtonLayoutInfo(kb);

    m_pTitle->m_nFontID = g.TitleFont;
    SetTitle(kb->CustomName);

    // Taken before anything is shown. Only a hidden window gets a new place near the cursor; a
    // visible one is refreshed where the user put it.
    const bool wasHidden = !isVisible();
    QPoint pos;
    if (wasHidden) {
        MakePos(pos);
        move(pos);
    }
    setFixedSize(g.WndWidth + 10, g.WndHeight + 10);
    ApplyOpacity(kb);
    UpdateKeyList();
    HostAndShow(wasHidden, pos);
    // Starting a running QTimer restarts it, so repeated previews extend the time on screen.
    if (mode > 0)
        m_Timer.start(kPreviewMs);
    PostVisibleStatuMsg();
}

void ZVKeyBoardWnd::HostAndShow(bool wasHidden, QPoint pos)
{
    Mac_SetWindNotActive2(this);
    // A window already on screen needs no second move or show.
    if (!wasHidden)
        return;
    // Hosting a window the first time places it at the primary screen's corner.
    move(pos);
    showNormal();
}

void ZVKeyBoardWnd::SetTitle(const QString& name)
{
    // The user's own name, shown as it stands (no translation).
    m_pTitle->m_strText = name;
    m_pTitle->update();
}

void ZVKeyBoardWnd::ApplyOpacity(const ZVKeyboard* kb)
{
    // Transparency is a percentage: 30 gives an opacity of 0.7, and 0 a fully opaque window.
    setWindowOpacity(1.0f - static_cast<float>(kb->Transparency) / 100.0f);
}

void ZVKeyBoardWnd::SetTransparencyEx(QString rd, QString guid, int mode)
{
    if (ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(rd, guid))
        ApplyOpacity(kb);
    // A hidden window is brought up at its present position, so the new opacity can be seen. The
    // keys are not rebuilt here.
    if (!isVisible()) {
        const QPoint pos = this->pos();
        HostAndShow(true, pos);
        PostVisibleStatuMsg();
    }
    if (mode > 0)
        m_Timer.start(kPreviewMs);
}

// The geometry is recorded before hiding. Clearing m_bStayOpen lets the next preview time out, and
// the message comes last because it reports isVisible().
void ZVKeyBoardWnd::HideWnd()
{
    m_rcLast = geometry();
    m_Timer.stop();
    hide();
    m_bStayOpen = false;
    PostVisibleStatuMsg();
}

void ZVKeyBoardWnd::OnTimeOut()
{
    // A window opened with mode 0 outlives the preview timer.
    if (!m_bStayOpen)
        HideWnd();
}

// Reports the state at the moment of the call, 1 for visible and 0 for hidden, so callers show or
// hide first.
void ZVKeyBoardWnd::PostVisibleStatuMsg()
{
    Json::Value v(Json::objectValue);
    v["DevRDCode"] = m_strRD.toStdString();
    v["VKeyBoardID"] = m_strGUID.toStdString();
    ZCmd::PostCmd(ZMsg::VKeyBoardWndVisibleStatuChanged, sCmdParam(isVisible() ? 1 : 0, 0, v));
}

void ZVKeyBoardWnd::MakePos(QPoint& p)
{
    // The size is worked out from the layout, because at this point the window has not been
    // resized yet. It must match the setFixedSize call in ShowVKeyBoardEx.
    const sButtonLayoutInfo g = GetButtonLayoutInfo(m_strRD, m_strGUID);
    p = VKeyWndPlacement::MakePos(QCursor::pos(), QSize(g.WndWidth + 10, g.WndHeight + 10),
                                  VKeyWndPlacement::ScreenGeometries());
}

// ---- keys ----

void ZVKeyBoardWnd::UpdateKeyList()
{
    m_pBody->RemoveAll();
    // The old ring has just left the body, and mousePressEvent would otherwise still hit-test it.
    m_pRing = nullptr;
    const ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(m_strRD, m_strGUID);
    // -1 stands for a keyboard that is no longer in the store.
    const int layout = kb ? kb->GetLayout() : -1;
    const sButtonLayoutInfo g = GetButtonLayoutInfo(kb);
    int margin = 5;
    // Relies on the row layouts having values between Layout_Rect and Layout_HList.
    if (layout >= ZVKeyboard::Layout_Rect && layout <= ZVKeyboard::Layout_HList) {
        BuildRows(kb, g);
    } else if (layout == ZVKeyboard::Layout_Ring) {
        BuildRing(kb, g);
        // The ring brings its own left margin of 5, set in BuildRing.
        margin = 0;
    }
    // The margin holds the shadow, which only a blending window system shows.
    if (!m_bBlends)
        margin = 0;
    this->layout()->setContentsMargins(margin, margin, margin, margin);
    // The new keys are placed now, also when no size changes.
    m_pFrame->Relayout();
    m_pBody->Relayout();
    if (!m_bBlends) {
        // Opaque: the ring keyboard keeps its round shape (and its bar) by a
        // mask, from where the layout puts them: the ring 5 pixels in, the
        // bar at the top right.
        QRegion shape;
        if (m_pRing) {
            const QRect ring(5, 5, g.WndWidth - 5, g.WndHeight);
            // The circle takes the shorter side: a layout of 400 by 380 gives min(395, 380) = 380.
            const int d = std::min(ring.width(), ring.height());
            shape = QRegion(QRect(ring.center() - QPoint(d / 2, d / 2), QSize(d, d)), QRegion::Ellipse);
            // BuildRing fixes the bar's width, so the minimum width is the actual one.
            const int barWidth = m_pRingBar->minimumWidth();
            shape += QRect(g.WndWidth - barWidth, 1, barWidth, g.BarHeight);
        }
        // For rows the region is empty, which removes any mask set earlier.
        setMask(shape);
    }
}

void ZVKeyBoardWnd::SizeBarButtons(ZButton* pin, ZButton* close, int side, int margin)
{
    for (ZButton* button : {pin, close}) {
        button->m_rcMargin.top = margin;
        button->setFixedSize(side, side);
    }
}

// The keyboard must not be null. The index goes into m_nUserData, from where OnEKeyUIClicked hands
// it to SendKey.
ZButton* ZVKeyBoardWnd::KeyButton(const ZVKeyboard* kb, int index, const sButtonLayoutInfo& g)
{
    sUIShortkeyInfo key;
    kb->GetKeyCfg(index, key);
    ZButton* button = ZButton::Create(QString(), key.GetFuncText(m_strRD, false), 0xFF000000, g.KeyFont, g.KeyWidth,
                                      g.KeyHeight);
    button->m_nUserData = index;
    button->setToolTip(button->m_strText);
    button->m_bElideText = true;
    button->m_rcTextInset = ZQX::RECT(6, 6, 6, 6);
    button->m_clrBK = QColor(0xA6, 0xA6, 0xA6);
    button->m_rcBorder = ZQX::RECT(3, 3, 3, 3);
    button->m_clrBorder = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    button->m_clrHotBK = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    button->m_clrSelectedHotBK = button->m_clrHotBK;
    button->m_clrText = Qt::black;
    button->m_clrHotText = Qt::white;
    button->m_bClickOnRelease = true;
    button->m_szRound = ZQX::SIZE{g.CornerRadius, g.CornerRadius};
    connect(button, &ZButton::Clicked, this, &ZVKeyBoardWnd::OnEKeyUIClicked);
    return button;
}

// Needs a keyboard that exists, which the layout test in UpdateKeyList ensures.
void ZVKeyBoardWnd::BuildRows(const ZVKeyboard* kb, const sButtonLayoutInfo& g)
{
    m_pBar->setVisible(true);
    m_pRingBar->setVisible(false);
    m_pBar->setFixedHeight(g.BarHeight);
    m_pBar->SetInset(ZQX::RECT(0, 0, g.BarInset, 0));
    m_pTitle->setFixedHeight(g.BarHeight);
    m_pTitle->m_rcTextInset = ZQX::RECT(g.TitleInset, 0, 0, 0);
    SizeBarButtons(m_pPin, m_pClose, BarButtonSide(g.Size), g.ButtonMargin);
    m_pFrame->m_szRound = ZQX::SIZE{g.CornerRadius, g.CornerRadius};

    // At least one column, since the key count is divided by it.
    const int columns = g.Columns > 0 ? g.Columns : 1;
    // Only full rows are built: 11 keys in 3 columns give 3 rows and leave out the last 2 keys.
    const int rows = kb->GetKeyCount() / columns;
    for (int r = 0; r < rows; ++r) {
        auto* row = new ZHBoxUI;
        row->setFixedHeight(g.KeyHeight);
        row->AddStretch();
        for (int c = 0; c < columns; ++c) {
            row->Add(KeyButton(kb, r * columns + c, g));
            // Spacing goes between keys only, so 4 columns get 3 gaps; the rows below follow the
            // same rule.
            if (c + 1 < columns)
                row->AddSpace(g.HSpacing);
        }
        row->AddStretch();
        m_pBody->Add(row);
        if (r + 1 < rows)
            m_pBody->AddSpace(g.VSpacing);
    }
    // Fixing the height to the contents leaves the remaining room to the frame's stretches.
    m_pBody->setFixedHeight(m_pBody->ItemsTotalHeight());
}

void ZVKeyBoardWnd::BuildRing(const ZVKeyboard* kb, const sButtonLayoutInfo& g)
{
    m_pBar->setVisible(false);
    m_pRingBar->setVisible(true);
    // The frame gives up its inset, border and fill, so that only the ring, the hub and the bar
    // are drawn.
    m_pFrame->SetInset(ZQX::RECT());
    m_pFrame->m_rcBorder = ZQX::RECT();
    m_pFrame->m_clrBK = Qt::transparent;

    const int b = g.BandWidth;
    const int W = g.WndWidth;
    const int H = g.WndHeight;
    m_pBody->AddStretch();
    auto* hub = new ZVBoxUI;
    // The hub fills the hole of the ring and reaches a little under the band. With W = 400 and b =
    // 112 it is 186 wide and spans x from 107 to 293.
    hub->setFixedSize(W - 2 * b + 10, H - 2 * b + 10);
    hub->m_clrBK = SkinColor("ZVKeyBoardWnd_Ring_BtnBK");
    hub->SetFloat(true);
    hub->SetFixedXY(ZQX::POINT(b - 5, b - 5));
    m_pBody->Add(hub);

    m_pRing = new ZRingUI(b);
    // Width W - 5 and a left margin of 5 together fill W. The mask in UpdateKeyList repeats these
    // figures, so change them together.
    m_pRing->setFixedSize(W - 5, H);
    m_pRing->m_rcMargin.left = 5;
    ZRing& ring = m_pRing->m_Ring;
    ring.m_clrRing = SkinColor("ZVKeyBoardWnd_Ring_BK");
    ring.m_clrOutline = SkinColor("ZVKeyBoardWnd_BD");
    ring.m_bQuadrantText = true;
    m_pRing->m_bReleaseMode = true;
    connect(m_pRing, &ZRingUI::RingArcClicked, this, &ZVKeyBoardWnd::OnRingArcClicked);

    const int n = kb ? kb->GetKeyCount() : 0;
    if (n > 0) {
        // 12 keys get 30 degrees each, and key 3 starts at 90 before the ring is turned by 45.
        const int span = static_cast<int>(360u / static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i) {
            sUIShortkeyInfo key;
            kb->GetKeyCfg(i, key);
            ZRingArc arc(i * span, span, SkinColor("ZVKeyBoardWnd_RingArc_BK"),
                         QStringLiteral("%1_%2").arg(kArcPrefix).arg(i));
            arc.m_nUserData = i;
            arc.m_strText = key.GetFuncText(m_strRD, false);
            arc.m_nFontID = g.KeyFont;
            arc.m_clrText = QColor::fromRgba(ZColorCfg::dwColor_Text);
            arc.m_clrHotBK = SkinColor("ZVKeyBoardWnd_RingArc_HotBK");
            arc.m_clrAccent = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
            ring.m_vArcs.push_back(arc);
        }
        ring.Rotate(45);
    }
    m_pBody->Add(m_pRing);

    m_pRingBar->SetInset(ZQX::RECT(0, 0, g.BarInset, 0));
    SizeBarButtons(m_pRingPin, m_pRingClose, BarButtonSide(g.Size), g.ButtonMargin);
    m_pRingBar->setFixedHeight(g.BarHeight);
    // The width is measured after the buttons and the inset have their final sizes. A bar of 90 in
    // a layout of 400 then starts at x = 310, flush with the right edge.
    const int barWidth = m_pRingBar->ItemsTotalWidth() + 10;
    m_pRingBar->setFixedWidth(barWidth);
    m_pRingBar->SetFixedXY(ZQX::POINT(W - barWidth, 1));

    m_pBody->AddStretch();
    m_pBody->setFixedHeight(m_pBody->ItemsTotalHeight());
}

// The key is read from the store at the click, so the driver gets the current setting. A missing
// keyboard or an index without a record sends nothing.
void ZVKeyBoardWnd::SendKey(int index)
{
    ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(m_strRD, m_strGUID);
    if (!kb)
        return;
    sUIShortkeyInfo key;
    if (!kb->GetKeyCfg(index, key))
        return;
    DevInterface::SendMsgToDriver(32, key.ToJson());
    // Hidden only after the key was sent; the pin button switches this behaviour.
    if (m_bHideAfterClick)
        HideWnd();
}

void ZVKeyBoardWnd::OnEKeyUIClicked(ZButton* button)
{
    if (button)
        SendKey(static_cast<int>(button->m_nUserData));
}

void ZVKeyBoardWnd::OnRingArcClicked(ZRingUI*, ZRingArc* arc)
{
    if (arc)
        SendKey(static_cast<int>(arc->m_nUserData));
}

void ZVKeyBoardWnd::OnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == kClose || name == kRingClose) {
        HideWnd();
    } else if (name == kPin || name == kRingPin) {
        // The "notding" images go with hiding after each key, the "ding" images with staying open.
        m_bHideAfterClick = !m_bHideAfterClick;
        if (m_bHideAfterClick)
            SetButtonImages(button, "notding_normal.png", "notding_hot.png");
        else
            SetButtonImages(button, "ding_normal.png", "ding_hot.png");
    }
}

// ---- mouse ----

void ZVKeyBoardWnd::mousePressEvent(QMouseEvent* e)
{
    // The pressed point within the window is kept as the grip for the drag.
    m_ptDragAnchor = e->localPos().toPoint();
    // A press on a ring key is the key's; the ring tests in its own coordinates.
    m_bDragging = !(m_pRing && m_pRing->HitTestFrom(this, m_ptDragAnchor));
    e->ignore();
}

void ZVKeyBoardWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bDragging)
        return;
    // The window is frameless, so its local origin is its corner on the screen: pressed at (30,
    // 10) with the cursor now at (500, 300), it moves to (470, 290).
    move(e->globalPos() - m_ptDragAnchor);
    m_rcLast = geometry();
}

void ZVKeyBoardWnd::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
}

void ZVKeyBoardWnd::UpdateButtonsMouseEnterAndLeaveStatus()
{
    if (!isVisible())
        return;
    const QPoint cursor = QCursor::pos();
    // Goes on only when the cursor is over a child of the window; on a bare part there is no
    // control to refresh.
    if (!QRect(mapToGlobal(QPoint(0, 0)), size()).contains(cursor) || !childAt(mapFromGlobal(cursor)))
        return;
    for (QWidget* child : findChildren<QWidget*>()) {
        ZControlUI* control = ZControlUI::FromObject(child);
        // Children that are not skin controls are passed over.
        if (!control)
            continue;
        const QString cls = control->GetClass();
        if (cls == QLatin1String("ZButton") || cls == QLatin1String("ZRingUI"))
            control->UpdateMouseEnterAndLeaveStatus(false);
    }
}

// ---- bus ----

void ZVKeyBoardWnd::OnCmd(QString name, sCmdParam& param)
{
    // A hidden window can skip messages because ShowVKeyBoardEx reads title, opacity and keys from
    // the store again.
    if (!isVisible())
        return;
    const Json::Value& v = param.vParam;
    // Device and keyboard must both match. The device field is passed in because deletion names it
    // DevRDCode, while key and name changes use RDCode.
    const auto sameKeyboard = [&](const char* rdKey) {
        return ZJson::String(v, rdKey) == m_strRD && ZJson::String(v, "VKeyBoardID") == m_strGUID;
    };
    if (name == ZMsg::VKeyboardDeleted) {
        if (sameKeyboard("DevRDCode"))
            HideWnd();
    } else if (name == ZMsg::UpdateVKeyWndPosition) {
        // Keeps the window where it is now, limited to the screens. Its last
        // recorded place would do only for a window hidden or dragged before:
        // one never hidden has none (the null rectangle) and would be thrown
        // into the corner of the screens on every change of the displays.
        const sButtonLayoutInfo g = GetButtonLayoutInfo(m_strRD, m_strGUID);
        move(VKeyWndPlacement::KeepInside(pos(), QSize(g.WndWidth, g.WndHeight),
                                          ZDisplay::GetAllScreenExternalRect()));
        m_rcLast = geometry();
    } else if (name == QLatin1String("UpdateButtonsMouseEnterAndLeaveStatus")) {
        UpdateButtonsMouseEnterAndLeaveStatus();
    } else if (name == QLatin1String("CheckIsEnableMove")) {
        CheckIsEnableMove();
    } else if (name == ZMsg::VKeyBoard_KeySettingChanged) {
        // Sent by the preview's UpdateEKeySetting after saving. The keys are all rebuilt, not just
        // the changed one.
        if (sameKeyboard("RDCode"))
            UpdateKeyList();
    } else if (name == ZMsg::VKeyBoard_NameChanged) {
        if (sameKeyboard("RDCode")) {
            if (ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(m_strRD, m_strGUID))
                SetTitle(kb->CustomName);
        }
    } else if (name == ZMsg::ResetToDefaultConfig || name == ZMsg::DevRemoved) {
        // Only the device is compared, so each visible window of that device hides, whichever
        // keyboard it shows.
        if (ZJson::String(v, "RDCode") == m_strRD)
            HideWnd();
    }
}
