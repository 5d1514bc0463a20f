// The start-up notice as the core's message box shows it on the null
// display: it stays up through keys that are no answer, and goes with
// Enter, Space, Escape or a click on OK, each giving IDOK.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "platform/null/null.h"
#include "res/resources.h"

namespace {

struct Dismissal {
    const char* name;
    std::function<void()> dismiss;
};

const Dismissal dismissals[] = {
    {"Enter", [] { nullTypeKey(keyEnter); }},
    {"Space", [] { nullTypeKey(keySpace); }},
    {"Escape", [] { nullTypeKey(keyEscape); }},
    {"a click on OK", [] { EXPECT_EQ(nullClickBox("OK"), 1) << "the box has a button called OK"; }},
};

TEST(Notice, GoesWithEnterSpaceEscapeOrAClickOnOkAndGivesIdok) {
    for (const Dismissal& dismissal : dismissals) {
        SCOPED_TRACE(dismissal.name);
        nullReset();
        int waits = 0;
        int upAtDismissal = 0;
        // The first wait: a key that is no answer. The second: the dismissal.
        // A third would find nothing fed, and take the box down unanswered.
        nullOnBoxWait([&] {
            ++waits;
            if (waits == 1) {
                nullTypeKey(keyOfLetter('a'));
            } else if (waits == 2) {
                upAtDismissal = nullBoxShown();
                dismissal.dismiss();
            }
        });
        EXPECT_EQ(MessageBoxA(nullptr, noticeText, noticeCaption, MB_OK), IDOK);
        EXPECT_EQ(upAtDismissal, 1) << "another key left the box up";
        EXPECT_EQ(waits, 2) << "the box went with the dismissal";
        EXPECT_EQ(nullBoxShown(), 0);
    }
    nullReset();
}

}  // namespace
