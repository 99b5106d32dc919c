// libFuzzer target: arbitrary texts of the files the programs rewrite
// through the one reader and every save (see FuzzUserFiles.h).
#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzUserFiles.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QCoreApplication* app = MakeFuzzApplication();
    (void)app;
    std::string why;
    if (!UserFilesFuzz::RunOne(data, size, why)) {
        std::fprintf(stderr, "fuzz: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
