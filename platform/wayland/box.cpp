// The message box's windows and faces: the core lays the box out, draws it
// and runs it (core/message_box.cpp); here a box window is a toplevel of its
// own, drawn by us into shared memory, and its button a part of that image.
// The box is laid out at 96 dots per inch times the output's scale and shown
// at that scale, so its text, drawn by FreeType in the face fontconfig
// names, is sharp in the output's own pixels.
//
// A compositor places windows itself: the box goes where it puts it (sway
// centres it). Where it draws frames (sway, KWin) it draws the box's and
// states no size of it; where it draws none (weston, mutter), libdecor draws
// the box's frame as it draws the window's: the caption bar with the box's
// caption and a close box around the client area the box lays out.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <libdecor.h>
#include FT_FREETYPE_H
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wayland/wayland.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

struct BoxFont {
    FT_Face face;
};

// A shared-memory image the compositor may still be reading.
struct BoxBuffer {
    wl_buffer* buffer;
    uint32_t* pixels;
    std::size_t bytes;
    int busy;
};

struct BoxWindow {
    BoxWindow* parent;  // null for the box's own window
    int x, y, width, height;  // in the parent's pixels; the box's own at 0, 0
    std::string name;
    std::vector<BoxWindow*> children;
    // The box's own window only:
    WindowRecord* owner;
    std::vector<uint32_t> image;  // width x height, drawn into, shown at present
    int dirty;
    int bufferWidth, bufferHeight;  // multiples of the scale
    int scale;
    wl_surface* surface;
    xdg_surface* shellSurface;
    xdg_toplevel* toplevel;
    zxdg_toplevel_decoration_v1* decoration;
    // Where the compositor draws no frame: libdecor's, as the window's,
    // which then owns the shell's role.
    libdecor_frame* decorated;
    int configured;
    std::vector<BoxBuffer*> buffers;
};

namespace {

FT_Library library = nullptr;
std::vector<BoxWindow*>& boxes = *new std::vector<BoxWindow*>;

uint32_t pixelOf(BoxColour colour) {
    return 0xFF000000u | ((uint32_t)colour.red << 16) | ((uint32_t)colour.green << 8) | colour.blue;
}

int outputScale(void) {
    const WaylandOutput* output = primaryOutput();
    return output != nullptr ? std::max(1, output->scale) : 1;
}

BoxWindow* topOf(BoxWindow* window) {
    while (window != nullptr && window->parent != nullptr) {
        window = window->parent;
    }
    return window;
}

// The window's place in the box's image.
void originOf(BoxWindow* window, int* x, int* y) {
    *x = 0;
    *y = 0;
    for (BoxWindow* w = window; w->parent != nullptr; w = w->parent) {
        *x += w->x;
        *y += w->y;
    }
}

// Blends `colour` over one pixel of the window, `coverage` of 255, clipped
// to the window.
void plot(BoxWindow* window, int ox, int oy, int x, int y, uint32_t colour, int coverage) {
    BoxWindow* top = topOf(window);
    if (coverage <= 0 || x < 0 || y < 0 || x >= window->width || y >= window->height) {
        return;
    }
    int px = ox + x;
    int py = oy + y;
    if (px < 0 || py < 0 || px >= top->width || py >= top->height) {
        return;
    }
    uint32_t& pixel = top->image[(std::size_t)py * top->width + px];
    if (coverage >= 255) {
        pixel = colour;
    } else {
        uint32_t result = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            int a = (pixel >> shift) & 0xFF;
            int b = (colour >> shift) & 0xFF;
            result |= (uint32_t)((a * (255 - coverage) + b * coverage) / 255) << shift;
        }
        pixel = result;
    }
    top->dirty = 1;
}

void bufferReleased(void* data, wl_buffer*) { static_cast<BoxBuffer*>(data)->busy = 0; }
const wl_buffer_listener bufferListener = {bufferReleased};

BoxBuffer* freeBuffer(BoxWindow* top) {
    for (BoxBuffer* buffer : top->buffers) {
        if (buffer->busy == 0) {
            return buffer;
        }
    }
    BoxBuffer* made = new BoxBuffer{};
    made->bytes = (std::size_t)top->bufferWidth * top->bufferHeight * 4;
    int fd = memfd_create("message-box", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)made->bytes) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        delete made;
        return nullptr;
    }
    void* memory = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        delete made;
        return nullptr;
    }
    made->pixels = static_cast<uint32_t*>(memory);
    wl_shm_pool* pool = wl_shm_create_pool(wayland().shm, fd, (int32_t)made->bytes);
    made->buffer = wl_shm_pool_create_buffer(pool, 0, top->bufferWidth, top->bufferHeight, top->bufferWidth * 4,
                                             WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made->buffer, &bufferListener, made);
    top->buffers.push_back(made);
    return made;
}

// The image as drawn, to the compositor.
void present(BoxWindow* top) {
    if (top->configured == 0 || top->dirty == 0) {
        return;
    }
    BoxBuffer* buffer = freeBuffer(top);
    if (buffer == nullptr) {
        return;
    }
    uint32_t face = top->image.empty() ? 0xFFF0F0F0u : top->image[0];
    for (int y = 0; y < top->bufferHeight; ++y) {
        for (int x = 0; x < top->bufferWidth; ++x) {
            buffer->pixels[(std::size_t)y * top->bufferWidth + x] =
                x < top->width && y < top->height ? top->image[(std::size_t)y * top->width + x] : face;
        }
    }
    buffer->busy = 1;
    top->dirty = 0;
    wl_surface_attach(top->surface, buffer->buffer, 0, 0);
    wl_surface_damage_buffer(top->surface, 0, 0, top->bufferWidth, top->bufferHeight);
    wl_surface_commit(top->surface);
}

void exposeAll(BoxWindow* window) {
    coreBoxExposed(window);
    for (BoxWindow* child : window->children) {
        exposeAll(child);
    }
}

void boxConfigure(void* data, xdg_surface* shellSurface, uint32_t serial) {
    BoxWindow* top = static_cast<BoxWindow*>(data);
    xdg_surface_ack_configure(shellSurface, serial);
    noteCoreNews();
    if (top->configured == 0) {
        top->configured = 1;
        exposeAll(top);
        top->dirty = 1;
        present(top);
    }
}

const xdg_surface_listener boxSurfaceListener = {boxConfigure};

void boxToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void boxClose(void* data, xdg_toplevel*) {
    noteCoreNews();
    coreBoxCloseRequested(static_cast<BoxWindow*>(data));
}
void boxBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void boxCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener boxToplevelListener = {boxToplevelConfigure, boxClose, boxBounds, boxCapabilities};

void decorationConfigure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}
const zxdg_toplevel_decoration_v1_listener boxDecorationListener = {decorationConfigure};

// ---- libdecor's frame ----

// The content is the box's client area, in the compositor's units; libdecor
// puts its caption bar and edges around it. It draws them anew at each
// configure (the box activated, say) into sub-surfaces of the box's surface,
// whose new images show only when that surface is committed, and it has
// already let go of the old ones: without a commit here the compositor is
// left showing the frame with no image, black.
void boxFrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    BoxWindow* top = static_cast<BoxWindow*>(data);
    noteCoreNews();
    int scale = std::max(1, top->scale);
    libdecor_state* state = libdecor_state_new(top->bufferWidth / scale, top->bufferHeight / scale);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    if (top->configured == 0) {
        top->configured = 1;
        exposeAll(top);
        top->dirty = 1;
        present(top);
    } else {
        wl_surface_commit(top->surface);
    }
}

// The close box of the frame, as the compositor's close.
void boxFrameClose(libdecor_frame*, void* data) {
    noteCoreNews();
    coreBoxCloseRequested(static_cast<BoxWindow*>(data));
}

void boxFrameCommit(libdecor_frame*, void* data) { wl_surface_commit(static_cast<BoxWindow*>(data)->surface); }

void boxFrameDismissPopup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface boxFrameInterface = {};

// A box has only its close box: it is neither resized nor minimized.
int decorateBox(BoxWindow* window, WaylandWindow* owner) {
    libdecor* context = clientFrames();
    if (context == nullptr) {
        return 0;
    }
    boxFrameInterface.configure = boxFrameConfigure;
    boxFrameInterface.close = boxFrameClose;
    boxFrameInterface.commit = boxFrameCommit;
    boxFrameInterface.dismiss_popup = boxFrameDismissPopup;
    window->decorated = libdecor_decorate(context, window->surface, &boxFrameInterface, window);
    if (window->decorated == nullptr) {
        return 0;
    }
    int scale = std::max(1, window->scale);
    libdecor_frame_set_title(window->decorated, window->name.c_str());
    libdecor_frame_set_app_id(window->decorated, "io.github.quellmar.viewer");
    libdecor_frame_unset_capabilities(
        window->decorated, static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN |
                                                               LIBDECOR_ACTION_MINIMIZE));
    libdecor_frame_set_min_content_size(window->decorated, window->bufferWidth / scale, window->bufferHeight / scale);
    libdecor_frame_set_max_content_size(window->decorated, window->bufferWidth / scale, window->bufferHeight / scale);
    if (owner != nullptr && owner->decorated != nullptr) {
        libdecor_frame_set_parent(window->decorated, owner->decorated);
    }
    libdecor_frame_map(window->decorated);
    return 1;
}

void forget(BoxWindow* window) {
    for (BoxWindow* child : window->children) {
        forget(child);
    }
    boxes.erase(std::remove(boxes.begin(), boxes.end(), window), boxes.end());
    delete window;
}

std::string fontFile(double pixels, int bold) {
    std::string file;
    if (FcInit() == FcFalse) {
        return file;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

BoxWindow* boxWindowOfSurface(wl_surface* surface) {
    for (BoxWindow* box : boxes) {
        if (box->parent == nullptr && surface != nullptr && box->surface == surface) {
            return box;
        }
    }
    return nullptr;
}

// The box window under a point of the box's own window: the deepest child
// that holds it.
BoxWindow* boxWindowAt(BoxWindow* top, int x, int y, int* localX, int* localY) {
    BoxWindow* found = top;
    *localX = x;
    *localY = y;
    for (int descended = 1; descended != 0;) {
        descended = 0;
        for (BoxWindow* child : found->children) {
            if (*localX >= child->x && *localY >= child->y && *localX < child->x + child->width &&
                *localY < child->y + child->height) {
                *localX -= child->x;
                *localY -= child->y;
                found = child;
                descended = 1;
                break;
            }
        }
    }
    return found;
}

// A point of a box window in another's coordinates (the window a button was
// pressed in keeps the pointer until the release).
void boxPointIn(BoxWindow* window, int x, int y, int* localX, int* localY) {
    int ox = 0;
    int oy = 0;
    originOf(window, &ox, &oy);
    *localX = x - ox;
    *localY = y - oy;
}

int boxScale(BoxWindow* window) { return std::max(1, topOf(window)->scale); }

void presentBoxes(void) {
    for (BoxWindow* box : boxes) {
        if (box->parent == nullptr) {
            present(box);
        }
    }
}

double backendTextDpi(void) { return 96.0 * outputScale(); }

BoxFont* backendOpenFont(double pixels, int bold, std::string* why) {
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        *why = "FreeType does not start";
        return nullptr;
    }
    std::string file = fontFile(pixels, bold);
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)std::max(1L, std::lround(pixels))) != 0) {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        *why = file.empty() ? "fontconfig finds no sans-serif face" : "FreeType cannot open " + file;
        return nullptr;
    }
    return new BoxFont{face};
}

void backendCloseFont(BoxFont* font) {
    FT_Done_Face(font->face);
    delete font;
}

void backendFontMetrics(BoxFont* font, int* ascent, int* descent) {
    *ascent = (int)(font->face->size->metrics.ascender >> 6);
    *descent = -(int)(font->face->size->metrics.descender >> 6);
}

int backendTextWidth(BoxFont* font, const std::string& text) {
    int width = 0;
    for (unsigned char c : text) {
        if (FT_Load_Char(font->face, c, FT_LOAD_DEFAULT) == 0) {
            width += (int)(font->face->glyph->advance.x >> 6);
        }
    }
    return width;
}

BoxWindow* backendCreateBoxWindow(BoxWindow* parent, int x, int y, int width, int height, const std::string& name,
                                  BoxColour background, WindowRecord* owner, std::string* why) {
    if (wayland().display == nullptr) {
        *why = "there is no connection to the compositor";
        return nullptr;
    }
    BoxWindow* window = new BoxWindow{};
    window->parent = parent;
    window->x = parent != nullptr ? x : 0;
    window->y = parent != nullptr ? y : 0;
    window->width = std::max(1, width);
    window->height = std::max(1, height);
    window->name = name;
    window->owner = owner;
    if (parent != nullptr) {
        parent->children.push_back(window);
    } else {
        window->scale = outputScale();
        window->image.assign((std::size_t)window->width * window->height, pixelOf(background));
    }
    boxes.push_back(window);
    backendFillRectangle(window, 0, 0, window->width, window->height, background);
    return window;
}

void backendDestroyBoxWindow(BoxWindow* window) {
    if (window->parent != nullptr) {
        std::vector<BoxWindow*>& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
        window->parent->dirty = 1;
    } else {
        forgetBoxInput(window);
        if (window->decorated != nullptr) {
            libdecor_frame_unref(window->decorated);
        }
        if (window->decoration != nullptr) {
            zxdg_toplevel_decoration_v1_destroy(window->decoration);
        }
        if (window->toplevel != nullptr) {
            xdg_toplevel_destroy(window->toplevel);
        }
        if (window->shellSurface != nullptr) {
            xdg_surface_destroy(window->shellSurface);
        }
        if (window->surface != nullptr) {
            wl_surface_destroy(window->surface);
        }
        for (BoxBuffer* buffer : window->buffers) {
            wl_buffer_destroy(buffer->buffer);
            munmap(buffer->pixels, buffer->bytes);
            delete buffer;
        }
        if (wayland().display != nullptr) {
            wl_display_flush(wayland().display);
        }
    }
    forget(window);
}

// The compositor draws the box's frame, where it draws one, and states no size
// of it; libdecor's is known only once the box is shown.
int backendBoxFrame(BoxWindow*, FrameExtents*) { return 0; }

// Where the box goes is the compositor's choice: the place asked is not
// Wayland's to give.
void backendShowBoxWindow(BoxWindow* window, int, int, int width, int height) {
    WaylandGlobals& globals = wayland();
    if (window->parent != nullptr || window->surface != nullptr) {
        return;
    }
    if (width != window->width || height != window->height) {
        window->width = std::max(1, width);
        window->height = std::max(1, height);
        window->image.assign((std::size_t)window->width * window->height, window->image.empty() ? 0xFFF0F0F0u : window->image[0]);
    }
    int scale = window->scale;
    window->bufferWidth = (window->width + scale - 1) / scale * scale;
    window->bufferHeight = (window->height + scale - 1) / scale * scale;
    window->surface = wl_compositor_create_surface(globals.compositor);
    wl_surface_set_buffer_scale(window->surface, scale);
    WaylandWindow* owner = waylandOf(window->owner);
    if (decorateBox(window, owner) != 0) {
        wl_display_flush(globals.display);
        return;
    }
    window->shellSurface = xdg_wm_base_get_xdg_surface(globals.shell, window->surface);
    xdg_surface_add_listener(window->shellSurface, &boxSurfaceListener, window);
    window->toplevel = xdg_surface_get_toplevel(window->shellSurface);
    xdg_toplevel_add_listener(window->toplevel, &boxToplevelListener, window);
    xdg_toplevel_set_title(window->toplevel, window->name.c_str());
    xdg_toplevel_set_app_id(window->toplevel, "io.github.quellmar.viewer");
    xdg_toplevel_set_min_size(window->toplevel, window->bufferWidth / scale, window->bufferHeight / scale);
    xdg_toplevel_set_max_size(window->toplevel, window->bufferWidth / scale, window->bufferHeight / scale);
    if (owner != nullptr && owner->toplevel != nullptr) {
        xdg_toplevel_set_parent(window->toplevel, owner->toplevel);
    }
    if (globals.decorations != nullptr) {
        window->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, window->toplevel);
        zxdg_toplevel_decoration_v1_add_listener(window->decoration, &boxDecorationListener, window);
        zxdg_toplevel_decoration_v1_set_mode(window->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    wl_surface_commit(window->surface);
    wl_display_flush(globals.display);
}

void backendFillRectangle(BoxWindow* window, int x, int y, int width, int height, BoxColour colour) {
    int ox = 0;
    int oy = 0;
    originOf(window, &ox, &oy);
    uint32_t pixel = pixelOf(colour);
    for (int row = std::max(0, y); row < std::min(window->height, y + height); ++row) {
        for (int column = std::max(0, x); column < std::min(window->width, x + width); ++column) {
            plot(window, ox, oy, column, row, pixel, 255);
        }
    }
}

// Edges smoothed over a pixel.
void backendFillDisc(BoxWindow* window, int x, int y, int diameter, BoxColour colour) {
    int ox = 0;
    int oy = 0;
    originOf(window, &ox, &oy);
    double radius = diameter / 2.0;
    double cx = x + radius;
    double cy = y + radius;
    uint32_t pixel = pixelOf(colour);
    for (int row = y; row < y + diameter; ++row) {
        for (int column = x; column < x + diameter; ++column) {
            double inside = std::clamp(radius - std::hypot(column + 0.5 - cx, row + 0.5 - cy) + 0.5, 0.0, 1.0);
            plot(window, ox, oy, column, row, pixel, (int)(inside * 255));
        }
    }
}

void backendDrawLine(BoxWindow* window, int x0, int y0, int x1, int y1, int width, BoxColour colour) {
    int ox = 0;
    int oy = 0;
    originOf(window, &ox, &oy);
    double half = std::max(1, width) / 2.0;
    double dx = x1 - x0;
    double dy = y1 - y0;
    double length2 = dx * dx + dy * dy;
    uint32_t pixel = pixelOf(colour);
    int reach = (int)std::ceil(half) + 1;
    for (int row = std::min(y0, y1) - reach; row <= std::max(y0, y1) + reach; ++row) {
        for (int column = std::min(x0, x1) - reach; column <= std::max(x0, x1) + reach; ++column) {
            double px = column + 0.5 - x0;
            double py = row + 0.5 - y0;
            double t = length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            double distance = std::hypot(px - t * dx, py - t * dy);
            double inside = std::clamp(half - distance + 0.5, 0.0, 1.0);
            plot(window, ox, oy, column, row, pixel, (int)(inside * 255));
        }
    }
}

void backendDrawText(BoxWindow* window, BoxFont* font, int x, int y, const std::string& text, BoxColour colour) {
    int ox = 0;
    int oy = 0;
    originOf(window, &ox, &oy);
    uint32_t pixel = pixelOf(colour);
    for (unsigned char c : text) {
        if (FT_Load_Char(font->face, c, FT_LOAD_RENDER) != 0) {
            continue;
        }
        FT_GlyphSlot glyph = font->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                plot(window, ox, oy, x + glyph->bitmap_left + (int)column, y - glyph->bitmap_top + (int)row, pixel,
                     bitmap.buffer[row * bitmap.pitch + column]);
            }
        }
        x += (int)(glyph->advance.x >> 6);
    }
}
