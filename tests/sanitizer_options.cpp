// Options of the sanitizer runs, compiled into every program of a sanitized
// build so that each run (test discovery included) gets them without an
// environment.

extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

// Only real leaks are reported: nothing about the suppressions on stderr.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Mesa's drivers and the GL and EGL loaders keep allocations for the
// process's life; so does fontconfig, which the message box's Xft starts,
// and it drops a piece of its configuration while parsing it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libEGL.so\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libGLdispatch\n"
           "leak:swrast_dri\n"
           "leak:libdrm\n"
           "leak:libfontconfig\n";
}
