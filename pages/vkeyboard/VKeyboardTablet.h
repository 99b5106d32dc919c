// The tablet whose virtual keyboards the pages show.
#pragma once

#include "model/DevInterface.h"
#include "settings/records/sTabletInfo.h"

#include <QString>

namespace VKeyboardTablet {

// The current tablet's model code, which its virtual keyboards are stored under.
inline QString RDCode() { return DevInterface::GetCurTabletInfo().sDevType; }

} // namespace VKeyboardTablet
