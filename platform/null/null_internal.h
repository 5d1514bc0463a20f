// What the files of the null backend share: the native side of a window,
// the display's GL half and the observer's log.
#pragma once

#include <EGL/egl.h>

#include <functional>
#include <string>

#include "platform/core/backend.h"
#include "platform/null/null.h"

struct NativeWindow {
    int width;  // the drawable: the client area, at least 1 x 1
    int height;
    int shown;
    int resized;  // the drawable is still of an older size
    EGLSurface surface;  // none while the window has no pixel format
    EGLConfig config;
};

// ---- GL (gl.cpp) ----
// The drawable of a window with a pixel format: a buffer of its size; 0 with
// the reason when the driver makes none.
int createDrawable(WindowRecord* window, std::string* why);
// A new size for the drawable: the buffer is made again at once, and put
// back under the context that draws to it.
void resizeDrawable(WindowRecord* window);
// The same for a size from outside, once the core next pumps, swaps or makes
// a context current (or a test reads the drawable): a size handler that at
// once sets its own again then costs one buffer, not two.
void applyResizes(void);
void destroyDrawable(WindowRecord* window);
// The formats of nullSetPixelFormats, the defaults until then.
void resetPixelFormats(void);
void releaseEverything(void);
// The handle wglCreateContext gave for the context created last.
void noteContextHandle(HGLRC handle);
// The frames presented since the last reset, which a runaway run reports.
int swapsSinceReset(void);
// Counts from 0 again, ending the program past `bound` swaps (0: never).
void resetSwaps(int bound);

// ---- the display (display.cpp) ----
const NullFailures& displayFailures(void);
// An event, handed to the core at the next pump.
void feedEvent(std::function<void()> event);
// The frame a window manager states; 0 with none.
int windowManagerFrame(FrameExtents* frame);

// ---- the box (box.cpp) ----
// A key went down while a box has the keyboard focus: it goes to the box; 0
// when no box has it.
int boxKeyDown(WPARAM virtualKey);
void forgetBoxes(void);

// ---- the log (observer.cpp) ----
// A call across the seam or a report up it, about a window or none.
void observeSeam(const char* name, const WindowRecord* window);
// With the text it carries.
void observeSeamText(const char* name, const std::string& text);
void clearObserved(void);
