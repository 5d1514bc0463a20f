#include "platform/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

const char usage[] =
    "Usage: %s [--help | --version]\n"
    "\n"
    "soft by Quellmar: a small interactive 3D viewer. A notice explains the\n"
    "mouse; once OK, Return, Escape or Space dismisses it, one square window\n"
    "shows a built-in open-frame solid, lit by seven coloured lights and\n"
    "already spinning.\n"
    "\n"
    "Controls:\n"
    "  drag with the left button   turns the solid; it follows the mouse\n"
    "  release after a drag        the solid keeps spinning with the last step\n"
    "  click without moving        stops it\n"
    "  f                           fog on or off\n"
    "  p                           outline mode on or off\n"
    "  Escape, or closing it       quits\n"
    "\n"
    "Environment:\n"
    "  WAYLAND_DISPLAY, WAYLAND_SOCKET\n"
    "                              the Wayland compositor to show the window on,\n"
    "                              used when one answers there\n"
    "  DISPLAY                     the X display, used otherwise\n"
    "  QUELLMAR_VIEWER_BACKEND     wayland or x11: only that window system is tried\n"
    "\n"
    "Exit status:\n"
    "  0    Escape was pressed or the window was closed\n"
    "  1    no window system could be reached, or the X server went away (told\n"
    "       on the standard error), or the window cannot be drawn with OpenGL:\n"
    "       no pixel format, or no rendering context (told in the box \"Error\")\n"
    "  2    an unknown option (told on the standard error)\n"
    "  130  SIGINT closed the window (as Ctrl-C in a terminal does)\n"
    "  143  SIGTERM closed the window\n";

const char* baseName(const char* path) {
    if (path == nullptr || *path == '\0') {
        return "quellmar-viewer";
    }
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// What was printed must reach its reader: a full disk or a closed pipe is a
// failure, as for any program that writes.
int flushed(const char* name) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write to the standard output\n", name);
        return 1;
    }
    return 0;
}

// Windows' rule: backslashes are literal unless a quote follows them, where
// each pair stands for one backslash and an odd one out escapes the quote.
void appendQuoted(std::string& line, const char* argument) {
    if (*argument != '\0' && std::strpbrk(argument, " \t\n\v\"") == nullptr) {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char* c = argument; *c != '\0'; ++c) {
        if (*c == '\\') {
            ++backslashes;
            continue;
        }
        if (*c == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += *c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

int answerInformationOption(int argc, char** argv) {
    const char* name = baseName(argc > 0 ? argv[0] : nullptr);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            break;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(usage, name);
            return flushed(name);
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quellmar-viewer %s\n", VIEWER_VERSION);
            return flushed(name);
        }
        // A lone "-" is no option; anything else with a dash is one we do
        // not know, and a mistyped option must not start the program.
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "%s: unrecognized option '%s'; try '%s --help'\n", name, argv[i], name);
            return 2;
        }
    }
    return -1;
}

std::string windowsCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        appendQuoted(line, argv[i]);
    }
    return line;
}
