// Puts the process-wide state of the libraries back as a fresh process has
// it, so the tests of one program pass in any order within one process.
// Every test program runs it before and after each test.
#pragma once

namespace TestHelper {

void ResetProcessState();

} // namespace TestHelper
