// Frame pacing of SwapBuffers where the driver cannot wait for the vertical
// blank: on by default, as the program ships. Benchmarks turn it off to
// measure the frame itself.
#pragma once

void platformSetFramePacing(int enabled);
