// The resources of the Linux build, as the table its module hands the
// layer: what viewer.rc puts into the resource section of viewer.exe.
#include "res/resources.h"

#include "platform/module_resources.h"

// The bytes of viewer.ico, and its 256-colour image as RGBA pixels, embedded
// by the build (CMakeLists.txt).
extern const unsigned char viewerIconFile[];
extern const std::size_t viewerIconFileSize;
extern const unsigned char viewerIconPixels[];
extern const std::size_t viewerIconPixelsSize;

namespace {

const int viewerIconSide = 32;

const IconGroupResource iconGroups[] = {
    {VIEWER_ICON_GROUP, viewerIconFile, viewerIconFileSize, viewerIconPixels, viewerIconPixelsSize, viewerIconSide,
     viewerIconSide},
};

}  // namespace

const ModuleResources programResources = {iconGroups, sizeof iconGroups / sizeof iconGroups[0]};
