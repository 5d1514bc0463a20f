// The quit signals and the wait that watches for them beside a window
// system's connection.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "platform/posix/posix.h"

namespace {

// The handler writes to this pipe, which every wait watches.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t quitSignalled = 0;
volatile sig_atomic_t quitSignalNumber = 0;  // the last that came; kept once taken

void onQuitSignal(int number) {
    quitSignalled = 1;
    quitSignalNumber = number;
    int saved = errno;
    ssize_t written = write(signalPipe[1], "", 1);
    (void)written;
    errno = saved;
}

}  // namespace

void takeOverQuitSignals(void) {
    if (signalPipe[0] >= 0) {
        return;
    }
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous = {};
        if (sigaction(signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
            previous.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int takeQuitSignal(void) {
    if (quitSignalled == 0) {
        return 0;
    }
    quitSignalled = 0;
    char drained[64];
    while (signalPipe[0] >= 0 && read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    return 1;
}

int quitSignalPending(void) { return quitSignalled != 0 ? 1 : 0; }

void exitIfQuitSignalled(void) {
    int number = quitSignalNumber;
    if (number == 0) {
        return;
    }
    std::fflush(nullptr);
    std::signal(number, SIG_DFL);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, number);
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);
    raise(number);
    _exit(128 + number);
}

int waitForInput(int fd, int timeoutMs) {
    if (quitSignalled != 0) {
        return 1;
    }
    pollfd waits[2] = {{fd, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    int ready = poll(waits, signalPipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0) {
        // A signal of ours interrupts the wait as its pipe would end it.
        return errno == EINTR ? 1 : -1;
    }
    return ready > 0 ? 1 : 0;
}
