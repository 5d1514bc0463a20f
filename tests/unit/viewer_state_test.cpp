// The start values of the viewer's one state record.
#include <gtest/gtest.h>

#include "tests/viewer_state_fixture.h"

namespace {

// Reads the copy taken before any test ran, not viewer itself, so earlier tests cannot change the
// outcome.
TEST(ViewerState, StartsSpinningByOneDegreeAboutTheTiltedAxis) {
    const ViewerState& s = initialViewer;
    EXPECT_EQ(s.idleCallback, nullptr);
    EXPECT_EQ(s.windowDC, nullptr);
    EXPECT_EQ(s.glContext, nullptr);
    EXPECT_EQ(s.palette, nullptr);
    EXPECT_EQ(s.windowWidth, 0);
    EXPECT_EQ(s.windowHeight, 0);
    EXPECT_EQ(s.fogEnabled, 0);
    EXPECT_EQ(s.wireframe, 0);
    // The same three flags that trackballButtonUp leaves after a drag.
    EXPECT_EQ(s.rotating, 1);
    EXPECT_EQ(s.spinning, 1);
    EXPECT_EQ(s.tracking, 0);
    EXPECT_EQ(s.rotationAngle, 1.0f);
    // Exact comparison needs the f suffix, since 0.1f and 0.1 differ. The axis is not unit length:
    // about 1.02.
    EXPECT_EQ(s.rotationAxis.x, 0.1f);
    EXPECT_EQ(s.rotationAxis.y, 0.2f);
    EXPECT_EQ(s.rotationAxis.z, 1.0f);
    // Zero is no hemisphere vector, but trackballMotion returns while tracking is 0, and
    // trackballButtonDown sets lastVector first.
    EXPECT_EQ(s.lastVector.x, 0.0f);
    EXPECT_EQ(s.lastVector.y, 0.0f);
    EXPECT_EQ(s.lastVector.z, 0.0f);
    EXPECT_EQ(s.pressX, 0);
    EXPECT_EQ(s.pressY, 0);
    for (float element : s.rotationMatrix) {
        EXPECT_EQ(element, 0.0f) << "zeros until the scene is set up";
    }
}

}  // namespace
