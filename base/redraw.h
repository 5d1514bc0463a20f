// Redraw requests: handlers never draw, they ask for a frame here and the
// message loop draws it once its queue is empty.
#pragma once

// Installs idleRedraw as the idle callback unless one is installed; any number
// of calls before the next frame merge into that frame.
void requestRedraw(void);

// The idle callback: removes itself unless spinning, then draws one frame.
void idleRedraw(void);
