/*
 * Draws a frame from the shared viewer state: background and fog, an optional turn, the lights,
 * the model, then the buffer swap. The orientation persists in viewer.rotationMatrix, which each
 * turn multiplies and makes orthonormal again. Drawing relies on the camera translation that
 * initScene leaves on the model-view stack, so rotations are pushed on top and popped afterwards.
 */
#include "scene/frame.h"

#include <GL/gl.h>

#include <cmath>

#include "base/viewer_state.h"
#include "model/model.h"
#include "scene/scene.h"

namespace {

const float fogBackground[4] = {0.5f, 0.25f, 0.25f, 1.0f};
const float clearBackground[4] = {0.5f, 0.25f, 0.35f, 1.0f};

}  // namespace

void orthonormalise(float m[16]) {
    double c[3][3];
    for (int col = 0; col < 3; ++col) {
        // OpenGL stores matrices by column: column 1, for example, comes from m[4] to m[6]. The
        // columns must be linearly independent, or a length below becomes zero.
        for (int row = 0; row < 3; ++row) {
            c[col][row] = m[col * 4 + row];
        }
    }
    for (int col = 0; col < 3; ++col) {
        // Column 0 keeps its direction; later columns lose their part along those already
        // finished.
        for (int prev = 0; prev < col; ++prev) {
            double dot = c[col][0] * c[prev][0] + c[col][1] * c[prev][1] + c[col][2] * c[prev][2];
            for (int row = 0; row < 3; ++row) {
                c[col][row] -= dot * c[prev][row];
            }
        }
        double length = std::sqrt(c[col][0] * c[col][0] + c[col][1] * c[col][1] + c[col][2] * c[col][2]);
        for (int row = 0; row < 3; ++row) {
            c[col][row] /= length;
        }
    }
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            m[col * 4 + row] = (float)c[col][row];
        }
    }
}

namespace {

void setBackgroundAndFog(void) {
    if (viewer.fogEnabled != 0) {
        glClearColor(fogBackground[0], fogBackground[1], fogBackground[2], fogBackground[3]);
        glEnable(GL_FOG);
    } else {
        glClearColor(clearBackground[0], clearBackground[1], clearBackground[2], clearBackground[3]);
        glDisable(GL_FOG);
    }
}

// Positions go through the camera translation alone, so the lights stay fixed
// relative to the viewer while the model turns under them.
void positionLights(void) {
    glEnable(GL_LIGHTING);
    for (int i = 0; i < 6; ++i) {
        GLenum light = GL_LIGHT1 + i;
        glLightfv(light, GL_POSITION, lightPositions[i]);
        // initScene leaves this light off, so the first frame switches it on.
        if (light == GL_LIGHT2) {
            glEnable(GL_LIGHT2);
        }
    }
}

}  // namespace

void applyRotationIncrement(void) {
    const Vector3 axis = viewer.rotationAxis;
    // OpenGL leaves the rotation about a zero axis undefined; no turn is no change.
    if (viewer.rotationAngle == 0.0f || (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)) {
        return;
    }
    glPushMatrix();
    glLoadIdentity();
    glRotatef(viewer.rotationAngle, axis.x, axis.y, axis.z);
    // The old matrix goes on the right, so the new turn is about axes fixed to the viewer, not to
    // the model.
    glMultMatrixf(viewer.rotationMatrix);
    glGetFloatv(GL_MODELVIEW_MATRIX, viewer.rotationMatrix);
    glPopMatrix();
    orthonormalise(viewer.rotationMatrix);
}

void displayFrame(void) {
    setBackgroundAndFog();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (viewer.rotating == 1) {
        applyRotationIncrement();
    }
    if (viewer.wireframe != 0) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    positionLights();
    glEnable(GL_DEPTH_TEST);

    glPushMatrix();
    glMultMatrixf(viewer.rotationMatrix);
    drawModel();
    glPopMatrix();

    // Undoes the outline mode, so switching wireframe off takes effect without further calls.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    glFlush();
    SwapBuffers(viewer.windowDC);
}
