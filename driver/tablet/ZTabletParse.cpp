// Reports of a tablet into translator calls, and which function is held
// down and when it is released. Runs on the tablet's read thread; what is
// kept between reports belongs to the tablet.
#include "driver/tablet/ZTabletObj.h"

#include "common/sys/ZGlobal.h"
#include "driver/cfg/ZDevLayout.h"
#include "driver/cfg/ZEKConfig.h"
#include "driver/translate/ZTranslateTabletEvent.h"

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

void ZTabletObj::OnReport(const quint8* report, int length)
{
    if (m_DevItem.info.strRDCode == QLatin1String("V65D"))
        Parse_R73(report, length);
    else
        Parse(report, length);
}

void ZTabletObj::Parse_R73(const quint8* report, int length)
{
    if (length < kMinReport || report[0] != 8)
        return;
    if (report[1] == 0xF1)
        ZTranslateTabletEvent::OnRotate(*this, std::max<int>(report[3], 1) - 1, report[5]);
    else if (report[1] == 0xE0)
        Parse_R73_E0(report);
}

void ZTabletObj::CheckPenIsChanged(const quint8* report, int length)
{
    const int pen = length >= 13 ? report[12] : 0;
    if (pen != m_nPenID) {
        OnPenChanged(pen);
        m_nPenID = pen;
    }
}

void ZTabletObj::Parse(const quint8* report, int length)
{
    sTabletReport r = DecodeReport(report, length);
    // A pressure above the device's maximum is taken as the maximum.
    if (m_DevItem.info.nMaxP > 0 && r.pt.pressure > m_DevItem.info.nMaxP)
        r.pt.pressure = m_DevItem.info.nMaxP;
    switch (r.kind) {
    case emReportKind::Dropped:
        return;
    case emReportKind::PenLeaves:
        Parse_00();
        return;
    case emReportKind::Pen:
        CheckPenIsChanged(report, length);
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
        if (r.type == 0xE0 && m_DevItem.info.strCustomerCode == QLatin1String("PELLAN")
            && m_DevItem.info.strRDCode == QLatin1String("V604"))
            Parse_E0_R79(r.bits);
        else
            Parse_E0(r.bits);
        return;
    case emReportKind::Touch:
        ZTranslateTabletEvent::OnTouch(*this, uint16_t(r.bits));
        return;
    case emReportKind::TouchKeys:
        Parse_E2(r.bits);
        return;
    case emReportKind::CombPart:
        Parse_E4(r);
        return;
    case emReportKind::Wheel: {
        sPtFromWheel w;
        w.x = r.wheelX;
        w.y = r.wheelY;
        w.v8 = r.wheel8;
        w.v9 = r.wheel9;
        w.maxX = m_DevItem.info.nMaxX;
        w.maxY = m_DevItem.info.nMaxY;
        ZTranslateTabletEvent::OnWheelData(*this, w);
        return;
    }
    case emReportKind::Slider:
        ZTranslateTabletEvent::OnSliding(*this, r.value);
        return;
    case emReportKind::Dial:
        ZTranslateTabletEvent::OnRotate(*this, r.dial, r.value);
        return;
    case emReportKind::Absolute:
        Parse_FF(r, report, length);
        return;
    }
}

void ZTabletObj::Parse_00()
{
    ReleasePenKey();
    ZTranslateTabletEvent::OnPenLeavesTablet(*this);
}

void ZTabletObj::Parse_80_81(const sTabletReport& r)
{
    sPtFromTablet pt = r.pt;
    if (r.type == 0x80 && pt.x == 0 && pt.y == 0 && pt.tiltX == 0 && pt.tiltY == 0)
        return;
    ReleasePenKey();
    ZTranslateTabletEvent::OnMove(*this, pt);
}

void ZTabletObj::Parse_82_83_84_85(const sTabletReport& r)
{
    const int button = PenButtonOfType(r.type);
    if (m_nCurPenKey == button) {
        sPtFromTablet pt = r.pt;
        ZTranslateTabletEvent::OnMove(*this, pt);
        return;
    }
    ReleasePenKey();
    ZTranslateTabletEvent::OnPenKeyDown(*this, m_nPenID, button, KeyOpt_Down);
    m_nCurPenKey = button;
}

void ZTabletObj::Parse_88_89(const sTabletReport& r)
{
    sPtFromTablet pt = r.pt;
    if (AllZero(pt))
        return;
    if (m_nCurPenKey == 3) {
        ZTranslateTabletEvent::OnMove(*this, pt);
        return;
    }
    ReleasePenKey();
    if (pt.pressure != 0)
        return;
    ZTranslateTabletEvent::OnPenKeyDown(*this, r.penId, 3, KeyOpt_Down);
    m_nCurPenKey = 3;
    m_nPenID = r.penId;
}

void ZTabletObj::Parse_A0_A1(const sTabletReport& r)
{
    sPtFromTablet pt = r.pt;
    const int pen = r.penId;
    const int key = ZDevLayout::GetEraserKeyIndex(pen);
    sParseState& ps = m_parse;
    auto lookUp = [&] {
        ps.eraserFunc = sEKInfo();
        return ZTranslateTabletEvent::GetPenKeyInfo(*this, pen, key, ps.eraserFunc);
    };
    if (r.type == 0xA1 && ps.prevEraserType == 0xA0) {
        // First contact.
        if (lookUp() && !IsEraserTool(ps.eraserFunc) && !IsPlainMouse(ps.eraserFunc))
            ZTranslateTabletEvent::DoKeyEvent(*this, ps.eraserFunc, KeyOpt_Down, Slot_PenKey);
        m_nCurPenKey = key;
        m_nPenID = pen;
    } else if (r.type == 0xA0 && ps.prevEraserType == 0xA1) {
        // Lifted.
        ReleasePenKey();
        m_bEraserToolOn = false;
    } else if (r.type == 0xA0) {
        // Hovering: the eraser tool goes on once; this report moves nothing.
        lookUp();
        if (!m_bEraserToolOn && (key != m_nCurPenKey || pen != m_nPenID) && IsEraserTool(ps.eraserFunc)) {
            ZTranslateTabletEvent::DoKeyEvent(*this, ps.eraserFunc, KeyOpt_Down, Slot_PenKey);
            m_nCurPenKey = key;
            m_nPenID = pen;
            m_bEraserToolOn = true;
            ps.prevEraserType = r.type;
            return;
        }
    }
    // An eraser with a function of its own performs it instead of drawing.
    if (r.type == 0xA1 && !IsEraserTool(ps.eraserFunc) && !IsPlainMouse(ps.eraserFunc))
        pt.pressure = 0;
    ZTranslateTabletEvent::OnMove(*this, pt);
    ps.prevEraserType = r.type;
}

void ZTabletObj::Parse_E0(uint32_t bits)
{
    if (bits == 0) {
        ReleaseHKey();
        return;
    }
    const int k = KeyDownIndex(bits);
    const QString name = GetName().toUpper();
    if (k >= 3 && k <= 6 && name == QLatin1String("09CUS_V65C")) {
        // Keys 3 to 6 are the two directions of two dials.
        const int dial = (k == 5 || k == 6) ? 1 : 0;
        const int key = (k == 4 || k == 6) ? 1 : 0;
        if (!ZEKConfig::IsEnableKey(name, ZEKConfig::MKeys))
            return;
        const QString app = GetAppPathOfForegroundWindow();
        const int group = ZEKConfig::GetMKeyGroupNum(name, app, dial);
        sEKInfo e;
        if (ZEKConfig::GetMKeyInfo(name, app, dial, group, key, e))
            ZTranslateTabletEvent::DoKeyEvent(*this, e, KeyOpt_Click, Slot_HKey);
        return;
    }
    PressHKey(k);
}

void ZTabletObj::PressHKey(int k)
{
    if (k != m_nCurHKey)
        ReleaseHKey();
    ZTranslateTabletEvent::OnHKeyDown(*this, k, KeyOpt_Down);
    m_nCurHKey = k;
}

void ZTabletObj::Parse_E0_R79(uint32_t bits)
{
    uint8_t code = 255;
    if (bits == 0)
        ReleaseHKey();
    else
        code = uint8_t(KeyDownIndex(bits));
    sDevKey key;
    if (!ZDevLayout::GetDevKeyByKeyCode(GetName(), code, key))
        return;
    if (key.KeyCode0 != 0 && key.KeyCode1 != 0) {
        ZTranslateTabletEvent::OnRotate(*this, key.KeyNum, code == key.KeyCode1 ? 1 : 0);
        return;
    }
    PressHKey(key.KeyNum);
}

void ZTabletObj::Parse_E2(uint32_t bits)
{
    if (bits)
        ZTranslateTabletEvent::OnTouchHKey(*this, bits);
    else
        ZTranslateTabletEvent::OnTouchHKeyUp(*this);
}

void ZTabletObj::Parse_E4(const sTabletReport& r)
{
    sParseState& ps = m_parse;
    const int number = r.partNumber;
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
    const uint64_t mask = ps.combParts[0];
    ps.combCount = 0;   // the next message starts with its own first part
    if (mask != 0) {
        if (m_nCombKeyMask != 0 && m_nCombKeyMask != mask)
            ReleaseCombKey();
        ZTranslateTabletEvent::OnCombKeyDown(*this, mask, KeyOpt_Down);
        m_nCombKeyMask = mask;
    } else {
        ReleaseCombKey();
    }
}

void ZTabletObj::ReleaseCombKey()
{
    m_nCombKeyMask = 0;
    // The combination pressed is released, whatever its keys mean by now.
    if (m_bCombKeyHeld) {
        const sEKInfo held = m_CombKeyDownInfo;
        ZTranslateTabletEvent::DoKeyEvent(*this, held, KeyOpt_Up, Slot_CombKey);
    }
}

void ZTabletObj::Parse_FF(const sTabletReport& r, const quint8* report, int length)
{
    const sTabletBaiseInfo& info = m_DevItem.info;
    sPtFromTablet pt;
    pt.pressure = r.contact ? info.nMaxP : 0;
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
    if (pt.x == 0 && pt.y == 0 && pt.pressure == 0)
        return;
    ReleasePenKey();
    ZTranslateTabletEvent::OnMove(*this, pt);
}

void ZTabletObj::Parse_R73_E0(const quint8* report)
{
    sParseState& ps = m_parse;
    const int n = sKeyStatu_R73::CountOfKeyDown(report);
    if (n == 0) {
        ReleaseHKey();
        ps.prevR73Count = 0;
        return;
    }
    if (n == 1) {
        const int k = sKeyStatu_R73::KeyIndexOfFirstDown(report);
        if (m_nCurHKey != k || ps.prevR73Count != 1)
            ReleaseHKey();
        ZTranslateTabletEvent::OnHKeyDown(*this, k, KeyOpt_Down);
        m_nCurHKey = k;
        ps.prevR73Count = 1;
        return;
    }
    // A chord: clicked for every report while it is held.
    if (ps.prevR73Count != n)
        ReleaseHKey();
    std::vector<int> keys;
    sKeyStatu_R73::KeyIndexOfDown(report, keys);
    ZTranslateTabletEvent::OnHKeyDown(*this, keys, KeyOpt_Click);
    m_nCurHKey = -1;
    ps.prevR73Count = n;
}

} // namespace Drv
