#include "app/viewer_state.h"

ViewerState viewer = {
    nullptr,           // idleCallback
    nullptr,           // windowDC
    nullptr,           // glContext
    nullptr,           // palette
    0,                 // windowWidth
    0,                 // windowHeight
    0,                 // fogEnabled
    0,                 // wireframe
    1,                 // rotating
    1,                 // spinning
    0,                 // tracking
    1.0f,              // rotationAngle
    {0.1f, 0.2f, 1.0f},  // rotationAxis
    {0.0f, 0.0f, 0.0f},  // lastVector
    0,                 // pressX
    0,                 // pressY
    {0.0f},            // rotationMatrix
};
