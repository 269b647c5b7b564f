/*
 * Prints the clip's description, adding a newline unless it ends in one.
 */
#include "Commands.h"

#include <iostream>

namespace Driver {

void RunDescribe(const Client::Clip& clip)
{
    const std::string text = clip.Description();
    std::cout << text << (text.ends_with('\n') ? "" : "\n");
}

} // namespace Driver
