// The X11 backend's calls, for the choice made at start. x11.h comes first:
// it gives the seam's calls their X11 names.
#include "platform/x11/x11.h"

#include "platform/backends.h"

const BackendTable x11Backend = BACKEND_TABLE("x11");
