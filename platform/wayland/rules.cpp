/*
 * Turns what the compositor and xkbcommon report into the values the rest of the backend works
 * with. For keys, keyEventOf takes the virtual key from virtualKeyOfEvdev, which looks up
 * unshifted keysyms, and then corrects the modifiers for the key itself. The other functions work
 * out surface and buffer sizes from scales, the size of a turned output, and which output is
 * primary. They keep no state between calls; results depend on the arguments, including the
 * xkb_state passed in.
 */
#include "platform/wayland/rules.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>

namespace {

// xkbcommon numbers keys as X does: the evdev code plus 8.
xkb_keycode_t keycodeOf(unsigned evdev) { return evdev + 8; }

// The key's first-level keysym in a layout; none where the layout has no such key.
xkb_keysym_t unshiftedKeysym(xkb_state* state, unsigned evdev, xkb_layout_index_t layout) {
    const xkb_keysym_t* keysyms = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(xkb_state_get_keymap(state), keycodeOf(evdev), layout, 0, &keysyms);
    // A level may hold several keysyms; only the first is used.
    return count > 0 ? keysyms[0] : XKB_KEY_NoSymbol;
}

int active(xkb_state* state, const char* modifier, xkb_state_component component) {
    // xkbcommon answers -1 for a modifier the keymap lacks, which counts here as not active.
    return xkb_state_mod_name_is_active(state, modifier, component) > 0 ? 1 : 0;
}

}  // namespace

WPARAM virtualKeyOfEvdev(xkb_state* state, unsigned evdev) {
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycodeOf(evdev));
    if (layout == XKB_LAYOUT_INVALID) {
        layout = 0;
    }
    WPARAM virtualKey = virtualKeyOfKeysym(unshiftedKeysym(state, evdev, layout));
    return virtualKey != 0 ? virtualKey : virtualKeyOfKeysym(unshiftedKeysym(state, evdev, 0));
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
    // Caps Lock is read as locked, not effective, so merely holding the key down does not count as
    // on.
    event.modifiers.capsLock = active(state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED);
    // The modifier keys themselves leave their modifier as they go.
    xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycodeOf(evdev));
    xkb_keysym_t own = unshiftedKeysym(state, evdev, layout == XKB_LAYOUT_INVALID ? 0 : layout);
    // The state predates the event: on pressing Shift it still says 0, and on releasing it still
    // says 1, so `down` replaces it.
    if (event.virtualKey == VK_SHIFT) {
        event.modifiers.shift = down;
    } else if (event.virtualKey == VK_CONTROL) {
        event.modifiers.control = down;
    } else if (own == XKB_KEY_Alt_L || own == XKB_KEY_Alt_R) {
        // Only the first press toggles the lock; repeats and the release leave it as the state has
        // it.
        event.modifiers.alt = down;
    } else if (event.virtualKey == 0x14 && down != 0 && repeat == 0) {
        event.modifiers.capsLock = 1 - event.modifiers.capsLock;
    }
    return event;
}

// `preferred120` is the scale in 120ths and wins over the whole-number scale if there is a
// viewport. At 180 (1.5), a 1500x900 image keeps its buffer size and is shown at 1000x600.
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
        // Rounded up so the buffer divides evenly: width 1001 at scale 2 gives a 1002 buffer and
        // 501 logical.
        scale.bufferWidth = (width + outputScale - 1) / outputScale * outputScale;
        scale.bufferHeight = (height + outputScale - 1) / outputScale * outputScale;
        scale.logicalWidth = scale.bufferWidth / outputScale;
        scale.logicalHeight = scale.bufferHeight / outputScale;
    }
    return scale;
}

void turnedSizeOf(int modeWidth, int modeHeight, int transform, int* width, int* height) {
    // The odd transforms are the quarter turns (90, 270, flipped 90, flipped 270).
    int quarter = (transform & 1) != 0 ? 1 : 0;
    *width = quarter != 0 ? modeHeight : modeWidth;
    *height = quarter != 0 ? modeWidth : modeHeight;
}

// The order of `stated` decides, not that of the outputs: with outputs A, B and stated B, A the
// result is 1. Without a match the first output with a mode is taken, and -1 means none has one.
int primaryIndexOf(const std::vector<OutputIdentity>& outputs, const std::vector<std::string>& stated) {
    for (const std::string& name : stated) {
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (!name.empty() && outputs[i].hasMode != 0 && outputs[i].name == name) {
                return (int)i;
            }
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].hasMode != 0) {
            return (int)i;
        }
    }
    return -1;
}
