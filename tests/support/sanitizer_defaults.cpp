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

// The leak checker's record of a thread's dynamic TLS, kept by intercepting
// __tls_get_addr, sometimes holds a nonsense range for a library a Qt plugin
// loads at run time (libjpeg, through the JPEG image plugin), and the
// checker's tracer then crashes at exit reading it ("Tracer caught signal
// 11"), failing a run that leaked nothing, about every other time for some
// printouts. Without the interception the libraries loaded at start still
// have their TLS scanned (it lies in the static TLS block); only a plugin's
// dynamic TLS goes unscanned, and none keeps heap memory there.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
