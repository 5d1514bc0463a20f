// The virtual trackball: left-button drags become a rotation increment
// (viewer.rotationAngle about viewer.rotationAxis) that every drawn frame applies.
#pragma once

#include "base/vector3.h"

// Unit vector for a client point on a cosine dome over the window; points at
// or beyond the rim land on the equator in their own direction.
void projectToHemisphere(int x, int y, int width, int height, Vector3* out);

// Start of a drag (button 1 only): Dragging.
void trackballButtonDown(int button, int x, int y);
// End of a drag (button 1 only): Spinning after a drag, Stopped after a click.
void trackballButtonUp(int button, int x, int y);
// One step of a drag: the increment from the last vector to this point.
void trackballMotion(int x, int y);
