// Sanitizer settings compiled into every test and fuzz-replay program, so they
// hold however the program is started (CTest, a debugger, by hand).
//
// The suppressions name system libraries only: font caches of fontconfig and
// one-time allocations of Qt's platform plugins live until the process ends
// and are not ours to free. Never list project code here.

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Core.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libdbus-1.so\n";
}

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
