// The built-in solid: an open-frame compound of a cuboctahedron and an
// icosidodecahedron of circumradius 1, and the routine that sends it to OpenGL.
#pragma once

#include <cstdint>

#include "base/vector3.h"

struct ModelTriangle {
    std::int32_t vertexIndex[3];    // into vertices, corners 0, 1, 2
    std::int32_t normalIndex[3];    // into normals, corners 0, 1, 2
    std::int32_t texCoordIndex[3];  // -1: none; never read
};

struct ModelData {
    const char* name;                // never read
    const ModelTriangle* triangles;  // in drawing order
    std::int32_t triangleCount;
    const Vector3* vertices;
    std::int32_t vertexCount;
    const Vector3* normals;
    std::int32_t normalCount;
    const void* texCoords;           // never read
    std::int32_t texCoordCount;
};

// The compound: 1344 triangles in groups of four (a ring triangle, a zero-area
// triangle, the ring triangle reversed, the zero-area triangle again), 4032
// positions, 63 normals of which entry 1 is (0, 0, 0). Generated at build time.
extern const ModelData builtinModel;

// Sends builtinModel in one GL_TRIANGLES pair, a normal before every corner;
// leaves the line width at 2.5.
void drawModel(void);

// The same for any model: the line width, then one begin/end pair around its
// first triangleCount triangles (none when the count is 0 or less).
void drawModelData(const ModelData& model);
