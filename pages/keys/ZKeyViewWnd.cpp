/*
 * Shows the keys of one device in a single shared window, each kept key as a picture with its
 * function name beside it. ShowKeyView stores the device, application and key number, places the
 * window and calls UpdateKeyList, which loads the layout and lets CreateKeys replace the pictures
 * and labels only when layout name, key group or the rebuild flag call for it. Program messages
 * arrive in OnCmd and reach the same UpdateKeyList, or hide the window. ShowKeyView and the pin
 * start the hide timer, and OnTimeOut decides between waiting on, staying and hiding.
 */
#include "pages/keys/ZKeyViewWnd.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZResLoader.h"
#include "common/sys/ZGlobal.h"
#include "model/DevInterface.h"
#include "pages/keys/ZKeyButtons.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZUI.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

ZKeyViewWnd* ZKeyViewWnd::m_pInstance = nullptr;
int ZKeyViewWnd::s_nKeyGroup = -1;

namespace {

const QString kFixed = QStringLiteral("ZKeyViewWnd_ZBUttonUI_Fixed");
const QString kClose = QStringLiteral("ZKeyViewWnd_ZBUttonUI_Close");
// Title row, the column's insets and the key area's margins around the keys.
const int kFrameHeight = 80;
// Free space left of and above the outermost keys. Twice this value, the title row of 30 and the
// column's insets of 5 above and below add up to kFrameHeight: 40 + 30 + 10 = 80, so a change to
// one of them must also go into that sum.
const int kKeyMargin = 20;
// The column's inset on either side of the key area.
const int kSideInset = 3;
// The widest the view grows for a long function name; longer ones elide.
const int kMaxWidth = 420;
const unsigned kWhite = 0xFFFFFFFF;

// Keys that the view leaves out: no button on the device picture, or a
// key-group switch.
bool LeftOut(uint32_t func) { return ZKeyButtons::HasNoButton(func) || ZKeyButtons::IsKeyGroupKey(func); }

// Visits the dials, then the hard keys, including those that LeftOut rejects. HeightFor and
// CreateKeys both measure with it, so the window height and the key positions rest on the same
// extent, and an omitted key leaves a gap instead of moving the others.
template <class F>
void ForEachViewKey(const sDevLayout& layout, F f)
{
    for (const sDevKey& key : layout.MKeys)
        f(key);
    for (const sDevKey& key : layout.HKeys)
        f(key);
}

} // namespace

// Creates the window on first use. The destructor clears the pointer, so a call after the window
// was destroyed builds a new one instead of returning a dangling pointer.
ZKeyViewWnd* ZKeyViewWnd::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ZKeyViewWnd;
    return m_pInstance;
}

ZKeyViewWnd::ZKeyViewWnd() : QWidget(QApplication::desktop())
{
    ZUI::MakeFloatingWindow(*this, Qt::Tool);
    setWindowOpacity(0.9);
    // Fixed sizes make minimum and maximum equal, which is why ShowKeyView can read the current
    // size from minimumSize(). UpdateKeyList and CreateKeys later replace the height and width
    // with fixed values too.
    setFixedSize(kWidth, kInitialHeight);
    setFocusPolicy(Qt::NoFocus);
    connect(&m_Timer, &QTimer::timeout, this, &ZKeyViewWnd::OnTimeOut);
    Build();
}

ZKeyViewWnd::~ZKeyViewWnd()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ZKeyViewWnd::Build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pMain = new ZVBoxUI;
    m_pMain->m_clrBK = QColor::fromRgba(0xFF0B0B0D);
    m_pMain->m_szRound = ZQX::SIZE(10, 10);
    m_pMain->SetInset(ZQX::RECT(kSideInset, 5, kSideInset, 5));

    auto* title = new ZHBoxUI;
    title->setFixedHeight(30);
    title->AddStretch();
    // The object names given to the pin and the close button are what OnSelectChanged and
    // OnClicked compare against, so they must stay the same constants. The 16 high pin with 7
    // above it leaves 7 below in the title row of 30.
    ZOptionUI* pin = ZOptionUI::Create(kFixed, QString(), QColor::fromRgba(kWhite), 4, 16, 16, QString());
    pin->m_rcMargin = ZQX::RECT(0, 7, 0, 0);
    pin->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("fixed_not.png")));
    pin->SetSelectedImage(ZResLoader::GetImgP(QStringLiteral("fixed.png")));
    connect(pin, &ZOptionUI::SelectChanged, this, &ZKeyViewWnd::OnSelectChanged);
    title->Add(pin);
    title->AddSpace(5);
    ZButton* close = ZButton::Create(kClose, QString(), kWhite, 4, 40, 28);
    // The view is dark in both skins: the light cross of dark overlays,
    // keeping its drawn size in the wider button.
    const QString centred = QStringLiteral("dest='6,0,34,28'");
    close->SetNormalImage(ZResLoader::GetImg(QStringLiteral("close2_normal.png")), centred);
    close->SetHotImage(ZResLoader::GetImg(QStringLiteral("close2_hot.png")), centred);
    connect(close, &ZButton::Clicked, this, &ZKeyViewWnd::OnClicked);
    title->Add(close);
    m_pMain->Add(title);

    m_pKeyArea = new ZControlUI;
    m_pKeyArea->m_clrBK = QColor::fromRgba(0xFF151515);
    m_pMain->Add(m_pKeyArea);
    layout->addWidget(m_pMain);
}

QString ZKeyViewWnd::HKeyItemName(int index)
{
    return QStringLiteral("%1_%2").arg(QStringLiteral("ZVKeyBoardWnd_ZOptionUI_HKeyItem")).arg(index);
}

// The prefix differs from that of the hard keys, so dial 0 and hard key 0 get different names and
// the search for the pressed hard key can't find a dial.
QString ZKeyViewWnd::MKeyItemName(int index)
{
    return QStringLiteral("%1_%2").arg(QStringLiteral("ZVKeyBoardWnd_ZOptionUI_MKeyItem")).arg(index);
}

// Takes the distance from the highest top to the lowest bottom of the keys: tops from 40 and
// bottoms down to 400 give 360 + 80 = 440. Keys that CreateKeys omits count as well.
int ZKeyViewWnd::HeightFor(const sDevLayout& layout)
{
    if (layout.HKeys.empty() && layout.MKeys.empty())
        return kFrameHeight;
    int top = 999999;
    int bottom = -999999;
    ForEachViewKey(layout, [&](const sDevKey& key) {
        top = std::min(top, key.Pos.top);
        bottom = std::max(bottom, key.Pos.bottom);
    });
    return std::max(bottom - top, 0) + kFrameHeight;
}

void ZKeyViewWnd::ShowKeyView(QString uuid, QString appPath, int keyNum)
{
    // Must be compared before m_strAppPath is overwritten, or a change of application would go
    // unnoticed and the labels would keep the former one's functions.
    m_bRebuild = appPath != m_strAppPath;
    m_strUUID = uuid;
    m_strAppPath = appPath;
    m_nKeyNum = keyNum;

    const QSize size = minimumSize();
    QPoint at = m_rcWnd.topLeft();
    // The initial rectangle has its right and bottom edges before its left and top, which marks
    // that no position was stored. Only the corner of a stored rectangle is used; the size comes
    // from the window.
    if (m_rcWnd.right() < m_rcWnd.left() || m_rcWnd.bottom() < m_rcWnd.top()) {
        // At the right of the screen, its height centred: the middle stays
        // free for what the keys open there (the key-value overlay).
        QScreen* screen = QGuiApplication::primaryScreen();
        at = screen ? DefaultPos(screen->availableGeometry(), size) : QPoint();
    }
    setGeometry(QRect(at, size));

    UpdateKeyList();
    if (isHidden())
        show();
    StartHideTimer();
}

QPoint ZKeyViewWnd::DefaultPos(const QRect& screen, QSize size)
{
    constexpr int margin = 40;
    const QPoint centred = ZMuxFuncIndexWnd::CentredPos(screen, size);
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919 a 212
    // wide window goes to 1920 - 40 - 212 = 1668. On a screen too narrow for that, the left edge
    // wins.
    return QPoint(std::max(screen.left(), screen.right() + 1 - margin - size.width()), centred.y());
}

// When the device or its layout can't be found, it returns early and leaves the existing keys as
// they are. Otherwise it may rebuild first and then selects the pressed key, in that order because
// CreateKeys clears the old pictures.
void ZKeyViewWnd::UpdateKeyList()
{
    sTabletInfo info;
    if (!DevInterface::GetDevInfo(m_strUUID, info))
        return;
    sDevLayout layout;
    if (!IDevLayout::GetDevMarkInfo(info.sDevType, layout))
        return;
    const int group = IEKeySetting::GetKeyCfgGroupNum(info.sDevType);
    if (layout.DevName != m_strLayoutName || m_bRebuild || group != s_nKeyGroup) {
        m_strLayoutName = layout.DevName;
        s_nKeyGroup = group;
        setFixedHeight(HeightFor(layout));
        CreateKeys(m_pKeyArea, layout);
    }
    // Nothing is highlighted when the pressed key has no picture, for instance because CreateKeys
    // left it out.
    if (auto* pressed = m_pKeyArea->findChild<ZOptionUI*>(HKeyItemName(m_nKeyNum)))
        pressed->Selected(true, false);
}

// Works in two passes: it first creates pictures and labels at the layout's coordinates, then
// moves them together into the area and fits the window's width to the names. The height is not
// touched here; UpdateKeyList sets it beforehand.
void ZKeyViewWnd::CreateKeys(ZControlUI* area, sDevLayout& layout)
{
    ZUI::ClearSubWidgets(*area);
    // The time in the group name keeps the new buttons apart from groups of builds made at other
    // times.
    const QString group = QStringLiteral("GroupName:ZKeyViewWnd_%1").arg(ZGlobal::Time_GetTime());
    sUITabletConfig config;
    IEKeySetting::GetTabletConfig(layout.DevName, m_strAppPath, config);

    int left = 999999;
    int top = 999999;
    ForEachViewKey(layout, [&](const sDevKey& key) {
        left = std::min(left, key.Pos.left);
        top = std::min(top, key.Pos.top);
    });
    std::vector<QWidget*> made;
    auto add = [&](const sDevKey& key, int kind, int index) {
        ZOptionUI* item = CreateKeyItem(area, layout.DevName, key, kind, index, group);
        // Disabled, so that a click can't change the selection; only UpdateKeyList marks the
        // pressed key.
        item->setEnabled(false);
        item->show();
        ZLabelUI* label = CreateKeyLab(area, layout.DevName, key, kind, index, config);
        label->show();
        made.push_back(item);
        made.push_back(label);
    };
    for (size_t i = 0; i < layout.MKeys.size(); ++i)
        add(layout.MKeys[i], IDevLayout::KeyType_MKey, static_cast<int>(i));
    // The index stays the key's place in the layout even when earlier keys are skipped: with key 2
    // left out, the next one is still named with 3. UpdateKeyList relies on this to find the
    // picture from the key number.
    for (size_t i = 0; i < layout.HKeys.size(); ++i) {
        sUIShortkeyInfo func;
        config.GetShortkeyInfo(layout.HKeys[i].KeyName, func);
        if (!LeftOut(func.EKFunc))
            add(layout.HKeys[i], IDevLayout::KeyType_HKey, static_cast<int>(i));
    }
    // Moves the leftmost and topmost edges to the margin. With left = 50 and top = 35 the shift is
    // (-30, -15), which keeps the distances between the keys.
    const QPoint shift(kKeyMargin - left, kKeyMargin - top);
    for (QWidget* w : made)
        w->move(w->pos() + shift);
    // As wide as the longest function name needs, each name reaching to the edge.
    int needed = kWidth;
    std::vector<ZLabelUI*> labels;
    for (QWidget* w : made)
        if (auto* label = qobject_cast<ZLabelUI*>(w)) {
            labels.push_back(label);
            const int text = ZGDI::GetTextSize(label->m_strText, *ZFontMng::Font(label->m_nFontID)).width();
            // A label at x = 100 with a text of 150 needs 100 + 150 + 10 + 6 = 266, and then gets
            // a width of 266 - 6 - 100 = 160. Starting from kWidth lets the window become narrow
            // again when the next names are short.
            needed = std::max(needed, label->x() + text + kKeyMargin / 2 + 2 * kSideInset);
        }
    setFixedWidth(std::min(needed, kMaxWidth));
    for (ZLabelUI* label : labels)
        label->setFixedWidth(std::max(0, width() - 2 * kSideInset - label->x()));
}

ZOptionUI* ZKeyViewWnd::CreateKeyItem(QWidget* area, const QString& layoutName, const sDevKey& key, int kind,
                                      int index, const QString& group)
{
    const QString name = kind == IDevLayout::KeyType_HKey   ? HKeyItemName(index)
                         : kind == IDevLayout::KeyType_MKey ? MKeyItemName(index)
                                                            : QString();
    return ZKeyButtons::CreateKeyItem(area, layoutName, key, static_cast<IDevLayout::emKeyType>(kind), index, group,
                                      name, QColor::fromRgba(kWhite));
}

ZLabelUI* ZKeyViewWnd::CreateKeyLab(QWidget* area, const QString& layoutName, const sDevKey& key, int kind,
                                    int index, sUITabletConfig& config)
{
    // The picture is loaded only for its size, from which KeyBounds works out where the label
    // goes; the unique_ptr frees it on return.
    std::unique_ptr<QImage> img(
        ZDevImgMng::LoadImg(IDevLayout::FindStatuImg(layoutName, static_cast<IDevLayout::emKeyType>(kind), index)));
    const ZQX::RECT r = ZKeyButtons::KeyBounds(key.Pos, img->size());
    QString text;
    if (kind == IDevLayout::KeyType_MKey) {
        sUIMKeyInfo dial;
        config.GetMKeyInfo(index, dial);
        text = dial.GetText();
    } else if (kind == IDevLayout::KeyType_HKey) {
        sUIShortkeyInfo func;
        config.GetShortkeyInfo(EKeyType_HKey, index, func);
        text = func.GetFuncText(layoutName, false);
    }
    ZLabelUI* label = ZLabelUI::Create(QString(), text, kWhite, 2, 0, 0);
    label->m_bElideText = true;
    label->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setParent(area);
    // The label starts 10 pixels right of the key. QRect includes both corner points, hence the -
    // 1. The width set here is provisional, as CreateKeys sets it again once the window's final
    // width is known.
    label->setGeometry(QRect(QPoint(r.right + 10, r.top), QPoint(width() - 1, r.bottom - 1)));
    return label;
}

// Updates apply only while the window is visible and don't restart the hide timer, so a message
// can't prolong the display. A disconnect message hides the window without looking at which device
// it concerns, while a new device list hides it only if the shown device is no longer found.
void ZKeyViewWnd::OnCmd(QString name, sCmdParam& param)
{
    if (name == ZMsg::UpdateKeyViewWnd) {
        if (!isVisible())
            return;
        m_strUUID = ZJson::String(param.vParam, "UUID");
        m_strAppPath = ZJson::String(param.vParam, "appPath");
        UpdateKeyList();
        show();
    } else if (name == ZMsg::UIConfigChanged || name == ZMsg::DevConfigChanged) {
        if (!isVisible())
            return;
        // A changed setting alters neither layout name nor necessarily the key group, so the flag
        // has to force the rebuild.
        m_bRebuild = true;
        UpdateKeyList();
        show();
    } else if (name == ZMsg::DevDisConnected) {
        hide();
    } else if (name == ZMsg::UpDateDevList) {
        sTabletInfo info;
        if (!DevInterface::GetDevInfo(m_strUUID, info))
            hide();
    }
}

void ZKeyViewWnd::OnClicked(ZButton* button)
{
    if (!button || button->objectName() != kClose)
        return;
    m_rcWnd = geometry();
    hide();
}

void ZKeyViewWnd::OnSelectChanged(ZOptionUI* option)
{
    if (!option || option->objectName() != kFixed)
        return;
    m_bPinned = option->IsSelected();
    // Unpinning thus gives a full new waiting time. After pinning, the timer still fires once, and
    // OnTimeOut stops it and leaves the window open.
    StartHideTimer();
}

void ZKeyViewWnd::StartHideTimer()
{
    m_shownAt = ZGlobal::Time_GetMonotonic();
    m_Timer.start(kHideMs);
}

void ZKeyViewWnd::OnTimeOut()
{
    m_Timer.stop();
    if (m_bPinned)
        return;
    // Hidden by the program's monotonic clock: a tick that comes early waits
    // on; one timed before the start (a clock moved back) starts again.
    const qint64 now = ZGlobal::Time_GetMonotonic();
    if (now < m_shownAt)
        m_shownAt = now;
    // A tick 1995 ms after the start leaves 5, so the timer runs 5 ms more. After a clock moved
    // back, the difference is 0 and the full 2000 ms run again.
    const qint64 left = kHideMs - (now - m_shownAt);
    if (left > 0) {
        m_Timer.start(int(left));
        return;
    }
    hide();
}

void ZKeyViewWnd::mousePressEvent(QMouseEvent* e)
{
    m_ptPress = ZQX::POINT(qRound(e->localPos().x()), qRound(e->localPos().y()));
    m_bPressed = true;
    QWidget::mousePressEvent(e);
}

void ZKeyViewWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bPressed) {
        // Keeps the grabbed point under the mouse: pressed at (30, 10) in the window and now at
        // (530, 210) on the screen, the window goes to (500, 200). The position is stored on each
        // move, so the next ShowKeyView opens there even if the timer hides the window.
        move(e->globalPos() - QPoint(m_ptPress.x, m_ptPress.y));
        m_rcWnd = geometry();
    }
    QWidget::mouseMoveEvent(e);
}

void ZKeyViewWnd::mouseReleaseEvent(QMouseEvent* e)
{
    m_bPressed = false;
    QWidget::mouseReleaseEvent(e);
}
