/*
 * Turns reports into translator calls and keeps track of what is pressed between them. OnReport
 * takes the key pad's own path or the general one, where DecodeReport gives the kind and a switch
 * leads to the method for it. Those methods compare the report with m_state to tell a new press
 * from a repeat, a move or a release. The function held sits in a slot of m_ctx.held, one each for
 * express key, pen key and combination, and the Release methods send the up for what they find
 * there. The context must be refreshed before a report, as ZTabletObj::OnReport does.
 */
#include "driver/tablet/ZTabletParse.h"

#include "common/sys/ZGlobal.h"
#include "driver/cfg/ZDevLayout.h"
#include "driver/translate/ZTranslateContext.h"
#include "driver/translate/ZTranslateTabletEvent.h"
#include "settings/catalog/IDevLayout.h"

#include <algorithm>

namespace Drv {

namespace {

bool IsEraserTool(const sEKInfo& e) { return e.EKFunc == 4 && e.ToolFun == 2; }
bool IsPlainMouse(const sEKInfo& e) { return e.EKFunc == 2 && e.MouseKeyFun == 0; }

bool AllZero(const sPtFromTablet& p)
{
    return p.x == 0 && p.y == 0 && p.pressure == 0 && p.tiltX == 0 && p.tiltY == 0;
}

} // namespace

// The context's name is the customer code, an underscore and the RD code, so "09CUS" with "V65C"
// gives the two-dial name. That comparison ignores case, the other two do not.
ZTabletParser::ZTabletParser(ZTranslateContext& ctx)
    : m_ctx(ctx), m_bKeyPadR73(ctx.info.strRDCode == QLatin1String("V65D")),
      m_bKeyPadR79(ctx.info.strCustomerCode == QLatin1String("PELLAN") && ctx.info.strRDCode == QLatin1String("V604")),
      m_bTwoDials(ctx.name.toUpper() == QLatin1String("09CUS_V65C"))
{
}

void ZTabletParser::OnReport(const quint8* report, int length)
{
    if (m_bKeyPadR73)
        Parse_R73(report, length);
    else
        Parse(report, length);
}

void ZTabletParser::Parse_R73(const quint8* report, int length)
{
    if (length < kMinReport || report[0] != 8)
        return;
    // Dials are numbered from 1 in the report and from 0 in the translator: 2 becomes 1, while 1
    // and 0 both become 0.
    if (report[1] == 0xF1)
        ZTranslateTabletEvent::OnRotate(m_ctx, std::max<int>(report[3], 1) - 1, report[5]);
    else if (report[1] == 0xE0)
        Parse_R73_E0(report);
}

void ZTabletParser::CheckPenIsChanged(int pen)
{
    // ReleasePenKey can set the number back to 0, so a pen with another number is announced again
    // at its next report.
    if (pen != m_ctx.modes.penId) {
        m_ctx.mails.OnPenChanged(pen);
        m_ctx.modes.penId = pen;
    }
}

void ZTabletParser::Parse(const quint8* report, int length)
{
    const sTabletBaiseInfo& info = m_ctx.info;
    sTabletReport r = DecodeReport(report, length);
    // A pressure above the device's maximum is taken as the maximum.
    if (info.nMaxP > 0 && r.pt.pressure > info.nMaxP)
        r.pt.pressure = info.nMaxP;
    switch (r.kind) {
    case emReportKind::Dropped:
        return;
    case emReportKind::PenLeaves:
        Parse_00();
        return;
    case emReportKind::Pen:
        // A report without a pen number is of the device's own pen.
        r.penId = IDevLayout::PenOfReport(r.penId, m_ctx.Doc().ownPen);
        // Comes before the handlers, because they look up functions and move the pen under the
        // number in modes.penId.
        CheckPenIsChanged(r.penId);
        // The eraser is tested first, then button 3, which has its own start rule, then the other
        // buttons; 0 means no button and is a plain move.
        if (IsEraserType(r.type))
            Parse_A0_A1(r);
        else if (PenButtonOfType(r.type) == 3)
            Parse_88_89(r);
        else if (PenButtonOfType(r.type) != 0)
            Parse_82_83_84_85(r);
        else
            Parse_80_81(r);
        return;
    case emReportKind::Keys:
        if (r.type == 0xE0 && m_bKeyPadR79)
            Parse_E0_R79(r.bits);
        else
            Parse_E0(r.bits);
        return;
    case emReportKind::Touch:
        ZTranslateTabletEvent::OnTouch(m_ctx, uint16_t(r.bits));
        return;
    case emReportKind::TouchKeys:
        Parse_E2(r.bits);
        return;
    case emReportKind::CombPart:
        Parse_E4(r);
        return;
    case emReportKind::Wheel:
        Parse_E8(report, length);
        return;
    case emReportKind::Slider:
        ZTranslateTabletEvent::OnSliding(m_ctx, r.value);
        return;
    case emReportKind::Dial:
        ZTranslateTabletEvent::OnRotate(m_ctx, r.dial, r.value);
        return;
    case emReportKind::Absolute:
        Parse_FF(r, report, length);
        return;
    }
}

void ZTabletParser::Parse_E1(const quint8* report, int length) { ParseOfType(0xE1, report, length); }
void ZTabletParser::Parse_F0(const quint8* report, int length) { ParseOfType(0xF0, report, length); }
void ZTabletParser::Parse_F1(const quint8* report, int length) { ParseOfType(0xF1, report, length); }

void ZTabletParser::ParseOfType(quint8 type, const quint8* report, int length)
{
    // The null and length tests come first, since the type is read from the second byte.
    if (report && length >= kMinReport && report[1] == type)
        Parse(report, length);
}

void ZTabletParser::Parse_E8(const quint8* report, int length)
{
    if (!report || length < kMinReport)
        return;
    ZTranslateTabletEvent::OnWheelData(m_ctx, WheelOfReport(report, m_ctx.info.nMaxX, m_ctx.info.nMaxY));
}

void ZTabletParser::Parse_00()
{
    // The held pen function gets its up before the translator hears that the pen has left.
    ReleasePenKey();
    ZTranslateTabletEvent::OnPenLeavesTablet(m_ctx);
}

void ZTabletParser::Parse_80_81(const sTabletReport& r)
{
    sPtFromTablet pt = r.pt;
    // A 0x80 report without position and tilt is dropped whatever its pressure, and a held button
    // stays held. The same values under 0x81 go on as a move.
    if (r.type == 0x80 && pt.x == 0 && pt.y == 0 && pt.tiltX == 0 && pt.tiltY == 0)
        return;
    ReleasePenKey();
    ZTranslateTabletEvent::OnMove(m_ctx, pt);
}

void ZTabletParser::Parse_82_83_84_85(const sTabletReport& r)
{
    const int button = PenButtonOfType(r.type);
    // A button that is still down only moves the pen. The report that brings a new button presses
    // it and passes on no position; going from button 1 to 2 first releases 1.
    if (m_state.curPenKey == button) {
        sPtFromTablet pt = r.pt;
        ZTranslateTabletEvent::OnMove(m_ctx, pt);
        return;
    }
    ReleasePenKey();
    ZTranslateTabletEvent::OnPenKeyDown(m_ctx, m_ctx.modes.penId, button, KeyOpt_Down);
    m_state.curPenKey = button;
}

void ZTabletParser::Parse_88_89(const sTabletReport& r)
{
    sPtFromTablet pt = r.pt;
    if (AllZero(pt))
        return;
    if (m_state.curPenKey == 3) {
        ZTranslateTabletEvent::OnMove(m_ctx, pt);
        return;
    }
    ReleasePenKey();
    // Button 3 starts only without pressure. If the tip is already pressed, what was held is
    // released and the press waits for a report with pressure 0.
    if (pt.pressure != 0)
        return;
    ZTranslateTabletEvent::OnPenKeyDown(m_ctx, r.penId, 3, KeyOpt_Down);
    m_state.curPenKey = 3;
    // ReleasePenKey above may have set the number to 0, so it is taken from the report again.
    m_ctx.modes.penId = r.penId;
}

// Works on the change between 0xA0 (hovering) and 0xA1 (touching). prevEraserType starts as 0xFF,
// so a first report of 0xA1 is no first contact and only moves.
void ZTabletParser::Parse_A0_A1(const sTabletReport& r)
{
    sPtFromTablet pt = r.pt;
    const int pen = r.penId;
    const int key = ZDevLayout::GetEraserKeyIndex(pen);
    sParseState& ps = m_state;
    auto lookUp = [&] {
        // Emptied first, so that a failed lookup does not leave the function of an earlier pen or
        // application in place.
        ps.eraserFunc = sEKInfo();
        return ZTranslateTabletEvent::GetPenKeyInfo(m_ctx, pen, key, ps.eraserFunc);
    };
    if (r.type == 0xA1 && ps.prevEraserType == 0xA0) {
        // First contact.
        if (lookUp() && !IsEraserTool(ps.eraserFunc) && !IsPlainMouse(ps.eraserFunc))
            ZTranslateTabletEvent::DoKeyEvent(m_ctx, ps.eraserFunc, KeyOpt_Down, Slot_PenKey);
        ps.curPenKey = key;
        m_ctx.modes.penId = pen;
    } else if (r.type == 0xA0 && ps.prevEraserType == 0xA1) {
        // Lifted.
        ReleasePenKey();
        // ReleasePenKey clears this only when a function was held; cleared here in either case, so
        // the next hovering report can put the tool on again.
        ps.eraserToolOn = false;
    } else if (r.type == 0xA0) {
        // Hovering: the eraser tool goes on once; this report moves nothing.
        lookUp();
        if (!ps.eraserToolOn && (key != ps.curPenKey || pen != m_ctx.modes.penId) && IsEraserTool(ps.eraserFunc)) {
            ZTranslateTabletEvent::DoKeyEvent(m_ctx, ps.eraserFunc, KeyOpt_Down, Slot_PenKey);
            ps.curPenKey = key;
            m_ctx.modes.penId = pen;
            ps.eraserToolOn = true;
            ps.prevEraserType = r.type;
            return;
        }
    }
    // An eraser with a function of its own performs it instead of drawing.
    if (r.type == 0xA1 && !IsEraserTool(ps.eraserFunc) && !IsPlainMouse(ps.eraserFunc))
        pt.pressure = 0;
    ZTranslateTabletEvent::OnMove(m_ctx, pt);
    ps.prevEraserType = r.type;
}

void ZTabletParser::Parse_E0(uint32_t bits)
{
    if (bits == 0) {
        ReleaseHKey();
        return;
    }
    const int k = KeyDownIndex(bits);
    if (k >= 3 && k <= 6 && m_bTwoDials) {
        // Keys 3 to 6 are the two directions of two dials.
        const int dial = (k == 5 || k == 6) ? 1 : 0;
        // Key 3 is dial 0 direction 0, key 4 is dial 0 direction 1, key 5 is dial 1 direction 0
        // and key 6 is dial 1 direction 1.
        const int key = (k == 4 || k == 6) ? 1 : 0;
        if (!m_ctx.Doc().bEnableMKeys)
            return;
        // The group and its function from the report's one part.
        const sDialSettings* d = m_ctx.App().Dial(dial);
        if (const sEKInfo* e = d ? d->Key(d->group, key) : nullptr)
            ZTranslateTabletEvent::DoKeyEvent(m_ctx, *e, KeyOpt_Click, Slot_HKey);
        return;
    }
    PressHKey(k);
}

void ZTabletParser::PressHKey(int k)
{
    // The slot holds one function, so going from key 2 to key 7 sends the up of 2 before the down
    // of 7. A repeat of the same key is passed on as another down without a release.
    if (k != m_state.curHKey)
        ReleaseHKey();
    ZTranslateTabletEvent::OnHKeyDown(m_ctx, k, KeyOpt_Down);
    m_state.curHKey = k;
}

void ZTabletParser::Parse_E0_R79(uint32_t bits)
{
    // 255 stands for no key down. The table is still asked with it, and normally a code it does
    // not know ends the report there.
    uint8_t code = 255;
    if (bits == 0)
        ReleaseHKey();
    else
        code = uint8_t(KeyDownIndex(bits));
    sDevKey key;
    if (!ZDevLayout::GetDevKeyByKeyCode(m_ctx.name, code, key))
        return;
    // An entry with two codes is a dial, one code for each direction. With codes 7 and 8, a report
    // of 8 turns with value 1 and one of 7 with value 0.
    if (key.KeyCode0 != 0 && key.KeyCode1 != 0) {
        ZTranslateTabletEvent::OnRotate(m_ctx, key.KeyNum, code == key.KeyCode1 ? 1 : 0);
        return;
    }
    PressHKey(key.KeyNum);
}

void ZTabletParser::Parse_E2(uint32_t bits)
{
    if (bits)
        ZTranslateTabletEvent::OnTouchHKey(m_ctx, bits);
    else
        ZTranslateTabletEvent::OnTouchHKeyUp(m_ctx);
}

void ZTabletParser::Parse_E4(const sTabletReport& r)
{
    sParseState& ps = m_state;
    const int number = r.partNumber;
    // Part 1 always starts a new message, even when the one before was not finished. Of three
    // parts, 1 and 2 are only kept; part 3 equals the part count and lets the message act.
    if (number == 1) {
        ps.combParts[0] = r.payload;
        ps.combCount = 1;
    } else if (number > 1) {
        // Parts beyond the room, or without a first part, are dropped.
        if (number > sParseState::kMaxCombParts || ps.combCount == 0 || ps.combCount >= sParseState::kMaxCombParts)
            return;
        ps.combParts[ps.combCount++] = r.payload;
    }
    if (number != r.partCount || ps.combCount == 0)
        return;
    // Only the first part's payload is used as the key mask; the later ones just complete the
    // message.
    const uint64_t mask = ps.combParts[0];
    ps.combCount = 0;   // the next message starts with its own first part
    if (mask != 0) {
        // The same mask again is a repeat and stays pressed; another mask releases the old
        // combination first. ReleaseCombKey zeroes combKeyMask, so the new mask is stored after
        // it.
        if (ps.combKeyMask != 0 && ps.combKeyMask != mask)
            ReleaseCombKey();
        ZTranslateTabletEvent::OnCombKeyDown(m_ctx, mask, KeyOpt_Down);
        ps.combKeyMask = mask;
    } else {
        ReleaseCombKey();
    }
}

void ZTabletParser::ReleaseHKey()
{
    // The up goes to the function kept in the slot and not to a new lookup, so a settings change
    // while the key is down still ends what was started.
    if (m_ctx.held.Held(Slot_HKey)) {
        const sEKInfo held = m_ctx.held.Info(Slot_HKey);
        ZTranslateTabletEvent::DoKeyEvent(m_ctx, held, KeyOpt_Up, Slot_HKey);
    }
    m_state.curHKey = -1;
}

// Returns whether a function was held. Only then does the pen number go back to 0, while curPenKey
// is cleared in either case, so the next button report counts as a new press.
bool ZTabletParser::ReleasePenKey()
{
    bool held = false;
    if (m_ctx.held.Held(Slot_PenKey)) {
        const sEKInfo info = m_ctx.held.Info(Slot_PenKey);
        ZTranslateTabletEvent::DoKeyEvent(m_ctx, info, KeyOpt_Up, Slot_PenKey);
        m_ctx.modes.penId = 0;
        m_state.eraserToolOn = false;
        held = true;
    }
    m_state.curPenKey = -1;
    return held;
}

void ZTabletParser::ReleaseCombKey()
{
    m_state.combKeyMask = 0;
    // The combination pressed is released, whatever its keys mean by now.
    if (m_ctx.held.Held(Slot_CombKey)) {
        const sEKInfo held = m_ctx.held.Info(Slot_CombKey);
        ZTranslateTabletEvent::DoKeyEvent(m_ctx, held, KeyOpt_Up, Slot_CombKey);
    }
}

void ZTabletParser::Parse_FF(const sTabletReport& r, const quint8* report, int length)
{
    const sTabletBaiseInfo& info = m_ctx.info;
    sPtFromTablet pt;
    pt.pressure = r.contact ? info.nMaxP : 0;
    // The report's range of 32768 is scaled to the tablet's own: with nMaxX 50000, 16384 becomes
    // 25000. Fractions are cut off.
    pt.x = int32_t(double(info.nMaxX) * double(r.pt.x) / 32768.0);
    pt.y = int32_t(double(info.nMaxY) * double(r.pt.y) / 32768.0);
    pt.time = uint32_t(ZGlobal::Time_GetTime());
    if (lcDrvTranslate().isDebugEnabled()) {
        QString bytes;
        for (int i = 0; i < length; ++i)
            bytes += QStringLiteral("0x%1 ").arg(report[i], 0, 16);
        qCDebug(lcDrvTranslate).noquote() << "----ParseFF " << bytes;
        qCDebug(lcDrvTranslate) << "--x:" << pt.x << " y:" << pt.y << " time:" << pt.time;
    }
    // Tested after scaling, and before the release: an empty point neither moves the pen nor lets
    // go of a held button.
    if (pt.x == 0 && pt.y == 0 && pt.pressure == 0)
        return;
    ReleasePenKey();
    ZTranslateTabletEvent::OnMove(m_ctx, pt);
}

void ZTabletParser::Parse_R73_E0(const quint8* report)
{
    sParseState& ps = m_state;
    const int n = sKeyStatu_R73::CountOfKeyDown(report);
    if (n == 0) {
        ReleaseHKey();
        ps.prevR73Count = 0;
        return;
    }
    // One key is held like an express key. Coming from a chord, or from another single key, the
    // old one is released first; the same key again is only another down.
    if (n == 1) {
        const int k = sKeyStatu_R73::KeyIndexOfFirstDown(report);
        if (ps.curHKey != k || ps.prevR73Count != 1)
            ReleaseHKey();
        ZTranslateTabletEvent::OnHKeyDown(m_ctx, k, KeyOpt_Down);
        ps.curHKey = k;
        ps.prevR73Count = 1;
        return;
    }
    // A chord: clicked for every report while it is held.
    if (ps.prevR73Count != n)
        ReleaseHKey();
    std::vector<int> keys;
    sKeyStatu_R73::KeyIndexOfDown(report, keys);
    ZTranslateTabletEvent::OnHKeyDown(m_ctx, keys, KeyOpt_Click);
    // A chord is not kept as a held key; with -1 here and the count below, a single key that
    // follows is taken as new.
    ps.curHKey = -1;
    ps.prevR73Count = n;
}

} // namespace Drv
