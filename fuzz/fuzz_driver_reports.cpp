// libFuzzer target: arbitrary report streams into the driver's parser and
// translator (see FuzzDriverReports.h for the input format).
#include "fuzz/FuzzDriverReports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string why;
    if (!ReportFuzz::RunOne(data, size, why)) {
        std::fprintf(stderr, "fuzz: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
