// From a host pixel-format code to its description and back.
#pragma once

#include <zebmediatypes/PixelFormat.h>

namespace Ost {

// Any code has a description, which keeps the code; its layout is Unknown when the host has no such format.
zebmediatypes::PixelFormat SDKToKlsPixelFormat(HostPixelFormat code);

inline HostPixelFormat KlsToSDKPixelFormat(const zebmediatypes::PixelFormat& format)
{
    return format.code;
}

// The number of bits in a sample.
uint32_t ChannelBitDepthToEncodingBitDepth(zebmediatypes::ChannelBitDepth depth);

} // namespace Ost
