// Points HOME and the XDG folders of a test program (and the processes it
// starts) at the build's test home, so tests never touch the user's own
// files; the runtime folder is private to the user, as Qt expects.
#pragma once

namespace TestHelper {

// Call first thing in main.
void UseTestHome();

} // namespace TestHelper
