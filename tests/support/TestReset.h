// Puts the process-wide state of the libraries back as a fresh process has
// it, so the tests of one program pass in any order within one process.
// Every test program runs it before and after each test.
#pragma once

namespace TestHelper {

void ResetProcessState();

// Runs the deletions deleteLater left until none is left. A container being
// deleted hands its children to deleteLater in turn, and a call runs only
// the deletions asked for before it: one level of the tree per call.
void DeleteDeferred();

} // namespace TestHelper
