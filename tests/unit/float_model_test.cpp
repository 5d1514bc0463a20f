// The viewer's float arithmetic, bit for bit: the hemisphere mapping with its
// rim test, the increment of a drag step, the fog density and the rotation's
// re-orthonormalisation. The same table holds for build/viewer and for
// viewer.exe (run under Wine), so the same drag turns both alike. Arithmetic
// carried wider than its type (x87 registers) or another library's float
// cosine changes these bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/viewer_state.h"
#include "scene/frame.h"
#include "scene/scene.h"
#include "tests/viewer_state_fixture.h"
#include "trackball/trackball.h"

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string hex(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", (double)value);
    return text;
}

void expectSameBits(const char* what, float got, float expected) {
    EXPECT_EQ(bitsOf(got), bitsOf(expected)) << what << ": got " << hex(got) << ", expected " << hex(expected);
}

struct HemisphereCase {
    const char* what;
    int x, y, width, height;
    Vector3 expected;
};

const HemisphereCase hemisphereCases[] = {
    {"centre", 50, 50, 100, 100, {0x0p+0f, 0x0p+0f, 0x1p+0f}},
    {"inside, where float cosines of two C libraries differ", 44, 5, 100, 100,
     {-0x1.0b53cp-3f, 0x1.f53d08p-1f, 0x1.40f04cp-3f}},
    {"wide window, own sides", 150, 25, 200, 100, {0x1.329a72p-1f, 0x1.329a72p-1f, 0x1.1046p-1f}},
    {"rim, exactly", 0, 50, 100, 100, {-0x1p+0f, 0x0p+0f, -0x1.777a5cp-25f}},
    {"rim by rounding: d is 1 in float, less in wider arithmetic", 36, 2, 100, 100,
     {-0x1.1eb852p-2f, 0x1.eb851ep-1f, -0x1.777a5cp-25f}},
    {"top-left corner", 0, 0, 864, 864, {-0x1.6a09e6p-1f, 0x1.6a09e6p-1f, -0x1.0980c6p-25f}},
    {"outside, up and left", -10, -10, 100, 100, {-0x1.6a09e6p-1f, 0x1.6a09e6p-1f, -0x1.ba8148p-26f}},
    {"far outside", -32768, 32767, 864, 864, {-0x1.6ec908p-1f, -0x1.653aap-1f, -0x1.c0011p-32f}},
};

TEST(FloatModel, HemisphereMappingGivesTheSameBits) {
    for (const HemisphereCase& c : hemisphereCases) {
        SCOPED_TRACE(c.what);
        Vector3 v;
        projectToHemisphere(c.x, c.y, c.width, c.height, &v);
        expectSameBits("x", v.x, c.expected.x);
        expectSameBits("y", v.y, c.expected.y);
        expectSameBits("z", v.z, c.expected.z);
    }
}

struct StepCase {
    const char* what;
    int fromX, fromY, toX, toY;
    float angle;
    Vector3 axis;
};

// Drag steps on a 100 x 100 window: press at the first point, move to the second.
const StepCase stepCases[] = {
    {"from the centre to the right", 50, 50, 75, 50, 0x1.b42f1p+5f, {0x0p+0f, 0x1.279a74p-1f, 0x0p+0f}},
    {"a short step", 20, 30, 23, 28, 0x1.1399cap+3f, {-0x1.2603p-8f, 0x1.0f3afp-4f, -0x1.19bf6p-4f}},
    {"along the rim", 36, 2, 37, 2, 0x1.e678e8p+0f, {0x1.0cff9ep-7f, 0x1.39d4dcp-9f, -0x1.3c462p-6f}},
    {"across the rim", 10, 50, -3, 52, 0x1.093406p+5f, {0x1.bd3bfap-7f, -0x1.70b5acp-2f, 0x1.202966p-5f}},
};

class FloatModelSteps : public ViewerStateTest {};

TEST_F(FloatModelSteps, DragStepGivesTheSameIncrement) {
    for (const StepCase& c : stepCases) {
        SCOPED_TRACE(c.what);
        viewer = initialViewer;
        viewer.windowWidth = 100;
        viewer.windowHeight = 100;
        trackballButtonDown(1, c.fromX, c.fromY);
        trackballMotion(c.toX, c.toY);
        expectSameBits("angle", viewer.rotationAngle, c.angle);
        expectSameBits("axis x", viewer.rotationAxis.x, c.axis.x);
        expectSameBits("axis y", viewer.rotationAxis.y, c.axis.y);
        expectSameBits("axis z", viewer.rotationAxis.z, c.axis.z);
    }
}

TEST(FloatModel, FogDensityHasItsBits) { EXPECT_EQ(bitsOf(fogDensity), 0x3E78D4FFu) << hex(fogDensity); }

// A rotation read back after many frames: columns a little off unit length
// and off square. The translation column and the bottom row stay as they are.
TEST(FloatModel, ReorthonormalisedRotationGivesTheSameBits) {
    float m[16] = {
        0x1.ffe5cap-1f,  0x1.47b0c2p-7f, -0x1.f75104p-14f, 0x0p+0f,  //
        -0x1.47a7ecp-7f, 0x1.00015p+0f,  0x1.3a92a4p-12f,  0x0p+0f,  //
        0x1.3a92a4p-13f, -0x1.30190ap-12f, 0x1.fffeacp-1f, 0x0p+0f,  //
        0x1p-2f,         -0x1p-1f,       0x1p-3f,          0x1p+0f,
    };
    const float expected[16] = {
        0x1.fff972p-1f,  0x1.47bd56p-7f,  -0x1.f76458p-14f, 0x0p+0f,  //
        -0x1.47bd08p-7f, 0x1.fff97p-1f,   0x1.3a8d1ap-12f,  0x0p+0f,  //
        0x1.01f9bep-13f, -0x1.3946d8p-12f, 0x1.fffffep-1f,  0x0p+0f,  //
        0x1p-2f,         -0x1p-1f,        0x1p-3f,          0x1p+0f,
    };
    orthonormalise(m);
    for (int i = 0; i < 16; ++i) {
        expectSameBits(("element " + std::to_string(i)).c_str(), m[i], expected[i]);
    }
}

}  // namespace
