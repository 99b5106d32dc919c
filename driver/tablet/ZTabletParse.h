// Reports of one tablet into translator calls, and which function is held
// down and when it is released. Runs on the tablet's read thread (and on
// the closing thread once that has ended); owns what is kept between reports.
#pragma once

#include "driver/records/sEKInfo.h"
#include "driver/tablet/TabletReport.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace Drv {

class ZTranslateContext;

// What parsing keeps between the reports of one tablet.
struct sParseState {
    static constexpr int kMaxCombParts = 128;
    int prevEraserType = 0xFF;         // type of the previous eraser report
    sEKInfo eraserFunc;                // the eraser function last looked up
    int prevR73Count = 0;              // keys down in the previous R73 report
    uint64_t combParts[kMaxCombParts] = {};
    int combCount = 0;                 // parts kept; 0 while no first part came
    int curHKey = -1;                  // the express key held
    int curPenKey = -1;                // the pen button held
    uint64_t combKeyMask = 0;          // the key-pad combination held
    bool eraserToolOn = false;
};

class ZTabletParser {
public:
    explicit ZTabletParser(ZTranslateContext& ctx);
    ZTabletParser(const ZTabletParser&) = delete;
    ZTabletParser& operator=(const ZTabletParser&) = delete;

    // The key pad "V65D" has its own selection.
    void OnReport(const quint8* report, int length);
    void Parse(const quint8* report, int length);
    void Parse_R73(const quint8* report, int length);
    void Parse_R73_E0(const quint8* report);
    // A report of one type (the touch value, the strip, a dial step) as
    // Parse takes it; reports of other types are left alone.
    void Parse_E1(const quint8* report, int length);
    void Parse_F0(const quint8* report, int length);
    void Parse_F1(const quint8* report, int length);
    // The wheel of a report, whatever its type.
    void Parse_E8(const quint8* report, int length);
    // Announces the pen of a pen report when it is another than before.
    void CheckPenIsChanged(int pen);

    void ReleaseHKey();
    bool ReleasePenKey();
    void ReleaseCombKey();
    uint64_t CombKeyMask() const { return m_state.combKeyMask; }

private:
    void ParseOfType(quint8 type, const quint8* report, int length);
    void Parse_00();
    void Parse_80_81(const sTabletReport& r);
    void Parse_82_83_84_85(const sTabletReport& r);
    void Parse_88_89(const sTabletReport& r);
    void Parse_A0_A1(const sTabletReport& r);
    void Parse_E0(uint32_t bits);
    void Parse_E0_R79(uint32_t bits);
    void Parse_E2(uint32_t bits);
    void Parse_E4(const sTabletReport& r);
    void Parse_FF(const sTabletReport& r, const quint8* report, int length);
    void PressHKey(int k);

    ZTranslateContext& m_ctx;
    const bool m_bKeyPadR73;           // "V65D"
    const bool m_bKeyPadR79;           // "PELLAN" "V604"
    const bool m_bTwoDials;            // "09CUS_V65C": keys 3 to 6 are dial directions
    sParseState m_state;
};

} // namespace Drv
