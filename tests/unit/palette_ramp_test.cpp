// The palette rules that need no device: which formats get a palette and of
// how many entries, and the even RGB ramp in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl/palette.h"

namespace {

// Checks paletteEntryCount and fillPaletteRamp on pixel formats built by hand, so no window or
// device context takes part. One table pairs formats with the entry count they should give; the
// other lists channel layouts whose palettes are recomputed entry by entry from levelsByBits.
// formatOf zeroes the fields it is not given, so channel widths and shifts stay zero until the
// ramp test sets them.
PIXELFORMATDESCRIPTOR formatOf(DWORD flags, BYTE pixelType, BYTE colorBits) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = flags;
    format.iPixelType = pixelType;
    format.cColorBits = colorBits;
    return format;
}

struct CountCase {
    const char* what;
    DWORD flags;
    BYTE pixelType;
    BYTE colorBits;
    int entries;
};

// A format that needs a palette, by PFD_NEED_PALETTE or by the colour-index type, gets 1 <<
// colorBits entries. 16 bits would make 65536, one more than the 16-bit palNumEntries can hold,
// hence 0.
const CountCase countCases[] = {
    {"true colour", PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 24, 0},
    {"RGBA, 8 bits, no palette asked for", PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 8, 0},
    {"only the system palette asked for", PFD_NEED_SYSTEM_PALETTE, PFD_TYPE_RGBA, 8, 0},
    {"RGBA needing a palette", PFD_NEED_PALETTE, PFD_TYPE_RGBA, 8, 256},
    {"colour index without the flag", 0, PFD_TYPE_COLORINDEX, 4, 16},
    {"one colour bit", PFD_NEED_PALETTE, PFD_TYPE_RGBA, 1, 2},
    {"the most palNumEntries can count", PFD_NEED_PALETTE, PFD_TYPE_RGBA, 15, 32768},
    {"too many colour bits", PFD_NEED_PALETTE, PFD_TYPE_RGBA, 16, 0},
    {"colour index, too many colour bits", 0, PFD_TYPE_COLORINDEX, 32, 0},
};

TEST(PaletteRules, EntryCountFollowsTheFormat) {
    for (const CountCase& c : countCases) {
        PIXELFORMATDESCRIPTOR format = formatOf(c.flags, c.pixelType, c.colorBits);
        EXPECT_EQ(paletteEntryCount(&format), c.entries) << c.what;
    }
}

// Level k of a channel with top level m is k * 255 / m, rounded down.
const std::vector<int> levelsByBits[4] = {
    {0},
    {0, 255},
    {0, 85, 170, 255},
    {0, 36, 72, 109, 145, 182, 218, 255},
};

// A shift is the position of the channel's lowest bit in the entry index. Widths must stay within
// 0 to 3, the rows levelsByBits has.
struct RampCase {
    const char* what;
    BYTE colorBits;
    BYTE redBits, redShift, greenBits, greenShift, blueBits, blueShift;
};

const RampCase rampCases[] = {
    {"3-3-2, red lowest", 8, 3, 0, 3, 3, 2, 6},
    {"1-2-1, blue lowest", 4, 1, 3, 2, 1, 1, 0},
    {"no blue bits", 8, 3, 0, 3, 3, 0, 6},
};

TEST(PaletteRules, EveryEntryHoldsItsChannelLevels) {
    for (const RampCase& c : rampCases) {
        SCOPED_TRACE(c.what);
        PIXELFORMATDESCRIPTOR format = formatOf(PFD_NEED_PALETTE, PFD_TYPE_RGBA, c.colorBits);
        format.cRedBits = c.redBits;
        format.cRedShift = c.redShift;
        format.cGreenBits = c.greenBits;
        format.cGreenShift = c.greenShift;
        format.cBlueBits = c.blueBits;
        format.cBlueShift = c.blueShift;
        const int count = paletteEntryCount(&format);
        ASSERT_EQ(count, 1 << c.colorBits);
        // No filler value is a level or flag expected in its field, so anything left unwritten
        // fails.
        std::vector<PALETTEENTRY> entries(count, PALETTEENTRY{1, 2, 3, 4});
        fillPaletteRamp(&format, entries.data(), count);
        for (int i = 0; i < count; ++i) {
            // In the 1-2-1 layout entry 6 is 0b0110: green is (6 >> 1) & 3 = 3, so 255. A width of
            // 0 makes the mask 0, which picks level 0 whatever the shift.
            auto level = [i](int bits, int shift) { return levelsByBits[bits][(i >> shift) & ((1 << bits) - 1)]; };
            SCOPED_TRACE("entry " + std::to_string(i));
            EXPECT_EQ(entries[i].peRed, level(c.redBits, c.redShift));
            EXPECT_EQ(entries[i].peGreen, level(c.greenBits, c.greenShift));
            EXPECT_EQ(entries[i].peBlue, level(c.blueBits, c.blueShift));
            EXPECT_EQ(entries[i].peFlags, 0);
        }
    }
}

}  // namespace
