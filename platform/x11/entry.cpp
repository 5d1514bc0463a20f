// Process start-up: --help and --version answered, and an unknown option
// refused, without a window; else the connection to the display, then
// WinMain, whose result is the exit status unless a quit signal closed the
// program. The other arguments go on to WinMain, which ignores them. Nothing
// else lives in this file, so a test program with its own main never links it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/command_line.h"
#include "platform/core/backend.h"
#include "platform/x11/x11.h"

namespace {

const char* programName(const char* path) {
    if (path == nullptr || *path == '\0') {
        return "viewer";
    }
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerInformationOption(argc, argv);
    if (answered >= 0) {
        return answered;
    }
    std::string why;
    if (backendStart(&why) == 0) {
        std::fprintf(stderr, "%s: %s\n", programName(argv[0]), why.c_str());
        return 1;
    }
    std::string commandLine = windowsCommandLine(argc, argv);
    // The program's module, with the resources it links in.
    HINSTANCE instance = coreModuleInstance(&programResources);
    int status = WinMain(instance, nullptr, &commandLine[0], SW_SHOWDEFAULT);
    backendStop();
    exitIfQuitSignalled();
    return status;
}
