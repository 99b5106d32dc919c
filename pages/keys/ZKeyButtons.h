// Key buttons laid over a device picture, shared by every page that draws a
// device's keys (express-key page, key-pad pages, layout window, key view):
// object names, option groups, geometry cut from the keys' status images,
// the key tip beside a hovered key and the repair of a missing configuration.
#pragma once

#include <vector>

#include "common/base/ZQXTypes.h"
#include "settings/catalog/IDevLayout.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

class QFont;
class QWidget;
class ZCombUI;
class ZControlUI;
class ZLabelUI;
class ZOptionUI;
class ZTabCtrl;
struct sUITabletConfig;

namespace ZKeyButtons {

// "COptionUI_TabletKey_H" (hard), "_M" (dial-like), "_S" (soft); empty for others.
QString ObjectName(IDevLayout::emKeyType kind);
extern const char* const kEmptyOptionName;   // "COptionUI_EmptyEKBtn"
// Marker of the configuration commands the express-key pages post themselves.
extern const char* const kSelfTag;           // "MsgFrom:ZPlateShortcutPage"

// Radio groups of one picture: "GroupName:ZPlateShortcutPage_%1" for keys and
// "GroupName:GroupKeys%1" for key-group keys, %1 the picture's address in decimal.
QString KeyGroup(const QWidget* picture);
QString KeyGroupGroup(const QWidget* picture);

// Hard keys of these functions get no button on the tablet page: exactly
// next/previous key group, reserved, dial step.
bool HasNoButton(uint32_t ekFunc);
// The key-pad pages keep next/previous key group: only reserved and dial step.
bool HasNoButton_KeyPad(uint32_t ekFunc);
// A key that selects a key group (its KeyGroupNum names the group).
bool IsKeyGroupKey(uint32_t ekFunc);

// The key's box of a status image of `statusImage` size: centred on the centre
// of keyPos (integer halves), (c.x - W/2, c.y - H/6) to (c.x + W/2, c.y + H/6).
ZQX::RECT KeyBounds(const ZQX::RECT& keyPos, QSize statusImage);
// The button's geometry: the top-left of KeyBounds, size W x H/3 (one state row).
QRect ButtonRect(const ZQX::RECT& keyPos, QSize statusImage);

// One key button, child of `picture`, shown: the status image of the key
// (IDevLayout::FindStatuImg + ZDevImgMng) cut into normal, hot and selected
// rows; name field = the key's name, integer field = index; placed with
// ButtonRect. A missing status image gives a 0 x 0 button.
ZOptionUI* CreateKeyItem(QWidget* picture, const QString& layoutName, const sDevKey& key,
                         IDevLayout::emKeyType kind, int index, const QString& group, const QString& objectName,
                         QColor textColour = QColor());

// What differs between the pages that build a picture's buttons.
struct KeyOptions {
    QString hardName = ObjectName(IDevLayout::KeyType_HKey);
    QString dialName = ObjectName(IDevLayout::KeyType_MKey);
    QString softName = ObjectName(IDevLayout::KeyType_SKey);   // the R73 pad: empty
    QString emptyName = QString::fromLatin1(kEmptyOptionName);
    bool (*noButton)(uint32_t) = HasNoButton;                  // key pads: HasNoButton_KeyPad
    bool dialsLastFirst = false;                               // R79: last dial first, indexes kept
    // Called for every key button (not the empty option) once it is placed:
    // connect its signals, install filters.
    std::function<void(ZOptionUI*)> wire;
};

struct KeyButtons {
    QList<ZOptionUI*> buttons;     // in creation order
    ZOptionUI* empty = nullptr;    // hidden; selecting it deselects every key
};

// Clears the picture's children, then builds: dial-like keys, hard keys
// (none for options.noButton; key-group keys disabled in the key-group group;
// the index counts every hard key of the layout), soft keys, and the hidden
// empty option of 10 x 10 in the key group.
KeyButtons CreateKeys(ZControlUI* picture, const QString& layoutName, const sDevLayout& layout,
                      const sUITabletConfig& config, const KeyOptions& options = KeyOptions());

// ---- key tip ----

// The command that hides the page's key tip.
const QString kHideTip = QStringLiteral("Hide_LabAndComb");

struct TipStyle {
    int extraWidth = 30;        // tip width = text width + this (key pads: 20)
    int gap = 20;               // right of the key (key pads: 5)
    int labelBottomInset = 3;   // key pads: 0
    bool clearOfOthers = false; // key pads: placed clear of the page's other controls (PlaceTip)
};
constexpr int kTipMaxTextWidth = 500;
constexpr int kTipLeftGap = 5;
constexpr int kTipArrowWidth = 10;   // the arrow above or below a key
constexpr int kTipCorner = 4;        // radius of the bubble's corners

struct KeyTip {
    ZTabCtrl* tab = nullptr;        // hidden; page 0 label, page 1 combo
    ZLabelUI* label = nullptr;
    ZCombUI* combo = nullptr;
    QPointer<QWidget> key;          // the button the tip shows, when shown
    bool Exists() const { return tab != nullptr; }
    void Hide();                    // hides and forgets the key
};

// The tip, a child of `page`: a 300 x 28 tab of two pages, a label on
// "EKeyV.png" and a combo that is never shown.
KeyTip BuildKeyTip(QWidget* page, const TipStyle& style = TipStyle());
// The text cut at its right end to 500 px when wider; width = its width (<= 500).
QString ElideTipText(const QString& text, const QFont& font, int& width);
// Where a tip of tipSize goes beside a key at keyTopLeft (page coordinates):
// right of the key by style.gap, or 5 px left of it when it would pass the
// page's last pixel column; vertically centred (truncating).
QPoint TipPosition(QPoint keyTopLeft, QSize keySize, QSize tipSize, int pageWidth, const TipStyle& style = TipStyle());
// Where a tip of tipSize goes beside `key` (page coordinates) within
// `bounds`: right of the key (TipPosition), left of it, above or below it
// (centred, else slid beside one of `others` in the way), the first that
// covers none of `others` (the page's other controls); else the one that
// covers least of them.
QPoint PlaceTip(const QRect& key, QSize tipSize, const QRect& bounds, const std::vector<QRect>& others,
                const TipStyle& style = TipStyle());
// The side of its key a tip lies on (page coordinates; never over the key).
enum class TipSide { Right, Left, Above, Below };
TipSide SideOf(const QRect& key, const QRect& tip);
// The column of `tip` (counted from its left) where the point of its arrow
// goes when it lies above or below `key`: over the middle of the key's
// columns it spans, kept clear of its rounded corners where the key allows.
int ArrowColumn(const QRect& key, const QRect& tip);
// Puts the text into the tip label, sizes and places the tip beside the
// button (clear of the page's other controls with style.clearOfOthers),
// points its arrow at the button, shows it on page 0 and remembers the
// button.
void ShowKeyTip(KeyTip& tip, QWidget* page, QWidget* button, const QString& text,
                const TipStyle& style = TipStyle());

// ---- editors ----

// Opens the dial editor for dial `index` of the current configuration, tagged
// for the caller: on the stored record, or on a new one of the dial's type and
// group count in the device catalogue (a touch strip of one group when the
// catalogue has no entry).
void OpenDialEditor(int index, const QString& callerTag);
// Store what the key-function editor (or the dial editor) hands back when it
// was opened with callerTag, after running deselect, into the device,
// configuration and key group it was opened for (Target()); false when the
// report is another caller's.
bool StoreKeyHandBack(const QString& callerTag, const std::function<void()>& deselect);
bool StoreDialHandBack(const QString& callerTag, const std::function<void()>& deselect);

// ---- missing configuration ----

// Makes the current configuration readable when it is not: with no current
// device nothing happens; a known device type without an entry in the store
// gets its own factory entry (once, as DevInterface::IsValidDev does) and
// "DevConfigChanged" tagged kSelfTag is posted, only when that repair made
// the configuration readable. The rest of the store is never touched.
// Returns whether the current configuration can now be read.
bool RepairCurrentConfig();

} // namespace ZKeyButtons
