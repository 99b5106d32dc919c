// The window's thread of every test here never works on the settings file.
#include "tests/support/WindowThread.h"

namespace {
const bool g_kept = TestHelper::KeepWindowThreadOffTheSettingsFile();
}
