// The entry point of the unit tests of the Windows build, in place of
// gtest_main's.
//
// GoogleTest on Windows keeps its per-thread values (SCOPED_TRACE's stack,
// the failure reporter) with a watcher thread per thread that has any, which
// it starts the first time one is made. Left to itself that happens inside a
// test, and a test that ends right after exits the process while the watcher
// is still starting; Wine 8 then takes the whole process down with SIGSEGV
// as it ends that thread, after every test has passed. So the main thread's
// watcher is started here, before any test, and the tests begin once it runs.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

namespace {

// Threads of this process that have begun to run: the loader calls the TLS
// callback below in every new thread, once the thread is set up and before
// its start routine.
volatile LONG startedThreads = 0;

void NTAPI noteThreadStart(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) {
        InterlockedIncrement(&startedThreads);
    }
}

// The threads of this process besides the calling one, started or not.
LONG otherThreads() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    LONG count = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != GetCurrentThreadId()) {
            count++;
        }
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

// In the CRT's list of TLS callbacks, which runs from .CRT$XLA to .CRT$XLZ.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK threadStartCallback = noteThreadStart;

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The main thread's first per-thread value, and with it its watcher.
    { SCOPED_TRACE("start-up"); }
    while (startedThreads < otherThreads()) {
        Sleep(1);
    }
    return RUN_ALL_TESTS();
}
