// Process start-up: --help and --version answered, and an unknown option
// refused, without a window, else the backend started, then WinMain, whose
// result is the exit status. The other arguments go on to WinMain, which
// ignores them. Nothing else lives in this file, so a test program with its
// own main never links it.
#include <string>

#include "platform/command_line.h"
#include "platform/core/backend.h"

int main(int argc, char** argv) {
    int answered = answerInformationOption(argc, argv);
    if (answered >= 0) {
        return answered;
    }
    std::string why;
    if (backendStart(&why) == 0) {
        coreFatal("%s", why.c_str());
    }
    std::string commandLine = windowsCommandLine(argc, argv);
    // The program's module, with the resources it links in.
    HINSTANCE instance = coreModuleInstance(&programResources);
    coreExit(WinMain(instance, nullptr, &commandLine[0], SW_SHOWDEFAULT));
}
