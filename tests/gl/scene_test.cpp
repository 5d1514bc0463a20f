// Scene state read back from a real context, and the pixels of rendered frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/frame.h"
#include "scene/scene.h"
#include "tests/viewer_fixture.h"

namespace {

// Checks what the viewer leaves in a real OpenGL context, mainly by querying OpenGL itself. The
// first group of tests reads lights, materials, fog and matrices once the window is made, before
// any displayFrame call. The second sets fields of the shared viewer object, draws frames and
// looks at the pixels, the depth buffer or the state left behind. A field has to be set before the
// frame that should show it. Several tests also follow viewer.rotationMatrix, which carries the
// orientation from one frame to the next.
struct Rgba {
    float r, g, b, a;
};

// EXPECT_FLOAT_EQ allows four units in the last place and doesn't stop the test, so one call
// reports every component that differs. Light positions pass through here too, with w in the a
// member.
void expectColor(const float got[4], Rgba want, const char* what) {
    EXPECT_FLOAT_EQ(got[0], want.r) << what;
    EXPECT_FLOAT_EQ(got[1], want.g) << what;
    EXPECT_FLOAT_EQ(got[2], want.b) << what;
    EXPECT_FLOAT_EQ(got[3], want.a) << what;
}

// enabledBySetUp describes the time before the first frame only: light 2 is off then, and
// FrameLeavesTheStateItFound expects it on after a frame.
struct LightCase {
    GLenum light;
    Rgba position, ambient, diffuse, specular;
    bool enabledBySetUp;
};

// Each position has w = 0, which makes the light directional: OpenGL treats x, y and z as a
// direction and keeps its length, so {0, 4, 0} is read back as 4 and not as 1.
const LightCase lightCases[] = {
    {GL_LIGHT0, {0.7f, 0.7f, 1.25f, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, true},
    {GL_LIGHT1, {0, 4, 0, 0}, {0.35f, 0.35f, 0.65f, 1}, {0.2f, 0.2f, 0.5f, 1}, {0.2f, 0.2f, 0.65f, 1}, true},
    {GL_LIGHT2, {5, -6, -2, 0}, {0.65f, 0.75f, 0.45f, 1}, {0.4f, 0.3f, 0.3f, 1}, {0.65f, 0.85f, 0.85f, 1}, false},
    {GL_LIGHT3, {0, -3, 4, 0}, {0.65f, 0.65f, 0.35f, 1}, {0.4f, 0.4f, 0.05f, 1}, {0.65f, 0.65f, 0.85f, 1}, true},
    {GL_LIGHT4, {0, -2, -5, 0}, {0.55f, 0.55f, 0.55f, 1}, {0.4f, 0.5f, 0.3f, 1}, {0.2f, 0.7f, 0.35f, 1}, true},
    {GL_LIGHT5, {0, 0, -8, 0}, {0.05f, 0.6f, 0.05f, 1}, {0, 0.5f, 0, 1}, {0.05f, 0.6f, 0.08f, 1}, true},
    {GL_LIGHT6, {-20, -10, -2, 0}, {0.4f, 0.4f, 0.4f, 1}, {0.4f, 0.4f, 0.05f, 1}, {0.65f, 0.55f, 0.55f, 1}, true},
};

// Positions read back are in eye space: the camera translation must not have
// changed any direction.
void expectLightDirections() {
    // A translation is multiplied by w, so with w = 0 the camera's -2.8 adds 0 to z. A rotation in
    // the modelview matrix when a position is set would alter it, which is why this check is
    // repeated after turned frames.
    for (const LightCase& c : lightCases) {
        float position[4];
        glGetLightfv(c.light, GL_POSITION, position);
        expectColor(position, c.position, "eye-space position");
    }
}

void expectMatrix(GLenum which, const float want[16]) {
    float got[16];
    glGetFloatv(which, got);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(got[i], want[i]) << "element " << i;
    }
}

// Matrices are laid out column by column, so elements 12 to 14 hold the translation; -2.8 in
// element 14 moves the scene away from the eye along z.
const float cameraTranslation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2.8f, 1};

class SceneSetUp : public ViewerWindowTest {};

TEST_F(SceneSetUp, LightsColoursAndSwitches) {
    for (const LightCase& c : lightCases) {
        SCOPED_TRACE("light " + std::to_string(c.light - GL_LIGHT0));
        float value[4];
        glGetLightfv(c.light, GL_AMBIENT, value);
        expectColor(value, c.ambient, "ambient");
        glGetLightfv(c.light, GL_DIFFUSE, value);
        expectColor(value, c.diffuse, "diffuse");
        glGetLightfv(c.light, GL_SPECULAR, value);
        expectColor(value, c.specular, "specular");
        EXPECT_EQ(glIsEnabled(c.light), c.enabledBySetUp ? GL_TRUE : GL_FALSE);
    }
    expectLightDirections();
    GLint twoSided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(SceneSetUp, FrontAndBackMaterials) {
    struct MaterialCase {
        GLenum face;
        Rgba ambient, diffuse, specular;
    };
    const MaterialCase materials[] = {
        {GL_FRONT, {0.1f, 0.05f, 0.05f, 1}, {0.75f, 0.5f, 0.4f, 0.6f}, {0.23f, 0.23f, 0.25f, 1}},
        {GL_BACK, {0.01f, 0.025f, 0.01f, 1}, {0.5f, 0.75f, 0.4f, 0.6f}, {0.23f, 0.1f, 0.23f, 1}},
    };
    for (const MaterialCase& m : materials) {
        SCOPED_TRACE(m.face == GL_FRONT ? "front" : "back");
        float value[4];
        glGetMaterialfv(m.face, GL_AMBIENT, value);
        expectColor(value, m.ambient, "ambient");
        glGetMaterialfv(m.face, GL_DIFFUSE, value);
        expectColor(value, m.diffuse, "diffuse");
        glGetMaterialfv(m.face, GL_SPECULAR, value);
        expectColor(value, m.specular, "specular");
        glGetMaterialfv(m.face, GL_EMISSION, value);
        expectColor(value, {0, 0, 0, 1}, "emission keeps its default");
        // GL_SHININESS writes a single float, so only value[0] is fresh; the other three still
        // hold the emission.
        glGetMaterialfv(m.face, GL_SHININESS, value);
        EXPECT_EQ(value[0], 20.0f);
    }
}

TEST_F(SceneSetUp, FogParameters) {
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP2);
    float density = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    // The bits are compared because EXPECT_FLOAT_EQ would also accept the neighbouring floats:
    // 0.243 itself rounds to 0x3E78D4FE, one below the expected pattern.
    std::uint32_t bits;
    std::memcpy(&bits, &density, sizeof bits);
    EXPECT_EQ(bits, 0x3E78D4FFu) << "one unit in the last place above the float nearest 0.243";
    float color[4];
    glGetFloatv(GL_FOG_COLOR, color);
    expectColor(color, {0.4f, 0.4f, 0.5f, 1}, "fog colour");
}

TEST_F(SceneSetUp, OrthographicProjectionAndCameraTranslation) {
    // glOrtho(-s, s, -s, s, 0, 10) with s the float nearest 1.4.
    const double s = 1.39999997615814208984375;
    // With bounds -s and s the scale is 2 / (2s) = 1 / s, about 0.714. Near 0 and far 10 give -2 /
    // 10 = -0.2 in element 10 and -(10 + 0) / 10 = -1 in element 14.
    const float projection[16] = {(float)(1 / s), 0, 0, 0, 0, (float)(1 / s), 0, 0, 0, 0, -0.2f, 0, 0, 0, -1, 1};
    expectMatrix(GL_PROJECTION_MATRIX, projection);
    expectMatrix(GL_MODELVIEW_MATRIX, cameraTranslation);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(viewer.rotationMatrix[i], identity[i]);
    }
}

TEST_F(SceneSetUp, ResizeRebuildsProjectionAndViewportOnly) {
    const struct {
        int width, height;
    } sizes[] = {{64, 64}, {128, 64}, {100, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        viewer.windowWidth = size.width;
        viewer.windowHeight = size.height;
        resizeViewport();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[0], 0);
        EXPECT_EQ(viewport[1], 0);
        EXPECT_EQ(viewport[2], size.width);
        EXPECT_EQ(viewport[3], size.height);
        // Only the horizontal bounds scale, by the single-precision aspect ratio.
        const double s = 1.39999997615814208984375;
        // The division is done in float and only then widened. For 128x64 the ratio is 2 and
        // element 0 is 1 / 2.8, about 0.357; for 100x300 it is a third and element 0 is about
        // 2.143. Element 5 stays at 0.714 for both.
        const double a = (float)size.width / (float)size.height;
        float projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        EXPECT_FLOAT_EQ(projection[0], (float)(1 / (s * a)));
        EXPECT_FLOAT_EQ(projection[5], (float)(1 / s));
        expectMatrix(GL_MODELVIEW_MATRIX, cameraTranslation);
    }
}

// Frames at the window size of a 1080-pixel screen, where the outline's
// 2.5-pixel lines leave gaps.
class Frames : public ViewerWindowTest {
protected:
    Frames() { side = 864; }
    // A window manager that draws no frame: the client area, and so the
    // drawable read back, is the whole side x side window.
    void beforeCreate() override { nullSetWindowManagerFrame(1, 0, 0, 0, 0); }

    // Draws one frame, which also turns the model unless viewer.rotating is 0, and returns its
    // pixels at four bytes each. Callers index the result with side as the row length, which
    // relies on beforeCreate having removed the window frame.
    std::vector<std::uint8_t> frame() {
        displayFrame();
        int width = 0, height = 0;
        return nullReadPixels(hwnd, &width, &height);
    }

    static std::vector<std::uint8_t> pixel(const std::vector<std::uint8_t>& image, int width, int x, int y) {
        // Rows follow one another without padding: x = 2, y = 1 at width 864 starts at byte (864 +
        // 2) * 4 = 3464. The first three bytes are red, green and blue; the fourth is left out of
        // comparisons.
        const std::uint8_t* p = &image[(y * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // Pixels that differ from the corner pixel, which the solid never reaches.
    static int solidPixels(const std::vector<std::uint8_t>& image) {
        int count = 0;
        for (std::size_t i = 0; i < image.size(); i += 4) {
            if (image[i] != image[0] || image[i + 1] != image[1] || image[i + 2] != image[2]) {
                ++count;
            }
        }
        return count;
    }
};

TEST_F(Frames, BackgroundFollowsTheFogSwitch) {
    const std::vector<std::uint8_t> clear = pixel(frame(), side, 0, 0);
    EXPECT_EQ(clear, (std::vector<std::uint8_t>{128, 64, 89}));  // (0.5, 0.25, 0.35)
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // The switch takes effect in the next frame. Fog doesn't affect glClear, so the background
    // changes only because another clear colour is used: blue goes from 0.35 * 255 = 89 to 0.25 *
    // 255 = 64 after rounding.
    viewer.fogEnabled = 1;
    const std::vector<std::uint8_t> fogged = pixel(frame(), side, 0, 0);
    EXPECT_EQ(fogged, (std::vector<std::uint8_t>{128, 64, 64}));  // (0.5, 0.25, 0.25)
    EXPECT_TRUE(glIsEnabled(GL_FOG));
}

TEST_F(Frames, FogChangesTheShadingOfTheSolid) {
    viewer.rotating = 0;
    const std::vector<std::uint8_t> clear = frame();
    viewer.fogEnabled = 1;
    const std::vector<std::uint8_t> fogged = frame();
    int changed = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 1; x < side; ++x) {
            // Each image is compared with its own corner, as the fog switch changes the background
            // too. Without this test every background pixel would count as changed.
            bool solidInBoth = pixel(clear, side, x, y) != pixel(clear, side, 0, 0) &&
                               pixel(fogged, side, x, y) != pixel(fogged, side, 0, 0);
            if (solidInBoth && pixel(clear, side, x, y) != pixel(fogged, side, x, y)) {
                ++changed;
            }
        }
    }
    EXPECT_GT(changed, 1000);
}

TEST_F(Frames, SolidIsDrawnAndOutlineCoversLessThanFill) {
    viewer.rotating = 0;
    const int filled = solidPixels(frame());
    EXPECT_GT(filled, side * side / 10) << "the solid covers a good part of the view";
    EXPECT_LT(filled, side * side / 2) << "through its open rings the background shows";

    viewer.wireframe = 1;
    const int outlined = solidPixels(frame());
    EXPECT_GT(outlined, 0);
    EXPECT_LT(outlined, filled);

    viewer.wireframe = 0;
    EXPECT_EQ(solidPixels(frame()), filled) << "fill is restored on the next frame";
}

TEST_F(Frames, StoppedModelKeepsItsOrientationAndPicture) {
    viewer.rotating = 0;
    // A turn about z with cosine 0.6 and sine 0.8, column by column. It differs from the identity,
    // so a frame that reset the orientation would be noticed.
    viewer.rotationMatrix[0] = 0.6f;
    viewer.rotationMatrix[1] = 0.8f;
    viewer.rotationMatrix[4] = -0.8f;
    viewer.rotationMatrix[5] = 0.6f;
    float before[16];
    std::memcpy(before, viewer.rotationMatrix, sizeof before);
    const std::vector<std::uint8_t> first = frame();
    const std::vector<std::uint8_t> second = frame();
    EXPECT_EQ(std::memcmp(before, viewer.rotationMatrix, sizeof before), 0);
    EXPECT_EQ(first, second);
}

TEST_F(Frames, EachFrameTurnsByTheIncrementAboutTheEyeAxis) {
    frame();
    // One degree about (0.1, 0.2, 1) normalised, by Rodrigues' formula.
    const double length = std::sqrt(0.1 * 0.1 + 0.2 * 0.2 + 1.0);
    const double x = 0.1 / length, y = 0.2 / length, z = 1.0 / length;
    const double c = std::cos(M_PI / 180), s = std::sin(M_PI / 180), t = 1 - c;
    // Written column by column, so s * z stands with a plus in element 1 and a minus in element 4.
    // Working in double keeps the rounding of the expected values far below the tolerance of 1e-6.
    const double expected[16] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
                                 t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
                                 t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
                                 0,                 0,                 0,                 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(viewer.rotationMatrix[i], expected[i], 1e-6) << "element " << i;
    }
    const std::vector<std::uint8_t> a = frame();
    const std::vector<std::uint8_t> b = frame();
    EXPECT_NE(a, b) << "a spinning solid changes from frame to frame";
}

TEST_F(Frames, IncrementTurnsAboutTheEyeAxisAlsoFromATurnedSolid) {
    // 90 degrees about x first: the increment of 30 degrees about the eye's y
    // acts after it, R_y(30) R_x(90), not R_x(90) R_y(30).
    const float quarterTurnAboutX[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    std::memcpy(viewer.rotationMatrix, quarterTurnAboutX, sizeof quarterTurnAboutX);
    viewer.rotationAngle = 30;
    viewer.rotationAxis = {0, 1, 0};
    frame();
    const double c = std::cos(M_PI / 6), s = 0.5;
    // The columns are R_y applied to those of the quarter turn: x goes to (c, 0, -s), z to (s, 0,
    // c) and -y stays. The other order would put 0.5 in element 1 and 0 in element 2.
    const double expected[16] = {c, 0, -s, 0, s, 0, c, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(viewer.rotationMatrix[i], expected[i], 1e-6) << "element " << i;
    }
}

TEST_F(Frames, DepthTestIsOnWhileTheSolidIsDrawn) {
    viewer.rotating = 0;
    frame();
    // Depth is written only where the depth test ran; the clear value is 1.
    const int grid = 64;
    int nearer = 0;
    for (int gy = 0; gy < grid; ++gy) {
        for (int gx = 0; gx < grid; ++gx) {
            float depth = 1.0f;
            // Samples a 64 x 64 grid, 13.5 pixels apart with the fraction cut off: gx = 3 reads
            // column 40. A depth still at 1 counts as background. The limit below is 4096 / 20 =
            // 204 samples.
            glReadPixels(gx * side / grid, gy * side / grid, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            nearer += depth < 1.0f;
        }
    }
    EXPECT_GT(nearer, grid * grid / 20) << "the solid's pixels hold their depth";
}

TEST_F(Frames, FrameLeavesTheStateItFound) {
    viewer.wireframe = 1;
    viewer.rotationAxis = {1, -2, 0.5f};
    viewer.rotationAngle = 33;
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    // Two frames in a row, because a push without its pop or a camera translation applied twice
    // would add up from one frame to the next.
    frame();
    frame();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2)) << "from the first frame on all seven lights are on";
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(polygonMode[1], GL_FILL);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    expectMatrix(GL_MODELVIEW_MATRIX, cameraTranslation);
    expectLightDirections();
    float lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 2.5f);
    EXPECT_EQ(recordedCount("SwapBuffers"), 2);
    EXPECT_EQ(recordedCalls().back().args[0], (std::int64_t)viewer.windowDC);
}

TEST_F(Frames, NoTurnLeavesTheMatrixBitIdentical) {
    const Vector3 axes[] = {{0, 0, 0}, {0.1f, 0.2f, 1}, {-3, 0, 0}};
    viewer.rotationAngle = 17;
    viewer.rotationAxis = {0.3f, -0.4f, 0.5f};
    frame();  // some orientation that is not the identity
    for (const Vector3& axis : axes) {
        viewer.rotationAngle = 0;
        viewer.rotationAxis = axis;
        float before[16];
        // memcmp compares bits, so it notices a last-place rounding, a NaN or a zero that changed
        // sign; == on floats would take 0 and -0 as equal.
        std::memcpy(before, viewer.rotationMatrix, sizeof before);
        frame();
        EXPECT_EQ(std::memcmp(before, viewer.rotationMatrix, sizeof before), 0) << axis.x << " " << axis.y;
    }
    // The zero axis that two equal trackball vectors leave, with any angle.
    viewer.rotationAngle = 45;
    // Normalising this axis would divide 0 by 0 and fill the matrix with NaN, so a nonzero angle
    // alone must not cause a turn.
    viewer.rotationAxis = {0, 0, 0};
    float before[16];
    std::memcpy(before, viewer.rotationMatrix, sizeof before);
    frame();
    EXPECT_EQ(std::memcmp(before, viewer.rotationMatrix, sizeof before), 0);
}

// Largest entry of |M^T M - I| over the 3x3 rotation part.
double orthonormalityError(const float m[16]) {
    double worst = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) {
                dot += (double)m[i * 4 + k] * m[j * 4 + k];
            }
            // A column stretched to length 1.01 gives 1.0201 against itself and so an error of
            // 0.0201; two columns at right angles give 0.
            worst = std::fmax(worst, std::fabs(dot - (i == j ? 1 : 0)));
        }
    }
    return worst;
}

TEST_F(Frames, RotationStaysOrthonormalOverTenMillionUpdates) {
    // Read back in single precision and never corrected, the product decays
    // to 3.7e-2 after a million frames and collapses after ten million.
    for (int i = 0; i < 10000000; ++i) {
        applyRotationIncrement();
    }
    EXPECT_LT(orthonormalityError(viewer.rotationMatrix), 1e-5);
    EXPECT_EQ(viewer.rotationMatrix[3], 0.0f);
    EXPECT_EQ(viewer.rotationMatrix[12], 0.0f);
    EXPECT_EQ(viewer.rotationMatrix[15], 1.0f);
    // The solid's size is unchanged: the determinant stays 1.
    const float* m = viewer.rotationMatrix;
    // Expanded along the first row, elements 0, 4 and 8. The sign matters as well: a mirrored
    // matrix has orthonormal columns but a determinant of -1.
    const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                       m[8] * (m[1] * m[6] - m[5] * m[2]);
    EXPECT_NEAR(det, 1.0, 1e-5);
}

}  // namespace
