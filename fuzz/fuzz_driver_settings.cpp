// libFuzzer target: arbitrary settings files through the driver's load and
// a few reports of every kind of device (see FuzzDriverSettings.h).
#include "fuzz/FuzzDriverSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string why;
    if (!SettingsFuzz::RunOne(data, size, why)) {
        std::fprintf(stderr, "fuzz: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
