/*
 * Turns what XKB and evdev say about a key into Win32's virtual keys, dead-key accents and set-1
 * scan codes, and UTF-8 text into code points. The lookups try arithmetic on contiguous ranges
 * where there are some, then scan a small constant table. They keep no state between calls and
 * depend on no order. A keysym or key code without an entry gives 0 rather than an error.
 */
#include "platform/xkb/keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

struct KeyMapping {
    std::uint32_t keysym;
    WPARAM virtualKey;
};

// Left and right modifiers share one virtual key, so the side is lost here. Shift+Tab arrives as
// ISO_Left_Tab and must still be Tab. Punctuation is listed by its unshifted keysym alone:
// semicolon gives 0xBA, colon gives 0.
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

// A dead key's accent as a character of its own, as Win32 gives it in
// WM_DEADCHAR: the spacing form of the mark.
struct DeadKey {
    std::uint32_t keysym;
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
// Each code in extendedKeys lies above this limit, so the table never overrides a plain key.
const unsigned lastPlainKey = 88;  // F12

}  // namespace

WPARAM virtualKeyOfKeysym(std::uint32_t keysym) {
    // Both cases of a letter give the capital's code, as a virtual key names the key and not the
    // character.
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) {
        return 'A' + (keysym - XKB_KEY_a);
    }
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) {
        return 'A' + (keysym - XKB_KEY_A);
    }
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) {
        return '0' + (keysym - XKB_KEY_0);
    }
    // F5 gives 0x70 + 4 = 0x74.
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

WPARAM accentOfDeadKey(std::uint32_t keysym) {
    for (const DeadKey& dead : deadKeys) {
        if (dead.keysym == keysym) {
            return dead.accent;
        }
    }
    return 0;
}

// Writes only scanCode and extended. Code 28 stays 0x1C, not extended; 96 becomes 0x1C, extended;
// 101, above F12 and in no row, gives 0.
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

std::vector<WPARAM> codePointsOf(const char* text, std::size_t length) {
    std::vector<WPARAM> points;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    while (p < end) {
        unsigned c = *p;
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // Checked before any p[i] is read, so a sequence cut off by the end is never read past it.
        if (extra < 0 || p + extra >= end) {
            ++p;
            continue;
        }
        // The mask keeps the lead byte's payload: C3 A9 gives 0xC3 & 0x1F = 3, then 3 << 6 | 0x29
        // = 0xE9.
        unsigned point = extra == 0 ? c : c & (0x3F >> extra);
        int i = 1;
        for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) {
            point = (point << 6) | (p[i] & 0x3F);
        }
        if (i <= extra) {
            // Resumes at the byte that broke the sequence, since it may itself start a character.
            // As i is at least 1, the loop always advances.
            p += i;
            continue;
        }
        points.push_back(point);
        p += extra + 1;
    }
    return points;
}
