// The Wayland backend's calls, for the choice made at start. wayland.h comes
// first: it gives the seam's calls their Wayland names.
#include "platform/wayland/wayland.h"

#include "platform/backends.h"

const BackendTable waylandBackend = BACKEND_TABLE("wayland");
