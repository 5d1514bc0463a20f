// OpenGL state that never changes while a context lives, set once per context.
#pragma once

// Directions of lights 1 to 6 (w = 0: all directional), sent again every frame.
extern const float lightPositions[6][4];

// GL_FOG_DENSITY of the exponential-squared fog, sent once by initScene.
extern const float fogDensity;

// Fog parameters, projection, camera translation, materials and the seven
// lights; resets rotationMatrix to the identity. Leaves GL_MODELVIEW selected
// with the camera translation, lighting, fog, depth test and light 2 off.
void initScene(void);

// Orthographic projection of +-1.4 vertically, widened by the aspect ratio;
// leaves GL_MODELVIEW selected and its matrix untouched.
void setProjection(void);

// Front and back materials.
void setMaterials(void);

// Projection again, then the viewport of windowWidth x windowHeight.
void resizeViewport(void);
