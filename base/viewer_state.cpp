#include "base/viewer_state.h"

namespace {

// The start values, field by field. A constant expression, so `viewer` is
// initialised before any code runs, as a record written out in the program's
// data.
constexpr ViewerState startValues(void) {
    ViewerState start = {};
    start.idleCallback = nullptr;
    start.windowDC = nullptr;
    start.glContext = nullptr;
    start.palette = nullptr;
    start.windowWidth = 0;
    start.windowHeight = 0;
    start.fogEnabled = 0;
    start.wireframe = 0;
    start.rotating = 1;
    start.spinning = 1;
    start.tracking = 0;
    start.rotationAngle = 1.0f;
    start.rotationAxis = {0.1f, 0.2f, 1.0f};
    start.lastVector = {0.0f, 0.0f, 0.0f};
    start.pressX = 0;
    start.pressY = 0;
    for (float& element : start.rotationMatrix) {
        element = 0.0f;
    }
    return start;
}

// The compiler works the start values out here, so an edit that would need
// code to run for them fails to build.
static_assert(startValues().rotating == 1 && startValues().spinning == 1, "the start values are a constant");

}  // namespace

ViewerState viewer = startValues();
