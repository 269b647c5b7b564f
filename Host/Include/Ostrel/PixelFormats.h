// From a host pixel-format code to its description and back.
#pragma once

#include <zebmediatypes/PixelFormat.h>

namespace Ost {

// Any code has a description, which keeps the code; a code that the host doesn't know has no attributes.
zebmediatypes::PixelFormat SDKToKlsPixelFormat(HostPixelFormat code);

constexpr HostPixelFormat KlsToSDKPixelFormat(zebmediatypes::PixelFormat format)
{
    return HostPixelFormat{static_cast<uint32_t>(format.value)};
}

// The number of bits in a sample of that depth.
uint32_t ChannelBitDepthToEncodingBitDepth(zebmediatypes::ChannelBitDepth depth);

} // namespace Ost
