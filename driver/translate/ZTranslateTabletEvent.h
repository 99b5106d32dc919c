// Translation of tablet input into functions and system events.
#pragma once

#include "driver/records/sEKInfo.h"

namespace Drv {

class ZTabletObj;

class ZTranslateTabletEvent {
public:
    ZTranslateTabletEvent() = delete;
    // Performs a key function as an express key (`penKey` false) or a pen key.
    static void DoKeyEvent(ZTabletObj& tablet, const sEKInfo& info, emKeyOpt opt, bool penKey);
};

} // namespace Drv
