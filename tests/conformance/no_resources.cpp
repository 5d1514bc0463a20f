// A case program carries no resources, as its Windows build has no
// resource script.
#include "platform/module_resources.h"

const ModuleResources programResources = {nullptr, 0};
