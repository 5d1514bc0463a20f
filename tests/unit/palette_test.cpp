// The RGB logical palette built for palette-based pixel formats.
#include <gtest/gtest.h>

#include "gl/palette.h"
#include "tests/viewer_fixture.h"

namespace {

// Runs setupPalette and reselectPalette against the null display and judges them by
// viewer.palette, the recorded calls and the recorded palette entries. Most tests get their device
// context from deviceWithFormat, which clears the record last, so that the calls they then read by
// position are those of the code under test. The viewer is shared state: setupPalette leaves the
// palette in it, and reselectPalette, which takes no arguments, finds its palette and device
// context there.
class Palette : public ViewerTest {
protected:
    // The device context of a new window, with no pixel format set.
    HDC deviceOfNewWindow() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "PaletteTest";
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(0, "PaletteTest", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
        return GetDC(window);
    }

    // A device context whose pixel format is `format`, the one the display offers.
    HDC deviceWithFormat(const PIXELFORMATDESCRIPTOR& format) {
        nullSetPixelFormats({format});
        HDC dc = deviceOfNewWindow();
        // Pixel format indices start at 1, so 1 names the only format offered. The index makes the
        // choice; the descriptor passed along can stay zeroed.
        PIXELFORMATDESCRIPTOR request = {};
        SetPixelFormat(dc, 1, &request);
        clearRecordedCalls();
        return dc;
    }
};

// Entry 100 is 0b01100100: red 4, green 4, blue 1. 4 * 255 / 7 gives 145 and 1 * 255 / 3 gives 85.
struct EntryCase {
    int index;
    BYTE red, green, blue;
};

// 3-3-2: red = i & 7, green = (i >> 3) & 7, blue = (i >> 6) & 3, each level
// k of top level m becoming k * 255 / m, rounded down.
const EntryCase rampCases[] = {
    {0, 0, 0, 0},       {1, 36, 0, 0},      {2, 72, 0, 0},     {3, 109, 0, 0},   {7, 255, 0, 0},
    {8, 0, 36, 0},      {56, 0, 255, 0},    {64, 0, 0, 85},    {100, 145, 145, 85},
    {128, 0, 0, 170},   {192, 0, 0, 255},   {255, 255, 255, 255},
};

TEST_F(Palette, ThreeThreeTwoFormatGetsTheEvenRamp) {
    HDC dc = deviceWithFormat(nullPaletteFormat332());
    setupPalette(dc);

    ASSERT_NE(viewer.palette, nullptr);
    // Creation comes third, after the format has been fetched and described. The name is asserted
    // first, so that the arguments are not compared with those of another call.
    const RecordedCall* create = &recordedCalls()[2];
    ASSERT_EQ(create->name, "CreatePalette");
    // 0x300 is the version Windows expects in a LOGPALETTE; 256 is 1 << 8 entries.
    EXPECT_EQ(create->args, (std::vector<std::int64_t>{0x300, 256}));
    const std::vector<PALETTEENTRY>& entries = recordedPaletteEntries();
    ASSERT_EQ(entries.size(), 256u);
    for (const EntryCase& c : rampCases) {
        SCOPED_TRACE("entry " + std::to_string(c.index));
        EXPECT_EQ(entries[c.index].peRed, c.red);
        EXPECT_EQ(entries[c.index].peGreen, c.green);
        EXPECT_EQ(entries[c.index].peBlue, c.blue);
    }
    for (const PALETTEENTRY& entry : entries) {
        EXPECT_EQ(entry.peFlags, 0);
    }
    // Each call needs the one before it: the index to describe, the description to size the
    // palette, the palette to select, and the selection to realize.
    EXPECT_EQ(recordedNames(),
              (std::vector<std::string>{"GetPixelFormat", "DescribePixelFormat", "CreatePalette", "SelectPalette",
                                        "RealizePalette"}));
    const RecordedCall& describe = recordedCalls()[1];
    // The 1 is the index GetPixelFormat returned, and 40 is the size of a PIXELFORMATDESCRIPTOR.
    EXPECT_EQ(describe.args, (std::vector<std::int64_t>{(std::int64_t)dc, 1, 40}));
    const RecordedCall& select = recordedCalls()[3];
    EXPECT_EQ(select.args, (std::vector<std::int64_t>{(std::int64_t)dc, (std::int64_t)viewer.palette, FALSE}));
}

TEST_F(Palette, ReselectMapsThePaletteAfresh) {
    HDC dc = deviceWithFormat(nullPaletteFormat332());
    // setupPalette is handed its device context, but reselectPalette has only this field to go by.
    viewer.windowDC = dc;
    setupPalette(dc);
    clearRecordedCalls();
    reselectPalette();
    // UnrealizeObject has to come first: it makes the next RealizePalette map the palette as if it
    // had never been realized.
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"UnrealizeObject", "SelectPalette", "RealizePalette"}));
    EXPECT_EQ(recordedCalls()[0].args[0], (std::int64_t)viewer.palette);
    EXPECT_EQ(recordedCalls()[1].args, (std::vector<std::int64_t>{(std::int64_t)dc, (std::int64_t)viewer.palette, FALSE}));
    EXPECT_EQ(recordedCalls()[2].args[0], (std::int64_t)dc);
}

TEST_F(Palette, TrueColorFormatNeedsNone) {
    HDC dc = deviceWithFormat(nullTrueColorFormat(24, 8));
    setupPalette(dc);
    EXPECT_EQ(viewer.palette, nullptr);
    // The sequence stops at the description, so nothing is created, selected or realized.
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"GetPixelFormat", "DescribePixelFormat"}));
}

// Leaves the stack below the caller holding 0x01 bytes: read as a pixel
// format, that is a 1-bit colour-index format, which needs a palette.
__attribute__((noinline)) void dirtyTheStack(void) {
    // volatile keeps the writes, which an optimizer could otherwise drop because nothing reads the
    // array.
    volatile unsigned char junk[4096];
    for (volatile unsigned char& byte : junk) {
        byte = 0x01;
    }
}

TEST_F(Palette, NoFormatToDescribeGetsNone) {
    HDC dc = deviceOfNewWindow();
    clearRecordedCalls();
    // Has to come directly before setupPalette, whose locals then lie over the leftover bytes. If
    // the descriptor were used despite the failed call, a palette would appear and the test would
    // fail.
    dirtyTheStack();
    setupPalette(dc);  // no pixel format set: DescribePixelFormat fails
    EXPECT_EQ(viewer.palette, nullptr);
    EXPECT_EQ(recordedNames(), (std::vector<std::string>{"GetPixelFormat", "DescribePixelFormat"}));
}

TEST_F(Palette, ColorIndexFormatGetsItsOwnRampWithoutTheFlag) {
    PIXELFORMATDESCRIPTOR format = nullPaletteFormat332();
    // With the flag cleared, only the colour-index type is left to ask for a palette.
    format.dwFlags &= ~PFD_NEED_PALETTE;
    format.iPixelType = PFD_TYPE_COLORINDEX;
    format.cColorBits = 4;
    format.cRedBits = 1;
    format.cRedShift = 3;
    format.cGreenBits = 2;
    format.cGreenShift = 1;
    format.cBlueBits = 1;
    format.cBlueShift = 0;
    setupPalette(deviceWithFormat(format));
    const std::vector<PALETTEENTRY>& entries = recordedPaletteEntries();
    ASSERT_EQ(entries.size(), 16u);
    // i = 0b1011: red 1, green 01, blue 1.
    EXPECT_EQ(entries[11].peRed, 255);
    EXPECT_EQ(entries[11].peGreen, 85);
    EXPECT_EQ(entries[11].peBlue, 255);
    // 4 is 0b0100, so green is (4 >> 1) & 3 = 2, and 2 * 255 / 3 = 170.
    EXPECT_EQ(entries[4].peGreen, 170);
}

TEST_F(Palette, ChannelWithoutBitsStoresZero) {
    PIXELFORMATDESCRIPTOR format = nullPaletteFormat332();
    // The colour bits stay at 8, so there are still 256 entries. The top blue level becomes 0,
    // which k * 255 / m could not divide by. Entries 255 and 192 have both former blue bits set
    // and would be 255 in the full 3-3-2 ramp.
    format.cBlueBits = 0;
    setupPalette(deviceWithFormat(format));
    const std::vector<PALETTEENTRY>& entries = recordedPaletteEntries();
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries[255].peRed, 255);
    EXPECT_EQ(entries[255].peBlue, 0);
    EXPECT_EQ(entries[192].peBlue, 0);
}

TEST_F(Palette, TooManyColourBitsForAPaletteGetNone) {
    // 16 is the first width whose count overflows palNumEntries, and 255 is the largest a BYTE
    // holds, far beyond what an int can be shifted by.
    for (BYTE bits : {16, 24, 32, 255}) {
        SCOPED_TRACE("colour bits " + std::to_string(bits));
        // All widths run inside one test, so display and viewer are reset by hand; otherwise a
        // palette or call from one pass would count against the next.
        nullReset();
        viewer = initialViewer;
        PIXELFORMATDESCRIPTOR format = nullPaletteFormat332();
        format.cColorBits = bits;
        setupPalette(deviceWithFormat(format));
        EXPECT_EQ(viewer.palette, nullptr);
        EXPECT_EQ(recordedCount("CreatePalette"), 0);
    }
}

}  // namespace
