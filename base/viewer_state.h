// The one record of everything the viewer changes while it runs. Handlers,
// the message loop, the palette, the scene and the trackball read and write
// its fields directly.
#pragma once

#include <cstdint>
#include <windows.h>

#include "base/vector3.h"

typedef void (*IdleCallback)(void);

struct ViewerState {
    IdleCallback idleCallback;  // run by the message loop when its queue is empty; null or idleRedraw
    HDC windowDC;               // the window's own device context, fetched once on creation
    HGLRC glContext;            // the one rendering context, current from window creation on
    HPALETTE palette;           // logical palette; null unless the pixel format needs one
    std::int32_t windowWidth;   // outer size of the window, fixed before it is created
    std::int32_t windowHeight;  // always equal to windowWidth once set
    std::int32_t fogEnabled;    // flag: fog applied to the frame
    std::int32_t wireframe;     // flag: polygons drawn as outlines
    std::int32_t rotating;      // flag: each frame folds the increment into rotationMatrix
    std::int32_t spinning;      // flag: the idle callback stays installed after each frame
    std::int32_t tracking;      // flag: a left-button drag is in progress
    float rotationAngle;        // degrees of the per-frame increment
    Vector3 rotationAxis;       // axis of the increment; only its direction matters
    Vector3 lastVector;         // hemisphere vector of the last press or motion
    std::int32_t pressX;        // client point of the last left-button press
    std::int32_t pressY;
    float rotationMatrix[16];   // accumulated model rotation, column-major; zeros until initScene
};

// The single instance, with the start values: spinning by 1 degree per frame
// about (0.1, 0.2, 1.0).
extern ViewerState viewer;
