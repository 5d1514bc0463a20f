// Three 32-bit floats; trackball vectors use x to the right, y upwards and
// z towards the viewer.
#pragma once

struct Vector3 {
    float x;
    float y;
    float z;
};
