#include "trackball/trackball.h"

#include <cmath>

#include "base/redraw.h"
#include "base/viewer_state.h"

namespace {

const float rimDistance = 1.0f;
// pi/2 rounded to float, slightly more than pi/2: the rim's z is a tiny
// negative number rather than 0.
const float quarterTurn = 1.5707964f;
// Degrees of rotation per unit of distance between two hemisphere vectors.
const float degreesPerUnit = 90.0f;

}  // namespace

void projectToHemisphere(int x, int y, int width, int height, Vector3* out) {
    float px = (2.0f * (float)x - (float)width) / (float)width;
    float py = ((float)height - 2.0f * (float)y) / (float)height;
    float d = std::sqrt(px * px + py * py);
    if (!(d < rimDistance)) {
        d = rimDistance;
    }
    // The cosine in double, rounded once to float, so that both builds map a
    // point alike: glibc's cosf and mingw-w64's (its x87 cosine, rounded) differ
    // in the last bit for some angles, while their double cosines rounded to
    // float agree for every float angle from 0 to quarterTurn.
    float pz = (float)std::cos((double)(d * quarterTurn));
    float s = 1.0f / std::sqrt(px * px + py * py + pz * pz);
    out->x = px * s;
    out->y = py * s;
    out->z = pz * s;
}

void trackballButtonDown(int button, int x, int y) {
    if (button != 1) {
        return;
    }
    viewer.rotating = 1;
    viewer.tracking = 1;
    viewer.spinning = 0;
    viewer.pressX = x;
    viewer.pressY = y;
    projectToHemisphere(x, y, viewer.windowWidth, viewer.windowHeight, &viewer.lastVector);
}

void trackballMotion(int x, int y) {
    if (viewer.tracking == 0) {
        return;
    }
    const Vector3 l = viewer.lastVector;
    Vector3 v;
    projectToHemisphere(x, y, viewer.windowWidth, viewer.windowHeight, &v);

    float dx = v.x - l.x;
    float dy = v.y - l.y;
    float dz = v.z - l.z;
    viewer.rotationAngle = degreesPerUnit * std::sqrt(dx * dx + dy * dy + dz * dz);
    // A positive turn about l x v carries l towards v: the model follows the mouse.
    viewer.rotationAxis.x = l.y * v.z - l.z * v.y;
    viewer.rotationAxis.y = l.z * v.x - l.x * v.z;
    viewer.rotationAxis.z = l.x * v.y - l.y * v.x;
    viewer.lastVector = v;
    requestRedraw();
}

void trackballButtonUp(int button, int x, int y) {
    if (button != 1 || viewer.rotating != 1) {
        return;
    }
    viewer.tracking = 0;
    if (x == viewer.pressX && y == viewer.pressY) {
        // A click: stop, and draw once more without rotation.
        viewer.rotationAngle = 0.0f;
        viewer.spinning = 0;
        viewer.rotating = 0;
    } else {
        // After a drag the last increment stays in force.
        viewer.spinning = 1;
    }
    requestRedraw();
}
