// ChoosePixelFormat, SetPixelFormat, GetPixelFormat and DescribePixelFormat
// over the pixel formats the backend lists.
#include "platform/core/pixel_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/backend.h"

namespace {

// Answers the Win32 pixel format calls from one cached list of the backend's formats. A request is
// scored against every listed format that meets its hard demands, and the winner's 1-based number
// goes back to the program. SetPixelFormat then stores that number in the window's record and has
// the native window made or remade. The flags below are hard demands when requested; double
// buffering and stereo only affect the ranking.
const DWORD requiredFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;

// Lower is better: a size that holds the request first, then the closest.
int sizePenalty(int have, int want) { return have >= want ? have - want : 1000 + (want - have); }

// The preference rules of closestPixelFormat, most important first.
std::array<int, 9> penalties(const PIXELFORMATDESCRIPTOR& format, int slow, const PIXELFORMATDESCRIPTOR& request) {
    int wantDouble = (request.dwFlags & PFD_DOUBLEBUFFER) != 0;
    int haveDouble = (format.dwFlags & PFD_DOUBLEBUFFER) != 0;
    int wantStereo = (request.dwFlags & PFD_STEREO) != 0;
    int haveStereo = (format.dwFlags & PFD_STEREO) != 0;
    // std::array compares element by element from the front, so the order here is the priority.
    // For a 16-bit depth request, depths of 16, 24 and 0 cost 0, 8 and 1016.
    return {
        (request.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) != 0 ? 0 : (haveDouble != wantDouble ? 1 : 0),
        haveStereo != wantStereo ? 1 : 0,
        sizePenalty(format.cColorBits, request.cColorBits),
        sizePenalty(format.cAlphaBits, request.cAlphaBits),
        (request.dwFlags & PFD_DEPTH_DONTCARE) != 0 ? 0 : sizePenalty(format.cDepthBits, request.cDepthBits),
        sizePenalty(format.cStencilBits, request.cStencilBits),
        sizePenalty(format.cAccumBits, request.cAccumBits),
        sizePenalty(format.cAuxBuffers, request.cAuxBuffers),
        slow,
    };
}

std::string emptyReason;

// The pointer leads into the cached list, so it must not be kept across a new enumeration.
const PixelFormat* formatAt(int format) {
    const std::vector<PixelFormat>& formats = pixelFormats();
    return format >= 1 && format <= (int)formats.size() ? &formats[format - 1] : nullptr;
}

// Allocated and never freed, so the list outlives the destructors of static objects at exit.
std::vector<PixelFormat>& listedFormats = *new std::vector<PixelFormat>;
int formatsListed = 0;

}  // namespace

// An empty result is cached too: the backend is not asked again until corePixelFormatsChanged
// clears the flag.
const std::vector<PixelFormat>& pixelFormats(void) {
    if (formatsListed == 0) {
        listedFormats = backendPixelFormats(&emptyReason);
        formatsListed = 1;
    }
    return listedFormats;
}

// The old entries stay until the next pixelFormats() call, which overwrites the same vector that
// earlier references point to.
void corePixelFormatsChanged(void) { formatsListed = 0; }

// Calling pixelFormats() first runs any pending enumeration, which is what fills in the reason.
std::string noPixelFormatReason(void) { return pixelFormats().empty() ? emptyReason : std::string(); }

int closestPixelFormat(const std::vector<PixelFormat>& formats, const PIXELFORMATDESCRIPTOR& request) {
    int best = 0;
    std::array<int, 9> bestPenalties{};
    for (int i = 0; i < (int)formats.size(); ++i) {
        const PIXELFORMATDESCRIPTOR& format = formats[i].description;
        if ((format.dwFlags & request.dwFlags & requiredFlags) != (request.dwFlags & requiredFlags) ||
            format.iPixelType != request.iPixelType) {
            continue;
        }
        std::array<int, 9> candidate = penalties(format, formats[i].slow, request);
        // The zeroed penalties could never be beaten, so the first acceptable format is taken
        // through best == 0. The strict comparison leaves ties with the lower index.
        if (best == 0 || candidate < bestPenalties) {
            best = i + 1;
            bestPenalties = candidate;
        }
    }
    return best;
}

int likelyPixelFormat(const std::vector<PixelFormat>& formats) {
    // Sizes left at zero count against extras: 8 stencil bits cost 8, none cost 0.
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    // Any colour depth up to the screen's gives the screen's.
    request.cColorBits = 8;
    request.cDepthBits = 16;
    request.iLayerType = PFD_MAIN_PLANE;
    return closestPixelFormat(formats, request);
}

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    if (findWindowOfDC(dc) == nullptr || request == nullptr) {
        return 0;
    }
    const std::vector<PixelFormat>& formats = pixelFormats();
    int chosen = closestPixelFormat(formats, *request);
    // An empty list also gives 0, so it is tested first to report the backend's own reason.
    if (formats.empty()) {
        reportFailure("ChoosePixelFormat failed on the display %s: %s", backendDisplayName().c_str(),
                      noPixelFormatReason().c_str());
    } else if (chosen == 0) {
        reportFailure("ChoosePixelFormat failed on the display %s: none of its %d pixel formats has the %s pixel "
                      "type and every one of the flags 0x%lx asked for",
                      backendDisplayName().c_str(), (int)formats.size(),
                      request->iPixelType == PFD_TYPE_RGBA ? "RGBA" : "colour-index",
                      (unsigned long)(request->dwFlags & requiredFlags));
    }
    return chosen;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    WindowRecord* window = findWindowOfDC(dc);
    if (window == nullptr || formatAt(format) == nullptr) {
        return FALSE;
    }
    // A window's format is set once.
    if (window->pixelFormat != 0) {
        return window->pixelFormat == format ? TRUE : FALSE;
    }
    // Stored before the window is made, because the functions below receive only the record, not
    // the format.
    window->pixelFormat = format;
    std::string why;
    int created = window->native == nullptr ? ensureNativeWindow(window, &why) : recreateNativeWindow(window, &why);
    if (created == 0) {
        reportFailure("SetPixelFormat failed on the display %s: no window for pixel format %d: %s",
                      backendDisplayName().c_str(), format, why.c_str());
        // Back to unset, so a later call can try again instead of stopping at the set-once check.
        window->pixelFormat = 0;
        return FALSE;
    }
    return TRUE;
}

int WINAPI GetPixelFormat(HDC dc) {
    WindowRecord* window = findWindowOfDC(dc);
    return window != nullptr ? window->pixelFormat : 0;
}

int WINAPI DescribePixelFormat(HDC dc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* description) {
    if (findWindowOfDC(dc) == nullptr) {
        return 0;
    }
    int count = (int)pixelFormats().size();
    // A null description asks just for the count, so the format number is not checked.
    if (description == nullptr) {
        return count;
    }
    const PixelFormat* pixelFormat = formatAt(format);
    if (pixelFormat == nullptr) {
        return 0;
    }
    // A smaller caller's buffer gets only the leading bytes, and the count is still returned.
    std::memcpy(description, &pixelFormat->description, std::min<std::size_t>(bytes, sizeof(PIXELFORMATDESCRIPTOR)));
    return count;
}
