#include "res/resources.h"

// The bytes of viewer.ico, embedded by the build (embed.cmake).
extern const unsigned char viewerIconFile[];
extern const std::size_t viewerIconFileSize;

namespace {
const int viewerIconGroup = 105;
}

ResourceBytes findIconGroup(int id)
{
    if (id == viewerIconGroup) {
        return {viewerIconFile, viewerIconFileSize};
    }
    return {nullptr, 0};
}
