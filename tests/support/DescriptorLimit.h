// Opens of files past the next `spare` free descriptors fail while it lives,
// as in a program out of file descriptors: the kernel refuses them (the
// descriptor limit of this process and of the programs it starts meanwhile).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TestHelper {

class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare)
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        // The lowest free descriptor: the next open takes it.
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowest >= 0)
            ::close(lowest);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(lowest < 0 ? 0 : lowest) + rlim_t(spare);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_old{};
};

} // namespace TestHelper
