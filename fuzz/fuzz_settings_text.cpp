// libFuzzer target: two texts of the settings file, every reader that takes
// only part of the later one against its whole read (see FuzzSettingsText.h).
#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzSettingsText.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QCoreApplication* app = MakeFuzzApplication();
    (void)app;
    std::string why;
    if (!SettingsTextFuzz::RunOne(data, size, why)) {
        std::fprintf(stderr, "fuzz: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
