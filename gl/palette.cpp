#include "gl/palette.h"

#include <cstdlib>

#include "base/viewer_state.h"

namespace {

// More colour bits than this make more entries than palNumEntries can count.
const int maxPaletteColorBits = 15;

int topLevel(int bits) { return (1 << bits) - 1; }

// Level of one channel of palette index i, spread evenly over 0..255. A format
// without that channel stores 0 in it.
BYTE channelLevel(int i, int shift, int top) {
    if (top == 0) {
        return 0;
    }
    return (BYTE)((((i >> shift) & top) * 255) / top);
}

}  // namespace

int paletteEntryCount(const PIXELFORMATDESCRIPTOR* format) {
    if (!(format->dwFlags & PFD_NEED_PALETTE) && format->iPixelType != PFD_TYPE_COLORINDEX) {
        return 0;
    }
    if (format->cColorBits > maxPaletteColorBits) {
        return 0;
    }
    return 1 << format->cColorBits;
}

void fillPaletteRamp(const PIXELFORMATDESCRIPTOR* format, PALETTEENTRY* entries, int count) {
    int redTop = topLevel(format->cRedBits);
    int greenTop = topLevel(format->cGreenBits);
    int blueTop = topLevel(format->cBlueBits);
    for (int i = 0; i < count; ++i) {
        PALETTEENTRY* entry = &entries[i];
        entry->peRed = channelLevel(i, format->cRedShift, redTop);
        entry->peGreen = channelLevel(i, format->cGreenShift, greenTop);
        entry->peBlue = channelLevel(i, format->cBlueShift, blueTop);
        entry->peFlags = 0;
    }
}

void setupPalette(HDC dc) {
    // Zeroed, so a description that cannot be had reads as a format that
    // needs no palette.
    PIXELFORMATDESCRIPTOR format = {};
    DescribePixelFormat(dc, GetPixelFormat(dc), sizeof(PIXELFORMATDESCRIPTOR), &format);
    int entryCount = paletteEntryCount(&format);
    if (entryCount == 0) {
        return;
    }

    LOGPALETTE* description =
        (LOGPALETTE*)std::malloc(sizeof(LOGPALETTE) + (entryCount - 1) * sizeof(PALETTEENTRY));
    if (description == nullptr) {
        return;
    }
    description->palVersion = 0x300;
    description->palNumEntries = (WORD)entryCount;
    fillPaletteRamp(&format, description->palPalEntry, entryCount);  // room for entryCount

    viewer.palette = CreatePalette(description);
    std::free(description);

    if (viewer.palette != nullptr) {
        SelectPalette(dc, viewer.palette, FALSE);
        RealizePalette(dc);
    }
}

void reselectPalette(void) {
    UnrealizeObject(viewer.palette);
    SelectPalette(viewer.windowDC, viewer.palette, FALSE);
    RealizePalette(viewer.windowDC);
}
