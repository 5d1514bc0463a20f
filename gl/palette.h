// The RGB logical palette of palette-based pixel formats.
#pragma once

#include <windows.h>

// Called once, after the pixel format is set and before the rendering context
// exists: builds, selects and realizes an RGB ramp into viewer.palette when the
// format needs a palette; otherwise leaves viewer.palette null.
void setupPalette(HDC dc);

// Maps viewer.palette into the system palette afresh (focus gained, or another
// window changed the system palette).
void reselectPalette(void);

// Entries of the ramp for the format described: 2 to the power of its colour
// bits when it needs a palette (PFD_NEED_PALETTE, or a colour-index type) and
// that many fit palNumEntries; 0 otherwise.
int paletteEntryCount(const PIXELFORMATDESCRIPTOR* format);

// The first count entries of the ramp: each channel's level in index i spread
// evenly over 0..255 (0 for a channel without bits), flags 0.
void fillPaletteRamp(const PIXELFORMATDESCRIPTOR* format, PALETTEENTRY* entries, int count);
