#include "BuildFolder.h"

namespace Testing {

std::filesystem::path BuildFolder()
{
    return BUILD_FOLDER;
}

} // namespace Testing
