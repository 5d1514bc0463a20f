// A million random messages through the window procedure, with frames drawn
// between them as the loop would; the viewer's invariants hold throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>

#include "base/redraw.h"
#include "tests/viewer_fixture.h"

namespace {

const int messagesPerSeed = 250000;
const unsigned seeds[] = {1, 2, 3, 4};

// Messages the procedure handles, with others it leaves to default processing.
const UINT messageKinds[] = {WM_SIZE,           WM_PAINT,          WM_CHAR,       WM_MOUSEMOVE,
                             WM_LBUTTONDOWN,    WM_LBUTTONUP,      WM_QUERYNEWPALETTE, WM_PALETTECHANGED,
                             WM_KEYDOWN,        WM_RBUTTONDOWN,    WM_SETFOCUS,   0x7FFF};

const WPARAM characters[] = {'f', 'p', 'F', 'P', 'q', 0x06, 0x0D, 0x66 + 0x10000};

// What the user sees of the viewer's state must always make sense.
std::string brokenInvariant() {
    const std::int32_t flags[] = {viewer.fogEnabled, viewer.wireframe, viewer.rotating, viewer.spinning,
                                  viewer.tracking};
    for (std::int32_t flag : flags) {
        if (flag != 0 && flag != 1) {
            return "a flag holds " + std::to_string(flag);
        }
    }
    const bool spinning = !viewer.tracking && viewer.rotating && viewer.spinning;
    const bool dragging = viewer.tracking && viewer.rotating && !viewer.spinning;
    const bool stopped = !viewer.tracking && !viewer.rotating && !viewer.spinning;
    if (!spinning && !dragging && !stopped) {
        return "the trackball flags are no named state";
    }
    if (viewer.idleCallback != nullptr && viewer.idleCallback != &idleRedraw) {
        return "a foreign idle callback";
    }
    const float* m = viewer.rotationMatrix;
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m[i])) {
            return "rotationMatrix holds a non-finite element";
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) {
                dot += (double)m[i * 4 + k] * m[j * 4 + k];
            }
            if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > 1e-5) {
                return "rotationMatrix is no rotation";
            }
        }
    }
    return "";
}

class WindowProcFuzz : public ViewerTest {
protected:
    // A new window as the start-up makes it; now and then one without a
    // rendering context, or on a palette display.
    void createWindow(std::mt19937& random) {
        recordingReset();
        viewer = initialViewer;
        const int kind = random() % 4;
        if (kind == 1) {
            recordingSetFormatDescription(recordingPaletteFormat332());
        }
        viewer.windowWidth = viewer.windowHeight = 16 + random() % 64;
        hwnd = createViewerWindow();
        if (kind == 0) {
            dropViewerContext();
        }
        ShowWindow(hwnd, SW_SHOWDEFAULT);
    }

    // Extreme, negative and ordinary positions, packed as the window system does.
    static LPARAM randomPosition(std::mt19937& random) {
        switch (random() % 4) {
        case 0:
            return MAKELPARAM(random() % 100, random() % 100);
        case 1:
            return MAKELPARAM(-(int)(random() % 200), -(int)(random() % 200));
        case 2:
            return MAKELPARAM(random() % 2 ? 32767 : -32768, random() % 2 ? 32767 : -32768);
        default:
            return (LPARAM)(((std::uint64_t)random() << 32) | random());
        }
    }

    void oneMessage(std::mt19937& random) {
        const UINT message = messageKinds[random() % (sizeof messageKinds / sizeof messageKinds[0])];
        WPARAM wParam = ((std::uint64_t)random() << 32) | random();
        LPARAM lParam = randomPosition(random);
        if (message == WM_CHAR) {
            wParam = random() % 4 ? characters[random() % (sizeof characters / sizeof characters[0])] : random();
        }
        if (message == WM_PALETTECHANGED && random() % 2) {
            wParam = (WPARAM)hwnd;
        }
        if (message == WM_SIZE && random() % 4 == 0) {
            recordingResizeWindow(hwnd, random() % 3000 - 100, random() % 3000 - 100);
            return;
        }
        recordingSendMessage(hwnd, message, wParam, lParam);
    }

    HWND hwnd = nullptr;
};

TEST_F(WindowProcFuzz, RandomMessagesKeepEveryInvariant) {
    for (unsigned seed : seeds) {
        std::mt19937 random(seed);
        createWindow(random);
        for (int i = 0; i < messagesPerSeed; ++i) {
            // Escape and close are rare, so windows live long enough to matter.
            if (random() % 20000 == 0) {
                recordingSendMessage(hwnd, random() % 2 ? WM_CLOSE : WM_CHAR, 0x1B, 0);
            } else {
                oneMessage(random);
            }
            if (!recordingWindowAlive(hwnd)) {
                ASSERT_EQ(viewer.idleCallback, nullptr) << "seed " << seed << ", message " << i;
                createWindow(random);
                continue;
            }
            // The loop runs the idle callback whenever its queue is empty.
            if (viewer.idleCallback != nullptr && random() % 64 == 0) {
                viewer.idleCallback();
            }
            const std::string broken = brokenInvariant();
            ASSERT_EQ(broken, "") << "seed " << seed << ", message " << i;
            if (i % 4096 == 0) {
                clearRecordedCalls();
            }
        }
    }
}

}  // namespace
