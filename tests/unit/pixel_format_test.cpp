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

// Six formats that cannot draw with OpenGL before the one that can: the
// seventh is the closest, and is set.
std::vector<PIXELFORMATDESCRIPTOR> formatsWithOpenGLSeventh() {
    std::vector<PIXELFORMATDESCRIPTOR> formats(6, nullTrueColorFormat(16, 0));
    for (PIXELFORMATDESCRIPTOR& format : formats) {
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_GDI;
    }
    formats.push_back(nullTrueColorFormat(24, 8));
    return formats;
}

TEST_F(PixelFormat, AsksForDoubleBufferedRgbaWithDepthAndSetsWhateverIsChosen) {
    nullSetPixelFormats(formatsWithOpenGLSeventh());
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

// A display with no pixel format at all, and one whose formats cannot draw
// with OpenGL.
TEST_F(PixelFormat, NoFormatIsShownAndEndsWithStatusOne) {
    std::vector<PIXELFORMATDESCRIPTOR> withoutOpenGL = formatsWithOpenGLSeventh();
    withoutOpenGL.pop_back();
    for (const std::vector<PIXELFORMATDESCRIPTOR>& formats : {std::vector<PIXELFORMATDESCRIPTOR>{}, withoutOpenGL}) {
        SCOPED_TRACE(std::to_string(formats.size()) + " formats");
        nullSetPixelFormats(formats);
        EXPECT_EXIT(setupPixelFormat(dc), ::testing::ExitedWithCode(1),
                    "MessageBoxA caption=\"Error\" text=\"ChoosePixelFormat failed\\\\n\" type=0x10");
    }
}

TEST_F(PixelFormat, FormatThatWontSetIsShownAndEndsWithStatusOne) {
    // The window the format needs cannot be made.
    nullSetFailures(NullFailures{1, 0, 0});
    EXPECT_EXIT(setupPixelFormat(dc), ::testing::ExitedWithCode(1),
                "MessageBoxA caption=\"Error\" text=\"SetPixelFormat failed\" type=0x10");
}

}  // namespace
