// Keys through TranslateMessage, as the viewer's loop takes them: which
// WM_CHAR (or WM_SYSCHAR) each key or combination gives, and none where
// Win32 gives none. The runner types one key or combination per phase;
// in the last phase it holds `f` down, and the repeats are summed up
// rather than logged one by one, as their number depends on timing.
#include "tests/conformance/conformance.h"

namespace {

const int heldPhase = 14;
int phase = 0;
int heldDowns = 0;
int heldRepeats = 0;
int heldCharacters = 0;
int heldOthers = 0;

void startPhase(int next) {
    if (phase == heldPhase) {
        logRow("held f: repeated %d, only the first key-down not marked down before %d, "
               "one WM_CHAR 0x66 for each key-down %d, other characters %d",
               heldDowns > 1 ? 1 : 0, heldDowns > 0 && heldRepeats == heldDowns - 1 ? 1 : 0,
               heldCharacters == heldDowns ? 1 : 0, heldOthers);
        logMessages(1);
    }
    phase = next;
    if (phase == heldPhase) {
        logMessages(0);
    }
}

LRESULT keyHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (phase == heldPhase) {
        if (message == WM_KEYDOWN && wParam == 'F') {
            ++heldDowns;
            heldRepeats += ((DWORD)lParam & (1u << 30)) != 0 ? 1 : 0;
        } else if (message == WM_CHAR) {
            ++(wParam == 'f' ? heldCharacters : heldOthers);
        }
    }
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logMessages(0);
    logKeys(1);
    caseHandler = keyHandler;
    phaseStarted = startPhase;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    showCaseWindow(hwnd, showCommand);
    return runMessageLoop();
}
