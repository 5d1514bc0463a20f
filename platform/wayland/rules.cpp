#include "platform/wayland/rules.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>

namespace {

struct KeyMapping {
    xkb_keysym_t keysym;
    WPARAM virtualKey;
};

const KeyMapping keyMappings[] = {
    {XKB_KEY_BackSpace, 0x08},       {XKB_KEY_Tab, 0x09},           {XKB_KEY_ISO_Left_Tab, 0x09},
    {XKB_KEY_Return, 0x0D},          {XKB_KEY_KP_Enter, 0x0D},      {XKB_KEY_Escape, 0x1B},
    {XKB_KEY_space, 0x20},           {XKB_KEY_Prior, 0x21},         {XKB_KEY_Next, 0x22},
    {XKB_KEY_End, 0x23},             {XKB_KEY_Home, 0x24},          {XKB_KEY_Left, 0x25},
    {XKB_KEY_Up, 0x26},              {XKB_KEY_Right, 0x27},         {XKB_KEY_Down, 0x28},
    {XKB_KEY_Insert, 0x2D},          {XKB_KEY_Delete, 0x2E},        {XKB_KEY_Shift_L, VK_SHIFT},
    {XKB_KEY_Shift_R, VK_SHIFT},     {XKB_KEY_Control_L, VK_CONTROL}, {XKB_KEY_Control_R, VK_CONTROL},
    {XKB_KEY_Alt_L, VK_MENU},        {XKB_KEY_Alt_R, VK_MENU},      {XKB_KEY_ISO_Level3_Shift, VK_MENU},
    {XKB_KEY_Caps_Lock, 0x14},       {XKB_KEY_Pause, 0x13},         {XKB_KEY_semicolon, 0xBA},
    {XKB_KEY_equal, 0xBB},           {XKB_KEY_comma, 0xBC},         {XKB_KEY_minus, 0xBD},
    {XKB_KEY_period, 0xBE},          {XKB_KEY_slash, 0xBF},         {XKB_KEY_grave, 0xC0},
    {XKB_KEY_bracketleft, 0xDB},     {XKB_KEY_backslash, 0xDC},     {XKB_KEY_bracketright, 0xDD},
    {XKB_KEY_apostrophe, 0xDE},
};

struct DeadKey {
    xkb_keysym_t keysym;
    WPARAM accent;
};

const DeadKey deadKeys[] = {
    {XKB_KEY_dead_grave, 0x60},       {XKB_KEY_dead_acute, 0xB4},       {XKB_KEY_dead_circumflex, 0x5E},
    {XKB_KEY_dead_tilde, 0x7E},       {XKB_KEY_dead_macron, 0xAF},      {XKB_KEY_dead_breve, 0x2D8},
    {XKB_KEY_dead_abovedot, 0x2D9},   {XKB_KEY_dead_diaeresis, 0xA8},   {XKB_KEY_dead_abovering, 0xB0},
    {XKB_KEY_dead_doubleacute, 0x2DD}, {XKB_KEY_dead_caron, 0x2C7},     {XKB_KEY_dead_cedilla, 0xB8},
    {XKB_KEY_dead_ogonek, 0x2DB},
};

// The keys beyond the keypad have the scan code of their older twin, marked
// extended; up to F12 an evdev code is its own set-1 code.
struct ExtendedKey {
    unsigned evdev;
    int scanCode;
};
const ExtendedKey extendedKeys[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47}, {103, 0x48},
    {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52},
    {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};
const unsigned lastPlainKey = 88;  // F12

// xkbcommon numbers keys as X does: the evdev code plus 8.
xkb_keycode_t keycodeOf(unsigned evdev) { return evdev + 8; }

// The key's first-level keysym in a layout; none where the layout has no such key.
xkb_keysym_t unshiftedKeysym(xkb_state* state, unsigned evdev, xkb_layout_index_t layout) {
    const xkb_keysym_t* keysyms = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(xkb_state_get_keymap(state), keycodeOf(evdev), layout, 0, &keysyms);
    return count > 0 ? keysyms[0] : XKB_KEY_NoSymbol;
}

int active(xkb_state* state, const char* modifier, xkb_state_component component) {
    return xkb_state_mod_name_is_active(state, modifier, component) > 0 ? 1 : 0;
}

}  // namespace

WPARAM virtualKeyOfKeysym(xkb_keysym_t keysym) {
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) {
        return 'A' + (keysym - XKB_KEY_a);
    }
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) {
        return 'A' + (keysym - XKB_KEY_A);
    }
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) {
        return '0' + (keysym - XKB_KEY_0);
    }
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) {
        return 0x70 + (keysym - XKB_KEY_F1);
    }
    for (const KeyMapping& mapping : keyMappings) {
        if (mapping.keysym == keysym) {
            return mapping.virtualKey;
        }
    }
    return 0;
}

WPARAM accentOfDeadKey(xkb_keysym_t keysym) {
    for (const DeadKey& dead : deadKeys) {
        if (dead.keysym == keysym) {
            return dead.accent;
        }
    }
    return 0;
}

WPARAM virtualKeyOfEvdev(xkb_state* state, unsigned evdev) {
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycodeOf(evdev));
    if (layout == XKB_LAYOUT_INVALID) {
        layout = 0;
    }
    WPARAM virtualKey = virtualKeyOfKeysym(unshiftedKeysym(state, evdev, layout));
    return virtualKey != 0 ? virtualKey : virtualKeyOfKeysym(unshiftedKeysym(state, evdev, 0));
}

void scanCodeOfEvdev(unsigned evdev, KeyEvent* key) {
    key->scanCode = evdev <= lastPlainKey ? (int)evdev : 0;
    key->extended = 0;
    for (const ExtendedKey& extended : extendedKeys) {
        if (extended.evdev == evdev) {
            key->scanCode = extended.scanCode;
            key->extended = 1;
        }
    }
}

KeyEvent keyEventOf(xkb_state* state, unsigned evdev, int down, int repeat) {
    KeyEvent event{};
    event.down = down;
    event.repeat = repeat;
    event.virtualKey = virtualKeyOfEvdev(state, evdev);
    scanCodeOfEvdev(evdev, &event);
    event.modifiers.shift = active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE);
    event.modifiers.control = active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE);
    event.modifiers.alt = active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE);
    event.modifiers.capsLock = active(state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED);
    // The modifier keys themselves leave their modifier as they go.
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycodeOf(evdev));
    xkb_keysym_t own = unshiftedKeysym(state, evdev, layout == XKB_LAYOUT_INVALID ? 0 : layout);
    if (event.virtualKey == VK_SHIFT) {
        event.modifiers.shift = down;
    } else if (event.virtualKey == VK_CONTROL) {
        event.modifiers.control = down;
    } else if (own == XKB_KEY_Alt_L || own == XKB_KEY_Alt_R) {
        event.modifiers.alt = down;
    } else if (event.virtualKey == 0x14 && down != 0 && repeat == 0) {
        event.modifiers.capsLock = 1 - event.modifiers.capsLock;
    }
    return event;
}

std::vector<WPARAM> codePointsOf(const char* text) {
    std::vector<WPARAM> points;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        unsigned c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        unsigned point = extra == 0 ? c : c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) {
            point = (point << 6) | (p[i] & 0x3F);
        }
        if (i <= extra) {
            p += i;
            continue;
        }
        points.push_back(point);
        p += extra + 1;
    }
    return points;
}

SurfaceScale surfaceScaleOf(int width, int height, int outputScale, int preferred120, int haveViewport) {
    SurfaceScale scale = {1, width, height, width, height, 0};
    if (preferred120 > 0 && haveViewport != 0) {
        if (preferred120 != 120) {
            scale.logicalWidth = std::max(1, (int)std::lround(width * 120.0 / preferred120));
            scale.logicalHeight = std::max(1, (int)std::lround(height * 120.0 / preferred120));
            scale.viewported = 1;
        }
    } else if (outputScale > 1) {
        scale.bufferScale = outputScale;
        scale.bufferWidth = (width + outputScale - 1) / outputScale * outputScale;
        scale.bufferHeight = (height + outputScale - 1) / outputScale * outputScale;
        scale.logicalWidth = scale.bufferWidth / outputScale;
        scale.logicalHeight = scale.bufferHeight / outputScale;
    }
    return scale;
}
