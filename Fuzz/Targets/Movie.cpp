// A movie, through the module's entry: everything that a host asks of a clip.

#include "Activity.h"
#include "BoxMutator.h"
#include "BuildFolder.h"
#include "Files.h"
#include "FrameBytes.h"
#include "FrameReader.h"
#include "FuzzTarget.h"
#include "HostFrames.h"
#include "HostSuites.h"

#include <algorithm>

namespace {

using Client::Clip;
using Client::Delivery;

// Work that merely takes long teaches the fuzzer nothing; the tests of damaged movies hold the limits.
constexpr int64_t kMostPixels = 1920 * 1088;
// The first stream counts too: Import opens it without an index, then at most streams 1, 2 and 3.
constexpr uint32_t kMostStreams = 4;

// Any request may be refused.
void Attempt(const auto& request)
{
    // Only an ImportError counts as a refusal. Whatever else is thrown passes through and ends the
    // run as a finding.
    try {
        request();
    } catch (const Client::ImportError&) {
    }
}

// Asks twice with the same record: the first answer gives byteCount, from which the array is
// sized, and the second call has entries point at that array.
void AskForSampleTable(const Clip& clip)
{
    SampleTableRec table;
    if (clip.Call(Selector::GetVideoSampleTable, table) != HostResult::Ok) return;
    std::vector<SampleTableEntry> entries(table.byteCount / sizeof(SampleTableEntry));
    table.entries = entries.data();
    clip.Call(Selector::GetVideoSampleTable, table);
}

void AskForUserData(const Clip& clip)
{
    std::array<uint8_t, 16> buffer{};
    // The size tells the module how much room the buffer has, here 16 bytes.
    TrackAtomRec item{.type = "FIEL"_fourcc, .size = uint32_t{buffer.size()}, .buffer = buffer.data()};
    clip.Call(Selector::GetTrackAtom, item);
}

void AskForVideoDetails(const Clip& clip)
{
    const Client::Module& module = clip.GetModule();
    ColorSpaceRec color{.importer = clip.Object()};
    module.CallWithIndex(Selector::GetColorSpace, 0, &color);
    EmbeddedLookRec look{.importer = clip.Object()};
    module.CallWithIndex(Selector::GetEmbeddedLookEffect, kVideoStream, &look);
    DVRecordingInfoRec recording;
    module.Call(Selector::GetDVRecordingInfo, &recording, clip.Object());
    CodecPrivateRec codecData;
    clip.Call(Selector::GetCodecPrivateData, codecData);
    // The data goes back to the host's memory functions here, since RequireNothingLeft accepts no
    // block that outlives the clip.
    Host::GetHostParams()->Memory().disposeBlock(codecData.data);
}

// Each request that may throw has an Attempt of its own, so that one refusal doesn't keep the
// others from being made.
void Describe(const Clip& clip)
{
    Attempt([&] { clip.Description(); });
    Attempt([&] { clip.TimeInfo(); });
    Attempt([&] { clip.Files(); });
    FileIdentifierRec identifier{.path = clip.Path().c_str()};
    clip.GetModule().Call(Selector::CalculateFileIdentifier, &identifier);
    AskForSampleTable(clip);
    AskForUserData(clip);
    AskForVideoDetails(clip);
}

void ReadFrames(const Clip& clip, std::vector<int32_t> frames, Delivery delivery, const FrameFormat& format)
{
    // ReadVideo passes frames without looking at the clip's length. With one frame, {1, 2, 0}
    // shrinks to {0}; with none, last is -1 and nothing remains of {0, -1}.
    std::erase_if(frames, [&](int32_t frame) { return frame < 0 || frame >= clip.FrameCount(); });
    Client::FrameReader reader(clip, Client::FrameOrder(frames), delivery, format);
    // The erased list gives the number of calls to Next, and a frame that is refused doesn't stop
    // those after it.
    for (size_t i = 0; i < frames.size(); ++i)
        Attempt([&] { Client::TopDownBytes(*reader.Next()->frame); });
}

// Needs at least one pixel format, as back() of an empty list is undefined. ReadVideo returns
// early for a clip without any.
FrameFormat HalfSizeInLastFormat(const Clip& clip)
{
    DecimatedSizeRec half{.pixelFormat = clip.PixelFormats().back(), .level = 1};
    clip.CallFirst(Selector::GetDecimatedSize, half);
    return {half.width, half.height, half.pixelFormat};
}

void ReadVideo(const Clip& clip)
{
    // The width is widened before the multiplication, so that a damaged header's huge sizes can't
    // overflow an int and slip under the limit.
    if (clip.PixelFormats().empty() || int64_t{clip.Info().width} * clip.Info().height > kMostPixels) return;
    const int32_t last = clip.FrameCount() - 1;
    Attempt([&] { ReadFrames(clip, {0, last}, Delivery::Synchronous, {}); });
    clip.Quiet();
    Attempt([&] { ReadFrames(clip, {1, 2, last / 2}, Delivery::Asynchronous, {}); });
    Attempt([&] { ReadFrames(clip, {0}, Delivery::Synchronous, HalfSizeInLastFormat(clip)); });
}

void ReadSound(const Clip& clip)
{
    constexpr int64_t kCount = 1500;
    if (!clip.HasAudio()) return;
    AudioChannelLayoutRec layout;
    clip.Call(Selector::GetAudioChannelLayout, layout);
    const auto length = static_cast<int64_t>(clip.Info().sampleFrames);
    // Start, end and middle: a length of 48000 gives 0, 47250 and 24000, and the second request
    // runs 750 samples past the end. A length of 100 makes that position -650, so a start before
    // the sound is tried too.
    for (const int64_t position : {int64_t{0}, length - kCount / 2, length / 2})
        Attempt([&] { clip.ReadAudio(position, kCount); });
}

// What the constructor of a clip throws isn't caught here but in TestOneInput, and ends the whole
// import.
void Import(const Client::Module& module, const std::filesystem::path& file)
{
    const Clip clip(module, file);
    Describe(clip);
    ReadVideo(clip);
    if (clip.Info().hasClosedCaptions) Attempt([&] { clip.ScanCaptions([](const Client::Caption&) {}); });
    ReadSound(clip);

    HostResult result = clip.InfoResult();
    // A stream is opened only if the one before it answered MoreStreams, so the first other answer
    // ends the loop, as does index 4.
    for (uint32_t stream = 1; result == HostResult::MoreStreams && stream < kMostStreams; ++stream) {
        const Clip further(module, file, stream);
        ReadSound(further);
        result = further.InfoResult();
    }
}

// The order matters: work still running could hold frames or add them to the cache, so it is
// waited for before the flush, and cached frames would count as live, so the flush precedes the
// check.
void RequireNothingLeft()
{
    Host::WaitUntilIdle();
    Host::GetFrameCache().Flush();
    Fuzz::Require(Host::LiveFrameCount() == 0 && Host::LiveBlockCount() == 0 && Host::LiveStringCount() == 0,
                  "a closed clip leaves no frame, block or string behind");
}

// Loaded before the first input, so that libFuzzer counts the module's coverage. Never shut down: at exit,
// the module's statics would be gone by then.
const Client::Module& TheModule()
{
    static const auto& module = *new Client::Module(Testing::ModulePath());
    return module;
}

} // namespace

// Every clip starts threads, and mapping a second stack for each would take most of the time.
extern "C" const char* __asan_default_options()
{
    // The quarantine keeps freed memory from being reused for a while; this bounds it to 32 MB.
    return "detect_stack_use_after_return=0:quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheModule();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t room, unsigned seed)
{
    // The span covers the whole buffer, of which only the first size bytes hold the input, so a
    // mutation may grow the movie up to room. The return value is the new size.
    return Fuzz::MutateMovie({data, room}, size, seed);
}

void Fuzz::TestOneInput(Input input)
{
    // The module remembers some things by path, so each movie gets its own.
    const Testing::ScratchFolder folder;
    Host::SetMediaCacheFolder(folder / "cache");
    Testing::WriteBytes(folder / "movie.mov", input);

    // The clips are local to Import and so are closed by the time RequireNothingLeft counts, also
    // when an error cuts the import short.
    Attempt([&] { Import(TheModule(), folder / "movie.mov"); });
    RequireNothingLeft();
}
