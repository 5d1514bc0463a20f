#include "res/resources.h"

// The 256-colour image of viewer.ico as RGBA pixels, decoded by ImageMagick
// at build time (CMakeLists.txt).
extern const unsigned char viewerIconPixels[];
extern const std::size_t viewerIconPixelsSize;

namespace {
const int viewerIconGroup = 105;
const int viewerIconSide = 32;
}  // namespace

ResourceImage findIconImage(int id)
{
    if (id == viewerIconGroup && viewerIconPixelsSize == (std::size_t)viewerIconSide * viewerIconSide * 4) {
        return {viewerIconPixels, viewerIconSide, viewerIconSide};
    }
    return {nullptr, 0, 0};
}
