/*
 * Supplies an empty model whose drawing sets the line width but sends no vertices.
 */
#include <GL/gl.h>

#include "model/model.h"

const ModelData builtinModel = {"000", nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

void drawModel(void) {
    glLineWidth(2.5f);
    glBegin(GL_TRIANGLES);
    glEnd();
}
