// Dead keys through TranslateMessage, on a German layout: the characters
// the dead acute gives, in turn, before a key it does not combine with
// (`f`), before Space, before itself and before `e`; and after each, in a
// phase of its own, the `f` that must still come. Only the characters are
// logged: a dead key's virtual key depends on the layout tables of each
// system.
//
// Win32's TranslateMessage gives WM_DEADCHAR with the accent for the dead
// key, then for the next key either the character the two make, or, where
// they make none, the accent and the key's own character, two WM_CHAR
// (ToUnicode returns 2 then). Wine's X11 driver leaves dead keys to X's
// input method: no WM_DEADCHAR, a composition as one WM_CHAR, and nothing
// at all for a key that does not combine, which the input method swallows.
// Those phases are a known difference; the `f` after each is compared as
// it is.
#include "tests/conformance/conformance.h"

namespace {

// Phases 1, 3, 5 and 7 type the dead key and the key after it.
void startPhase(int phase) {
    if (phase % 2 == 1 && phase < 9) {
        beginDifference("wine-no-dead-keys");
    }
}

LRESULT deadKeyHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        return paintNothing(hwnd);
    }
    return defaultCaseHandler(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    openLog();
    logMessages(0);
    logMessage(WM_CHAR, 1);
    logMessage(WM_DEADCHAR, 1);
    caseHandler = deadKeyHandler;
    phaseStarted = startPhase;
    HWND hwnd = createCaseWindow(instance, 0, 0, 400, 400);
    showCaseWindow(hwnd, showCommand);
    return runMessageLoop();
}
