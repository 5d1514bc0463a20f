// The program's own resources, compiled into it.
#pragma once

#include <cstddef>

struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

// The .ico image file of icon group `id`, or {nullptr, 0} when there is none.
ResourceBytes findIconGroup(int id);
