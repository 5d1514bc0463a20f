// The message box as a toplevel of its own, drawn by us into shared memory:
// the caption (the compositor's title bar shows it), the text, the error icon
// where MB_ICONERROR asks for it, and one OK button, pressed by Return,
// Space, Escape, a click or the compositor's close. The measures are Win32's
// at 96 dots per inch, times the output's scale; the text is drawn by
// FreeType in the sans face fontconfig names, at Win32's message font size
// (9 points), in the output's device pixels, so it is sharp at every scale.
//
// While it is up nothing else of the program runs; what comes for our
// windows waits in the queue. A quit signal takes it down: with no window
// left to close, the program then ends as closing its window would, with
// status 0.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wayland/wayland.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// Each length here is in pixels at 96 dots per inch and is multiplied by the output's whole-number
// scale, so the margin becomes 24 device pixels at scale 2.
const int margin96 = 12;
const int iconSize96 = 32;
const int iconInset96 = 10;
const int iconStroke96 = 3;
const int buttonWidth96 = 75;
const int buttonHeight96 = 23;
const int buttonBorder96 = 1;
const int minimumWidth96 = 120;
const int captionRoom96 = 112;
// Nine points at 96 dots per inch: 9 * 96 / 72 = 12 pixels.
const double fontPixels96 = 12.0;

const uint32_t faceColour = 0xFFF0F0F0;
const uint32_t textColour = 0xFF000000;
const uint32_t buttonColour = 0xFFE1E1E1;
const uint32_t buttonBorderColour = 0xFF0078D7;
const uint32_t errorColour = 0xFFE81123;
const uint32_t errorMarkColour = 0xFFFFFFFF;

// Starts zeroed in runBox, so takeDown can tell from each pointer what was made. The listeners and
// the input hook hold addresses into it, so it must stay in place until takeDown has run.
struct Box {
    int scale;
    int margin, iconSize, iconInset, iconStroke, buttonWidth, buttonHeight, buttonBorder;
    FT_Library library;
    FT_Face face;
    int ascent;
    int lineHeight;
    std::vector<std::string> lines;
    int errorIcon;
    int width;  // device pixels, multiples of the scale
    int height;
    // The taller of the text block and the icon; both are centred within it.
    int contentHeight;
    int buttonX, buttonY;
    wl_surface* surface;
    xdg_surface* shellSurface;
    xdg_toplevel* toplevel;
    zxdg_toplevel_decoration_v1* decoration;
    // Set by the first configure; until then present() commits nothing.
    int configured;
    int closed;
    // The press began on the button and has not ended. `pressed` is how the button is drawn, and
    // drops to 0 while a held pointer is off the button.
    int held;
    int pressed;
    double pointerX, pointerY;
    wl_buffer* buffer;
    // The mapping shared with the compositor: `width` pixels to a row with no padding, `bytes`
    // long in all.
    uint32_t* pixels;
    std::size_t bytes;
    BoxInput input;
};

// The input callbacks get no user pointer and find the box here, so it is set before the input
// hook goes in and cleared after the hook is out.
Box* running = nullptr;

// Carriage returns are dropped and one final newline adds no line: "a\r\nb\n" gives "a" and "b".
// Empty text still gives one empty line, so the count is never zero.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// The file of the sans face at that size, as fontconfig chooses it.
std::string sansFontFile(double pixels) {
    std::string file;
    if (FcInit() == FcFalse) {
        return file;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    // The configuration's rules and then the defaults must be applied to the pattern before
    // FcFontMatch, or the match ignores the user's settings.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to `match`, so it is copied before the match is destroyed. Any failure
        // leaves the string empty, which runBox reports.
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// Latin-1 text, as the window's caption is taken.
int textWidth(Box& box, const std::string& text) {
    int width = 0;
    // Unsigned, so that a byte such as 0xE9 is looked up as code point 233 and not as a negative
    // number.
    for (unsigned char c : text) {
        if (FT_Load_Char(box.face, c, FT_LOAD_DEFAULT) == 0) {
            // Advances are in 64ths of a pixel. Glyphs that fail to load add nothing, just as
            // drawText skips them, so measured and drawn widths agree.
            width += (int)(box.face->glyph->advance.x >> 6);
        }
    }
    return width;
}

// Clips the rectangle to the image, so callers may pass one that hangs over an edge.
void fill(Box& box, int x, int y, int w, int h, uint32_t colour) {
    for (int row = std::max(0, y); row < std::min(box.height, y + h); ++row) {
        for (int column = std::max(0, x); column < std::min(box.width, x + w); ++column) {
            box.pixels[row * box.width + column] = colour;
        }
    }
}

// Mixes each channel by a coverage from 0 (all `under`) to 255 (all `over`). Black over 0xF0 at
// coverage 128 gives 240 * 127 / 255 = 119.
uint32_t blend(uint32_t under, uint32_t over, int coverage) {
    uint32_t result = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        int a = (under >> shift) & 0xFF;
        int b = (over >> shift) & 0xFF;
        result |= (uint32_t)((a * (255 - coverage) + b * coverage) / 255) << shift;
    }
    return result;
}

// `x` is the pen position and `baseline` the row the letters stand on. Every pixel is checked
// against the image, since a glyph may reach outside its advance.
void drawText(Box& box, int x, int baseline, const std::string& text) {
    for (unsigned char c : text) {
        if (FT_Load_Char(box.face, c, FT_LOAD_RENDER) != 0) {
            continue;
        }
        FT_GlyphSlot glyph = box.face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = baseline - glyph->bitmap_top + (int)row;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int px = x + glyph->bitmap_left + (int)column;
                // FT_LOAD_RENDER yields one byte of coverage per pixel; rows are `pitch` bytes
                // apart, which may be more than the width.
                int coverage = bitmap.buffer[row * bitmap.pitch + column];
                if (coverage != 0 && px >= 0 && px < box.width && y >= 0 && y < box.height) {
                    uint32_t& pixel = box.pixels[y * box.width + px];
                    pixel = blend(pixel, textColour, coverage);
                }
            }
        }
        x += (int)(glyph->advance.x >> 6);
    }
}

// The disc and its cross, with their edges smoothed over a pixel.
void drawErrorIcon(Box& box, int left, int top) {
    // Pixels are written here without clipping, relying on layOut having reserved room for the
    // whole icon.
    double radius = box.iconSize / 2.0;
    double cx = left + radius;
    double cy = top + radius;
    double inset = box.iconInset;
    double half = box.iconStroke / 2.0;
    for (int y = top; y < top + box.iconSize; ++y) {
        for (int x = left; x < left + box.iconSize; ++x) {
            double px = x + 0.5 - cx;
            double py = y + 0.5 - cy;
            // Coverage falls from 1 to 0 over the one pixel around the rim. With radius 16, a
            // pixel centre 15.5 away is full, one 16 away is half covered and one 16.5 away is
            // left alone.
            double disc = std::clamp(radius - std::hypot(px, py) + 0.5, 0.0, 1.0);
            if (disc <= 0.0) {
                continue;
            }
            uint32_t& pixel = box.pixels[y * box.width + x];
            pixel = blend(pixel, errorColour, (int)(disc * 255));
            // Distance to the two diagonals, within the cross's reach.
            double reach = radius - inset + half;
            // The distance from a point to the line y = x is |px - py| / sqrt(2), and |px + py|
            // serves the other diagonal; the nearer arm counts. At scale 1 the arms reach 16 - 10
            // + 1.5 = 7.5 pixels from the centre along each axis.
            double cross = std::min(std::fabs(px - py), std::fabs(px + py)) / std::sqrt(2.0);
            if (std::fabs(px) <= reach && std::fabs(py) <= reach) {
                // The same smoothing across the stroke: at scale 1, where `half` is 1.5, a pixel 1
                // away from the diagonal is full, and one 2 away has no mark.
                double mark = std::clamp(half - cross + 0.5, 0.0, 1.0);
                pixel = blend(pixel, errorMarkColour, (int)(mark * 255));
            }
        }
    }
}

// Repaints the button's whole rectangle, face first, so it can be called alone when `pressed`
// changes, without draw().
void drawButton(Box& box) {
    fill(box, box.buttonX, box.buttonY, box.buttonWidth, box.buttonHeight, buttonColour);
    // Pressed, the border is twice as thick and the label moves right and down by one border
    // width.
    int border = box.pressed != 0 ? 2 * box.buttonBorder : box.buttonBorder;
    fill(box, box.buttonX, box.buttonY, box.buttonWidth, border, buttonBorderColour);
    fill(box, box.buttonX, box.buttonY + box.buttonHeight - border, box.buttonWidth, border, buttonBorderColour);
    fill(box, box.buttonX, box.buttonY, border, box.buttonHeight, buttonBorderColour);
    fill(box, box.buttonX + box.buttonWidth - border, box.buttonY, border, box.buttonHeight, buttonBorderColour);
    const std::string label = "OK";
    int shift = box.pressed != 0 ? box.buttonBorder : 0;
    int x = box.buttonX + (box.buttonWidth - textWidth(box, label)) / 2 + shift;
    // drawText wants a baseline, so the ascent is added to the top of the centred line.
    int y = box.buttonY + (box.buttonHeight - box.lineHeight) / 2 + box.ascent + shift;
    drawText(box, x, y, label);
}

void draw(Box& box) {
    // The background goes first because text and icon edges are blended with what is already in
    // the image.
    fill(box, 0, 0, box.width, box.height, faceColour);
    int textLeft = box.margin;
    if (box.errorIcon != 0) {
        drawErrorIcon(box, box.margin, box.margin + (box.contentHeight - box.iconSize) / 2);
        textLeft += box.iconSize + box.margin;
    }
    // Centres the block of lines in the content height: one 15-pixel line beside a 32-pixel icon
    // starts at 12 + (32 - 15) / 2 = 20, and its baseline lies one ascent lower.
    int y = box.margin + (box.contentHeight - (int)box.lines.size() * box.lineHeight) / 2 + box.ascent;
    for (const std::string& line : box.lines) {
        drawText(box, textLeft, y, line);
        y += box.lineHeight;
    }
    drawButton(box);
}

void present(Box& box) {
    // xdg-shell makes it a protocol error to attach a buffer before the first configure has been
    // acknowledged.
    if (box.configured == 0 || box.buffer == nullptr) {
        return;
    }
    wl_surface_attach(box.surface, box.buffer, 0, 0);
    wl_surface_damage_buffer(box.surface, 0, 0, box.width, box.height);
    wl_surface_commit(box.surface);
}

// Makes the one image the box uses, at the size layOut has set. Returns 0 on failure; what was
// made by then is left in `box` for takeDown.
int makeBuffer(Box& box) {
    box.bytes = (std::size_t)box.width * box.height * 4;
    int fd = memfd_create("message-box", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)box.bytes) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return 0;
    }
    void* memory = mmap(nullptr, box.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return 0;
    }
    box.pixels = static_cast<uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(wayland().shm, fd, (int32_t)box.bytes);
    box.buffer = wl_shm_pool_create_buffer(pool, 0, box.width, box.height, box.width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    // The mapping and the compositor's copy of the descriptor keep the memory alive, just as the
    // buffer outlives its pool.
    close(fd);
    return box.buffer != nullptr ? 1 : 0;
}

// ---- the shell and input ----

void boxConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
    Box& box = *static_cast<Box*>(data);
    // The acknowledgement has to precede the commit that answers it. Later configures are only
    // acknowledged, since the box never changes size.
    xdg_surface_ack_configure(shellSurface, serial);
    if (box.configured == 0) {
        box.configured = 1;
        present(box);
    }
}

const xdg_surface_listener boxSurfaceListener = {boxConfigure};

// The suggested size is ignored: runBox sets equal minimum and maximum sizes.
void boxToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
// Only raises a flag; the loop in runBox sees it and destroys the objects outside their own
// callback.
void boxClose(void* data, xdg_toplevel*) { static_cast<Box*>(data)->closed = 1; }
void boxBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void boxCapabilities(void*, xdg_toplevel*, wl_array*) {}

// libwayland aborts on an event whose listener entry is null, so even the ignored events have a
// function.
const xdg_toplevel_listener boxToplevelListener = {boxToplevelConfigure, boxClose, boxBounds, boxCapabilities};

void decorationConfigure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}
const zxdg_toplevel_decoration_v1_listener boxDecorationListener = {decorationConfigure};

int onButton(Box& box, double x, double y) {
    int px = (int)std::floor(x * box.scale);
    int py = (int)std::floor(y * box.scale);
    return px >= box.buttonX && py >= box.buttonY && px < box.buttonX + box.buttonWidth &&
                   py < box.buttonY + box.buttonHeight
               ? 1
               : 0;
}

// Only presses count, so letting go of a Return that was already down when the box appeared does
// not answer it.
int boxKey(xkb_keysym_t keysym, int down) {
    return down != 0 && (keysym == XKB_KEY_Return || keysym == XKB_KEY_KP_Enter || keysym == XKB_KEY_Escape ||
                         keysym == XKB_KEY_space)
               ? 1
               : 0;
}

// Gives 1 only for a release on the button after a press that began there. Dragging off before
// letting go cancels the click, and a release with no such press is ignored.
int boxButton(double x, double y, int down) {
    Box& box = *running;
    int inside = onButton(box, x, y);
    if (down != 0) {
        if (inside != 0) {
            box.held = box.pressed = 1;
            drawButton(box);
            present(box);
        }
        return 0;
    }
    if (box.held == 0) {
        return 0;
    }
    box.held = box.pressed = 0;
    drawButton(box);
    present(box);
    return inside;
}

// Redraws only when the button's look changes, not on every motion.
void boxMotion(double x, double y) {
    Box& box = *running;
    box.pointerX = x;
    box.pointerY = y;
    int pressed = box.held != 0 && onButton(box, x, y) != 0 ? 1 : 0;
    if (pressed != box.pressed) {
        box.pressed = pressed;
        drawButton(box);
        present(box);
    }
}

// For value >= 0 and multiple > 0: roundUp(143, 2) is 144, and 144 stays 144.
int roundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

int scaled(int pixels96, int scale) { return pixels96 * scale; }

// Needs the scaled measures, the font metrics, `lines` and `errorIcon` to be set. At scale 1 with
// no icon, text 50 wide and a caption 30 wide, the width is the largest of 74, 99, 142 and 120.
// With an icon and one 15-pixel line the height is 3 * 12 + 32 + 23 = 91.
void layOut(Box& box, const std::string& caption) {
    int widest = 0;
    for (const std::string& line : box.lines) {
        widest = std::max(widest, textWidth(box, line));
    }
    int iconSpace = box.errorIcon != 0 ? box.iconSize + box.margin : 0;
    box.contentHeight = std::max((int)box.lines.size() * box.lineHeight, box.errorIcon != 0 ? box.iconSize : 0);
    // The caption's room: the compositor draws it, in a bold face about as wide as ours.
    int width = std::max({2 * box.margin + iconSpace + widest, 2 * box.margin + box.buttonWidth,
                          textWidth(box, caption) + scaled(captionRoom96, box.scale),
                          scaled(minimumWidth96, box.scale)});
    int height = 3 * box.margin + box.contentHeight + box.buttonHeight;
    // Wayland requires a buffer's sides to be multiples of its scale; this also makes the
    // divisions by the scale in runBox exact.
    box.width = roundUp(width, box.scale);
    box.height = roundUp(height, box.scale);
    box.buttonX = (box.width - box.buttonWidth) / 2;
    box.buttonY = box.height - box.margin - box.buttonHeight;
}

// Serves a half-built box as well as a finished one. Input is unhooked first, then the shell
// objects go from the outermost role inwards: the protocols want the decoration gone before its
// toplevel, that before the xdg_surface, and that before the wl_surface.
void takeDown(Box& box) {
    setBoxInput(nullptr);
    if (box.decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(box.decoration);
    }
    if (box.toplevel != nullptr) {
        xdg_toplevel_destroy(box.toplevel);
    }
    if (box.shellSurface != nullptr) {
        xdg_surface_destroy(box.shellSurface);
    }
    if (box.surface != nullptr) {
        wl_surface_destroy(box.surface);
    }
    if (box.buffer != nullptr) {
        wl_buffer_destroy(box.buffer);
    }
    if (box.pixels != nullptr) {
        munmap(box.pixels, box.bytes);
    }
    // A face belongs to its library, so it goes first.
    if (box.face != nullptr) {
        FT_Done_Face(box.face);
    }
    if (box.library != nullptr) {
        FT_Done_FreeType(box.library);
    }
    if (wayland().display != nullptr) {
        // Requests wait in the client's buffer; without the flush the box could stay on screen
        // until something else sends them.
        wl_display_flush(wayland().display);
    }
    running = nullptr;
}

// Returns 0 with `why` filled in if the box could not be set up, and 1 once its loop has ended,
// whatever ended it. `*signalled` must be 0 on entry, or the loop is never entered.
int runBox(WindowRecord* owner, const std::string& caption, const std::string& text, int errorIcon, int* signalled,
           std::string* why) {
    WaylandGlobals& globals = wayland();
    if (globals.display == nullptr) {
        *why = "there is no connection to the compositor";
        return 0;
    }
    Box box = {};
    const WaylandOutput* output = primaryOutput();
    box.scale = output != nullptr ? std::max(1, output->scale) : 1;
    box.margin = scaled(margin96, box.scale);
    box.iconSize = scaled(iconSize96, box.scale);
    box.iconInset = scaled(iconInset96, box.scale);
    box.iconStroke = scaled(iconStroke96, box.scale);
    box.buttonWidth = scaled(buttonWidth96, box.scale);
    box.buttonHeight = scaled(buttonHeight96, box.scale);
    box.buttonBorder = scaled(buttonBorder96, box.scale);
    double pixels = fontPixels96 * box.scale;
    std::string file = sansFontFile(pixels);
    // The order matters: each step needs the one before, and a failure at any of them leaves later
    // pointers null for takeDown.
    if (file.empty() || FT_Init_FreeType(&box.library) != 0 ||
        FT_New_Face(box.library, file.c_str(), 0, &box.face) != 0 ||
        FT_Set_Pixel_Sizes(box.face, 0, (FT_UInt)std::lround(pixels)) != 0) {
        *why = file.empty() ? "fontconfig finds no sans face" : "FreeType cannot open " + file;
        takeDown(box);
        return 0;
    }
    box.ascent = (int)(box.face->size->metrics.ascender >> 6);
    // The descender is negative, below the baseline, so subtracting it adds: ascent 12 and
    // descender -3 make a 15-pixel line.
    box.lineHeight = box.ascent - (int)(box.face->size->metrics.descender >> 6);
    box.lines = linesOf(text);
    box.errorIcon = errorIcon;
    layOut(box, caption);
    if (makeBuffer(box) == 0) {
        *why = "no shared memory for its image";
        takeDown(box);
        return 0;
    }
    draw(box);
    running = &box;
    box.input = BoxInput{nullptr, boxKey, boxButton, boxMotion, 0};
    box.surface = wl_compositor_create_surface(globals.compositor);
    box.input.surface = box.surface;
    setBoxInput(&box.input);
    // Tells the compositor that the image is in device pixels: a buffer 284 wide at scale 2 covers
    // 142 surface units.
    wl_surface_set_buffer_scale(box.surface, box.scale);
    box.shellSurface = xdg_wm_base_get_xdg_surface(globals.shell, box.surface);
    xdg_surface_add_listener(box.shellSurface, &boxSurfaceListener, &box);
    box.toplevel = xdg_surface_get_toplevel(box.shellSurface);
    xdg_toplevel_add_listener(box.toplevel, &boxToplevelListener, &box);
    xdg_toplevel_set_title(box.toplevel, caption.c_str());
    xdg_toplevel_set_app_id(box.toplevel, "io.github.quellmar.viewer");
    // These sizes are in surface units, hence the division; equal limits make the box unresizable.
    xdg_toplevel_set_min_size(box.toplevel, box.width / box.scale, box.height / box.scale);
    xdg_toplevel_set_max_size(box.toplevel, box.width / box.scale, box.height / box.scale);
    WaylandWindow* parent = waylandOf(owner);
    if (parent != nullptr && parent->toplevel != nullptr) {
        xdg_toplevel_set_parent(box.toplevel, parent->toplevel);
    }
    if (globals.decorations != nullptr) {
        box.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, box.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(box.decoration, &boxDecorationListener, &box);
        zxdg_toplevel_decoration_v1_set_mode(box.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // A commit with no buffer asks for the first configure, and boxConfigure then shows the image.
    wl_surface_commit(box.surface);
    // Ends on an answer, the compositor's close, a quit signal, or readEvents returning 0. Signals
    // are polled after each batch of events.
    while (box.input.dismissed == 0 && box.closed == 0 && *signalled == 0) {
        if (readEvents(-1) == 0) {
            break;
        }
        *signalled = takeWaylandQuitSignal();
    }
    takeDown(box);
    return 1;
}

}  // namespace

// Returns 0 if the box could not be shown, with the reason in `why`. A quit signal is acted on
// only here, after runBox has destroyed the box.
int backendMessageBox(WindowRecord* owner, const std::string& caption, const std::string& text, int errorIcon,
                      std::string* why) {
    int signalled = 0;
    if (runBox(owner, caption, text, errorIcon, &signalled, why) == 0) {
        return 0;
    }
    if (signalled != 0) {
        if (mainWindow() == nullptr) {
            backendStop();
            std::exit(0);
        }
        coreQuitSignal();
    }
    return 1;
}
