// The trackball through the real message loop: which frames are drawn after
// presses, motion bursts, releases and clicks, and what each frame applies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/viewer_fixture.h"
#include "trackball/trackball.h"

namespace {

struct Matrix {
    float m[16];
};

Matrix currentRotation() {
    Matrix copy;
    std::memcpy(copy.m, viewer.rotationMatrix, sizeof copy.m);
    return copy;
}

// Degrees of the rotation that carries `from` to `to`: the angle of to . from^T.
double degreesBetween(const Matrix& from, const Matrix& to) {
    double trace = 0;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            trace += (double)to.m[k * 4 + i] * from.m[k * 4 + i];
        }
    }
    return std::acos(std::fmax(-1.0, std::fmin(1.0, (trace - 1) / 2))) * 180 / M_PI;
}

// The left button or the pointer over the viewer's window, at client
// coordinates.
void postMouse(UINT message, int x, int y) {
    if (message == WM_MOUSEMOVE) {
        nullMouseMove(nullLastWindow(), x, y);
    } else {
        nullMouseButton(nullLastWindow(), 1, message == WM_LBUTTONDOWN ? 1 : 0, x, y);
    }
}

// Runs the program; `script` sees each swap and each wait for input (swaps is
// then -1) and posts what the user does next.
class TrackballLoop : public ViewerTest {
protected:
    void run(std::function<void(int swaps)> script) {
        nullOnSwap([&](int swaps) {
            frames.push_back(currentRotation());
            script(swaps);
        });
        nullOnWait([&] { script(-1); });
        exitStatus = WinMain(nullptr, nullptr, (LPSTR) "", SW_SHOWDEFAULT);
    }

    int swaps() const { return (int)frames.size(); }

    std::vector<Matrix> frames;  // rotationMatrix as each frame presented it
    int exitStatus = -1;
};

TEST_F(TrackballLoop, PressWhileSpinningDrawsOneMoreFrameWithTheOldIncrement) {
    int swapsAtWait = 0;
    run([&](int swaps) {
        if (swaps == 3) {
            postMouse(WM_LBUTTONDOWN, 400, 400);
        } else if (swaps == -1) {
            swapsAtWait = this->swaps();
            typeCharacter(0x1B);
        }
    });
    EXPECT_EQ(swapsAtWait, 4);
    EXPECT_NEAR(degreesBetween(frames[2], frames[3]), 1.0, 1e-3);
    EXPECT_EQ(exitStatus, 0);
}

// The step a single motion from (x0, y0) to (x1, y1) makes, in degrees.
float stepDegrees(int x0, int y0, int x1, int y1) {
    Vector3 from = {};
    Vector3 to = {};
    projectToHemisphere(x0, y0, viewer.windowWidth, viewer.windowHeight, &from);
    projectToHemisphere(x1, y1, viewer.windowWidth, viewer.windowHeight, &to);
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float dz = to.z - from.z;
    return 90.0f * std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST_F(TrackballLoop, MotionBurstArrivesAsOneMessageAndTurnsByTheWholeStep) {
    int waits = 0;
    Matrix beforeBurst = {};
    Vector3 expectedLast = {};
    float lastAngle = 0;
    int swapsAfterBurst = 0;
    run([&](int swaps) {
        if (swaps == 2) {
            postMouse(WM_LBUTTONDOWN, 300, 300);
        } else if (swaps == -1 && ++waits == 1) {
            beforeBurst = currentRotation();
            clearRecordedCalls();
            for (int x = 310; x <= 400; x += 10) {
                postMouse(WM_MOUSEMOVE, x, 300 + (x - 300) / 2);
            }
        } else if (swaps == -1 && waits == 2) {
            swapsAfterBurst = this->swaps();
            lastAngle = viewer.rotationAngle;
            projectToHemisphere(400, 350, viewer.windowWidth, viewer.windowHeight, &expectedLast);
            postMouse(WM_LBUTTONUP, 400, 350);
        } else if (swaps == 8) {
            typeCharacter(0x1B);
        }
    });
    // The ten queued motions reach the window as one, at the last position.
    std::vector<std::int64_t> motions;
    for (const RecordedCall& call : recordedCalls()) {
        if (call.name == "DispatchMessageA" && call.args[0] == WM_MOUSEMOVE) {
            motions.push_back(call.args[2]);
        }
    }
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions[0], (std::int64_t)MAKELPARAM(400, 350));
    // Press: one frame; the burst: one frame, turned by the whole step.
    EXPECT_EQ(swapsAfterBurst, 4);
    const float wholeStep = stepDegrees(300, 300, 400, 350);
    EXPECT_GT(wholeStep, 10.0f);
    EXPECT_NEAR(lastAngle, wholeStep, 1e-3);
    EXPECT_NEAR(degreesBetween(beforeBurst, frames[3]), wholeStep, 1e-2);
    EXPECT_EQ(viewer.lastVector.x, expectedLast.x);
    EXPECT_EQ(viewer.lastVector.y, expectedLast.y);
    // Released after a drag: it spins with that increment, frame after frame.
    EXPECT_EQ(swaps(), 8);
    EXPECT_NEAR(degreesBetween(frames[6], frames[7]), wholeStep, 1e-2);
}

TEST_F(TrackballLoop, ClickStopsTheModelAfterOneStillFrame) {
    int waits = 0;
    int swapsAtSecondWait = 0;
    run([&](int swaps) {
        if (swaps == 2) {
            postMouse(WM_LBUTTONDOWN, 200, 250);
            postMouse(WM_LBUTTONUP, 200, 250);
        } else if (swaps == -1 && ++waits == 2) {
            swapsAtSecondWait = this->swaps();
            typeCharacter(0x1B);
        } else if (swaps == -1) {
            // Stopped: only a request draws, and then without turning.
            typeCharacter('f');
        }
    });
    EXPECT_EQ(swapsAtSecondWait, 4);
    EXPECT_EQ(std::memcmp(frames[2].m, frames[1].m, sizeof frames[1].m), 0) << "the click's frame does not turn";
    EXPECT_EQ(std::memcmp(frames[3].m, frames[1].m, sizeof frames[1].m), 0);
    EXPECT_EQ(viewer.rotating, 0);
    EXPECT_EQ(viewer.spinning, 0);
}

TEST_F(TrackballLoop, CapturedDragOutsideTheWindowKeepsTurning) {
    int waits = 0;
    run([&](int swaps) {
        if (swaps == 1) {
            postMouse(WM_LBUTTONDOWN, 20, 20);
            postMouse(WM_MOUSEMOVE, -30, -40);
        } else if (swaps == -1 && ++waits == 1) {
            EXPECT_EQ(nullCaptureWindow(), nullLastWindow());
            postMouse(WM_LBUTTONUP, -30, -40);
        } else if (swaps == 4) {
            EXPECT_EQ(nullCaptureWindow(), nullptr);
            typeCharacter(0x1B);
        }
    });
    EXPECT_EQ(viewer.spinning, 1);
    EXPECT_GT(degreesBetween(frames[2], frames[3]), 0.01);
}

}  // namespace
