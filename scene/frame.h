// One frame: the only operation that draws.
#pragma once

// Folds the increment into rotationMatrix while rotating, draws the model lit
// and depth-tested (fogged, outlined as the switches say) and presents it.
// Leaves lighting and depth test off, polygon mode fill, the camera translation
// on the model-view stack.
void displayFrame(void);
