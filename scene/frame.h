// One frame: the only operation that draws.
#pragma once

// Folds the increment into rotationMatrix while rotating, draws the model lit
// and depth-tested (fogged, outlined as the switches say) and presents it.
// Leaves lighting and depth test off, polygon mode fill, the camera translation
// on the model-view stack.
void displayFrame(void);

// rotationMatrix := R . rotationMatrix, R the increment rotationAngle about
// rotationAxis, formed by OpenGL and re-orthonormalised so that it stays a
// rotation over any number of frames. A 0-degree increment or a zero axis
// leaves the matrix bit-identical. Needs the current context; the model-view
// matrix is restored.
void applyRotationIncrement(void);

// The product read back in single precision drifts away from a rotation frame
// after frame (the solid would shrink or skew within hours), so the columns of
// the 3x3 part of m are made orthonormal again: Gram-Schmidt in double, the
// translation part left as it is. Pure arithmetic, the same bits on every build.
void orthonormalise(float m[16]);
