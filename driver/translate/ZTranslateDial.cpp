// Dial steps and strip positions into the function of the control's current
// function group for the application in front.
#include "driver/translate/ZTranslateTabletEvent.h"

#include "common/sys/ZGlobal.h"
#include "common/sys/ZSysMac.h"
#include "common/text/KBTable.h"
#include "common/text/ZStrCoding.h"
#include "driver/cfg/IDevCfg.h"
#include "driver/mail/DrvMailCmd.h"
#include "driver/records/DialRecords.h"
#include "driver/translate/ZTranslateContext.h"
#include "driver/translate/ITabletEvent.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <deque>

namespace Drv {

namespace {

constexpr qint64 kDialPauseMs = 300;
constexpr int kScrollStep = 20;
constexpr int kModifiedScrollPauseMs = 5;
constexpr uint16_t kControl = 1, kShift = 2, kOption = 4, kCommand = 8;

// Process-wide dial and strip state, shared by every tablet's read thread.
QMutex g_dialLock;
bool g_stepped = false;
qint64 g_lastStepMs = 0;   // the monotonic clock's, once stepped
// The latest strip positions, oldest first and three at the most; OnSliding reads a direction from
// them.
std::deque<int> g_strip;
int g_brushFlow = 50;
int g_brushOpacity = 50;

// Clicks a key by its code, where Click first finds the code through the key table by name.
void ClickCode(uint16_t mask, uint8_t code)
{
    ZSysMac::TrustCheck();
    ITabletEvent::keyboardClick(mask, code);
}

// A key of the key table by its name.
void Click(uint16_t mask, const char* name)
{
    ClickCode(mask, MAC::KBTable::GetKeyByName(QString::fromUtf8(name)).m_Key);
}

void ScrollBack() { ITabletEvent::MouseEvent_WheelBackward(kScrollStep, true, 0); }
void ScrollForward() { ITabletEvent::MouseEvent_WheelForward(kScrollStep, true, 0); }
void Scroll(bool back) { back ? ScrollBack() : ScrollForward(); }

// A value of at least two digits, typed.
void TypeValue(int value, uint16_t mask)
{
    // Each character becomes a key code and is clicked with the same modifiers: 7 is padded to
    // "07" and goes out as 0, then 7.
    std::vector<unsigned char> codes;
    MAC::KBTable::EnglishStrToKeyCods(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')), codes);
    ZTranslateTabletEvent::DoKeyCode(mask, std::vector<uint8_t>(codes.begin(), codes.end()), KeyOpt_Click);
}

// The control `n` of the tablet's catalogue entry.
bool GetControl(const sDocSettings& doc, int n, sMKeyCfg& control)
{
    return doc.bInCatalogue && doc.catalogue.GetComplexKeyCfg(n, control);
}

// The record of dial `n` of the report's settings; null when it does not read whole.
const sUIMKeyInfo* DialRecord(ZTranslateContext& c, int n)
{
    const sDialSettings* dial = c.App().Dial(n);
    return dial && dial->bRecord ? &dial->record : nullptr;
}

bool Is(const QString& text, const char* utf8) { return text == QString::fromUtf8(utf8); }

} // namespace

void ZTranslateTabletEvent::ResetDials()
{
    QMutexLocker lock(&g_dialLock);
    // With g_stepped false OnRotate does not look at g_lastStepMs, so the old time may stay.
    g_stepped = false;
    g_strip.clear();
    g_brushFlow = 50;
    g_brushOpacity = 50;
}

// Takes one dial step: drops it if it comes too soon, then either moves the dial's function group
// or performs the current function. The pause is counted before the settings are looked at, so a
// step that ends up doing nothing still starts it.
void ZTranslateTabletEvent::OnRotate(ZTranslateContext& c, int dial, int raw)
{
    // An interval, not a date: a wall clock set back would stop the dial
    // for as long. A step timed before the last one (a clock moved back)
    // is taken.
    const qint64 now = ZGlobal::Time_GetMonotonic();
    {
        QMutexLocker lock(&g_dialLock);
        // A dropped step leaves g_lastStepMs alone, so steady turning is thinned out and not
        // silenced: after a step at 1000 ms, one at 1200 is dropped and one at 1300 is taken. The
        // time is shared, so a step on one tablet's dial also holds back another's.
        if (g_stepped && now >= g_lastStepMs && now - g_lastStepMs < kDialPauseMs)
            return;
        g_stepped = true;
        g_lastStepMs = now;
    }
    const sDocSettings& doc = c.Doc();
    sMKeyCfg control;
    if (!GetControl(doc, dial, control))
        return;
    // Only raw value 1 gives false. True is the backward direction in the functions below: scroll
    // back, "-" or "[".
    const bool d = raw != 1;
    if (!doc.bEnableMKeys)
        return;
    const QString app = c.FrontApp();
    if (c.mails.IsShowMuxFunc() && c.mails.ShowMuxFuncKey() == dial) {
        // The indicator is shown: the step changes the function group.
        // Announced once the file holds the step, never when it does not,
        // and once for the steps of one write: the application reads the
        // file then.
        int group = 0;
        const std::function<void()> announce = c.mails.DialGroupSteppedMail(app, dial);
        if (!ZEKConfig::SwitchMultipleFunctions(c.name, app, dial, group, raw == 1, announce,
                                                c.mails.DialGroupSteppedName(app, dial)))
            announce();
        // A step that changes the group performs no function, so the user can pass through the
        // groups without side effects.
        return;
    }
    if (const sUIMKeyInfo* k = DialRecord(c, dial))
        DoMKeyEvent(c, *k, d);
}

// Turns strip positions into steps. The direction comes from the last three positions, so the
// first two after a lift do nothing and from the third on each position can give a step.
void ZTranslateTabletEvent::OnSliding(ZTranslateContext& ctx, int value)
{
    const QString name = ctx.name.toUpper();
    const sDocSettings& doc = ctx.Doc();
    sMKeyCfg control;
    if (!doc.bEnableHKeys || !GetControl(doc, 0, control))
        return;
    int a = 0, b = 0, c = 0;
    {
        QMutexLocker lock(&g_dialLock);
        // Position 0 ends the stroke. Forgetting the old positions keeps the next stroke from
        // being compared with this one.
        if (value == 0) {
            g_strip.clear();
            return;
        }
        // Makes room before the push, so the window slides by one: 1, 2, 3 followed by 4 becomes
        // 2, 3, 4.
        if (g_strip.size() > 2)
            g_strip.pop_front();
        g_strip.push_back(value);
        if (g_strip.size() < 3)
            return;
        a = g_strip[0];
        b = g_strip[1];
        c = g_strip[2];
    }
    // Cyclic order, so that a wrap past the end keeps its direction.
    const bool reversed = name == QLatin1String("CUS31_V633") || name == QLatin1String("HB602_V641");
    bool d = false;
    // Any rotation of a rising triple counts as rising: 1, 2, 3 passes the first test, 8, 1, 2 the
    // second and 7, 8, 1 the third. The next branch does the same for falling triples. Two equal
    // positions among the three fit neither, and the step is dropped.
    if ((a < b && b < c) || (b < c && c < a) || (c < a && a < b))
        d = reversed;
    else if ((c < b && b < a) || (b < a && a < c) || (a < c && c < b))
        d = !reversed;
    else
        return;
    // The two sides must differ: a control of type 4 goes on only while bEnableMKeys is off, the
    // other types only while it is on.
    if (doc.bEnableMKeys == (control.MKeyType == 4))
        return;
    if (const sUIMKeyInfo* k = DialRecord(ctx, 0))
        DoMKeyEvent(ctx, *k, d);
}

// Performs the current group's function for one step of a dial or strip. CurMuxFuncClass picks
// which part of the group is used; an unknown class ends the call.
void ZTranslateTabletEvent::DoMKeyEvent(ZTranslateContext&, const sUIMKeyInfo& k, bool d)
{
    const sMuxFunc_Pellan* g = k.GetMuxFunc(k.CurGroupIndex);
    if (!g)
        return;
    // How often one step is performed, held to 1 to 5 so that a stored 0 still acts: with 3, a
    // scroll function sends three scrolls of kScrollStep.
    const int sensibility = qBound(1, k.Sensibility, 5);
    // Flipped once, before the loop, so that the repeats all go the same way.
    if (k.Reverse)
        d = !d;
    for (int i = 0; i < sensibility; ++i) {
        switch (g->CurMuxFuncClass) {
        case 1:
            DoMuxFunc_Default(g->Default, d);
            break;
        case 2:
            DoMuxFunc_Custom(g->Custom, d);
            break;
        case 3:
            DoMuxFunc_Mouse(g->Mouse, d);
            break;
        case 4:
            DoMuxFunc_Multimedia(g->Multimedia, d);
            break;
        case 5: {
            const sMuxFuncClass_AppQuickFuncs* q = g->FindAppQuickFuncs(g->AppName);
            // The stored index may not fit the list of functions, so it is checked before it is
            // used.
            if (!q || q->CurFuncIndex < 0 || q->CurFuncIndex >= q->QuickFuncs.size())
                return;
            DoAppQuickFunc(q->AppName, q->QuickFuncs[q->CurFuncIndex], d);
            break;
        }
        default:
            return;
        }
    }
}

void ZTranslateTabletEvent::DoMuxFunc_Default(const ::sMuxFuncClass_Default& f, bool d)
{
    switch (f.CurFuncIndex) {
    case 0: Click(kCommand, d ? "-" : "="); break;
    case 1: Click(kOption, d ? "F14" : "F13"); break;
    case 2: Click(0, d ? "[" : "]"); break;
    case 3: Scroll(d); break;
    default: break;
    }
}

void ZTranslateTabletEvent::DoMuxFunc_Custom(const ::sMuxFuncClass_Custom& f, bool d)
{
    const sKeyCode& key = d ? f.KeyL : f.KeyR;
    DoKeyCode(uint16_t(key.ModifyKey), key.Keys, KeyOpt_Click);
}

void ZTranslateTabletEvent::DoMuxFunc_Mouse(const sMuxFuncClass_Mouse& f, bool d)
{
    const uint16_t m = f.ModifyKeyForMouse;
    // With modifiers, a step with them and then a plain zero step, in both
    // directions.
    if (d)
        ITabletEvent::MouseEvent_WheelBackward(kScrollStep, true, m);
    else
        ITabletEvent::MouseEvent_WheelForward(kScrollStep, true, m);
    // Without modifiers the one step is complete; the zero step below is only for a step that
    // carried them.
    if (m == 0)
        return;
    QThread::msleep(kModifiedScrollPauseMs);
    if (d)
        ITabletEvent::MouseEvent_WheelBackward(0, true, 0);
    else
        ITabletEvent::MouseEvent_WheelForward(0, true, 0);
}

void ZTranslateTabletEvent::DoMuxFunc_Multimedia(const ::sMuxFuncClass_Multimedia& f, bool d)
{
    int type = -1;
    switch (f.CurFuncIndex) {
    case 0: type = d ? 17 : 18; break;
    case 1: type = d ? 1 : 0; break;
    // This choice is an ordinary arrow key and not a media key, so it returns before the media
    // events below.
    case 2: DoKeyCode(0, uint8_t(d ? MAC::Key_Right : MAC::Key_Left), KeyOpt_Click); return;
    default: return;
    }
    // A media key has no click of its own here, so press and release are posted as a pair.
    Mac_PostMultimediaEvent(type, true);
    Mac_PostMultimediaEvent(type, false);
}

void ZTranslateTabletEvent::DoAppQuickFunc(const QString& app, const QString& func, bool d)
{
    const auto is = [&app](const char* n) { return app.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("Photoshop"))
        DoQuickFunc_Photoshop(func, d);
    else if (is("Lightroom"))
        DoQuickFunc_Lightroom(func, d);
    else if (is("Premiere Pro"))
        DoQuickFunc_Premiere(func, d);
    else if (is("Clip Studio Paint"))
        DoQuickFunc_ClipStudioPaint(func, d);
    else if (is("TVPaint Animation"))
        DoQuickFunc_TVPaintAnimation(func, d);
}

void ZTranslateTabletEvent::DoQuickFunc_Photoshop(const QString& f, bool d)
{
    // Functions are recognised by their exact text, here and in the other programs' functions. The
    // literals must stay equal to the names the settings hold; a name that matches none does
    // nothing.
    if (Is(f, "调整选中参数")) {
        ClickCode(0, d ? MAC::Key_Down : MAC::Key_Up);
    } else if (Is(f, "切换图层")) {
        Click(kOption, d ? "[" : "]");
    } else if (Is(f, "画笔尺寸")) {
        Click(0, d ? "[" : "]");
    } else if (Is(f, "画笔流量") || Is(f, "画笔不透明度")) {
        const bool flow = Is(f, "画笔流量");
        int value = 0;
        {
            QMutexLocker lock(&g_dialLock);
            // The value is remembered here and not read from the program. It starts at 50, so the
            // first step back types 49. At 1 or 100 it stays, and the same value is typed again.
            int& v = flow ? g_brushFlow : g_brushOpacity;
            if (d && v > 1)
                --v;
            else if (!d && v < 100)
                ++v;
            value = v;
        }
        // Flow and opacity type the same digits; Shift is what tells them apart.
        TypeValue(value, flow ? kShift : 0);
    } else if (Is(f, "画布旋转")) {
        Click(kOption, d ? "F14" : "F13");
    }
}

void ZTranslateTabletEvent::DoQuickFunc_Lightroom(const QString& f, bool d)
{
    if (Is(f, "调整选中滑动条"))
        Scroll(d);
}

void ZTranslateTabletEvent::DoQuickFunc_Premiere(const QString& f, bool d)
{
    // The arrows are names in the key table, looked up by Click like "F13" or "[".
    if (Is(f, "上一帧/下一帧"))
        Click(0, d ? "→" : "←");
    else if (Is(f, "调整选中滑动条"))
        Scroll(d);
    else if (Is(f, "时间单位缩放"))
        Click(0, d ? "=" : "-");
}

void ZTranslateTabletEvent::DoQuickFunc_ClipStudioPaint(const QString& f, bool d)
{
    if (Is(f, "画布缩放"))
        Scroll(d);
    else if (Is(f, "画布旋转"))
        Click(0, d ? "-" : "'");
}

void ZTranslateTabletEvent::DoQuickFunc_TVPaintAnimation(const QString& f, bool d)
{
    // The same text is bound per program: the true direction is the left arrow here and the right
    // arrow in the Premiere function.
    if (Is(f, "上一帧/下一帧"))
        Click(0, d ? "←" : "→");
    else if (Is(f, "调整选中参数"))
        Scroll(d);
    else if (Is(f, "切换图层"))
        Click(0, d ? "↓" : "↑");
}

} // namespace Drv
