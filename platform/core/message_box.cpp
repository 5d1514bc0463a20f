// MessageBoxA: a small modal box of our own, laid out, drawn and run here,
// on native windows, faces and events the backend gives: the caption, the
// text, the error icon where MB_ICONERROR asks for it, and one OK button,
// pressed by Return (either Enter key), Escape, Space, a click or the window
// manager's close. Its whole window, frame included, is centred on the
// primary monitor, as a box without an owner is, and kept on the screen.
//
// Its text is in a proportional sans face at the size of Win32's message
// font (9 points) at the screen's resolution for text. Every other measure
// of the box is Win32's at 96 dpi scaled by the same factor, as Win32 scales
// the box of a program that declares no DPI awareness.
//
// While it is up, nothing else of the program runs: no message is taken
// from the queue, and what comes for the program's windows waits there.
//
// SIGINT and SIGTERM close the program's window while it runs. During a box
// they take the box down. With no window yet there is nothing left to close,
// so the program ends as closing its window would end it, with status 0;
// otherwise the close waits in the queue for when the box is gone.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace {

// Pixels of the Win32 box at 96 dots per inch; the box scales them all.
const int margin96 = 12;
const int iconSize96 = 32;
const int iconInset96 = 10;  // of the icon's cross
const int iconStroke96 = 3;
const int buttonWidth96 = 75;
const int buttonHeight96 = 23;
const int buttonBorder96 = 1;
const int minimumWidth96 = 120;
// Win32's message font: 9 points, 12 pixels at 96 dpi.
const double fontPixels96 = 12.0;
// Beside its caption a window manager puts its buttons (an icon, iconify,
// maximize, close) and some padding; the box is wide enough for both, so the
// caption is not cut.
const int captionRoom96 = 112;
const double defaultDpi = 96.0;

const WPARAM vkSpace = 0x20;

const BoxColour faceColour = {0xF0, 0xF0, 0xF0};
const BoxColour textColour = {0x00, 0x00, 0x00};
const BoxColour buttonColour = {0xE1, 0xE1, 0xE1};
const BoxColour buttonBorderColour = {0x00, 0x78, 0xD7};  // the default button's
const BoxColour errorColour = {0xE8, 0x11, 0x23};        // the error icon's disc
const BoxColour errorMarkColour = {0xFF, 0xFF, 0xFF};    // and its cross

const char buttonLabel[] = "OK";

// The box's measures at the screen's resolution.
struct Measures {
    int margin;
    int iconSize;
    int iconInset;
    int iconStroke;
    int buttonWidth;
    int buttonHeight;
    int buttonBorder;
    int minimumWidth;
    int captionRoom;
    double fontPixels;
};

struct Box {
    BoxWindow* window;
    BoxWindow* button;
    Measures measures;
    BoxFont* font;
    BoxFont* captionFont;  // Win32 captions in bold; only measured, the window manager draws the caption
    int ascent;
    int lineHeight;
    std::vector<std::string> text;   // the lines of the text as given
    std::vector<std::string> lines;  // as shown
    int errorIcon;
    int width;
    int height;
    int contentHeight;
    int held;     // the button was pressed and not yet released
    int pressed;  // held, with the pointer on the button
    int dismissed;
    int signalled;  // a quit signal took it down
};

// The box that is up, the one the backend's reports are about.
Box* shown = nullptr;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    // A text that ends in a line feed has no further line.
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

int scaled(int pixels96, double dpi) { return std::max(1, (int)std::lround(pixels96 * dpi / defaultDpi)); }

Measures measuresAt(double dpi) {
    if (!std::isfinite(dpi) || dpi <= 0.0) {
        dpi = defaultDpi;
    }
    Measures m;
    m.margin = scaled(margin96, dpi);
    m.iconSize = scaled(iconSize96, dpi);
    m.iconInset = scaled(iconInset96, dpi);
    m.iconStroke = scaled(iconStroke96, dpi);
    m.buttonWidth = scaled(buttonWidth96, dpi);
    m.buttonHeight = scaled(buttonHeight96, dpi);
    m.buttonBorder = scaled(buttonBorder96, dpi);
    m.minimumWidth = scaled(minimumWidth96, dpi);
    m.captionRoom = scaled(captionRoom96, dpi);
    m.fontPixels = fontPixels96 * dpi / defaultDpi;
    return m;
}

// A line wider than `limit` broken at its blanks into lines that fit, as
// Win32 breaks a box's text on a narrow screen; a word wider than the limit
// stays whole. Blanks where a line breaks are dropped.
void wrapLine(const Box& box, const std::string& line, int limit, std::vector<std::string>* lines) {
    if (backendTextWidth(box.font, line) <= limit) {
        lines->push_back(line);
        return;
    }
    auto finish = [lines](std::string text) {
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        if (!text.empty()) {
            lines->push_back(text);
        }
    };
    std::string current;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t blank = line.find(' ', start);
        std::string word = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        std::string joined = current.empty() ? word : current + " " + word;
        if (!current.empty() && !word.empty() && backendTextWidth(box.font, joined) > limit) {
            finish(current);
            current = word;
        } else {
            current = joined;
        }
        if (blank == std::string::npos) {
            break;
        }
        start = blank + 1;
    }
    finish(current);
}

// The box's size, at most `widest` wide where it can be: its text broken
// into lines that fit.
void layOut(Box& box, const std::string& caption, int widest) {
    const Measures& m = box.measures;
    int descent = 0;
    backendFontMetrics(box.font, &box.ascent, &descent);
    box.lineHeight = box.ascent + descent;
    int iconSpace = box.errorIcon != 0 ? m.iconSize + m.margin : 0;
    std::vector<std::string> lines;
    for (const std::string& line : box.text) {
        wrapLine(box, line, widest - 2 * m.margin - iconSpace, &lines);
    }
    box.lines = lines;
    int widestLine = 0;
    for (const std::string& line : box.lines) {
        widestLine = std::max(widestLine, backendTextWidth(box.font, line));
    }
    box.contentHeight = std::max((int)box.lines.size() * box.lineHeight, box.errorIcon != 0 ? m.iconSize : 0);
    int room = std::max({2 * m.margin + iconSpace + widestLine, 2 * m.margin + m.buttonWidth, m.minimumWidth});
    // The caption's room gives way to the screen; the text and button do not.
    box.width = std::max(room, std::min(backendTextWidth(box.captionFont, caption) + m.captionRoom, widest));
    box.height = 3 * m.margin + box.contentHeight + m.buttonHeight;
}

// The whole box at each exposure: smoothed glyphs drawn twice over would
// darken their edges.
void drawBox(Box& box) {
    const Measures& m = box.measures;
    backendFillRectangle(box.window, 0, 0, box.width, box.height, faceColour);
    int contentTop = m.margin;
    int textLeft = m.margin;
    if (box.errorIcon != 0) {
        int top = contentTop + (box.contentHeight - m.iconSize) / 2;
        int left = m.margin, right = m.margin + m.iconSize - m.iconInset, bottom = top + m.iconSize - m.iconInset;
        backendFillDisc(box.window, left, top, m.iconSize, errorColour);
        backendDrawLine(box.window, left + m.iconInset, top + m.iconInset, right, bottom, m.iconStroke,
                        errorMarkColour);
        backendDrawLine(box.window, right, top + m.iconInset, left + m.iconInset, bottom, m.iconStroke,
                        errorMarkColour);
        textLeft += m.iconSize + m.margin;
    }
    int y = contentTop + (box.contentHeight - (int)box.lines.size() * box.lineHeight) / 2 + box.ascent;
    for (const std::string& line : box.lines) {
        backendDrawText(box.window, box.font, textLeft, y, line, textColour);
        y += box.lineHeight;
    }
}

void drawButton(Box& box) {
    const Measures& m = box.measures;
    int w = m.buttonWidth, h = m.buttonHeight;
    backendFillRectangle(box.button, 0, 0, w, h, buttonColour);
    // The border, twice as thick while the button is pressed.
    int border = box.pressed != 0 ? 2 * m.buttonBorder : m.buttonBorder;
    for (int i = 0; i < border && 2 * i < std::min(w, h); ++i) {
        backendFillRectangle(box.button, i, i, w - 2 * i, 1, buttonBorderColour);
        backendFillRectangle(box.button, i, h - 1 - i, w - 2 * i, 1, buttonBorderColour);
        backendFillRectangle(box.button, i, i, 1, h - 2 * i, buttonBorderColour);
        backendFillRectangle(box.button, w - 1 - i, i, 1, h - 2 * i, buttonBorderColour);
    }
    int shift = box.pressed != 0 ? m.buttonBorder : 0;
    int x = (w - backendTextWidth(box.font, buttonLabel)) / 2 + shift;
    int y = (h - box.lineHeight) / 2 + box.ascent + shift;
    backendDrawText(box.button, box.font, x, y, buttonLabel, textColour);
}

// Where the box's whole window goes: centred on the primary monitor, and
// kept on it, its top-left corner (the caption's start) first where it is
// larger than the screen.
int centred(int screen, int outer) { return std::max(0, std::min((screen - outer) / 2, screen - outer)); }

void closeFonts(Box& box) {
    if (box.font != nullptr) {
        backendCloseFont(box.font);
    }
    if (box.captionFont != nullptr) {
        backendCloseFont(box.captionFont);
    }
}

// Shows the box until it is dismissed or a quit signal comes; 0 when it
// cannot be shown, with the reason in `why`.
int runBox(Box& box, const std::string& caption, WindowRecord* owner, std::string* why) {
    box.measures = measuresAt(backendTextDpi());
    box.font = backendOpenFont(box.measures.fontPixels, 0, why);
    box.captionFont = box.font != nullptr ? backendOpenFont(box.measures.fontPixels, 1, why) : nullptr;
    if (box.captionFont == nullptr) {
        closeFonts(box);
        return 0;
    }
    // The frame comes first: the box is as wide as the screen leaves room
    // for inside it.
    int screenWidth = backendScreenWidth();
    int screenHeight = backendScreenHeight();
    layOut(box, caption, INT_MAX);
    box.window = backendCreateBoxWindow(nullptr, 0, 0, box.width, box.height, caption, faceColour, owner, why);
    if (box.window == nullptr) {
        closeFonts(box);
        return 0;
    }
    FrameExtents frame = {};
    if (backendBoxFrame(box.window, &frame) == 0) {
        frame = classicDialogFrame();
    }
    if (box.width + frame.left + frame.right > screenWidth) {
        layOut(box, caption, std::max(1, screenWidth - frame.left - frame.right));
    }
    const Measures& m = box.measures;
    box.button = backendCreateBoxWindow(box.window, (box.width - m.buttonWidth) / 2,
                                        box.height - m.margin - m.buttonHeight, m.buttonWidth, m.buttonHeight,
                                        buttonLabel, buttonColour, nullptr, why);
    if (box.button == nullptr) {
        backendDestroyBoxWindow(box.window);
        closeFonts(box);
        return 0;
    }
    int x = centred(screenWidth, box.width + frame.left + frame.right) + frame.left;
    int y = centred(screenHeight, box.height + frame.top + frame.bottom) + frame.top;

    Box* under = shown;  // a box shown while another is up goes back to it
    shown = &box;
    backendShowBoxWindow(box.window, x, y, box.width, box.height);
    // Only the box's own reports end this loop; everything else the backend
    // hands on waits in the queue.
    for (;;) {
        backendPump();
        if (box.dismissed != 0 || box.signalled != 0 || backendWait() == 0) {
            break;
        }
    }
    shown = under;
    backendDestroyBoxWindow(box.window);
    closeFonts(box);
    return 1;
}

Box* boxOf(BoxWindow* window) {
    return shown != nullptr && window != nullptr && (window == shown->window || window == shown->button) ? shown
                                                                                                           : nullptr;
}

}  // namespace

void coreBoxExposed(BoxWindow* window) {
    if (Box* box = boxOf(window)) {
        if (window == box->button) {
            drawButton(*box);
        } else {
            drawBox(*box);
        }
    }
}

void coreBoxKey(BoxWindow* window, WPARAM virtualKey) {
    if (Box* box = boxOf(window)) {
        if (virtualKey == VK_RETURN || virtualKey == VK_ESCAPE || virtualKey == vkSpace) {
            box->dismissed = 1;
        }
    }
}

// A click is a press on the button and its release there.
void coreBoxButton(BoxWindow* window, int down, int x, int y) {
    Box* box = boxOf(window);
    if (box == nullptr) {
        return;
    }
    if (down != 0) {
        if (window == box->button) {
            box->held = box->pressed = 1;
            drawButton(*box);
        }
        return;
    }
    if (box->held == 0) {
        return;
    }
    int inside = window == box->button && x >= 0 && y >= 0 && x < box->measures.buttonWidth &&
                 y < box->measures.buttonHeight;
    box->held = box->pressed = 0;
    drawButton(*box);
    box->dismissed = inside;
}

void coreBoxPointer(BoxWindow* window, int inside) {
    Box* box = boxOf(window);
    if (box != nullptr && window == box->button && box->held != 0) {
        box->pressed = inside != 0 ? 1 : 0;
        drawButton(*box);
    }
}

void coreBoxCloseRequested(BoxWindow* window) {
    if (Box* box = boxOf(window)) {
        box->dismissed = 1;
    }
}

int boxQuitSignal(void) {
    if (shown == nullptr) {
        return 0;
    }
    shown->signalled = 1;
    return 1;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Win32 captions a box without a caption "Error".
    std::string title = caption != nullptr ? caption : "Error";
    std::string body = text != nullptr ? text : "";
    const UINT iconMask = 0x000000F0;
    Box box = {};
    box.text = linesOf(body);
    box.errorIcon = (type & iconMask) == MB_ICONERROR ? 1 : 0;
    std::string why;
    if (runBox(box, title, findWindow(owner), &why) == 0) {
        // The text still reaches the user, which matters most for a fatal one.
        // Its lines joined by blanks.
        std::string line;
        for (std::size_t i = 0; i < box.text.size(); ++i) {
            line += (i > 0 ? " " : "") + box.text[i];
        }
        std::fprintf(stderr, "%s: cannot show the message box \"%s\" (%s): %s\n", program_invocation_short_name,
                     title.c_str(), why.c_str(), line.c_str());
        return 0;
    }
    // Taken down by a quit signal with no window left to close: the program
    // ends as closing its window would end it.
    if (box.signalled != 0 && mainWindow() == nullptr) {
        coreExit(0);
    }
    return IDOK;
}
