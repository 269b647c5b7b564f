/*
 * Prints a movie's captions in the order they are scanned, one line of JSON each, with the bytes
 * as lowercase hexadecimal, so 0x94 0x2C becomes "942c".
 */
#include "Commands.h"
#include "Output.h"

#include <boost/algorithm/hex.hpp>
#include <nlohmann/json.hpp>

namespace Driver {

void RunCaptions(const Client::Clip& clip)
{
    clip.ScanCaptions([](const Client::Caption& caption) {
        std::string data;
        boost::algorithm::hex_lower(caption.data, std::back_inserter(data));
        PrintJson({{"time", caption.time},
                   {"timescale", caption.timescale},
                   {"format", static_cast<uint32_t>(caption.format)},
                   {"data", data}});
    });
}

} // namespace Driver
