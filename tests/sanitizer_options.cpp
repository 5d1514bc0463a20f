// Options of the sanitizer runs, compiled into the test programs so every run
// (test discovery included) gets them without an environment.

extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

// Mesa's drivers and the EGL loader keep allocations for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libGLdispatch\n"
           "leak:libEGL.so\n"
           "leak:swrast_dri\n"
           "leak:libdrm\n";
}
