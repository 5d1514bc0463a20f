// The window's texts and its icon id are the program's own words, exactly:
// every other test, the resource script and the scripts that find the
// windows take them from res/resources.h, so only this table would notice
// a blank lost or a letter changed there.
#include "res/resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    const char* what;
    std::string got;
    std::string expected;
};

TEST(WindowTexts, areTheProgramsOwnBytes)
{
    const TextCase cases[] = {
        {"class", windowClassName, "OpenGL"},
        {"title", windowTitle, " soft by Quellmar"},
        {"notice text", noticeText, " mouse: touch the window image for movement  "},
        {"notice caption", noticeCaption, " Soft by Quellmar  "},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    EXPECT_EQ(VIEWER_ICON_GROUP, 105);
}

}  // namespace
