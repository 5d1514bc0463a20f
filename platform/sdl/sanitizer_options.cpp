// Options of sanitizer runs of the programs built on this layer: what Mesa's
// drivers and SDL's D-Bus connection keep until the process ends is no leak.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

// Only real leaks are reported: nothing about the suppressions on stderr.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libGLdispatch\n"
           "leak:libGLX_mesa\n"
           "leak:swrast_dri\n"
           "leak:libdrm\n"
           "leak:libdbus\n";
}
