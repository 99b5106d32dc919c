// The hot-key block of the program settings page: the only code that
// registers the two global hot keys. A combination pressed in an edit is
// registered at once and stored only when the system accepts it.
#include "pages/services/ZSysSettingPage.h"

#include "common/res/ZColorCfg.h"
#include "common/text/KBTable.h"
#include "model/ZHotKeyMng.h"
#include "model/ZPageParts.h"
#include "model/ZSystemSetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZGDI.h"

#include <QKeyEvent>
#include <algorithm>

using namespace ZPageParts;

namespace {

// Code below compares these pointers by address, not by text. The table has to hold these very
// constants; an equal literal written elsewhere might not compare equal.
const char* const kEditShowDriver = "ZSysSettingPage_ZEditUI_ShowDriver";
const char* const kEditChangeScr = "ZSysSettingPage_ZEditUI_ChangeScr";

// One of the two hot keys: its registration name and its stored combination.
struct HotKeyDef {
    // Object name of the edit, and also the key that tells which of the two member pointers
    // belongs to the entry.
    const char* edit;
    const char* label;
    const char* name;
    // The flags come in the order shift, ctrl, alt, win in all three functions. They are plain
    // bools, so the compiler will not notice two that are swapped.
    bool (*get)(bool&, bool&, bool&, bool&, unsigned char&);
    void (*set)(bool, bool, bool, bool, unsigned char);
    // Fills in the default combination; OnResetHotKey() then passes it to SetHotKey() for
    // registering and storing.
    void (*def)(bool&, bool&, bool&, bool&, unsigned char&);
};

// Building, registering and resetting all loop over this table, and its order is the order of the
// lines on the page.
const HotKeyDef kHotKeys[] = {
    {kEditShowDriver, "打开驱动界面", "ShowMainWnd", &ZSystemSetting::GetHotKey_ShowMainWnd,
     &ZSystemSetting::SetHotKey_ShowMainWnd, &ZSystemSetting::DefaultHotKey_ShowMainWnd},
    {kEditChangeScr, "切换映射屏幕", "CheckScreen", &ZSystemSetting::GetHotKey_ChangeScr,
     &ZSystemSetting::SetHotKey_ChangeScr, &ZSystemSetting::DefaultHotKey_ChangeScr},
};

} // namespace

// Besides building the controls, this registers the stored combinations, because each edit gets
// its first text through SetHotKey(). Building the page therefore affects the system's hot keys,
// not just the display.
ZBoxUI* ZSysSettingPage::Build_HotKey()
{
    auto* block = new ZVBoxUI;
    ZLabelUI* heading = CreateLab(QString(), QStringLiteral("软件热键"), ZColorCfg::dwColor_Text, 5, 0, 15);
    heading->m_rcMargin = ZQX::RECT(19, 0, 0, 0);
    block->Add(heading);
    block->AddSpace(23);

    auto* row = new ZHBoxUI;
    row->setFixedHeight(79);
    // The labels take the width of the longer one, and the reset button moves over.
    int labelWidth = 150;
    for (const HotKeyDef& h : kHotKeys)
        labelWidth = std::max(labelWidth, TextWidth(QString::fromUtf8(h.label), 5) + 4);
    // With the smallest label width this is 19 + 150 + 174 + 10 = 353, the number the gap before
    // the reset button is computed from.
    const int columnWidth = 19 + labelWidth + 174 + 10;
    auto* column = new ZVBoxUI;
    column->setFixedWidth(columnWidth);
    for (const HotKeyDef& h : kHotKeys) {
        auto* line = new ZHBoxUI;
        line->AddSpace(19);
        const QString text = QString::fromUtf8(h.label);
        ZLabelUI* label = CreateLab(QString(), text, ZColorCfg::dwColor_TipText, 5, labelWidth, 33);
        label->setToolTip(label->m_strText);
        line->Add(label);
        ZEditUI* edit = CreateEdit_EKey(QString::fromLatin1(h.edit), ZColorCfg::dwColor_Text, 5, 174, 33);
        edit->m_rcMargin = ZQX::RECT(0, 0, 10, 0);
        (h.edit == kEditShowDriver ? m_pEditShowDriver : m_pEditChangeScr) = edit;
        // The page sees the edit's key events first, in eventFilter().
        edit->GetEdit()->installEventFilter(this);
        line->Add(edit);
        column->Add(line);
        bool shift = false, ctrl = false, alt = false, win = false;
        unsigned char key = 0;
        h.get(shift, ctrl, alt, win, key);
        // SetHotKey() finds the edit by comparing it with the two member pointers, so the member
        // must be assigned before this call.
        SetHotKey(shift, ctrl, alt, win, key, edit->GetEdit());
    }
    row->Add(column);
    // Keeps the button in place while the labels grow: a column of 353 gets a gap of 44, one of
    // 373 a gap of 24, and both add up to 397. Once the gap is down to 10, the button moves right.
    row->AddSpace(std::max(10, 44 - (columnWidth - 353)));
    row->Add(CreateBtn(QStringLiteral("ZSysSettingPage_ZButtonUI_ResetHotKey"), QStringLiteral("重置默认值"), 126, 79));
    row->AddStretch();
    block->Add(row);

    block->AddSpace(41);
    block->AddHLine(0x616061, 0, 0, 1);
    block->AddHLine(0x7B7A7A, 0, 0, 1);
    block->setFixedHeight(block->ItemsTotalHeight());
    return block;
}

ZEditUI* ZSysSettingPage::CreateEdit_EKey(const QString& name, unsigned colour, int font, int width, int height)
{
    ZEditUI* edit = ZEditUI::Create(name, colour, font, width, height);
    edit->SetMargins(QMargins(10, 5, 5, 5));
    edit->SetBkColor(Qt::transparent);
    edit->m_clrHotBK = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
    edit->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    edit->m_clrBorder = SkinColor("Field_BD");
    edit->m_clrHotBorder = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
    edit->m_szRound = ZQX::SIZE(10, 10);
    edit->GetEdit()->setAlignment(Qt::AlignCenter);
    // Keys pressed here are meant as a combination, so no input method should compose text from
    // them.
    edit->EnableIme(false);
    return edit;
}

// Swallows both press and release for the two edits, so that a combination does not end up as
// typed text. Only the press is evaluated; other events take their usual way.
bool ZSysSettingPage::eventFilter(QObject* watched, QEvent* event)
{
    // The null tests matter while the block is being built: the filter is on the first edit before
    // the second one exists.
    const bool ours = (m_pEditShowDriver && watched == m_pEditShowDriver->GetEdit())
                      || (m_pEditChangeScr && watched == m_pEditChangeScr->GetEdit());
    if (ours && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        if (event->type() == QEvent::KeyPress)
            OnKeyBoardHookEvent(static_cast<QKeyEvent*>(event), watched);
        return true;
    }
    return ZControlUI::eventFilter(watched, event);
}

void ZSysSettingPage::OnKeyBoardHookEvent(QKeyEvent* event, QObject* watched) { OnKeyBoardHookEvent_Mac(event, watched); }

void ZSysSettingPage::OnKeyBoardHookEvent_Mac(QKeyEvent* event, QObject* watched)
{
    if (!event || event->type() != QEvent::KeyPress)
        return;
    // The same key as the key functions store: Ctrl is Ctrl, Win the Super key.
    const MAC::KBTable::sKeyPress press = MAC::KBTable::FromKeyEvent(*event);
    // The key is passed on and stored as an unsigned char, so a code outside 0 to 255 would be cut
    // to a different key.
    if (press.code < 0 || press.code > 0xFF)
        return;
    const auto code = static_cast<MAC::Keys>(press.code);
    // A combination needs a legal key that is no control key, plus at least one modifier. A letter
    // pressed alone is ignored, and the edit keeps its text.
    if (!MAC::KBTable::isLegalKey(code) || MAC::KBTable::isControls(code)
        || !(press.shift || press.ctrl || press.alt || press.command))
        return;
    SetHotKey(press.shift, press.ctrl, press.alt, press.command, static_cast<unsigned char>(press.code), watched);
}

// Registers the combination for the edit in watched, and on success stores and shows it. Building,
// key presses and the reset all come through here, so the same rule holds for them.
void ZSysSettingPage::SetHotKey(bool shift, bool ctrl, bool alt, bool win, unsigned char key, QObject* watched)
{
    m_ShortkeyInfo.Keys = {key};
    // The two masks number the modifiers differently. This one, for the display text, has ctrl 1,
    // shift 2, alt 4, win 8; the one for the registration has alt 1, ctrl 2, shift 4, win 8.
    // Ctrl+Alt is therefore 5 here and 3 there, and they must not be exchanged.
    m_ShortkeyInfo.CombKeyMask = static_cast<uint16_t>((ctrl ? 1 : 0) + (shift ? 2 : 0) + (alt ? 4 : 0) + (win ? 8 : 0));
    const unsigned mask = (alt ? 1u : 0u) + (ctrl ? 2u : 0u) + (shift ? 4u : 0u) + (win ? 8u : 0u);
    for (const HotKeyDef& h : kHotKeys) {
        ZEditUI* edit = h.edit == kEditShowDriver ? m_pEditShowDriver : m_pEditChangeScr;
        if (!edit || watched != edit->GetEdit())
            continue;
        // When the registration is refused, the stored combination stays untouched and the edit
        // shows the conflict message in place of a key text.
        if (ZHotKeyMng::RegisterHotKey(QString::fromLatin1(h.name), mask, key)) {
            h.set(shift, ctrl, alt, win, key);
            SetUIStatus(m_ShortkeyInfo, watched);
        } else {
            edit->SetText(ZTextConvert::Text(QStringLiteral("热键冲突，请重新设定")), true);
        }
        return;
    }
}

// The page has one record for both edits, so watched decides which of them shows it.
void ZSysSettingPage::SetUIStatus(const sUIShortkeyInfo& record, QObject* watched)
{
    for (ZEditUI* edit : {m_pEditShowDriver, m_pEditChangeScr}) {
        if (!edit || watched != edit->GetEdit())
            continue;
        const QString text = record.GetCombKeyText(false);
        edit->SetText(text, true);
        edit->SetSel(text.length(), 0);
    }
}

// Goes through SetHotKey() for each entry, so a default the system refuses is not stored, and its
// edit shows the conflict message.
void ZSysSettingPage::OnResetHotKey()
{
    for (const HotKeyDef& h : kHotKeys) {
        ZEditUI* edit = h.edit == kEditShowDriver ? m_pEditShowDriver : m_pEditChangeScr;
        if (!edit)
            continue;
        bool shift = false, ctrl = false, alt = false, win = false;
        unsigned char key = 0;
        h.def(shift, ctrl, alt, win, key);
        SetHotKey(shift, ctrl, alt, win, key, edit->GetEdit());
    }
}
