// MessageBoxA as SDL's modal message box: one OK button that both Return and
// Escape press. SDL draws it itself, so it works before any window exists.
#include <cstdio>

#include "platform/sdl/internal.h"

namespace {

const UINT iconMask = 0x000000F0;
const UINT iconWarning = 0x00000030;

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    SDL_MessageBoxButtonData ok = {};
    ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    ok.buttonid = IDOK;
    ok.text = "OK";

    SDL_MessageBoxData box = {};
    UINT icon = type & iconMask;
    box.flags = icon == MB_ICONERROR    ? SDL_MESSAGEBOX_ERROR
                : icon == iconWarning ? SDL_MESSAGEBOX_WARNING
                                      : SDL_MESSAGEBOX_INFORMATION;
    WindowRecord* window = findWindow(owner);
    box.window = window != nullptr ? window->sdlWindow : nullptr;
    // Win32 captions a box without a caption "Error".
    box.title = caption != nullptr ? caption : "Error";
    box.message = text != nullptr ? text : "";
    box.numbuttons = 1;
    box.buttons = &ok;

    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "cannot show the message box \"%s\": %s\n", box.title, SDL_GetError());
        return 0;
    }
    return IDOK;
}
