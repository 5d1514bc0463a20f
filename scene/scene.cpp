#include "scene/scene.h"

#include <GL/gl.h>

#include "base/viewer_state.h"

const float lightPositions[6][4] = {
    {0.0f, 4.0f, 0.0f, 0.0f},      // light 1
    {5.0f, -6.0f, -2.0f, 0.0f},    // light 2
    {0.0f, -3.0f, 4.0f, 0.0f},     // light 3
    {0.0f, -2.0f, -5.0f, 0.0f},    // light 4
    {0.0f, 0.0f, -8.0f, 0.0f},     // light 5
    {-20.0f, -10.0f, -2.0f, 0.0f},  // light 6
};

// One unit in the last place above the float nearest to 0.243 (bits 0x3E78D4FF).
const float fogDensity = 0x1.f1a9fep-3f;

namespace {

const float frontDiffuseColor[3] = {0.75f, 0.5f, 0.4f};
const float backDiffuseColor[3] = {0.5f, 0.75f, 0.4f};
const float diffuseAlpha = 0.6f;
const float shininess = 20.0f;

const float fogColor[4] = {0.4f, 0.4f, 0.5f, 1.0f};

// Half the vertical extent of the orthographic view.
const float viewExtent = 1.4f;
// The model's origin in front of the eye: in an orthographic view this moves
// only the depth values and the eye distance that fog uses.
const float cameraDistance = 2.8f;

const float light0Position[4] = {0.7f, 0.7f, 1.25f, 0.0f};

struct LightColors {
    float ambient[4];
    float diffuse[4];
    float specular[4];
};

// Colours of lights 1 to 6; light 0 keeps the GL defaults.
const LightColors lightColors[6] = {
    {{0.35f, 0.35f, 0.65f, 1.0f}, {0.2f, 0.2f, 0.5f, 1.0f}, {0.2f, 0.2f, 0.65f, 1.0f}},
    {{0.65f, 0.75f, 0.45f, 1.0f}, {0.4f, 0.3f, 0.3f, 1.0f}, {0.65f, 0.85f, 0.85f, 1.0f}},
    {{0.65f, 0.65f, 0.35f, 1.0f}, {0.4f, 0.4f, 0.05f, 1.0f}, {0.65f, 0.65f, 0.85f, 1.0f}},
    {{0.55f, 0.55f, 0.55f, 1.0f}, {0.4f, 0.5f, 0.3f, 1.0f}, {0.2f, 0.7f, 0.35f, 1.0f}},
    {{0.05f, 0.6f, 0.05f, 1.0f}, {0.0f, 0.5f, 0.0f, 1.0f}, {0.05f, 0.6f, 0.08f, 1.0f}},
    {{0.4f, 0.4f, 0.4f, 1.0f}, {0.4f, 0.4f, 0.05f, 1.0f}, {0.65f, 0.55f, 0.55f, 1.0f}},
};

// Light 2 is switched on by every frame, not here.
const int lightEnabledBySetUp[6] = {1, 0, 1, 1, 1, 1};

void setFace(GLenum face, const float ambient[4], const float diffuseRgb[3], const float specular[4]) {
    const float diffuse[4] = {diffuseRgb[0], diffuseRgb[1], diffuseRgb[2], diffuseAlpha};
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glMaterialfv(face, GL_SPECULAR, specular);
    glMaterialf(face, GL_SHININESS, shininess);
}

void setLights(void) {
    glLightfv(GL_LIGHT0, GL_POSITION, light0Position);
    glEnable(GL_LIGHT0);
    for (int i = 0; i < 6; ++i) {
        GLenum light = GL_LIGHT1 + i;
        glLightfv(light, GL_POSITION, lightPositions[i]);
        glLightfv(light, GL_AMBIENT, lightColors[i].ambient);
        glLightfv(light, GL_DIFFUSE, lightColors[i].diffuse);
        glLightfv(light, GL_SPECULAR, lightColors[i].specular);
        if (lightEnabledBySetUp[i]) {
            glEnable(light);
        }
    }
}

}  // namespace

void setProjection(void) {
    float aspect = (float)viewer.windowWidth / (float)viewer.windowHeight;
    double s = viewExtent;
    double a = aspect;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-s * a, s * a, -s, s, 0.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
}

void setMaterials(void) {
    const float frontAmbient[4] = {0.1f, 0.05f, 0.05f, 1.0f};
    const float frontSpecular[4] = {0.23f, 0.23f, 0.25f, 1.0f};
    const float backAmbient[4] = {0.01f, 0.025f, 0.01f, 1.0f};
    const float backSpecular[4] = {0.23f, 0.1f, 0.23f, 1.0f};
    setFace(GL_FRONT, frontAmbient, frontDiffuseColor, frontSpecular);
    setFace(GL_BACK, backAmbient, backDiffuseColor, backSpecular);
}

void resizeViewport(void) {
    setProjection();
    glViewport(0, 0, viewer.windowWidth, viewer.windowHeight);
}

void initScene(void) {
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, fogDensity);
    glFogfv(GL_FOG_COLOR, fogColor);

    setProjection();
    // Stays at the bottom of the model-view stack for the life of the context;
    // the lights below are positioned under it.
    glTranslatef(0.0f, 0.0f, -cameraDistance);

    setMaterials();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    setLights();

    for (int i = 0; i < 16; ++i) {
        viewer.rotationMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}
