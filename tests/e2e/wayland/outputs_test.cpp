// build/viewer under the tests' own compositor (test_compositor.h), for the
// outputs no compositor here can show: KDE's primary output and output
// order, fractional scale, outputs turned, a primary that changes or is
// unplugged while the notice is up. Each case dismisses the notice with
// Enter, waits for the window's first frames, closes it as a compositor's
// close button does, and then checks what the program drew at which scale.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/wait.h>
#include <wayland-server-protocol.h>

#include "test_compositor.h"

namespace {

const char noticeCaption[] = " Soft by Quellmar  ";
const char mainTitle[] = " soft by Quellmar";

// What the compositor does while the notice is up.
enum class WhileNoticeUp { nothing, primaryMoves, primaryUnplugged };

struct OutputCase {
    const char* name;
    TestCompositorSettings compositor;
    WhileNoticeUp change;
    const char* output;  // the output the change names
    int noticeScale;
    // The window's last frame: its buffer in device pixels, its buffer
    // scale, and the viewport's destination (-1 x -1: none).
    int bufferWidth;
    int bufferHeight;
    int bufferScale;
    int destinationWidth;
    int destinationHeight;
};

// The window is 80 % of the primary output's height in device pixels, and
// its client area the one inside Win32's classic frame (8 pixels narrower,
// 27 lower): the compositor draws the frame.
const OutputCase outputCases[] = {
    {"Unscaled", {{{"HDMI-A-1", 1920, 1080, 1, 0}}, nullptr, {}, 0, nullptr, 0}, WhileNoticeUp::nothing, nullptr, 1,
     856, 837, 1, -1, -1},
    // A side of 1296: at buffer scale 2 the drawable is a row taller.
    {"IntegerScale", {{{"DP-1", 2880, 1620, 2, 0}}, nullptr, {}, 0, nullptr, 0}, WhileNoticeUp::nothing, nullptr, 2,
     1288, 1270, 2, -1, -1},
    // At 1.5 (180/120) the buffer is the client area at buffer scale 1, and
    // the viewport shows it at two thirds of that.
    {"FractionalScale", {{{"DP-1", 2880, 1620, 2, 0}}, nullptr, {}, 180, nullptr, 0}, WhileNoticeUp::nothing,
     nullptr, 2, 1288, 1269, 1, 859, 846},
    // A 1920x1080 panel turned a quarter is 1920 high: a side of 1536.
    {"TurnedOutput", {{{"DSI-1", 1920, 1080, 1, WL_OUTPUT_TRANSFORM_90}}, nullptr, {}, 0, nullptr, 0},
     WhileNoticeUp::nothing, nullptr, 1, 1528, 1509, 1, -1, -1},
    // The second output, 1440 high at scale 2, is the primary: a side of 1152.
    {"KdePrimaryOutput",
     {{{"HDMI-A-1", 1920, 1080, 1, 0}, {"DP-1", 2560, 1440, 2, 0}}, "DP-1", {}, 0, nullptr, 0}, WhileNoticeUp::nothing,
     nullptr, 2, 1144, 1126, 2, -1, -1},
    // Outputs of wl_output's version 3 have their names from xdg-output.
    {"KdePrimaryOutputNamedByXdgOutput",
     {{{"HDMI-A-1", 1920, 1080, 1, 0}, {"DP-1", 2560, 1440, 2, 0}}, "DP-1", {}, 0, nullptr, 3},
     WhileNoticeUp::nothing, nullptr, 2, 1144, 1126, 2, -1, -1},
    {"KdeOutputOrder",
     {{{"HDMI-A-1", 1920, 1080, 1, 0}, {"DP-1", 2560, 1440, 2, 0}}, nullptr, {"DP-1", "HDMI-A-1"}, 0, nullptr, 0},
     WhileNoticeUp::nothing, nullptr, 2, 1144, 1126, 2, -1, -1},
    // The notice comes on the first output; the window is sized by the new primary.
    {"PrimaryMovesWhileTheNoticeIsUp",
     {{{"HDMI-A-1", 1920, 1080, 1, 0}, {"DP-1", 2560, 1440, 1, 0}}, "HDMI-A-1", {}, 0, nullptr, 0},
     WhileNoticeUp::primaryMoves, "DP-1", 1, 1144, 1125, 1, -1, -1},
    // The window is sized by the primary, and put on an output of another
    // scale after its first frame: the frames after it at that scale.
    {"OnAnOutputOfAnotherScale",
     {{{"HDMI-A-1", 1920, 1080, 1, 0}, {"DP-1", 2560, 1440, 2, 0}}, nullptr, {}, 0, "DP-1", 0},
     WhileNoticeUp::nothing, nullptr, 1, 856, 838, 2, -1, -1},
    // The primary goes: the first output left stands for it.
    {"PrimaryUnpluggedWhileTheNoticeIsUp",
     {{{"HDMI-A-1", 1920, 1080, 1, 0}, {"DP-1", 2560, 1440, 2, 0}}, "DP-1", {}, 0, nullptr, 0},
     WhileNoticeUp::primaryUnplugged, "DP-1", 2, 856, 837, 1, -1, -1},
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

class WaylandOutputs : public testing::TestWithParam<OutputCase> {
protected:
    void TearDown() override {
        if (compositor != nullptr) {
            stopTestCompositor(compositor);
        }
    }
    TestCompositor* compositor = nullptr;
};

TEST_P(WaylandOutputs, TheWindowIsDrawnInThePrimaryOutputsDevicePixels) {
    const OutputCase& c = GetParam();
    std::string why;
    compositor = startTestCompositor(c.compositor, &why);
    ASSERT_NE(compositor, nullptr) << why;
    ASSERT_TRUE(runClient(compositor, VIEWER_PROGRAM, &why)) << why;

    // Generous waits: they end as soon as the program has done it.
    TestSurface* notice = nullptr;
    dispatchUntil(compositor, 60, [&] { return (notice = shownToplevel(compositor, noticeCaption)) != nullptr; });
    ASSERT_NE(notice, nullptr) << "no notice shown; the program's status " << compositor->clientStatus;
    EXPECT_EQ(notice->bufferScale, c.noticeScale) << "the notice's buffer scale";
    if (c.change == WhileNoticeUp::primaryMoves) {
        statePrimary(compositor, c.output);
    } else if (c.change == WhileNoticeUp::primaryUnplugged) {
        removeOutput(compositor, c.output);
    }
    typeKey(compositor, notice, KEY_ENTER);

    TestSurface* window = nullptr;
    dispatchUntil(compositor, 60, [&] { return (window = shownToplevel(compositor, mainTitle)) != nullptr; });
    ASSERT_NE(window, nullptr) << "no window after the notice; the program's status " << compositor->clientStatus;
    // A few frames shown, so that any change the first one brought is drawn.
    compositor->framesToShow = 3;
    dispatchUntil(compositor, 60, [&] { return window->buffers >= 4; });
    EXPECT_GE(window->buffers, 4) << "frames drawn after the compositor showed them";
    closeToplevel(window);
    dispatchUntil(compositor, 60, [&] { return compositor->clientStatus != -1; });
    ASSERT_NE(compositor->clientStatus, -1) << "the program went on after the close";
    EXPECT_TRUE(WIFEXITED(compositor->clientStatus) && WEXITSTATUS(compositor->clientStatus) == 0)
        << "wait status " << compositor->clientStatus;

    EXPECT_EQ(window->bufferWidth, c.bufferWidth) << "the buffer's width";
    EXPECT_EQ(window->bufferHeight, c.bufferHeight) << "the buffer's height";
    EXPECT_EQ(window->bufferScale, c.bufferScale) << "the buffer scale";
    EXPECT_EQ(window->destinationWidth, c.destinationWidth) << "the viewport's destination width";
    EXPECT_EQ(window->destinationHeight, c.destinationHeight) << "the viewport's destination height";
    EXPECT_EQ(window->misfitBuffers, 0) << "buffers whose size is no multiple of their scale, of " << window->buffers;
}

INSTANTIATE_TEST_SUITE_P(TestCompositor, WaylandOutputs, testing::ValuesIn(outputCases),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

}  // namespace
