#include "HostConfiguration.h"

namespace Host {

Configuration& GetConfiguration()
{
    static Configuration configuration;
    return configuration;
}

} // namespace Host
