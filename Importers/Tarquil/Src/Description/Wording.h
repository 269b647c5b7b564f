// The wording of the file description: localisation keys with their default texts.
#pragma once

#include <string_view>

namespace Tarquil::Wording {

using Key = std::string_view;

// Holds the texts of the file description as compile-time string views, each a localisation key
// and its default text joined by the first equals sign. Later equals signs belong to the text, as
// in "External path = /0". A mark with a digit, such as ^0, /3, %1 or &4, is a slot numbered from
// 0, and ^n is a line break. A summary comes first, then the headings, track texts and data block
// texts for video, audio, captions and timecode, with the words that can fill their slots
// alongside.
inline constexpr Key kMovie =
    "$$$/Quandor/Importers/Tarq/fsMovie=QuickTime Details:^nMovie contains ^0 video track(s), ^1 audio "
    "track(s), ^2 closed caption track(s), and ^3 timecode track(s).^n";
inline constexpr Key kReferencingMovie =
    "$$$/Quandor/Importers/Tarq/fsReferencingMovie=This is a referencing movie.";
inline constexpr Key kReferencedFile = "$$$/Quandor/Importers/Tarq/fsReferencedFile=External path = /0";

inline constexpr Key kVideoHeading = "$$$/Quandor/Importers/Tarq/hsVideo=Video:^n";
// Slot 0 occurs twice, so one track number fills both places. The numbering runs on across the
// marks: ^0, %1, /2, ^3.
inline constexpr Key kVideoTrack =
    "$$$/Quandor/Importers/Tarq/fsVidHeader=Video track ^0:^nDuration is %1^nAverage frame rate is /2 "
    "fps^n^nVideo track ^0 contains ^3 type(s) of video data:^n";
// Ends without ^n, unlike the audio, caption and timecode items, so a line break has to come from
// what follows it.
inline constexpr Key kVideoItem = "$$$/Quandor/Importers/Tarq/fsVidItem=Video data block #^0:^nFrame Size = "
                                  "^1 x ^2^nCompressor = /3^nQuality = &4 (/5)";
inline constexpr Key kTemporalQuality = "$$$/Quandor/Importers/Tarq/fsTemporal=Temporal = &0 (/1)";
inline constexpr Key kLeast = "$$$/Quandor/Importers/Tarq/frLeast=Least";
inline constexpr Key kLow = "$$$/Quandor/Importers/Tarq/frLow=Low";
inline constexpr Key kNormal = "$$$/Quandor/Importers/Tarq/frNormal=Normal";
inline constexpr Key kHigh = "$$$/Quandor/Importers/Tarq/frHigh=High";
inline constexpr Key kMost = "$$$/Quandor/Importers/Tarq/frMost=Most";

inline constexpr Key kDroppedFrames =
    "$$$/Quandor/Importers/Tarq/fsMissing=This movie appears to have DROPPED FRAMES.";
// After the count come /1, a doubled slash, then /2, /3 and /4: four slots around one literal
// slash, as in a fraction.
inline constexpr Key kFrameCount =
    "$$$/Quandor/Importers/Tarq/fsFrameCount=There are ^0 frames with a duration of /1///2/3/4.";
inline constexpr Key kSingleFrame =
    "$$$/Quandor/Importers/Tarq/fsSingleCount=There is ^0 frame with a duration of /1///2/3/4.";
inline constexpr Key kNTSCRateName = "$$$/Quandor/Importers/Tarq/fs2997=29.97";
inline constexpr Key kFractionSuffix = "$$$/Quandor/Importers/Tarq/fsTh=th";
inline constexpr Key kSecond = "$$$/Quandor/Importers/Tarq/fsSecond=second";
inline constexpr Key kPluralSuffix = "$$$/Quandor/Importers/Tarq/fsS=s";

inline constexpr Key kAudioHeading = "$$$/Quandor/Importers/Tarq/hsAudio=Audio:^n";
inline constexpr Key kAudioTrack =
    "$$$/Quandor/Importers/Tarq/fsAudHeader=Audio track ^0 contains ^1 type(s) of audio data:^n";
inline constexpr Key kAudioItem = "$$$/Quandor/Importers/Tarq/fsAudItem=Audio data block #^0:^nFormat = ^1 "
                                  "bit - &2^nRate = /3 Hz^nCompressor = /4^n";
inline constexpr Key kMono = "$$$/Quandor/Importers/Tarq/frMono=Mono";
inline constexpr Key kStereo = "$$$/Quandor/Importers/Tarq/frStereo=Stereo";
// The default begins with a blank, so a number can be put straight before it: 6 gives "6
// channels".
inline constexpr Key kChannels = "$$$/Quandor/Importers/Tarq/nchannel= channels";
inline constexpr Key kUncompressed = "$$$/Quandor/Importers/Tarq/uncompressed=uncompressed";
inline constexpr Key kUnknownChannel = "$$$/Quandor/Importers/Tarq/channelUnknown=N/A";
inline constexpr Key kNoChannels = "$$$/Quandor/Importers/Tarq/noChannels=unchannelized";

inline constexpr Key kCaptionHeading = "$$$/Quandor/Importers/Tarq/hsClosedCaptions=Closed Captions:^n";
inline constexpr Key kCaptionTrack =
    "$$$/Quandor/Importers/Tarq/fsCCHeader=Closed Caption track ^0 contains ^1 type(s) of data:^n";
inline constexpr Key kCaptionItem =
    "$$$/Quandor/Importers/Tarq/fsCCItem=Closed Caption data block #^0:^nFormat = /1^n";
inline constexpr Key kCea608 = "$$$/Quandor/Importers/Tarq/CEA608=CEA-608";
inline constexpr Key kCea708 = "$$$/Quandor/Importers/Tarq/CEA708=CEA-708";
inline constexpr Key kAtsc = "$$$/Quandor/Importers/Tarq/ATSC=ATSC/52 Part-4";

inline constexpr Key kTimecodeHeading = "$$$/Quandor/Importers/Tarq/hsTimecode=Timecode:^n";
inline constexpr Key kTimecodeTrack =
    "$$$/Quandor/Importers/Tarq/fsTCHeader=Timecode track ^0 contains ^1 type(s) of data:^n";
inline constexpr Key kTimecodeItem =
    "$$$/Quandor/Importers/Tarq/fsTCItem=Timecode data block #^0:^nStart Time = /1^nReel name = /2^n";

} // namespace Tarquil::Wording
