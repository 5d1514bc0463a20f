// The null backend's rendering context is a real OpenGL context drawing into
// a buffer of the window's client area, so the GL tests read true state and
// pixels.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gl_fixture.h"
#include "platform/null/null.h"

namespace {

const GLenum contextProfileMask = 0x9126;          // GL_CONTEXT_PROFILE_MASK
const GLint compatibilityProfileBit = 0x00000002;  // GL_CONTEXT_COMPATIBILITY_PROFILE_BIT

TEST_F(OffscreenContext, IsACompatibilityContextWhereImmediateModeDraws) {
    const char* version = (const char*)glGetString(GL_VERSION);
    ASSERT_NE(version, nullptr);
    EXPECT_GE(std::atof(version), 3.2) << version;
    GLint profile = 0;
    glGetIntegerv(contextProfileMask, &profile);
    EXPECT_EQ(profile & compatibilityProfileBit, compatibilityProfileBit);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    GLubyte centre[4];
    GLubyte corner[4];
    pixelAt(32, 32, centre);
    pixelAt(2, 2, corner);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(corner[0], 0);
}

TEST_F(OffscreenContext, HasTheSixteenBitDepthBufferAndKeepsTheFrameAfterTheSwap) {
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 16);

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(dc));
    GLubyte rgba[4];
    pixelAt(10, 10, rgba);
    EXPECT_EQ(rgba[1], 255);
}

// A window that is not square, so width and height cannot be swapped unseen.
class WideContext : public ::testing::Test {
protected:
    void SetUp() override {
        nullReset();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Wide";
        RegisterClassA(&wc);
        hwnd = createWindowWithClient("Wide", width, height);
        dc = GetDC(hwnd);
        PIXELFORMATDESCRIPTOR pfd = {};
        SetPixelFormat(dc, 1, &pfd);
    }

    void TearDown() override { nullReset(); }

    const int width = 40;
    const int height = 24;
    HWND hwnd = nullptr;
    HDC dc = nullptr;
};

TEST_F(WideContext, ClearColourReadsBackAtTheWindowsSize) {
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    EXPECT_EQ(nullCurrentContext(), context);

    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    int readWidth = 0;
    int readHeight = 0;
    std::vector<std::uint8_t> pixels = nullReadPixels(hwnd, &readWidth, &readHeight);
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    ASSERT_EQ(pixels.size(), (std::size_t)(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i] + 256 * pixels[i + 1] + 65536 * pixels[i + 2], 255 + 65536 * 255) << "pixel " << i / 4;
    }
}

// A fresh window-system context's viewport is its drawable, the client
// area; it is set once, not again whenever the context is made current.
TEST_F(WideContext, ViewportIsTheWindowOnFirstMakeCurrentOnly) {
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    wglMakeCurrent(dc, context);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);

    glViewport(1, 2, 3, 4);
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_EQ(nullCurrentContext(), nullptr);
    wglMakeCurrent(dc, context);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 3);
}

TEST_F(WideContext, CreatingASecondContextLeavesTheCurrentOne) {
    HGLRC first = wglCreateContext(dc);
    wglMakeCurrent(dc, first);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    HGLRC second = wglCreateContext(dc);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(nullCurrentContext(), first);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[2], 1.0f);  // still the first context's state

    EXPECT_TRUE(wglDeleteContext(second));
    EXPECT_EQ(nullCurrentContext(), first);
    EXPECT_TRUE(wglDeleteContext(first));
    EXPECT_EQ(nullCurrentContext(), nullptr);  // the current one is gone
    EXPECT_FALSE(wglDeleteContext(first));
    EXPECT_FALSE(wglMakeCurrent(dc, first));
}

TEST_F(WideContext, NoContextWhenCreationFailsOrNoFormatIsSet) {
    nullSetFailures(NullFailures{0, 1, 0});
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    nullSetFailures(NullFailures{0, 0, 0});

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "NoFormat";
    RegisterClassA(&wc);
    HWND bare = CreateWindowExA(0, "NoFormat", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(wglCreateContext(GetDC(bare)), nullptr);
    EXPECT_EQ(recordedCount("wglCreateContext"), 2);
}

TEST_F(WideContext, FiftyContextsCreatedAndDeletedInTurn) {
    for (int i = 0; i < 50; ++i) {
        HGLRC context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr) << "context " << i;
        ASSERT_TRUE(wglMakeCurrent(dc, context));
        GLfloat level = (GLfloat)i / 49.0f;
        glClearColor(level, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        GLubyte rgba[4];
        glReadPixels(width - 1, height - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        ASSERT_NEAR(rgba[0], level * 255.0f, 1.0f) << "context " << i;
        wglMakeCurrent(nullptr, nullptr);
        ASSERT_TRUE(wglDeleteContext(context));
    }
}

// The viewer's exit(1) paths are tested in a child process; the child must get
// out cleanly although this process already rendered with the driver, whether
// it starts afresh or is a fork of this one.
TEST_F(OffscreenContext, ChildProcessesRenderAndExitAfterThisOneRendered) {
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
    glFinish();
    const std::string style = GTEST_FLAG_GET(death_test_style);
    for (const char* childStyle : {"threadsafe", "fast"}) {
        SCOPED_TRACE(childStyle);
        GTEST_FLAG_SET(death_test_style, childStyle);
        EXPECT_EXIT(
            {
                MessageBoxA(nullptr, "ChoosePixelFormat failed\n", "Error", MB_ICONERROR | MB_OK);
                std::exit(1);
            },
            ::testing::ExitedWithCode(1), "caption=\"Error\" text=\"ChoosePixelFormat failed\\\\n\" type=0x10");
        EXPECT_EXIT(
            {
                // A fresh context, and state this process has not drawn with
                // yet, so the child compiles shaders of its own.
                nullReset();
                SetUp();
                glEnable(GL_FOG);
                glEnable(GL_LIGHTING);
                glEnable(GL_LIGHT3);
                glBegin(GL_TRIANGLES);
                glVertex2f(-1.0f, -1.0f);
                glVertex2f(1.0f, -1.0f);
                glVertex2f(0.0f, 1.0f);
                glEnd();
                glFinish();
                std::exit(1);
            },
            ::testing::ExitedWithCode(1), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
