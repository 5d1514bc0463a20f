// Logical palettes. The true-colour formats the backend offers need none, so
// a palette is only kept with its entries, selected into a device context
// and "realized" without touching the display.
#include <vector>

#include "platform/core/core.h"

namespace {

struct PaletteRecord {
    std::vector<PALETTEENTRY> entries;
};

std::vector<PaletteRecord*>& palettes = *new std::vector<PaletteRecord*>;

PaletteRecord* findPalette(HGDIOBJ handle) {
    for (PaletteRecord* palette : palettes) {
        if (static_cast<HGDIOBJ>(palette) == handle) {
            return palette;
        }
    }
    return nullptr;
}

}  // namespace

HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
    if (palette == nullptr || palette->palNumEntries == 0) {
        return nullptr;
    }
    PaletteRecord* record = new PaletteRecord;
    record->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    palettes.push_back(record);
    return reinterpret_cast<HPALETTE>(record);
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    WindowRecord* window = findWindowOfDC(dc);
    if (window == nullptr || findPalette(palette) == nullptr) {
        return nullptr;
    }
    HPALETTE previous = window->dc.palette;
    window->dc.palette = palette;
    return previous;
}

UINT WINAPI RealizePalette(HDC dc) {
    WindowRecord* window = findWindowOfDC(dc);
    PaletteRecord* palette = window != nullptr ? findPalette(window->dc.palette) : nullptr;
    return palette != nullptr ? (UINT)palette->entries.size() : 0;
}

BOOL WINAPI UnrealizeObject(HGDIOBJ object) { return findPalette(object) != nullptr ? TRUE : FALSE; }
