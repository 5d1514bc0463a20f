// The benchmark build of the program: the same objects as build/viewer, with
// the frame pacing turned off before WinMain runs, so a spinning model is
// drawn as fast as rendering and the present allow. The shipped build keeps
// its pacing.
#include "platform/core/pacing.h"

namespace {

int turnPacingOff(void) {
    platformSetFramePacing(0);
    return 0;
}

// A global constructor: runs before the program's entry point.
const int pacingTurnedOff = turnPacingOff();

}  // namespace
