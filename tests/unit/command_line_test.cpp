// The Linux program's command line: --help and --version, unknown options
// refused, and the arguments handed on to WinMain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

// Calls f with the arguments as a C main gets them, the program's name first.
template <typename F>
auto withArguments(std::vector<std::string> arguments, F f) {
    arguments.insert(arguments.begin(), "/usr/bin/quellmar-viewer");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(&argument[0]);
    }
    argv.push_back(nullptr);
    return f((int)arguments.size(), argv.data());
}

struct OptionCase {
    std::vector<std::string> arguments;
    int status;
    const char* firstLine;  // of stdout; "" when nothing is printed
    const char* error;      // all of stderr
};

#define REFUSED(option) \
    "quellmar-viewer: unrecognized option '" option "'; try 'quellmar-viewer --help'\n"

// The first option decides, as getopt's loop does.
const OptionCase optionCases[] = {
    {{"--help"}, 0, "Usage: quellmar-viewer [--help | --version]", ""},
    {{"--version"}, 0, "quellmar-viewer " VIEWER_TEST_VERSION, ""},
    {{"extra", "--version", "--help"}, 0, "quellmar-viewer " VIEWER_TEST_VERSION, ""},
    {{"--version", "--bogus"}, 0, "quellmar-viewer " VIEWER_TEST_VERSION, ""},
    {{}, -1, "", ""},
    {{"help", "-"}, -1, "", ""},
    {{"--", "--help", "--bogus"}, -1, "", ""},
    {{"--helpme"}, 2, "", REFUSED("--helpme")},
    {{"-h", "--help"}, 2, "", REFUSED("-h")},
    {{"extra", "-version", "--version"}, 2, "", REFUSED("-version")},
    {{"--help=all"}, 2, "", REFUSED("--help=all")},
};

TEST(CommandLine, HelpAndVersionAnsweredOtherOptionsRefusedOperandsStart) {
    for (const OptionCase& option : optionCases) {
        std::string shown;
        for (const std::string& argument : option.arguments) {
            shown += " " + argument;
        }
        SCOPED_TRACE("arguments:" + shown);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int status = withArguments(option.arguments, answerInformationOption);
        std::string error = ::testing::internal::GetCapturedStderr();
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, option.status);
        EXPECT_EQ(out.substr(0, out.find('\n')), option.firstLine);
        EXPECT_EQ(error, option.error);
    }
}

TEST(CommandLine, HelpTellsTheControlsAndTheExitStatuses) {
    ::testing::internal::CaptureStdout();
    withArguments({"--help"}, answerInformationOption);
    std::string out = ::testing::internal::GetCapturedStdout();
    for (const char* part : {"OK, Return, Escape or Space", "drag with the left button", "f  ", "p  ",
                             "Escape, or closing it", "Exit status:", "  0  ", "  1  ", "\"Error\"", "  2  ", "  130  SIGINT",
                             "  143  SIGTERM"}) {
        EXPECT_NE(out.find(part), std::string::npos) << "no '" << part << "' in:\n" << out;
    }
}

struct LineCase {
    std::vector<std::string> arguments;
    const char* line;
};

// Each line as Windows' rules split it back: quotes group, backslashes are
// literal except before a quote.
const LineCase lineCases[] = {
    {{}, ""},
    {{"a", "b"}, "a b"},
    {{"two words"}, "\"two words\""},
    {{""}, "\"\""},
    {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
    {{"C:\\path\\"}, "C:\\path\\"},
    {{"C:\\my path\\"}, "\"C:\\my path\\\\\""},
    {{"a\\\"b"}, "\"a\\\\\\\"b\""},
    {{"--", "-x", "tab\there"}, "-- -x \"tab\there\""},
};

TEST(CommandLine, ArgumentsReachWinMainAsOneQuotedLine) {
    for (const LineCase& c : lineCases) {
        EXPECT_EQ(withArguments(c.arguments, windowsCommandLine), c.line);
    }
}

}  // namespace
