// A movie's keyed metadata and its user data.
#pragma once

#include <HostSDK/Records.h>
#include <Pondrel/IQTMovie.h>

namespace Tarquil {

// The camera's 3D look-up table with its colour decision list.
inline constexpr std::string_view kCameraLookKey = "com.arri.camera.look.lut3d_with_cdl";

// Empty when there is no such item. Throws when the item isn't text.
std::optional<std::string_view> FindMetadataText(const QT::IQTMovie& movie, std::string_view key);

// The stretches between delimiters that aren't empty.
std::vector<std::string_view> TokenizeMetadataText(std::string_view text, std::string_view delimiters);

// Whether the application that records the movie has marked it as unfinished.
bool IsBeingRecorded(const QT::IQTMovie& movie);

// Copies a user-data item, with the numbers of the types that the host knows in the host's byte order.
// Without a buffer it answers only the size.
HostResult CopyUserData(const QT::IQTMovie& movie, TrackAtomRec& record);

} // namespace Tarquil
