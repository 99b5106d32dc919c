// The tablet the driver benchmarks use: our CUS31_V633 as the driver
// describes it.
#pragma once

#include "driver/dev/sDevItem.h"

inline sDevItem BenchTabletItem()
{
    sDevItem item;
    item.info.strCustomerCode = "CUS31";
    item.info.strRDCode = "V633";
    item.info.nMaxX = 50800;
    item.info.nMaxY = 31750;
    item.info.nMaxP = 16383;
    return item;
}
