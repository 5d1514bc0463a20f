// The Linux program's command line: the two options a Linux user tries
// first, answered without a window, and the rest handed on to WinMain.
#pragma once

#include <string>

// Answers --help (the usage: controls and exit statuses) or --version, the
// first of them among the arguments before any "--", on stdout. Gives the
// exit status: 0, or 1 when stdout cannot be written; -1 when neither option
// is there and the program is to start.
int answerInformationOption(int argc, char** argv);

// The arguments after the program's name as one Win32 command line, each
// quoted where needed so that Windows' own rules split it back into the same
// arguments.
std::string windowsCommandLine(int argc, char** argv);
