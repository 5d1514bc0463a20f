// The cost of one frame on the recording layer's offscreen llvmpipe context
// at 864 x 864: displayFrame against an empty frame (the same clear and
// present, no model), and a breakdown of where the model's share goes.
//
// llvmpipe works behind the caller's back (it bins at draw time and
// rasterises at the flush), so every iteration ends in glFinish: the time
// measured is the time the frame really took.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/viewer_state.h"
#include "model/model.h"
#include "recording.h"
#include "scene/frame.h"
#include "tests/viewer_window.h"

namespace {

// The window side of a 1080-line screen: 80 % of its height.
const int frameSide = 864;

HWND benchWindow = nullptr;
GLuint modelList = 0;
// One-off costs of start-up on this context, for the record: window creation
// (context, scene set-up) and the first frame, which compiles the shaders.
double createSeconds = 0.0;
double firstFrameSeconds = 0.0;

// The recording layer keeps every SwapBuffers call; forgetting them keeps
// memory flat over millions of frames. Both sides of each ratio pay it.
void endFrame(void) {
    glFinish();
    clearRecordedCalls();
}

// Seconds from mark to now; mark moves to now.
double secondsSince(std::chrono::steady_clock::time_point& mark) {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - mark).count();
    mark = now;
    return seconds;
}

// The viewer's window with its create handler run, timed, and its first frame.
bool openViewerWindow(void) {
    recordingReset();
    recordingSetScreenSize(1920, 1080);
    viewer.windowWidth = frameSide;
    viewer.windowHeight = frameSide;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    benchWindow = createViewerWindow();
    createSeconds = secondsSince(start);
    if (viewer.glContext != nullptr) {
        displayFrame();
        endFrame();
        firstFrameSeconds = secondsSince(start);
    }
    return benchWindow != nullptr && viewer.glContext != nullptr && recordingCurrentContext() != nullptr;
}

// ---- The two sides of the ratio ----

void drawEmptyFrame(void) {
    glClearColor(0.5f, 0.25f, 0.35f, 1.0f);
    glDisable(GL_FOG);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    SwapBuffers(viewer.windowDC);
}

void frameEmpty(benchmark::State& state) {
    for (auto _ : state) {
        drawEmptyFrame();
        endFrame();
    }
}

void frameFull(benchmark::State& state) {
    for (auto _ : state) {
        displayFrame();
        endFrame();
    }
}

// ---- Breakdown ----

// glFinish with nothing pending: what waiting costs by itself.
void finishOnly(benchmark::State& state) {
    for (auto _ : state) {
        endFrame();
    }
}

// The whole frame into a 1 x 1 viewport: every call, every vertex lit,
// transformed and clipped, but next to no pixels for the model. The clear
// ignores the viewport and still fills the window.
void frameTinyViewport(benchmark::State& state) {
    glViewport(0, 0, 1, 1);
    for (auto _ : state) {
        displayFrame();
        endFrame();
    }
    glViewport(0, 0, frameSide, frameSide);
}

// The breakdown times the real displayFrame. The benchmark is linked with
// drawModel and glPopMatrix wrapped (ld --wrap, see CMakeLists.txt), so every
// call displayFrame makes to them, and only those, passes through the two
// wrappers below, which add the time since the previous mark to the counters;
// the model is either sent by drawModel or replayed from a display list that
// holds the same calls.
struct FrameMarks {
    double stateSeconds = 0;     // clear colour, clear, rotation, lights, matrices
    double modelSeconds = 0;     // drawModel's calls (or glCallList)
    double verticesSeconds = 0;  // glPopMatrix: the driver draws the queued vertices here
    double flushSeconds = 0;     // restore, glFlush (rasterises), SwapBuffers, glFinish
    long long modelPops = 0;     // frames in which both wrappers marked
};

// Set only while timedFrame runs displayFrame; otherwise the wrappers just
// pass the calls on (scene set-up, the display list, the other benchmarks).
FrameMarks* frameMarks = nullptr;
bool modelFromList = false;
bool modelJustSent = false;
std::chrono::steady_clock::time_point frameMark;

void timedFrame(FrameMarks& marks, bool fromList) {
    frameMarks = &marks;
    modelFromList = fromList;
    modelJustSent = false;
    frameMark = std::chrono::steady_clock::now();
    displayFrame();
    endFrame();
    marks.flushSeconds += secondsSince(frameMark);
    frameMarks = nullptr;
}

void reportMarks(benchmark::State& state, const FrameMarks& marks) {
    const benchmark::Counter::Flags perFrame = benchmark::Counter::kAvgIterations;
    // Microseconds per frame, so the counters read like the times.
    state.counters["state_us"] = benchmark::Counter(marks.stateSeconds * 1e6, perFrame);
    state.counters["model_us"] = benchmark::Counter(marks.modelSeconds * 1e6, perFrame);
    state.counters["vertices_us"] = benchmark::Counter(marks.verticesSeconds * 1e6, perFrame);
    state.counters["flush_us"] = benchmark::Counter(marks.flushSeconds * 1e6, perFrame);
}

// args: {viewport side, model from a display list}
void frameMarked(benchmark::State& state) {
    const int side = (int)state.range(0);
    const bool fromList = state.range(1) != 0;
    glViewport(0, 0, side, side);
    FrameMarks marks;
    for (auto _ : state) {
        timedFrame(marks, fromList);
    }
    glViewport(0, 0, frameSide, frameSide);
    if (marks.modelPops != (long long)state.iterations()) {
        state.SkipWithError("displayFrame no longer sends the model through drawModel and glPopMatrix");
    }
    reportMarks(state, marks);
}

// The model alone, unlit, into a 1 x 1 viewport: the 8064 calls with the
// cheapest vertex work the pipeline has.
void modelUnlitTinyViewport(benchmark::State& state) {
    glViewport(0, 0, 1, 1);
    for (auto _ : state) {
        drawModel();
        endFrame();
    }
    glViewport(0, 0, frameSide, frameSide);
}

// The two switches the user has, for the record.
void frameFog(benchmark::State& state) {
    viewer.fogEnabled = 1;
    for (auto _ : state) {
        displayFrame();
        endFrame();
    }
    viewer.fogEnabled = 0;
}

void frameOutline(benchmark::State& state) {
    viewer.wireframe = 1;
    for (auto _ : state) {
        displayFrame();
        endFrame();
    }
    viewer.wireframe = 0;
}

// Share of the window's pixels that differ from the clear colour after one
// frame: how much of the frame the model covers.
double modelCoverage(void) {
    displayFrame();
    glFinish();
    clearRecordedCalls();
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels = recordingReadPixels(&width, &height);
    if (width == 0 || height == 0) {
        return 0.0;
    }
    const std::uint8_t background[3] = {128, 64, 89};
    std::size_t covered = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        int difference = 0;
        for (int c = 0; c < 3; ++c) {
            int d = (int)pixels[i + c] - (int)background[c];
            difference += d < 0 ? -d : d;
        }
        if (difference > 3) {
            ++covered;
        }
    }
    return (double)covered / ((double)width * (double)height);
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("?");
}

}  // namespace

// The linker's names for the wrapped functions: drawModel is C++
// (void drawModel(void)), glPopMatrix is C.
void realDrawModel(void) __asm__("__real__Z9drawModelv");
void wrappedDrawModel(void) __asm__("__wrap__Z9drawModelv");
extern "C" void APIENTRY __real_glPopMatrix(void);
extern "C" void APIENTRY __wrap_glPopMatrix(void);

void wrappedDrawModel(void) {
    if (frameMarks == nullptr) {
        realDrawModel();
        return;
    }
    frameMarks->stateSeconds += secondsSince(frameMark);
    if (modelFromList) {
        glCallList(modelList);
    } else {
        realDrawModel();
    }
    frameMarks->modelSeconds += secondsSince(frameMark);
    modelJustSent = true;
}

// The pop right after the model; the rotation update's pop comes before it.
extern "C" void APIENTRY __wrap_glPopMatrix(void) {
    __real_glPopMatrix();
    if (frameMarks != nullptr && modelJustSent) {
        frameMarks->verticesSeconds += secondsSince(frameMark);
        ++frameMarks->modelPops;
        modelJustSent = false;
    }
}

BENCHMARK(frameEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(finishOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameTinyViewport)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameMarked)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"side", "list"})
    ->Args({frameSide, 0})
    ->Args({1, 0})
    ->Args({1, 1});
BENCHMARK(modelUnlitTinyViewport)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameFog)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameOutline)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!openViewerWindow()) {
        std::fprintf(stderr, "frame_bench: no window with a rendering context on the recording layer\n");
        return 1;
    }
    int width = 0;
    int height = 0;
    recordingReadPixels(&width, &height);
    modelList = glGenLists(1);
    glNewList(modelList, GL_COMPILE);
    drawModel();
    glEndList();

    benchmark::AddCustomContext("gl_renderer", glString(GL_RENDERER));
    benchmark::AddCustomContext("gl_version", glString(GL_VERSION));
    benchmark::AddCustomContext("framebuffer", std::to_string(width) + "x" + std::to_string(height));
    // The recording layer chooses llvmpipe's thread count; 0 rasterises on the
    // calling thread, so processor time and wall time agree.
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("lp_num_threads", threads != nullptr ? threads : "default");
    char oneOff[64];
    std::snprintf(oneOff, sizeof oneOff, "%.1f ms", createSeconds * 1e3);
    benchmark::AddCustomContext("create_window", oneOff);
    std::snprintf(oneOff, sizeof oneOff, "%.1f ms", firstFrameSeconds * 1e3);
    benchmark::AddCustomContext("first_frame", oneOff);
    char coverage[32];
    std::snprintf(coverage, sizeof coverage, "%.1f %%", 100.0 * modelCoverage());
    benchmark::AddCustomContext("model_coverage", coverage);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    glDeleteLists(modelList, 1);
    DestroyWindow(benchWindow);
    return 0;
}
