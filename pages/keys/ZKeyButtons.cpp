/*
 * Puts the key buttons on a device picture, shows a tip next to one of them, and carries key and
 * dial records between the store and their editors. CreateKeys lays the buttons out from the
 * device layout; ShowKeyTip later measures such a button and places the bubble made by BuildKeyTip
 * around it. The editors are single shared instances, so a caller tag travels with the record and
 * the hand-back functions compare it before they store anything.
 */
#include "pages/keys/ZKeyButtons.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZDevImgMng.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZShell.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/records/sUITabletConfig.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZListUI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZUI.h"

#include <QFontMetrics>
#include <QImage>
#include <QTabWidget>
#include <algorithm>
#include <memory>

namespace ZKeyButtons {

const char* const kEmptyOptionName = "COptionUI_EmptyEKBtn";
// Sent along with DevConfigChanged by RepairCurrentConfig, so a receiver can recognise where the
// message came from.
const char* const kSelfTag = "MsgFrom:ZPlateShortcutPage";

QString ObjectName(IDevLayout::emKeyType kind)
{
    switch (kind) {
    case IDevLayout::KeyType_HKey:
        return QStringLiteral("COptionUI_TabletKey_H");
    case IDevLayout::KeyType_MKey:
        return QStringLiteral("COptionUI_TabletKey_M");
    case IDevLayout::KeyType_SKey:
        return QStringLiteral("COptionUI_TabletKey_S");
    }
    // A kind outside the three gives a null string.
    return QString();
}

// The picture's address makes the group its own, so keys on two pictures shown at once do not fall
// into one group.
QString KeyGroup(const QWidget* picture)
{
    return QStringLiteral("GroupName:ZPlateShortcutPage_%1").arg(reinterpret_cast<quintptr>(picture));
}

// A second group for the same picture, which keeps the key-group keys out of the group of the
// ordinary keys.
QString KeyGroupGroup(const QWidget* picture)
{
    return QStringLiteral("GroupName:GroupKeys%1").arg(reinterpret_cast<quintptr>(picture));
}

// Widens the key pad's set by the two functions that step between key groups; a function added to
// HasNoButton_KeyPad counts here as well.
bool HasNoButton(uint32_t ekFunc)
{
    return ekFunc == sUIShortkeyInfo::Func_NextKeyGroup || ekFunc == sUIShortkeyInfo::Func_PrevKeyGroup ||
           HasNoButton_KeyPad(ekFunc);
}

bool HasNoButton_KeyPad(uint32_t ekFunc)
{
    return ekFunc == sUIShortkeyInfo::Func_Reserved || ekFunc == sUIShortkeyInfo::Func_MuxStep;
}

bool IsKeyGroupKey(uint32_t ekFunc) { return ekFunc == sUIShortkeyInfo::Func_KeyGroup; }

// A status image holds three states stacked on top of each other, so a sixth of its height is half
// of one state. An image of 60 by 180 gives half sizes of 30 and 30 around the key's centre.
ZQX::RECT KeyBounds(const ZQX::RECT& keyPos, QSize statusImage)
{
    return ZGDI::GetRect(ZGDI::CenterPoint(keyPos), statusImage.width() / 2, statusImage.height() / 6);
}

// Takes just the corner from KeyBounds and the size from the image, because halving loses a pixel
// on odd sizes: a width of 61 has a half of 30, yet the button stays 61 wide.
QRect ButtonRect(const ZQX::RECT& keyPos, QSize statusImage)
{
    const ZQX::RECT r = KeyBounds(keyPos, statusImage);
    return QRect(r.left, r.top, statusImage.width(), statusImage.height() / 3);
}

ZOptionUI* CreateKeyItem(QWidget* picture, const QString& layoutName, const sDevKey& key,
                         IDevLayout::emKeyType kind, int index, const QString& group, const QString& objectName,
                         QColor textColour)
{
    // The loaded image lives until the end of this function; the button gets copies of its parts.
    // The index must be the key's position in the layout list of its kind, since it picks the
    // image here and is stored on the button as its number.
    const std::unique_ptr<QImage> status(ZDevImgMng::LoadImg(IDevLayout::FindStatuImg(layoutName, kind, index)));
    const int w = status->width(), h = status->height(), f = h / 3;
    if (!textColour.isValid())
        textColour = QColor::fromRgba(ZColorCfg::dwColor_Text);
    ZOptionUI* option = ZOptionUI::Create(objectName, QString(), textColour, 4, w, f, group);
    option->m_strUserData = key.KeyName;
    option->m_nUserData = index;
    option->setParent(picture);
    option->setGeometry(ButtonRect(key.Pos, status->size()));
    // The parts from top to bottom are normal, hot and selected: at a height of 180 they start at
    // 0, 60 and 120. An image less than 3 px high has no usable part, and the button then gets no
    // pictures.
    if (f > 0) {
        option->SetNormalImage(new QImage(status->copy(0, 0, w, f)));
        option->SetHotImage(new QImage(status->copy(0, f, w, f)));
        option->SetSelectedImage(new QImage(status->copy(0, 2 * f, w, f)));
    }
    option->show();
    return option;
}

// Buttons are listed as dials, then hard keys, then soft keys. Skipped hard keys leave no gap, so
// a position in the list is not a key's index; that is in the button's m_nUserData.
KeyButtons CreateKeys(ZControlUI* picture, const QString& layoutName, const sDevLayout& layout,
                      const sUITabletConfig& config, const KeyOptions& options)
{
    KeyButtons out;
    // Has to come before the first button is created, since the new buttons become children of the
    // same picture.
    ZUI::ClearSubWidgets(*picture);
    const QString group = KeyGroup(picture);
    const QString keyGroups = KeyGroupGroup(picture);
    // The optional wire callback sees a button when it is fully set up, and before it is in the
    // list.
    auto add = [&](ZOptionUI* button) {
        if (options.wire)
            options.wire(button);
        out.buttons.append(button);
        return button;
    };

    const int dials = int(layout.MKeys.size());
    for (int n = 0; n < dials; ++n) {
        // Reverses the order of creation, not the numbering: three dials are made as 2, 1, 0, and
        // each keeps its layout index.
        const int i = options.dialsLastFirst ? dials - 1 - n : n;
        add(CreateKeyItem(picture, layoutName, layout.MKeys[size_t(i)], IDevLayout::KeyType_MKey, i, group,
                          options.dialName));
    }
    for (int i = 0; i < int(layout.HKeys.size()); ++i) {
        const sDevKey& key = layout.HKeys[size_t(i)];
        sUIShortkeyInfo info;
        config.GetShortkeyInfo(key.KeyName, info);
        if (options.noButton && options.noButton(info.EKFunc))
            continue;
        // A key-group key still gets its button and is wired, but it is disabled and so takes no
        // clicks from the user.
        const bool groupKey = IsKeyGroupKey(info.EKFunc);
        ZOptionUI* button = CreateKeyItem(picture, layoutName, key, IDevLayout::KeyType_HKey, i,
                                          groupKey ? keyGroups : group, options.hardName);
        if (groupKey)
            button->setEnabled(false);
        add(button);
    }
    for (int i = 0; i < int(layout.SKeys.size()); ++i)
        add(CreateKeyItem(picture, layoutName, layout.SKeys[size_t(i)], IDevLayout::KeyType_SKey, i, group,
                          options.softName));

    // An extra hidden member of the ordinary keys' group. It is handed out separately, is not in
    // the button list and is not passed to the wire callback.
    out.empty = ZOptionUI::Create(options.emptyName, QString(), QColor::fromRgba(0xFFFFFFFF), 4, 10, 10, group);
    out.empty->setParent(picture);
    out.empty->hide();
    return out;
}

// ---- key tip ----

void KeyTip::Hide()
{
    // Cleared even when there is no tab; ShowKeyTip sets it again once the tip is up.
    key = nullptr;
    if (tab)
        tab->hide();
}

// Makes a tab with two pages: the label with the key's text as page 0 and a combo box as page 1.
// It starts hidden on page 0, and its sizes are provisional because ShowKeyTip sets the width to
// suit the text.
KeyTip BuildKeyTip(QWidget* page, const TipStyle& style)
{
    KeyTip tip;
    tip.tab = new ZTabCtrl(page);
    tip.tab->setFixedSize(300, 28);
    // It only tells: presses go to what lies under it.
    tip.tab->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    tip.tab->hide();

    tip.label = ZLabelUI::Create(QString(), QString(), 0xFFFFFFFF, 4, 300, 28);
    // The picture to start with; PointTip changes it according to the side the tip ends up on.
    ZPageParts::SetNormal(*tip.label, QStringLiteral("EKeyV.png"), QStringLiteral("corner='20,5,5,5'"));
    tip.label->m_rcTextInset = ZQX::RECT{0, 0, 0, style.labelBottomInset};
    tip.tab->m_pTabWidget->addTab(tip.label, QString());

    tip.combo = new ZCombUI;
    tip.combo->setFixedSize(300, 28);
    tip.combo->m_clrBorder = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZPlateShortcutPage_ComboMkey_BD")));
    tip.combo->m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    tip.combo->SetBkColor(QColor::fromRgba(ZColorCfg::dwColor_Pellan));
    tip.combo->m_clrText = QColor::fromRgba(ZColorCfg::dwColor_Text);
    tip.combo->m_nFontID = 4;
    tip.combo->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tip.combo->m_rcTextInset = ZQX::RECT{10, 0, 0, 0};
    auto* arrow = new ZUIImg;
    arrow->SetImg(new QImage(ZPageParts::SkinImage(QStringLiteral("down.png"))), QRect(QPoint(-24, 8), QSize(12, 12)),
                  ZQX::RECT());
    tip.combo->m_ImgSet.AddItem(arrow, QStringLiteral("Icon"));
    tip.tab->m_pTabWidget->addTab(tip.combo, QString());
    tip.tab->ShowPage(0);
    return tip;
}

// Also returns the width to reserve through `width`. For shortened text that is the full limit,
// even if the shortened text itself is a little narrower.
QString ElideTipText(const QString& text, const QFont& font, int& width)
{
    const QFontMetrics metrics(font);
    width = metrics.horizontalAdvance(text);
    if (width <= kTipMaxTextWidth)
        return text;
    width = kTipMaxTextWidth;
    return metrics.elidedText(text, Qt::ElideRight, kTipMaxTextWidth);
}

QPoint TipPosition(QPoint keyTopLeft, QSize keySize, QSize tipSize, int pageWidth, const TipStyle& style)
{
    // With a key at x = 200, 40 wide, a gap of 5 and a tip 120 wide, the tip starts at 245 and
    // would end at 365. On a page 300 wide that is too far, so it goes left to 80 less
    // kTipLeftGap. The left side is not checked against the page edge.
    int x = keyTopLeft.x() + keySize.width() + style.gap;
    if (x + tipSize.width() > pageWidth - 1)
        x = keyTopLeft.x() - tipSize.width() - kTipLeftGap;
    return QPoint(x, keyTopLeft.y() + (keySize.height() - tipSize.height()) / 2);
}

QPoint PlaceTip(const QRect& key, QSize tipSize, const QRect& bounds, const std::vector<QRect>& others,
                const TipStyle& style)
{
    const int w = tipSize.width(), h = tipSize.height();
    const int midY = key.top() + (key.height() - h) / 2;
    const int midX = key.left() + (key.width() - w) / 2;
    // QRect::bottom() is the last row inside the key, so the 1 is needed to get the same gap below
    // as above.
    const int aboveY = key.top() - h - kTipLeftGap, belowY = key.bottom() + 1 + kTipLeftGap;
    // The order is the order of preference: right, left, above, below, then the slid places. The
    // first one that covers nothing wins.
    std::vector<QPoint> candidates = {
        TipPosition(key.topLeft(), key.size(), tipSize, bounds.right() + 1, style),
        QPoint(key.left() - w - kTipLeftGap, midY),
        QPoint(midX, aboveY),
        QPoint(midX, belowY),
    };
    // Above or below, slid beside a control in the way (an editor over part
    // of the key), still over some of the key's columns.
    for (const int y : {aboveY, belowY})
        for (const QRect& other : others)
            for (const int x : {other.left() - w - kTipLeftGap, other.right() + 1 + kTipLeftGap})
                if (x <= key.right() && x + w - 1 >= key.left())
                    candidates.emplace_back(x, y);
    // Returned as it is when no place fits within the bounds clear of the key.
    QPoint best = candidates[0];
    // Negative means that no usable place has been found yet.
    qint64 bestCovered = -1;
    for (const QPoint& at : candidates) {
        QRect place(at, tipSize);
        // Kept within the page across, as far as it goes.
        if (place.right() > bounds.right())
            place.moveRight(bounds.right());
        // A tip wider than the bounds ends up at the left edge and is then rejected by the
        // contains test.
        if (place.left() < bounds.left())
            place.moveLeft(bounds.left());
        // Never over the key itself, which the pointer is on.
        if (!bounds.contains(place) || place.intersects(key))
            continue;
        // Rectangles that do not meet have an empty intersection and add 0. Where two controls
        // overlap each other, the shared area counts twice.
        qint64 covered = 0;
        for (const QRect& other : others) {
            const QRect both = place & other;
            covered += qint64(both.width()) * both.height();
        }
        if (covered == 0)
            return place.topLeft();
        // On equal cover the earlier and so preferred candidate stays.
        if (bestCovered < 0 || covered < bestCovered) {
            bestCovered = covered;
            best = place.topLeft();
        }
    }
    return best;
}

namespace {

// What a tip must leave in view: the shown controls that paint something (a
// ground, a picture, a text), the page's own and those of its window over
// it, other than the key, what holds it or lies behind it, and the tip
// itself.
std::vector<QRect> ControlsBeside(QWidget* page, QWidget* key, QWidget* tip)
{
    std::vector<QRect> out;
    const QRect keyRect(key->mapTo(page, QPoint()), key->size());
    // Searches the whole window and not just the page, since a control from outside the page can
    // be painted over it.
    for (QWidget* w : page->window()->findChildren<QWidget*>()) {
        if (w == key || w == tip || !w->isVisible() || w->isWindow() || tip->isAncestorOf(w) || w->isAncestorOf(key)
            || key->isAncestorOf(w) || !(page->isAncestorOf(w) || ZUI::IsPaintedOver(w, page)))
            continue;
        // Plain widgets without skin properties are not counted, as there is no telling from here
        // whether they paint.
        const auto* skin = dynamic_cast<const sProperty_UI*>(w);
        if (!skin)
            continue;
        const bool paints = (skin->m_clrBK.isValid() && skin->m_clrBK.alpha() > 0) || skin->m_NormalImg.m_pImg
            || skin->m_NormalBKImg.m_pImg || !skin->m_strText.isEmpty();
        // Goes by way of the window because mapTo needs an ancestor, and the page need not be an
        // ancestor of this control.
        const QRect rect(page->mapFrom(page->window(), w->mapTo(page->window(), QPoint())), w->size());
        // A control that surrounds the whole key is taken as its background; counting it would
        // make every place near the key look covered.
        if (paints && !rect.contains(keyRect))
            out.push_back(rect);
    }
    return out;
}

} // namespace

// Left and right are tested first, so a tip that is both above and to the right of the key counts
// as Right. A tip overlapping the key in both directions falls through to Below.
TipSide SideOf(const QRect& key, const QRect& tip)
{
    if (tip.left() > key.right())
        return TipSide::Right;
    if (tip.right() < key.left())
        return TipSide::Left;
    return tip.bottom() < key.top() ? TipSide::Above : TipSide::Below;
}

// Gives the column of the arrow's centre, counted from the tip's left edge. A key over columns 100
// to 139 and a tip over 60 to 179 share tip columns 40 to 79, so the arrow goes to 59 if the
// corners leave room for it.
int ArrowColumn(const QRect& key, const QRect& tip)
{
    const int from = std::max(key.left(), tip.left()) - tip.left();
    const int to = std::min(key.right(), tip.right()) - tip.left();
    const int middle = (tip.width() - 1) / 2;
    // The key and the tip share no column, so there is nothing to point at. Returning here also
    // keeps the last clamp valid, which needs from <= to.
    if (from > to)
        return middle;
    // Keeps the whole arrow off the rounded corners; a tip too narrow for that takes its middle.
    const int clear = kTipArrowWidth / 2 + kTipCorner;
    const int wanted = clear <= tip.width() - 1 - clear ? std::clamp((from + to) / 2, clear, tip.width() - 1 - clear)
                                                         : middle;
    // Being over the key has the last word, even if that brings the arrow nearer to a corner.
    return std::clamp(wanted, from, to);
}

namespace {

// The tip's bubble with its arrow towards the key: right or left of it a
// picture with the arrow at its side; above or below it the plain body and
// the arrow over the key. The text stays on the body.
void PointTip(KeyTip& tip, const QRect& key, const QRect& at, const TipStyle& style)
{
    ZLabelUI* label = tip.label;
    // The label is reused from key to key, so an arrow from an earlier tip above or below must go
    // before a side picture, which has its own arrow, is set.
    label->m_ImgSet.RemovItem(QStringLiteral("Arrow"));
    const TipSide side = SideOf(key, at);
    const int arrowH = 4;
    if (side == TipSide::Right || side == TipSide::Left) {
        const bool right = side == TipSide::Right;
        ZPageParts::SetNormal(*label, right ? QStringLiteral("EKeyV.png") : QStringLiteral("EKeyV_right.png"),
                              right ? QStringLiteral("corner='20,5,5,5'") : QStringLiteral("corner='5,5,20,5'"));
        label->m_rcTextInset = ZQX::RECT{0, 0, 0, style.labelBottomInset};
        return;
    }
    const bool above = side == TipSide::Above;
    // The arrow takes a 4 px strip on the side facing the key. For a height of 28, a tip above has
    // its body from 0 to 24 and the arrow at 24; a tip below has the arrow at 0 and its body from
    // 4 to 28.
    const int bodyTop = above ? 0 : arrowH;
    ZPageParts::SetNormal(*label, QStringLiteral("EKeyV_body.png"),
                          QStringLiteral("corner='5,5,5,5' dest='0,%1,%2,%3'")
                              .arg(bodyTop)
                              .arg(at.width())
                              .arg(bodyTop + at.height() - arrowH));
    label->m_rcTextInset = ZQX::RECT{0, bodyTop, 0, arrowH - bodyTop};
    // Turns the centre column into a left edge. The inner max keeps the clamp's upper limit from
    // going below 0 when the tip is narrower than the arrow.
    const int left =
        std::clamp(ArrowColumn(key, at) - kTipArrowWidth / 2, 0, std::max(at.width() - kTipArrowWidth, 0));
    const QString picture = above ? QStringLiteral("EKeyV_down.png") : QStringLiteral("EKeyV_up.png");
    auto* arrow = new ZUIImg;
    arrow->SetImg(new QImage(ZPageParts::SkinImage(picture)),
                  QRect(left, above ? at.height() - arrowH : 0, kTipArrowWidth, arrowH), ZQX::RECT());
    label->m_ImgSet.AddItem(arrow, QStringLiteral("Arrow"));
}

} // namespace

// The order matters: the text sets the width, the width decides the place, and the place decides
// the side on which the arrow is drawn. Without a tip or a button nothing changes.
void ShowKeyTip(KeyTip& tip, QWidget* page, QWidget* button, const QString& text, const TipStyle& style)
{
    if (!tip.Exists() || !button)
        return;
    const QFont* font = ZFontMng::Font(tip.label->m_nFontID);
    int w = 0;
    tip.label->SetText(ElideTipText(text, font ? *font : tip.label->font(), w));
    tip.tab->setFixedWidth(w + style.extraWidth);
    tip.label->setFixedWidth(w + style.extraWidth);
    // The key is converted to page coordinates because the button is a child of the picture, while
    // the tip is placed on the page.
    const QRect key(button->mapTo(page, QPoint(0, 0)), button->size());
    const QPoint at = style.clearOfOthers
        ? PlaceTip(key, tip.tab->size(), page->rect(), ControlsBeside(page, button, tip.tab), style)
        : TipPosition(key.topLeft(), key.size(), tip.tab->size(), page->width(), style);
    PointTip(tip, key, QRect(at, tip.tab->size()), style);
    tip.tab->move(at);
    tip.tab->ShowPage(0);
    tip.tab->show();
    // Brings the tip above siblings that were created or raised after it.
    tip.tab->raise();
    tip.key = button;
}

// ---- editors ----

void OpenDialEditor(int index, const QString& callerTag)
{
    sUIMKeyInfo record;
    // A dial without a record starts from its type's configuration, with one default function
    // group per configured group: a count of 3 fills the names for 0, 1 and 2. This stays in the
    // editor's copy and is not stored here.
    if (!ZShell::GetMKeyInfo(index, record)) {
        sMKeyItemConfig cfg;
        IDevCfg::GetDevConfig_MKeyType(DevInterface::GetCurTabletInfo().sDevType, index, cfg);
        record.MKeyType = uint32_t(cfg.MKeyType);
        for (int g = 0; g < cfg.FuncGroupCount; ++g)
            record.mapMuxFunc[sUIMKeyInfo::FuncGroupName(g)] = sMuxFunc_Pellan();
    }
    ZDialSettingPage* editor = ZDialSettingPage::GetInstance();
    editor->ShowModal(false);
    // The tag is given back by the editor's GetShortkeyInfo, where StoreDialHandBack compares it.
    editor->LoadShortkeyInfo(index, record, callerTag);
}

// Returns false, with nothing stored and deselect not called, when the editor was opened under
// another tag; the record then belongs to a different caller.
bool StoreKeyHandBack(const QString& callerTag, const std::function<void()>& deselect)
{
    QString keyName, tag;
    int index = 0;
    sUIShortkeyInfo info;
    ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
    editor->GetShortkeyInfo(keyName, index, info, tag);
    if (tag != callerTag)
        return false;
    deselect();
    // Into the key group it was opened in, though the device chose another meanwhile.
    ZShell::SetHSKeyInfo(editor->Target(), keyName, info);
    return true;
}

bool StoreDialHandBack(const QString& callerTag, const std::function<void()>& deselect)
{
    QString tag;
    int index = 0;
    sUIMKeyInfo record;
    ZDialSettingPage* editor = ZDialSettingPage::GetInstance();
    editor->GetShortkeyInfo(index, record, tag);
    if (tag != callerTag)
        return false;
    deselect();
    // A function group the device stepped to meanwhile stays, unless the
    // user chose another one in the editor.
    sUIMKeyInfo stored;
    // If the editor was loaded with group 0 and the device has since moved to 2, an unchanged 0
    // becomes 2, while a group 1 picked by the user stays 1. If the stored record cannot be read,
    // the editor's value is kept. Changes inside the groups are stored either way.
    if (record.CurGroupIndex == editor->LoadedGroup() && ZShell::GetMKeyInfo(editor->Target(), index, stored))
        record.CurGroupIndex = stored.CurGroupIndex;
    ZShell::SetMKeyInfo(editor->Target(), index, record);
    return true;
}

// ---- missing configuration ----

bool RepairCurrentConfig()
{
    sUITabletConfig config;
    // A configuration that is already there counts as success and sends no message.
    if (DevInterface::GetTabletConfig(config))
        return true;
    // The type is the key for the repair, so without one there is nothing to add. IsValidDev below
    // is called for its effect on the store as well as its answer, which is why the configuration
    // is read again before success is reported.
    const QString type = DevInterface::GetCurTabletInfo().sDevType;
    if (type.isEmpty())
        return false;
    // Adds the type's factory entry only when the store has none.
    if (!DevInterface::IsValidDev(type) || !DevInterface::GetTabletConfig(config))
        return false;
    // Posted only after an actual repair, so that listeners learn of the new entry.
    ZCmd::PostCmd(ZMsg::DevConfigChanged, sCmdParam(0, 0, Json::Value(kSelfTag)), false);
    return true;
}

} // namespace ZKeyButtons
