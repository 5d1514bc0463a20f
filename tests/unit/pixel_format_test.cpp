// The pixel-format request and the one fatal failure.
#include <gtest/gtest.h>

#include "gl/pixel_format.h"
#include "tests/viewer_fixture.h"

namespace {

class PixelFormat : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "PixelFormatTest";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "PixelFormatTest", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
        dc = GetDC(window);
        clearRecordedCalls();
    }
    HWND window = nullptr;
    HDC dc = nullptr;
};

// nSize, nVersion, dwFlags, iPixelType, cColorBits, eight colour and alpha
// fields, five accumulation fields, depth, stencil, aux, layer, reserved, masks.
const std::vector<std::int64_t> expectedRequest = {40, 1, 0x25, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   16, 0, 0, 0, 0, 0, 0, 0};

TEST_F(PixelFormat, AsksForDoubleBufferedRgbaWithDepthAndSetsWhateverIsChosen) {
    recordingSetChooseResult(7);
    setupPixelFormat(dc);
    ASSERT_EQ(recordedNames(), (std::vector<std::string>{"ChoosePixelFormat", "SetPixelFormat"}));
    std::vector<std::int64_t> choose = recordedCalls()[0].args;
    EXPECT_EQ(choose[0], (std::int64_t)dc);
    EXPECT_EQ(std::vector<std::int64_t>(choose.begin() + 1, choose.end()), expectedRequest);
    std::vector<std::int64_t> set = recordedCalls()[1].args;
    EXPECT_EQ(set[1], 7) << "the chosen index is set, whatever it is";
    EXPECT_EQ(std::vector<std::int64_t>(set.begin() + 2, set.end()), expectedRequest);
    EXPECT_EQ(GetPixelFormat(dc), 7);
}

TEST_F(PixelFormat, NoFormatIsShownAndEndsWithStatusOne) {
    recordingSetChooseResult(0);
    EXPECT_EXIT(setupPixelFormat(dc), ::testing::ExitedWithCode(1),
                "MessageBoxA caption=\"Error\" text=\"ChoosePixelFormat failed\\\\n\" type=0x10");
}

TEST_F(PixelFormat, FormatThatWontSetIsShownAndEndsWithStatusOne) {
    recordingSetSetResult(FALSE);
    EXPECT_EXIT(setupPixelFormat(dc), ::testing::ExitedWithCode(1),
                "MessageBoxA caption=\"Error\" text=\"SetPixelFormat failed\" type=0x10");
}

}  // namespace
