// The notices of the user's files told while this object lives; the
// listener goes with it, also when a test ends early.
#pragma once

#include "common/files/ZFileNotice.h"

#include <vector>

namespace TestHelper {

struct NoticeCapture {
    NoticeCapture()
    {
        ZFileNotice::Reset();
        ZFileNotice::Listen([this](const sFileNotice& n) { told.push_back(n); });
    }
    ~NoticeCapture()
    {
        ZFileNotice::Listen(nullptr);
        ZFileNotice::Reset();
    }
    NoticeCapture(const NoticeCapture&) = delete;
    NoticeCapture& operator=(const NoticeCapture&) = delete;
    std::vector<sFileNotice> told;
};

} // namespace TestHelper
