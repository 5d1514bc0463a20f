// The Linux program's command line: the two options a Linux user tries
// first, answered without a window, any other option refused, and the rest
// handed on to WinMain.
#pragma once

#include <string>

// Answers --help (the usage: controls and exit statuses) or --version on
// stdout, or refuses an unknown option in one line on stderr: whichever of
// them comes first among the arguments before any "--". Gives the exit
// status: 0, 1 when stdout cannot be written, 2 for an unknown option; -1
// when there is no option and the program is to start.
int answerInformationOption(int argc, char** argv);

// The arguments after the program's name as one Win32 command line, each
// quoted where needed so that Windows' own rules split it back into the same
// arguments.
std::string windowsCommandLine(int argc, char** argv);
