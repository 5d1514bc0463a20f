// Frame pacing of SwapBuffers where the driver cannot wait for the vertical
// blank: on by default, as the program ships. Benchmarks turn it off to
// measure the frame itself.
#pragma once

void platformSetFramePacing(int enabled);

// Seconds on the steady clock.
double steadySeconds(void);
// When a frame that came back from the swap at `now` is to be shown, given
// the refresh period: at once when the driver held it for its refresh tick or
// it is late, else at its tick. `lastTick` holds the previous frame's tick (0
// for none) and is moved on to this frame's.
double presentationTime(double* lastTick, double now, double period);
