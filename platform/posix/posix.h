// What every backend on a POSIX system shares: the quit signals turned into
// a pipe a wait can watch, the wait itself, and the clock of MSG.time. The
// process's entry point (entry.cpp) is here too.
#pragma once

// SIGINT and SIGTERM, where the program was started with them at their
// defaults, no longer end it on the spot: they write to a pipe instead, and
// the backend hands them to the core (coreQuitSignal), which closes the
// program's window as its close box would. One the program was started with
// ignored stays ignored.
void takeOverQuitSignals(void);
// A quit signal has come and not yet been taken; clears it.
int takeQuitSignal(void);
// A quit signal waits to be taken.
int quitSignalPending(void);
// After a quit signal closed the program cleanly, ends the process as that
// signal itself would have: a shell sees 128 + its number (130 for SIGINT,
// 143 for SIGTERM), a service manager a stop by that signal. Returns when
// no quit signal came.
void exitIfQuitSignalled(void);

// Blocks until `fd` can be read, a quit signal comes, or `timeoutMs` passes
// (-1: no limit). 1 when `fd` can be read or a signal waits, 0 on the time
// limit, -1 when the wait itself failed.
int waitForInput(int fd, int timeoutMs);
