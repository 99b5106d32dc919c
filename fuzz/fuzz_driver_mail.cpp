// libFuzzer target: arbitrary mailbox contents into the driver's mail
// endpoint (see FuzzDriverMail.h for the input format).
#include "fuzz/FuzzDriverMail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MailFuzz::World world;
    std::string why;
    if (!MailFuzz::RunOne(world, data, size, why)) {
        std::fprintf(stderr, "fuzz: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
