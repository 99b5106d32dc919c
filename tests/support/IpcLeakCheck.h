// Gives a test program (and the processes it starts) a temporary folder of
// its own, where the key files of shared-memory segments and semaphores lie.
// Whatever of them is left when the program ends was leaked by a test: the
// check removes the objects and the folder, names them and fails the program.
#pragma once

namespace TestHelper {

// Call first thing in main, before any object that can create such keys.
void CheckIpcLeaksAtExit();

} // namespace TestHelper
