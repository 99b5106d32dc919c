// Defaults for the sanitizers of test programs: allocations that Qt and the
// system libraries keep until process exit are not our leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Gui\n"
           "leak:libQt5Core\n"
           "leak:libQt5Widgets\n"
           "leak:libqoffscreen\n"
           "leak:libfontconfig\n"
           "leak:libglib\n"
           "leak:libcrypto\n"
           "leak:libssl\n";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
