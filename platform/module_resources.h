// A program's resources as its module carries them. A Windows build's
// resource compiler puts them into the image's resource section, which
// LoadIconA reads through the instance handle; here the program links them
// in as this table, the entry point hands it to the layer with the instance
// handle it gives WinMain, and LoadIconA reads it the same way.
#pragma once

#include <cstddef>

// One icon group: its .ico file, and the image the window system is given,
// as pixels.
struct IconGroupResource {
    int id;
    const unsigned char* file;
    std::size_t fileSize;
    const unsigned char* pixels;  // width x height RGBA, rows top down
    std::size_t pixelsSize;       // bytes of pixels: width * height * 4 when whole
    int width;
    int height;
};

struct ModuleResources {
    const IconGroupResource* iconGroups;
    int iconGroupCount;
};

// The program's own resources, defined by the program as it defines
// WinMain; a program without resources defines an empty table.
extern const ModuleResources programResources;

// The icon group `id` of `resources`, or null when it has none.
inline const IconGroupResource* findIconGroup(const ModuleResources& resources, int id) {
    for (int i = 0; i < resources.iconGroupCount; ++i) {
        if (resources.iconGroups[i].id == id) {
            return &resources.iconGroups[i];
        }
    }
    return nullptr;
}
