/*
 * Returns the two folders whose paths are fixed at compile time.
 */
#include "BuildFolder.h"

namespace Testing {

std::filesystem::path BuildFolder()
{
    return BUILD_FOLDER;
}

std::filesystem::path ClipFolder()
{
    return CLIP_FOLDER;
}

} // namespace Testing
