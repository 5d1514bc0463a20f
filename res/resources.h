// The program's own resources, compiled into it.
#pragma once

#include <cstddef>

struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

// The .ico image file of icon group `id`, or {nullptr, 0} when there is none.
ResourceBytes findIconGroup(int id);

// An icon group's image as pixels, for a window system that takes icons so:
// width x height RGBA bytes, rows top down; {nullptr, 0, 0} when there is none.
struct ResourceImage {
    const unsigned char* pixels;
    int width;
    int height;
};
ResourceImage findIconImage(int id);
