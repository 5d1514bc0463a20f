// The Wayland backend's own rules, without a compositor: keys of real
// xkbcommon keymaps in Win32's terms, how a surface is scaled, and which
// output is the screen.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/wayland/rules.h"

namespace {

// A state of a keymap built from xkeyboard-config's rules, as a compositor
// would hand it over.
struct Keyboard {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    explicit Keyboard(const char* layouts) {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_rule_names names = {nullptr, nullptr, layouts, nullptr, nullptr};
        keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
    }
    ~Keyboard() {
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
    // The key goes down or up, as the compositor's modifiers event then says.
    void key(unsigned evdev, int down) { xkb_state_update_key(state, evdev + 8, down != 0 ? XKB_KEY_DOWN : XKB_KEY_UP); }
    void layout(unsigned group) { xkb_state_update_mask(state, 0, 0, 0, 0, 0, group); }
};

struct KeyCase {
    const char* layouts;
    unsigned group;
    unsigned evdev;
    WPARAM virtualKey;
    int scanCode;
    int extended;
};

TEST(WaylandKeys, VirtualKeysAndScanCodesFollowTheLayoutInUse) {
    const KeyCase cases[] = {
        {"us", 0, KEY_A, 'A', 0x1E, 0},
        {"us", 0, KEY_ESC, 0x1B, 0x01, 0},
        {"us", 0, KEY_F12, 0x7B, 0x58, 0},
        {"us", 0, KEY_SEMICOLON, 0xBA, 0x27, 0},
        {"us", 0, KEY_KPENTER, 0x0D, 0x1C, 1},
        {"us", 0, KEY_RIGHTCTRL, VK_CONTROL, 0x1D, 1},
        {"us", 0, KEY_LEFT, 0x25, 0x4B, 1},
        {"us", 0, KEY_DELETE, 0x2E, 0x53, 1},
        {"us", 0, KEY_1, '1', 0x02, 0},
        // German: the key right of T types Z, and its virtual key is Z's.
        {"de", 0, KEY_Y, 'Z', 0x15, 0},
        {"de", 0, KEY_Z, 'Y', 0x2C, 0},
        // A Cyrillic layout in use: the letters keep the first layout's keys.
        {"us,ru", 1, KEY_A, 'A', 0x1E, 0},
        {"us,ru", 1, KEY_Q, 'Q', 0x10, 0},
        // With the second layout French, its own letters count.
        {"us,fr", 1, KEY_Q, 'A', 0x10, 0},
    };
    for (const KeyCase& c : cases) {
        Keyboard keyboard(c.layouts);
        ASSERT_NE(keyboard.state, nullptr) << c.layouts;
        keyboard.layout(c.group);
        KeyEvent event = keyEventOf(keyboard.state, c.evdev, 1, 0);
        EXPECT_EQ(event.virtualKey, c.virtualKey) << c.layouts << " layout " << c.group << ", evdev " << c.evdev;
        EXPECT_EQ(event.scanCode, c.scanCode) << c.layouts << ", evdev " << c.evdev;
        EXPECT_EQ(event.extended, c.extended) << c.layouts << ", evdev " << c.evdev;
    }
}

// The compositor's modifiers come after the key: a modifier key reports the
// state it leaves, and any other key the state it finds.
TEST(WaylandKeys, ModifierKeysReportTheStateTheyLeave) {
    Keyboard keyboard("us");
    KeyEvent shiftDown = keyEventOf(keyboard.state, KEY_LEFTSHIFT, 1, 0);
    EXPECT_EQ(shiftDown.virtualKey, (WPARAM)VK_SHIFT);
    EXPECT_EQ(shiftDown.modifiers.shift, 1);
    keyboard.key(KEY_LEFTSHIFT, 1);
    KeyEvent letter = keyEventOf(keyboard.state, KEY_F, 1, 0);
    EXPECT_EQ(letter.virtualKey, (WPARAM)'F');
    EXPECT_EQ(letter.modifiers.shift, 1);
    EXPECT_EQ(letter.modifiers.control, 0);
    KeyEvent shiftUp = keyEventOf(keyboard.state, KEY_LEFTSHIFT, 0, 0);
    EXPECT_EQ(shiftUp.modifiers.shift, 0);
    keyboard.key(KEY_LEFTSHIFT, 0);

    KeyEvent altDown = keyEventOf(keyboard.state, KEY_LEFTALT, 1, 0);
    EXPECT_EQ(altDown.virtualKey, (WPARAM)VK_MENU);
    EXPECT_EQ(altDown.modifiers.alt, 1);
    KeyEvent controlDown = keyEventOf(keyboard.state, KEY_RIGHTCTRL, 1, 0);
    EXPECT_EQ(controlDown.modifiers.control, 1);

    // Caps Lock turns the lock on as it goes down, off at the next press;
    // a repeat of the held key changes nothing.
    KeyEvent caps = keyEventOf(keyboard.state, KEY_CAPSLOCK, 1, 0);
    EXPECT_EQ(caps.modifiers.capsLock, 1);
    KeyEvent held = keyEventOf(keyboard.state, KEY_CAPSLOCK, 1, 1);
    EXPECT_EQ(held.modifiers.capsLock, 0);
    keyboard.key(KEY_CAPSLOCK, 1);
    keyboard.key(KEY_CAPSLOCK, 0);
    EXPECT_EQ(keyEventOf(keyboard.state, KEY_F, 1, 0).modifiers.capsLock, 1);
    EXPECT_EQ(keyEventOf(keyboard.state, KEY_CAPSLOCK, 1, 0).modifiers.capsLock, 0);
}

TEST(WaylandKeys, TextIsTakenAsUtf8) {
    struct {
        const char* text;
        std::vector<WPARAM> points;
    } cases[] = {
        {"f", {0x66}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"a\xFF" "b", {0x61, 0x62}},    // a byte that starts nothing
        {"\xE2\x82" "c", {0x63}},       // a sequence cut short
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codePointsOf(c.text), c.points) << "text of " << std::strlen(c.text) << " bytes";
    }
}

struct ScaleCase {
    int width, height, outputScale, preferred120, viewport;
    SurfaceScale expected;
};

TEST(WaylandScale, TheBufferHoldsDevicePixelsAtEveryScale) {
    const ScaleCase cases[] = {
        // Unscaled: the buffer is the surface.
        {856, 837, 1, 0, 1, {1, 856, 837, 856, 837, 0}},
        // Integer scale that divides the client area: the buffer scale.
        {864, 864, 2, 0, 1, {2, 864, 864, 432, 432, 0}},
        // One that does not divide it: the drawable a row taller, still at
        // the buffer scale, with a viewport or without.
        {856, 837, 2, 0, 1, {2, 856, 838, 428, 419, 0}},
        {856, 837, 2, 0, 0, {2, 856, 838, 428, 419, 0}},
        {865, 865, 3, 0, 1, {3, 867, 867, 289, 289, 0}},
        // Fractional scale 1.5: buffer scale 1, a viewport to size / 1.5.
        {1296, 1296, 2, 180, 1, {1, 1296, 1296, 864, 864, 1}},
        // A preferred scale of 1 needs no viewport.
        {856, 837, 1, 120, 1, {1, 856, 837, 856, 837, 0}},
        // Without viewporter a fractional scale cannot be used: the integer one.
        {864, 864, 2, 180, 0, {2, 864, 864, 432, 432, 0}},
    };
    for (const ScaleCase& c : cases) {
        SurfaceScale got = surfaceScaleOf(c.width, c.height, c.outputScale, c.preferred120, c.viewport);
        char what[120];
        std::snprintf(what, sizeof what, "%dx%d at scale %d, preferred %d/120, viewport %d", c.width, c.height,
                      c.outputScale, c.preferred120, c.viewport);
        EXPECT_EQ(got.bufferScale, c.expected.bufferScale) << what;
        EXPECT_EQ(got.bufferWidth, c.expected.bufferWidth) << what;
        EXPECT_EQ(got.bufferHeight, c.expected.bufferHeight) << what;
        EXPECT_EQ(got.logicalWidth, c.expected.logicalWidth) << what;
        EXPECT_EQ(got.logicalHeight, c.expected.logicalHeight) << what;
        EXPECT_EQ(got.viewported, c.expected.viewported) << what;
    }
}

TEST(WaylandOutputs, ATurnedOutputSwapsItsModesSides) {
    // wl_output's transforms: normal, 90, 180, 270, then the same flipped.
    const int turnedWidths[] = {1920, 1080, 1920, 1080, 1920, 1080, 1920, 1080};
    for (int transform = 0; transform < 8; ++transform) {
        int width = 0;
        int height = 0;
        turnedSizeOf(1920, 1080, transform, &width, &height);
        EXPECT_EQ(width, turnedWidths[transform]) << "transform " << transform;
        EXPECT_EQ(height, turnedWidths[transform] == 1920 ? 1080 : 1920) << "transform " << transform;
    }
}

TEST(WaylandOutputs, TheCompositorsOwnPrimaryComesFirst) {
    const std::vector<OutputIdentity> outputs = {{"", 0}, {"HDMI-A-1", 1}, {"DP-1", 1}, {"DP-2", 0}};
    struct {
        std::vector<std::string> stated;
        int expected;
    } cases[] = {
        // None stated: the first output reported that has a mode.
        {{}, 1},
        {{"DP-1"}, 2},
        // The first of an order that is known and has a mode.
        {{"DP-1", "HDMI-A-1"}, 2},
        {{"DP-3", "DP-2", "DP-1"}, 2},
        // One that names nothing known: the first output, as with none.
        {{"DP-3"}, 1},
        {{""}, 1},
    };
    for (const auto& c : cases) {
        std::string named;
        for (const std::string& name : c.stated) {
            named += " '" + name + "'";
        }
        EXPECT_EQ(primaryIndexOf(outputs, c.stated), c.expected) << "stated:" << named;
    }
    EXPECT_EQ(primaryIndexOf({{"DP-1", 0}}, {"DP-1"}), -1);
    EXPECT_EQ(primaryIndexOf({}, {}), -1);
}

}  // namespace
