#include "driver/translate/ZTranslateTabletEvent.h"

#include "driver/tablet/ZTabletObj.h"

namespace Drv {

void ZTranslateTabletEvent::DoKeyEvent(ZTabletObj& tablet, const sEKInfo& info, emKeyOpt opt, bool penKey)
{
    // Key functions are not performed yet; the tablet keeps its record of
    // what is held so that release stays balanced.
    tablet.RecordKeyEvent(info, opt, penKey);
}

} // namespace Drv
