/*
 * Keeps the process's one configuration, built on first use, which is also when its profile is
 * read from the environment.
 */
#include "HostConfiguration.h"

#include <cstdlib>
#include <string_view>

namespace Host {

Profile ProfileFromEnvironment()
{
    const char* value = std::getenv("TARQUIL_STRICT_HOST");
    return value != nullptr && std::string_view(value) == "1" ? Profile::Strict : Profile::Friendly;
}

Configuration& GetConfiguration()
{
    static Configuration configuration;
    return configuration;
}

} // namespace Host
