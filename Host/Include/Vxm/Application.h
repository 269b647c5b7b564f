// Which application of the host's family has loaded the plug-in.
#pragma once

namespace Vxm {

enum class ApplicationType { Editor = 0, Compositor = 1, Headless = 8, Lightweight = 10 };

ApplicationType GetApplicationType();
bool IsAbleToSupportColorManagement();

} // namespace Vxm
