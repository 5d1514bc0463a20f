/*
 * Draws an indexed model in immediate mode, looking up each corner's normal and position through
 * its triangle.
 */
#include <GL/gl.h>

#include "model/model.h"

void drawModelData(const ModelData& model) {
    // Set before glBegin, because OpenGL rejects glLineWidth inside a begin/end pair.
    glLineWidth(2.5f);
    glBegin(GL_TRIANGLES);
    for (std::int32_t i = 0; i < model.triangleCount; ++i) {
        const ModelTriangle& triangle = model.triangles[i];
        for (int k = 0; k < 3; ++k) {
            const Vector3& normal = model.normals[triangle.normalIndex[k]];
            const Vector3& vertex = model.vertices[triangle.vertexIndex[k]];
            // glVertex3f captures the current normal, so the normal must go first.
            glNormal3f(normal.x, normal.y, normal.z);
            glVertex3f(vertex.x, vertex.y, vertex.z);
        }
    }
    glEnd();
}

void drawModel(void) { drawModelData(builtinModel); }
