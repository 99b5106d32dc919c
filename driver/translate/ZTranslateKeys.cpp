// Key functions: looked up per device and foreground application, then
// performed by their kind bits.
#include "driver/translate/ZTranslateTabletEvent.h"

#include "common/ipc/PressureChannel_QT.h"
#include "common/res/ZLogFile.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/sys/ZSysMac.h"
#include "common/text/ZStrCoding.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/cfg/ZDevLayout.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/sys/AppConfig.h"
#include "driver/translate/ZTranslateContext.h"
#include "driver/translate/ITabletEvent.h"
#include "driver/translate/ZAppStatu.h"
#include "platform/events/ZPlatEvent.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <algorithm>
#include <set>

namespace Drv {

// The mouse buttons that key functions hold down: 1 left, 2 middle, 4 right. DoMouseKeyCode sets
// and clears the bits.
std::atomic<uint8_t> g_MouseKeyStatu{0};

namespace {

// The kind bits of sEKInfo::EKFunc. One function may carry several and DoKeyEvent performs each,
// but some kinds count only when theirs is the single bit set; see Alone.
enum : uint32_t {
    kKeyboard = 0x1, kMouse = 0x2, kTool = 0x4, kOpenApp = 0x8, kMedia = 0x10, kShow = 0x20, kPlugin = 0x40,
    kPrecise = 0x80, kScroll = 0x100, kGroupNext = 0x10000, kGroupPrev = 0x20000, kVKeyboard = 0x10000000,
    kKeyGroup = 0x20000000, kNothing = 0x40000000, kSwitchMek = 0x80000000
};

QMutex g_launcherLock;
ZTranslateTabletEvent::Launcher g_launcher;

// Starts a program off the calling thread.
void Launch(const QString& path, const QString& param, bool logFailure)
{
    // Copied under the lock and called without it, so a slow program start does not block
    // SetLauncher. The task runs after this call has returned, so it captures its values by copy.
    ZTranslateTabletEvent::Launcher launcher;
    {
        QMutexLocker lock(&g_launcherLock);
        launcher = g_launcher;
    }
    QThreadPool::globalInstance()->start([launcher, path, param, logFailure] {
        // A launcher that was set replaces the system's way of opening a program; an empty one
        // means ZSys::OpenApp.
        const bool ok = launcher ? launcher(path, param) : ZSys::OpenApp(path, param);
        if (!ok && logFailure)
            g_Log.WriteLog(QStringLiteral("DoPluginCmd OpenApp(%1,%2) fail").arg(path, param));
    });
}

// The pen is not pressing.
bool PenUp(ZTranslateContext& c)
{
    // Without a channel, or when the reading fails, the pen counts as up, so mouse functions keep
    // working then.
    PressureChannel_QT* channel = c.PressureChannel();
    unsigned pressure = 0, maximum = 0;
    if (channel && channel->ReadPressure(pressure, maximum))
        return pressure == 0;
    return true;
}

// The kinds performed both for a key and for the configuration application.
void DoClickKinds(ZTranslateContext& c, const sEKInfo& e, emKeyOpt a)
{
    const uint32_t f = e.EKFunc;
    // The keyboard and mouse functions test their own kind bits, so they are called without a test
    // here.
    ZTranslateTabletEvent::DoKBTNFunc(e, a);
    ZTranslateTabletEvent::DoMOUSEFunc(c, e, a);
    if (f & kTool)
        ZTranslateTabletEvent::DoToolFunc(c, e, a);
    if (f & kShow)
        ZTranslateTabletEvent::DoSHOWFunc(c, e);
    if (f & kMedia)
        ZTranslateTabletEvent::DoMultimediaFunc(e.Multimedia);
}

// True when the function is of this one kind and nothing else: kShow together with kKeyboard is
// not alone.
bool Alone(uint32_t f, uint32_t bit) { return f == bit; }

} // namespace

void ZTranslateTabletEvent::SetLauncher(Launcher launcher)
{
    QMutexLocker lock(&g_launcherLock);
    g_launcher = std::move(launcher);
}

void ZTranslateTabletEvent::DoKeyEvent(ZTranslateContext& c, const sEKInfo& e, emKeyOpt a, bool penKey)
{
    DoKeyEvent(c, e, a, penKey ? Slot_PenKey : Slot_HKey);
}

// Performs a function for a press, release or click and keeps track of what its slot holds. Each
// slot holds one function at a time, so pen keys, express keys and key combinations do not release
// one another.
void ZTranslateTabletEvent::DoKeyEvent(ZTranslateContext& c, const sEKInfo& e, emKeyOpt a, emKeySlot slotId)
{
    sEKInfo& slot = c.held.Info(slotId);
    bool& held = c.held.Held(slotId);
    // A key reported down again while held starts no second program.
    bool repeat = false;
    if (a == KeyOpt_Down) {
        // Only the same function on a slot still held is a repeat. Keyboard and mouse kinds are
        // performed again all the same; the flag only keeps programs and plug-ins from starting
        // twice.
        repeat = held && slot == e;
        // If A is held and B comes down with no release between, A's release is performed first,
        // so its keys or mouse button do not stay pressed. The nested call is a release and cannot
        // come back to this branch.
        if (held && !repeat) {
            // Another function takes the slot: the one held goes up first.
            const sEKInfo previous = slot;
            held = false;
            DoKeyEvent(c, previous, KeyOpt_Up, slotId);
        }
        slot = e;
        held = true;
    } else if (a == KeyOpt_Up) {
        slot = e;
        held = false;
    }
    // A click holds nothing: the slot keeps what is held down.
    qCDebug(lcDrvTranslate) << "----ekInfo.m_EKFunc " << e.EKFunc;
    const uint32_t f = e.EKFunc;
    // Only these kinds have something to undo on release. The others act on the press, and going
    // on would perform them a second time.
    if (a == KeyOpt_Up && !(f & (kKeyboard | kMouse | kTool | kScroll)))
        return;

    DoClickKinds(c, e, a);
    if (f & kSwitchMek)
        DoSWITCH_MEK_FUNC(c, e);
    if ((f & kOpenApp) && !repeat)
        DoOpenApp(e.AppPath);
    if ((f & kPlugin) && !repeat)
        DoPluginCmd(e.PluginAppPath, e.PluginCmd);
    DoPreciseMode(c, e);
    if (f & kScroll)
        DoScroll(c, e, a);
    if (f & kVKeyboard)
        DoVKeyBoard(c, e);
    if (f & kKeyGroup)
        DoKeyGroup(c, e);
    if (f & kGroupNext)
        DoKeyGroupIndexUpOrDown(c, true);
    if (f & kGroupPrev)
        DoKeyGroupIndexUpOrDown(c, false);
}

// Performs a function as one click and leaves the held slots alone. Kinds that change modes or key
// groups, such as scroll or precise mode, are not performed on this path.
void ZTranslateTabletEvent::DoEKeyCfg(ZTranslateContext& c, const sEKInfo& e)
{
    DoClickKinds(c, e, KeyOpt_Click);
    if (e.EKFunc & kOpenApp)
        DoOpenApp(e.AppPath);
    if (e.EKFunc & kPlugin)
        DoPluginCmd(e.PluginAppPath, e.PluginCmd);
}

void ZTranslateTabletEvent::DoKeyCode(uint16_t mask, std::vector<uint8_t> keys, emKeyOpt a)
{
    // An empty list still has to send the modifiers. The code 0xFF, TlKeyboard::kNoKey, stands for
    // no key; without it the loop would post nothing.
    if (keys.empty())
        keys.push_back(0xFF);
    for (uint8_t code : keys) {
        ZSysMac::TrustCheck();
        switch (a) {
        case KeyOpt_Up: ITabletEvent::keyboardUp(mask, code); break;
        case KeyOpt_Down: ITabletEvent::keyboardDown(mask, code); break;
        case KeyOpt_Click: ITabletEvent::keyboardClick(mask, code); break;
        }
    }
}

void ZTranslateTabletEvent::DoKeyCode(uint16_t mask, uint8_t key, emKeyOpt a)
{
    DoKeyCode(mask, std::vector<uint8_t>{key}, a);
}

void ZTranslateTabletEvent::DoKBTNFunc(const sEKInfo& e, emKeyOpt a)
{
    if (e.EKFunc & kKeyboard)
        DoKeyCode(e.CombKeyMask, e.KeyCodes(), a);
}

void ZTranslateTabletEvent::DoMOUSEFunc(ZTranslateContext& c, const sEKInfo& e, emKeyOpt a)
{
    // Mouse functions wait for a lifted pen: while the channel reports pressure they are dropped.
    if (!(e.EKFunc & kMouse) || !PenUp(c))
        return;
    ZSysMac::TrustCheck();
    DoMouseKeyCode(e.ModifyKeyForMouse, e.MouseKeyFun, a);
}

void ZTranslateTabletEvent::DoPreciseMode(ZTranslateContext& c, const sEKInfo& e)
{
    if (e.EKFunc & kPrecise)
        c.mails.OnPreciseMode(e.PreciseV);
}

void ZTranslateTabletEvent::DoScroll(ZTranslateContext& c, const sEKInfo& e, emKeyOpt a)
{
    // Scroll mode lasts as long as the key is held; a click changes nothing.
    if (a == KeyOpt_Down)
        c.modes.SetScroll(true, e.ScrollV);
    else if (a == KeyOpt_Up)
        c.modes.SetScroll(false, e.ScrollV);
}

void ZTranslateTabletEvent::DoMultimediaFunc(int multimedia)
{
    // Mute, volume up and down, previous, play or pause, next.
    static const int kTypes[] = {7, 0, 1, 18, 16, 17};
    // The number is an index into the six types above, so it is checked first: 3 gives type 18,
    // previous, and 6 does nothing.
    if (multimedia < 0 || multimedia > 5)
        return;
    Mac_PostMultimediaEvent(kTypes[multimedia], true);
    Mac_PostMultimediaEvent(kTypes[multimedia], false);
}

// Performs mouse function `func`: 0 to 2 are the left, middle and right buttons, 3 and 4 the wheel
// forward and backward, 5 a double click. Buttons are posted where the cursor is at the time of
// the call.
void ZTranslateTabletEvent::DoMouseKeyCode(uint16_t mask, int func, emKeyOpt a)
{
    const quint64 flags = ITabletEvent::ModifyKeyToCGEventFlags(mask);
    const QPointF at = ITabletEvent::GetCursorPos();
    // Button functions: which flag, click, down/up event types and button number.
    struct Button {
        uint8_t flag;
        void (*click)(quint16);
        int down, up, button;
    };
    // Indexed by func, so the order of the rows matters. The button numbers do not follow it:
    // middle is 2 and right is 1.
    static const Button kButtons[] = {
        {1, &ITabletEvent::MouseEvent_LClick, EvLeftDown, EvLeftUp, 0},
        {2, &ITabletEvent::MouseEvent_MClick, EvOtherDown, EvOtherUp, 2},
        {4, &ITabletEvent::MouseEvent_RClick, EvRightDown, EvRightUp, 1},
    };
    if (func >= 0 && func <= 2) {
        const Button& b = kButtons[func];
        if (a == KeyOpt_Click) {
            b.click(mask);
        } else if (a == KeyOpt_Down) {
            // Setting the bit and reading its old value are one atomic step, so two threads cannot
            // both post the press. For the left button the first press finds 0 and goes on; the
            // next finds 1 and stops until the release clears it.
            if (g_MouseKeyStatu.fetch_or(b.flag) & b.flag)
                return;
            ITabletEvent::PostModifyKeyEvent(flags, true);
            ITabletEvent::PostMouseEvent(at, 1.0, b.button, b.down, mask);
        } else {
            // The modifiers go up first and the button is then released with none. The bit is
            // cleared last, so a new press is accepted only after the release was posted.
            ITabletEvent::PostModifyKeyEvent(flags, false);
            ITabletEvent::PostMouseEvent(at, 1.0, b.button, b.up, 0);
            g_MouseKeyStatu.fetch_and(uint8_t(~b.flag));
        }
        return;
    }
    switch (func) {
    case 3:
    case 4: {
        const bool forward = func == 3;
        // A press sends the step of 20 with the modifiers and the release sends a plain zero step;
        // a click does both in that order.
        if (a != KeyOpt_Up)
            ITabletEvent::MouseEvent_Wheel(forward, 20, true, mask);
        if (a != KeyOpt_Down)
            ITabletEvent::MouseEvent_Wheel(forward, 0, true, 0);
        break;
    }
    case 5:
        if (a == KeyOpt_Down)
            ITabletEvent::MouseEvent_LDBClick(mask);
        break;
    default:
        break;
    }
}

void ZTranslateTabletEvent::DoToolFunc(ZTranslateContext& c, const sEKInfo& e, emKeyOpt a)
{
    if (!(e.EKFunc & kTool))
        return;
    const QString& name = c.name;
    switch (e.ToolFun) {
    case 0:
        if (a != KeyOpt_Up) {
            Json::Value p(Json::objectValue);
            p["DevName"] = ZStrCoding::QStringToUTF8(name);
            // Announced once the file holds the display, never when it does
            // not: the application reads the file then.
            if (ZEKConfig::SwitchDisplay(name, [p] { ZTabletMails::SendToCfgWnd(DrvMail::MonitorSwitched, p); }))
                c.host.ReloadSettings();
        }
        break;
    case 1:
        if (a != KeyOpt_Up) {
            // The brush changes first. The pen is then reported as gone, and penLeft makes the
            // next pen event post a new enter, so the change of brush falls between a leave and an
            // enter.
            ZAppStatu::SwitchBrush(c.App().path, c.App().bOwnSettings);
            c.modes.penLeft = true;
            ITabletEvent::SendTabletProximity(false, false);
        }
        break;
    case 2:
        // Erases only while the key is held: a press sets the eraser, a release puts the pen back.
        // It sets a fixed state where tool 1 toggles, so a repeated press does no harm.
        ZAppStatu::SetEraser(c.App().path, c.App().bOwnSettings, a == KeyOpt_Down);
        c.modes.penLeft = true;
        ITabletEvent::SendTabletProximity(false, false);
        break;
    case 3:
    case 4:
    case 5:
        if (a != KeyOpt_Up) {
            ZSysMac::TrustCheck();
            if (e.ToolFun == 3)
                ITabletEvent::keyboardClick(1, 6);
            else if (e.ToolFun == 4)
                ITabletEvent::keyboardClick(3, 6);
            else
                ITabletEvent::keyboardClick(1, 51);
        }
        break;
    default:
        break;
    }
}

void ZTranslateTabletEvent::DoSHOWFunc(ZTranslateContext& c, const sEKInfo& e)
{
    // Shown only when this is the function's single kind. ShowFunc 1 has no effect here;
    // OnTouchHKey handles it, because it needs the number of the touched key.
    if (!Alone(e.EKFunc, kShow))
        return;
    if (e.ShowFunc == 0)
        c.mails.OnShowCfgWind();
    else if (e.ShowFunc == 2)
        c.mails.OnShowKeyValuePage(c.FrontApp());
}

void ZTranslateTabletEvent::DoSWITCH_MEK_FUNC(ZTranslateContext& c, const sEKInfo& e)
{
    if (!Alone(e.EKFunc, kSwitchMek))
        return;
    const sDocSettings& doc = c.Doc();
    sMKeyCfg dial;
    // A dial that the tablet's catalogue entry does not have is ignored; `dial` itself is only
    // needed for the look-up.
    if (doc.bInCatalogue && doc.catalogue.GetComplexKeyCfg(e.mekIndex, dial))
        c.mails.OnSwitchMultipleFunctions(c.FrontApp(), e.mekIndex);
}

void ZTranslateTabletEvent::DoVKeyBoard(ZTranslateContext& c, const sEKInfo& e)
{
    if (e.EKFunc & kVKeyboard)
        c.mails.OnShowVKeyBoard(c.FrontApp(), e.VKeyBoardNum);
}

void ZTranslateTabletEvent::DoKeyGroup(ZTranslateContext& c, const sEKInfo& e)
{
    if (e.EKFunc & kKeyGroup)
        c.mails.OnSelectKeyGroup(c.FrontApp(), e.KeyGroupNum);
}

void ZTranslateTabletEvent::DoKeyGroupIndexUpOrDown(ZTranslateContext& c, bool up)
{
    c.mails.OnKeyGroupIndexUpOrDown(c.FrontApp(), up);
}

void ZTranslateTabletEvent::DoOpenApp(const QString& path)
{
    if (!path.isEmpty())
        Launch(path, QString(), false);
}

void ZTranslateTabletEvent::DoPluginCmd(const QString& program, const QString& cmd)
{
    // The command and the interface language travel as one JSON text, turned into command-line
    // form because the plug-in gets it as its argument. A failed start is logged, unlike in
    // DoOpenApp.
    Json::Value v(Json::objectValue);
    v["cmd"] = ZStrCoding::QStringToUTF8(cmd);
    v["LangName"] = ZStrCoding::QStringToUTF8(AppConfig::GetLangName());
    const QString text = ZStrCoding::JsonToCmdLineJson(QString::fromStdString(v.toStyledString()));
    Launch(program, text, true);
}

void ZTranslateTabletEvent::OnHKeyDown(ZTranslateContext& c, int key, emKeyOpt a)
{
    const sDocSettings& doc = c.Doc();
    // An assigned media function comes before the key's own function and does not depend on
    // bEnableHKeys.
    if (doc.bEnableMultimedia) {
        auto media = doc.mediaKeys.find(key);
        if (media != doc.mediaKeys.end()) {
            DoKeyEvent(c, media->second, KeyOpt_Click, Slot_HKey);
            return;
        }
    }
    const sEKInfo* found = c.App().HKey(key);
    const sEKInfo e = found ? *found : sEKInfo();
    const uint32_t f = e.EKFunc;
    // With the express keys switched off, a key still works if its only job is to switch a dial's
    // function or the key group.
    if (!(doc.bEnableHKeys || Alone(f, kSwitchMek) || Alone(f, kKeyGroup)))
        return;
    if (!doc.bEnableMKeys && Alone(f, kSwitchMek))
        return;
    DoKeyEvent(c, e, a, Slot_HKey);
    // The key view is told of presses and clicks, not releases, and not of keys that do nothing or
    // only switch groups.
    if (a != KeyOpt_Up && c.Cfg().bEnablePressKeyView && !Alone(f, kKeyGroup) && !Alone(f, kNothing)
        && !Alone(f, kSwitchMek))
        c.mails.PostMsgToUIWnd_HKeyDown(c.FrontApp(), key);
}

// Several express keys pressed together act as one merged function in the express-key slot. The
// key view is told the first key of the list only.
void ZTranslateTabletEvent::OnHKeyDown(ZTranslateContext& c, const std::vector<int>& keys, emKeyOpt a)
{
    if (keys.empty())
        return;
    const sEKInfo e = MergeEKInfo(c.App().hkeys, keys);
    if (!(c.Doc().bEnableHKeys || Alone(e.EKFunc, kKeyGroup)))
        return;
    DoKeyEvent(c, e, a, Slot_HKey);
    const uint32_t f = e.EKFunc;
    if (a != KeyOpt_Up && c.Cfg().bEnablePressKeyView && !Alone(f, kKeyGroup) && !Alone(f, kNothing)
        && !Alone(f, kSwitchMek))
        c.mails.PostMsgToUIWnd_HKeyDown(c.FrontApp(), keys.front());
}

// Joins the keyboard functions of several keys into one shortcut. The modifier masks are combined
// and each key code is kept once, in the order found: mask 1 with code 6 and mask 2 with codes 6
// and 7 give mask 3 with codes 6 and 7.
sEKInfo MergeEKInfo(const std::map<int, sEKInfo>& functions, const std::vector<int>& keys)
{
    sEKInfo out;
    for (int key : keys) {
        auto it = functions.find(key);
        // A key without a function, or with more than a plain keyboard function, adds nothing; the
        // others still merge.
        if (it == functions.end() || it->second.EKFunc != kKeyboard)
            continue;
        const sEKInfo& e = it->second;
        out.EKFunc = kKeyboard;
        out.CombKeyMask |= e.CombKeyMask;
        for (int code : e.Keys) {
            if (std::find(out.Keys.begin(), out.Keys.end(), code) == out.Keys.end())
                out.Keys.push_back(code);
        }
    }
    // When the merged keys bring only modifiers, this code lets them be sent without a key.
    if (out.Keys.empty())
        out.Keys.push_back(TlKeyboard::kNoKey);
    return out;
}

bool ZTranslateTabletEvent::GetPenKeyInfo(ZTranslateContext& c, int pen, int key, sEKInfo& info)
{
    // When the pen key has no function, info keeps what the caller put in it and the result is
    // false.
    const sEKInfo* found = c.AppFor(pen).PenKey(key);
    if (found)
        info = *found;
    return found != nullptr;
}

void ZTranslateTabletEvent::OnPenKeyDown(ZTranslateContext& c, int pen, int key, emKeyOpt a)
{
    sEKInfo e;
    // The result is not needed: a key without a function goes on as a default sEKInfo, so the slot
    // is still updated.
    GetPenKeyInfo(c, pen, key, e);
    DoKeyEvent(c, e, a, Slot_PenKey);
}

// Finds the function for a set of key codes held together. Two or more codes are looked up as a
// combination by the whole mask; a single code is first traced to the control it belongs to.
void ZTranslateTabletEvent::OnCombKeyDown(ZTranslateContext& c, uint64_t mask, emKeyOpt a)
{
    if (!c.Doc().bEnableHKeys)
        return;
    const sAppSettings& app = c.App();
    std::set<unsigned char> codes;
    ZGlobal::UINT64ToSet(mask, codes);
    const sEKInfo* found = nullptr;
    if (codes.size() == 1) {
        const uint8_t code = *codes.begin();
        sDevKey key;
        if (ZDevLayout::GetDevKeyByKeyCode(c.name, code, key)) {
            if (key.FuncType != 0) {
                found = app.CombKey(mask);
            } else if (key.KeyCode1 != 0) {
                // A control with two codes is a dial, one code per direction: KeyCode0 takes its
                // function 0, the other code function 1.
                const sDialSettings* dial = app.Dial(key.KeyNum);
                found = dial ? dial->Key(0, code == key.KeyCode0 ? 0 : 1) : nullptr;
            } else {
                found = app.HKey(key.KeyNum);
            }
        }
    } else if (!codes.empty()) {
        found = app.CombKey(mask);
    }
    DoKeyEvent(c, found ? *found : sEKInfo(), a, Slot_CombKey);
}

void ZTranslateTabletEvent::OnTouchHKey(ZTranslateContext& c, uint32_t mask)
{
    // The lowest set bit is the touched key: mask 12, bits 2 and 3, gives key 2. With no bit set
    // it stays -1.
    int key = -1;
    for (int i = 0; i < 32; ++i) {
        if (mask & (1u << i)) {
            key = i;
            break;
        }
    }
    const sDocSettings& doc = c.Doc();
    if (!doc.bEnableHKeys || !doc.bEnableHKeyTouch)
        return;
    const sEKInfo* found = c.App().TouchKey(key);
    const sEKInfo e = found ? *found : sEKInfo();
    // Dial switching and pages are sent as mails straight from here and do not touch the held
    // slot.
    if (Alone(e.EKFunc, kSwitchMek)) {
        c.mails.OnSwitchMultipleFunctions(c.FrontApp(), e.mekIndex);
    } else if (Alone(e.EKFunc, kShow)) {
        if (e.ShowFunc == 0)
            c.mails.OnShowCfgWind();
        else if (e.ShowFunc == 2)
            c.mails.OnShowKeyValuePage(c.FrontApp());
        else if (e.ShowFunc == 1)
            c.mails.OnShowHKeyValue(c.FrontApp(), key);
    } else {
        // A touch is performed as a whole click, so nothing stays held and OnTouchHKeyUp has only
        // to send its mail.
        DoKeyEvent(c, e, KeyOpt_Click, Slot_HKey);
    }
}

void ZTranslateTabletEvent::OnTouchHKeyUp(ZTranslateContext& c) { c.mails.OnTouchHKeyUp(); }

} // namespace Drv
