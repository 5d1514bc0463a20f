// The null display's side of the message box: box windows without a
// screen, a face whose every character has the same advance, and the keys
// and clicks a program feeds while a box is up. The core lays the box out,
// draws it and runs its loop; the drawing lands nowhere, but is logged, with
// the box window's name and the text drawn.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/null/null_internal.h"

struct BoxWindow {
    BoxWindow* parent;
    std::string name;
    int x;
    int y;
    int width;
    int height;
    int shown;
};

struct BoxFont {
    double pixels;
    int bold;
};

namespace {

std::vector<BoxWindow*>& boxWindows = *new std::vector<BoxWindow*>;
BoxWindow* focusedBox = nullptr;

BoxWindow* boxNamed(const std::string& name) {
    for (BoxWindow* window : boxWindows) {
        if (window->name == name && (window->parent == nullptr ? window->shown : window->parent->shown) != 0) {
            return window;
        }
    }
    return nullptr;
}

int isBox(BoxWindow* window) { return std::find(boxWindows.begin(), boxWindows.end(), window) != boxWindows.end(); }

// Feeds a report for a box window that may be gone when it is handed over.
void feedForBox(BoxWindow* window, const char* name, std::function<void(BoxWindow*)> report) {
    feedEvent([window, name, report] {
        if (isBox(window) != 0) {
            observeSeam(name, nullptr);
            report(window);
        }
    });
}

}  // namespace

int nullBoxShown(void) { return focusedBox != nullptr ? 1 : 0; }

int nullClickBox(const std::string& name) {
    BoxWindow* window = boxNamed(name);
    if (window == nullptr) {
        return 0;
    }
    int x = window->width / 2;
    int y = window->height / 2;
    feedForBox(window, "coreBoxButton", [x, y](BoxWindow* w) { coreBoxButton(w, 1, x, y); });
    feedForBox(window, "coreBoxButton", [x, y](BoxWindow* w) { coreBoxButton(w, 0, x, y); });
    return 1;
}

int boxKeyDown(WPARAM virtualKey) {
    if (focusedBox == nullptr) {
        return 0;
    }
    feedForBox(focusedBox, "coreBoxKey", [virtualKey](BoxWindow* w) { coreBoxKey(w, virtualKey); });
    return 1;
}

void forgetBoxes(void) {
    for (BoxWindow* window : boxWindows) {
        delete window;
    }
    boxWindows.clear();
    focusedBox = nullptr;
}

// ---- the seam ----

double backendTextDpi(void) {
    observeSeam("backendTextDpi", nullptr);
    return 96.0;
}

BoxFont* backendOpenFont(double pixels, int bold, std::string*) {
    observeSeam("backendOpenFont", nullptr);
    return new BoxFont{pixels, bold};
}

void backendCloseFont(BoxFont* font) {
    observeSeam("backendCloseFont", nullptr);
    delete font;
}

void backendFontMetrics(BoxFont* font, int* ascent, int* descent) {
    observeSeam("backendFontMetrics", nullptr);
    *ascent = (int)(font->pixels * 0.8 + 0.5);
    *descent = (int)(font->pixels * 0.2 + 0.5);
}

// Every character half the face's height wide.
int backendTextWidth(BoxFont* font, const std::string& text) {
    observeSeamText("backendTextWidth", text);
    return (int)(text.size() * (font->pixels / 2.0) + 0.5);
}

BoxWindow* backendCreateBoxWindow(BoxWindow* parent, int x, int y, int width, int height, const std::string& name,
                                  BoxColour, WindowRecord*, std::string* why) {
    observeSeamText("backendCreateBoxWindow", name);
    if (displayFailures().createWindow != 0) {
        *why = "the display makes no more windows";
        return nullptr;
    }
    BoxWindow* window = new BoxWindow{parent, name, x, y, width, height, 0};
    boxWindows.push_back(window);
    return window;
}

void backendDestroyBoxWindow(BoxWindow* window) {
    observeSeamText("backendDestroyBoxWindow", window->name);
    std::vector<BoxWindow*> going;
    for (BoxWindow* w : boxWindows) {
        if (w == window || w->parent == window) {
            going.push_back(w);
        }
    }
    for (BoxWindow* w : going) {
        if (focusedBox == w) {
            focusedBox = nullptr;
        }
        boxWindows.erase(std::find(boxWindows.begin(), boxWindows.end(), w));
        delete w;
    }
}

int backendBoxFrame(BoxWindow* window, FrameExtents* frame) {
    observeSeamText("backendBoxFrame", window->name);
    return windowManagerFrame(frame);
}

void backendShowBoxWindow(BoxWindow* window, int x, int y, int width, int height) {
    observeSeamText("backendShowBoxWindow", window->name);
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->shown = 1;
    focusedBox = window;
    // Shown, it is exposed, its children with it.
    for (BoxWindow* w : boxWindows) {
        if (w == window || w->parent == window) {
            feedForBox(w, "coreBoxExposed", [](BoxWindow* exposed) { coreBoxExposed(exposed); });
        }
    }
}

void backendFillRectangle(BoxWindow* window, int, int, int, int, BoxColour) {
    observeSeamText("backendFillRectangle", window->name);
}

void backendFillDisc(BoxWindow* window, int, int, int, BoxColour) {
    observeSeamText("backendFillDisc", window->name);
}

void backendDrawLine(BoxWindow* window, int, int, int, int, int, BoxColour) {
    observeSeamText("backendDrawLine", window->name);
}

void backendDrawText(BoxWindow* window, BoxFont*, int, int, const std::string& text, BoxColour) {
    observeSeamText("backendDrawText", window->name + ": " + text);
}
