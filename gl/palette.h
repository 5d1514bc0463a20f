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
