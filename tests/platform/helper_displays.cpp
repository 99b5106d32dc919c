/*
 * Prints one line per active display: its id, position, size and name, separated by blanks.
 */
#include "platform/PlatformDisplays.h"

#include "tests/support/TestHelper.h"

PELLAN_HELPER_COMMAND(print_displays)
{
    for (const Platform::DisplayDesc& d : Platform::Displays::Active())
        TestHelper::Say(QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(d.id).arg(d.x).arg(d.y).arg(d.width).arg(d.height).arg(d.name));
    return 0;
}
