// The two kinds of answer: result codes cross the plug-in boundary; statuses pass between the importer's
// own parts and come from the host's libraries and suites.
#pragma once

#include <cstdint>

enum class HostResult : int32_t {
    Error = -1,
    Ok = 0,
    Unsupported = 1, // also: no sample-table entries; a request that aliasing left unchanged
    BadFile = 2,
    NotHandled = 3,
    OutOfMemory = 4,
    OtherError = 5,
    NoUsableTrack = 6,
    BadCaptionFormat = 9,
    NoTimecode = 12,
    AudioTypeRefused = 13,
    MoveOrCopyFailed = 14,
    NoUserData = 16,
    MoreStreams = 18, // routine: further audio streams follow
    NoSuchStream = 19,
    ReadFailed = 22,
    MoreSizes = 24, // routine: the next smaller size can be decoded too
    ProtectedContent = 26,
    DecodeFailed = 28,
    NotAMovie = 29,
    CodecNotNative = 30,
    OpenFailed = 31,
    NothingToImport = 32,
    NoAudioReader = 33,
    CaptionUnreadable = 33,
    DialogBusy = 37,
    EndOfData = 38,     // also: a file whose modification time can't be read
    BadHostParams = 39, // also: an MPEG-2 stream that the codec SDK didn't open
    NoCaptions = 40,
    DescriptionsDiffer = 41,
    TrackUnreadable = 42,
    FileRefused = 43,
    CreationFailed = 99, // also: no enabled track; a request that wasn't queued

    // The fixed answers of three query selectors.
    SupportsFirstRevision = 100,
    SupportsSecondRevision = 101,
    SupportsThirdRevision = 102,

    EndOfList = 301,
    StartedUp = 400,
};

using HostResultCode = HostResult;

// Whether a file-information call described its stream.
constexpr bool IsDescribed(HostResult result)
{
    return result == HostResult::Ok || result == HostResult::MoreStreams;
}

// The high bit marks a failure, though AlreadyCached and Cancelled are routine.
enum class Status : uint32_t {
    Ok = 0,
    NothingToRead = 0x20130001,
    NoBasicSuite = 0x21416371,
    NotFound = 0x80000000,
    Failed = 0xa00f0001,
    NoFrameBuffer = 0xa00f0006,
    AlreadyCached = 0xa00f0007, // or in flight
    MissingArgument = 0xa00f000d,
    NoTrack = 0xa00f000e,
    Impossible = 0xa00f000f,
    Cancelled = 0xa0130001, // or nothing to withdraw
};

constexpr bool Failed(Status status)
{
    return static_cast<int32_t>(status) < 0;
}

// For the few selectors that pass a status on to the host as it is.
constexpr HostResult AsResult(Status status)
{
    return static_cast<HostResult>(status);
}
