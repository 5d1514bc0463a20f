// The trackball's mapping onto the hemisphere and its three-state machine.
#include <gtest/gtest.h>

#include <cmath>

#include "base/redraw.h"
#include "tests/viewer_state_fixture.h"
#include "trackball/trackball.h"

namespace {

// Checks the trackball in two parts: the arithmetic of projectToHemisphere, and the flags, angle
// and axis that the press, motion and release functions leave in the shared viewer object. One
// table of points serves both projection tests. A second table drives the state machine: for each
// row the fixture writes a start state into viewer, sends one event, then reads the state back
// from the flags. The remaining tests send longer sequences, where the result depends on the press
// point and the last vector kept from earlier events.
struct MappingCase {
    const char* what;
    int x, y, width, height;
    Vector3 expected;
};

// Expected values worked out by hand from the dome z = cos(d * 1.5707964),
// brought onto the unit sphere.
const MappingCase mappingCases[] = {
    {"centre", 432, 432, 864, 864, {0.0f, 0.0f, 1.0f}},
    {"top-left corner", 0, 0, 864, 864, {-0.707106769f, 0.707106769f, -3.09086197e-08f}},
    {"right edge", 864, 432, 864, 864, {1.0f, 0.0f, -4.37113883e-08f}},
    {"top edge", 432, 0, 864, 864, {0.0f, 1.0f, -4.37113883e-08f}},
    {"halfway to the right edge", 648, 432, 864, 864, {0.577350259f, 0.0f, 0.816496551f}},
    {"wide window, own sides", 150, 25, 200, 100, {0.598834574f, 0.598834574f, 0.531784058f}},
    {"left of the window", -100, 432, 864, 864, {-1.0f, 0.0f, -3.54949634e-08f}},
    {"far up and left", -32768, -32768, 864, 864, {-0.707106769f, 0.707106769f, -4.02184425e-10f}},
    {"far below", 432, 32767, 864, 864, {0.0f, -1.0f, -5.83990079e-10f}},
};

TEST(ProjectToHemisphere, MapsPointsOntoTheUnitDome) {
    for (const MappingCase& c : mappingCases) {
        // Starts outside the unit sphere, so a component left unwritten fails the comparison.
        Vector3 v = {9.0f, 9.0f, 9.0f};
        // For the point halfway to the right edge, 648 of 864 scales to x = 0.5 and z = cos(0.5 *
        // 1.5707964) = 0.7071. The length is 0.8660, and dividing by it gives (0.57735, 0,
        // 0.81650).
        projectToHemisphere(c.x, c.y, c.width, c.height, &v);
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f);
        // Held much tighter than x and y: at the right edge z is about -4.4e-8, and a tolerance of
        // 1e-6 would accept either sign.
        EXPECT_NEAR(v.z, c.expected.z, 1e-9f);
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-6f);
    }
}

TEST(ProjectToHemisphere, RimPointsLieJustBelowTheEquator) {
    // The constant is a little more than pi/2, so the rim dips below z = 0.
    for (const MappingCase& c : mappingCases) {
        // Leaves out the centre, the halfway point and the wide window, whose points lie on the
        // dome itself; the six cases on or beyond the rim remain.
        if (c.expected.z >= 0.0f) {
            continue;
        }
        Vector3 v;
        projectToHemisphere(c.x, c.y, c.width, c.height, &v);
        SCOPED_TRACE(c.what);
        EXPECT_LT(v.z, 0.0f);
        // At the rim z is about -4.4e-8, and scaling to unit length only brings it nearer to zero
        // for points outside. With x = -100, the scaled x is -1.2315 and z becomes -4.37e-8 /
        // 1.2315 = -3.55e-8.
        EXPECT_GT(v.z, -1e-7f);
    }
}

// Each state stands for one combination of the viewer's tracking, rotating and spinning flags:
// Spinning is 0, 1, 1, Dragging is 1, 1, 0 and Stopped is 0, 0, 0.
enum class Track { Spinning, Dragging, Stopped };
enum class Event { Press, Motion, Release };
// What an event does to the stored angle and axis. Zero clears the angle but keeps the axis;
// Motion asks only for a positive angle, as exact values are checked in a test of their own.
enum class Increment { Unchanged, Zero, Motion };

// Lets a failed comparison print the state as a word instead of a number.
const char* trackName(Track t) {
    return t == Track::Spinning ? "Spinning" : t == Track::Dragging ? "Dragging" : "Stopped";
}

struct StateRow {
    const char* what;
    Track from;
    Event event;
    int button, x, y;
    Track to;
    bool framesRequested;
    Increment increment;
};

// Every start state has its last press at (30, 40) on a 100 x 100 window.
const StateRow stateRows[] = {
    {"press while spinning", Track::Spinning, Event::Press, 1, 50, 50, Track::Dragging, false, Increment::Unchanged},
    {"press while stopped", Track::Stopped, Event::Press, 1, 50, 50, Track::Dragging, false, Increment::Unchanged},
    {"press after a lost release", Track::Dragging, Event::Press, 1, 50, 50, Track::Dragging, false,
     Increment::Unchanged},
    {"motion while dragging", Track::Dragging, Event::Motion, 1, 60, 55, Track::Dragging, true, Increment::Motion},
    {"release at the press point", Track::Dragging, Event::Release, 1, 30, 40, Track::Stopped, true, Increment::Zero},
    {"release one pixel away", Track::Dragging, Event::Release, 1, 31, 40, Track::Spinning, true,
     Increment::Unchanged},
    {"release in the press's column, another row", Track::Dragging, Event::Release, 1, 30, 75, Track::Spinning,
     true, Increment::Unchanged},
    {"release in the press's row, another column", Track::Dragging, Event::Release, 1, 75, 40, Track::Spinning,
     true, Increment::Unchanged},
    {"spinning, release at the last press point", Track::Spinning, Event::Release, 1, 30, 40, Track::Stopped, true,
     Increment::Zero},
    {"spinning, release elsewhere", Track::Spinning, Event::Release, 1, 70, 70, Track::Spinning, true,
     Increment::Unchanged},
    {"stopped, release", Track::Stopped, Event::Release, 1, 30, 40, Track::Stopped, false, Increment::Unchanged},
    {"spinning, motion", Track::Spinning, Event::Motion, 1, 60, 55, Track::Spinning, false, Increment::Unchanged},
    {"stopped, motion", Track::Stopped, Event::Motion, 1, 60, 55, Track::Stopped, false, Increment::Unchanged},
    {"spinning, right button press", Track::Spinning, Event::Press, 2, 50, 50, Track::Spinning, false,
     Increment::Unchanged},
    {"dragging, right button release", Track::Dragging, Event::Release, 2, 70, 70, Track::Dragging, false,
     Increment::Unchanged},
};

class TrackballStates : public ViewerStateTest {
protected:
    // Writes the fields directly instead of sending events, so a row tests one handler without
    // relying on the others to reach its start state.
    void enter(Track state) {
        viewer.windowWidth = 100;
        viewer.windowHeight = 100;
        viewer.tracking = state == Track::Dragging;
        viewer.rotating = state != Track::Stopped;
        viewer.spinning = state == Track::Spinning;
        // Nonzero wherever the object turns, so that a click's reset to 0 can be told from an
        // angle left alone.
        viewer.rotationAngle = state == Track::Stopped ? 0.0f : 1.0f;
        viewer.pressX = 30;
        viewer.pressY = 40;
        // Motion measures its step from this vector, so it has to agree with the press point set
        // above.
        projectToHemisphere(30, 40, 100, 100, &viewer.lastVector);
        // Cleared so that a callback found after the event must have been set by that event.
        viewer.idleCallback = nullptr;
    }

    static Track current() {
        if (viewer.tracking == 1 && viewer.rotating == 1 && viewer.spinning == 0) {
            return Track::Dragging;
        }
        if (viewer.tracking == 0 && viewer.rotating == 1 && viewer.spinning == 1) {
            return Track::Spinning;
        }
        // Any other mix of flags is reported as a failure, and the function still returns a state
        // so that the remaining rows run.
        EXPECT_TRUE(viewer.tracking == 0 && viewer.rotating == 0 && viewer.spinning == 0)
            << "flags are no named state: tracking " << viewer.tracking << " rotating " << viewer.rotating
            << " spinning " << viewer.spinning;
        return Track::Stopped;
    }
};

TEST_F(TrackballStates, EveryRowOfTheStateTable) {
    for (const StateRow& row : stateRows) {
        SCOPED_TRACE(row.what);
        enter(row.from);
        const float angleBefore = viewer.rotationAngle;
        // The axis is not part of the start state and may still hold what an earlier row left, so
        // each row is compared with its own starting value.
        const Vector3 axisBefore = viewer.rotationAxis;
        switch (row.event) {
        case Event::Press:
            trackballButtonDown(row.button, row.x, row.y);
            break;
        case Event::Motion:
            trackballMotion(row.x, row.y);
            break;
        case Event::Release:
            trackballButtonUp(row.button, row.x, row.y);
            break;
        }
        EXPECT_STREQ(trackName(current()), trackName(row.to));
        EXPECT_EQ(viewer.idleCallback != nullptr, row.framesRequested);
        switch (row.increment) {
        case Increment::Unchanged:
            // Compared exactly, because an event that leaves the increment alone must not even
            // recompute it.
            EXPECT_EQ(viewer.rotationAngle, angleBefore);
            EXPECT_EQ(viewer.rotationAxis.x, axisBefore.x);
            EXPECT_EQ(viewer.rotationAxis.y, axisBefore.y);
            EXPECT_EQ(viewer.rotationAxis.z, axisBefore.z);
            break;
        case Increment::Zero:
            EXPECT_EQ(viewer.rotationAngle, 0.0f);
            EXPECT_EQ(viewer.rotationAxis.x, axisBefore.x) << "a click keeps the axis";
            EXPECT_EQ(viewer.rotationAxis.y, axisBefore.y) << "a click keeps the axis";
            EXPECT_EQ(viewer.rotationAxis.z, axisBefore.z) << "a click keeps the axis";
            break;
        case Increment::Motion:
            EXPECT_GT(viewer.rotationAngle, 0.0f);
            break;
        }
        // Only button 1 stores a press point and vector, so the row with the right button is left
        // out.
        if (row.event == Event::Press && row.button == 1) {
            EXPECT_EQ(viewer.pressX, row.x);
            EXPECT_EQ(viewer.pressY, row.y);
            Vector3 expected;
            projectToHemisphere(row.x, row.y, 100, 100, &expected);
            EXPECT_EQ(viewer.lastVector.x, expected.x);
            EXPECT_EQ(viewer.lastVector.y, expected.y);
        }
    }
}

TEST_F(TrackballStates, MotionSetsAngleAndAxisFromTheStep) {
    enter(Track::Stopped);
    trackballButtonDown(1, 50, 50);  // centre: (0, 0, 1)
    trackballMotion(75, 50);         // (0.57735, 0, 0.81650)
    // 90 x |v - l| degrees about l x v = +y: the front turns right, with the mouse.
    EXPECT_NEAR(viewer.rotationAngle, 54.522980f, 1e-4f);
    EXPECT_NEAR(viewer.rotationAxis.x, 0.0f, 1e-7f);
    // The step from (0, 0, 1) to (0.57735, 0, 0.81650) is (0.57735, 0, -0.18350), of length
    // 0.60581, and 90 times that is 54.523 degrees. The cross product is (0, 0.57735, 0), and it
    // is stored without being scaled to unit length.
    EXPECT_NEAR(viewer.rotationAxis.y, 0.577350f, 1e-6f);
    EXPECT_NEAR(viewer.rotationAxis.z, 0.0f, 1e-7f);
    // The point just reached becomes the start of the next step.
    EXPECT_NEAR(viewer.lastVector.x, 0.577350f, 1e-6f);
    EXPECT_NEAR(viewer.lastVector.z, 0.816497f, 1e-6f);
}

TEST_F(TrackballStates, SecondMotionAtTheSamePointGivesTheZeroIncrement) {
    enter(Track::Stopped);
    trackballButtonDown(1, 50, 50);
    trackballMotion(80, 20);
    // The first motion already moved the last vector here, so the difference is zero and so is the
    // cross product of a vector with itself. Unlike a click, this clears the axis as well.
    trackballMotion(80, 20);
    EXPECT_EQ(viewer.rotationAngle, 0.0f);
    EXPECT_EQ(viewer.rotationAxis.x, 0.0f);
    EXPECT_EQ(viewer.rotationAxis.y, 0.0f);
    EXPECT_EQ(viewer.rotationAxis.z, 0.0f);
}

TEST_F(TrackballStates, PressAndReleaseElsewhereWithoutMotionSpinsWithTheStartIncrement) {
    viewer.windowWidth = 100;
    viewer.windowHeight = 100;
    // The start state is not written here, so angle and axis are those the fixture begins with.
    // Neither a press nor a release away from it changes them, and the spin uses them as they are.
    trackballButtonDown(1, 10, 10);
    trackballButtonUp(1, 90, 90);
    EXPECT_STREQ(trackName(current()), "Spinning");
    EXPECT_EQ(viewer.rotationAngle, 1.0f);
    EXPECT_EQ(viewer.rotationAxis.x, 0.1f);
    EXPECT_EQ(viewer.rotationAxis.y, 0.2f);
    EXPECT_EQ(viewer.rotationAxis.z, 1.0f);
}

TEST_F(TrackballStates, DragEndingWhereItStartedCountsAsAClick) {
    enter(Track::Spinning);
    trackballButtonDown(1, 20, 20);
    trackballMotion(60, 60);
    // The way back leaves a nonzero angle, so the 0 at the end comes from the release. Only the
    // press and release points decide what counts as a click, not the path between them.
    trackballMotion(20, 20);
    trackballButtonUp(1, 20, 20);
    EXPECT_STREQ(trackName(current()), "Stopped");
    EXPECT_EQ(viewer.rotationAngle, 0.0f);
}

TEST_F(TrackballStates, AfterAClickANewDragSpinsWithItsLastIncrement) {
    enter(Track::Spinning);
    trackballButtonDown(1, 20, 20);
    trackballButtonUp(1, 20, 20);
    trackballButtonDown(1, 50, 50);
    trackballMotion(55, 50);
    trackballMotion(65, 48);
    // This is the increment of the last step, from (55, 50) to (65, 48), not of the whole drag.
    // The release must leave it alone, since it lies away from the press at (50, 50).
    const float lastAngle = viewer.rotationAngle;
    trackballButtonUp(1, 65, 48);
    EXPECT_STREQ(trackName(current()), "Spinning");
    EXPECT_EQ(viewer.rotationAngle, lastAngle);
    EXPECT_GT(lastAngle, 0.0f);
}

TEST_F(TrackballStates, LostReleaseKeepsDraggingUntilTheNextRelease) {
    enter(Track::Dragging);
    // The last vector starts at x = 30, so the motions at 40, 45, 50 and 55 are all real steps
    // with a positive angle.
    for (int x = 40; x < 60; x += 5) {
        // Cleared on every pass, so each motion has to request frames anew.
        viewer.idleCallback = nullptr;
        trackballMotion(x, 40);
        EXPECT_GT(viewer.rotationAngle, 0.0f);
        EXPECT_NE(viewer.idleCallback, nullptr);
    }
    EXPECT_STREQ(trackName(current()), "Dragging");
    // The press point is still (30, 40), so a release at (55, 40) is no click and the spin goes
    // on.
    trackballButtonUp(1, 55, 40);
    EXPECT_STREQ(trackName(current()), "Spinning");
}

}  // namespace
