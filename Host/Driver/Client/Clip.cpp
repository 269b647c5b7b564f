/*
 * Plays the host's part for one stream of one file: it opens the importer, asks what the file
 * holds and requests frames, sound, text and captions. The constructor opens the file and then
 * queries it, and most other calls build on the object and the information from these two steps.
 * Results go through Check, except where a particular code is an answer in itself. Further streams
 * are Clips of their own on the same path.
 */
#include "Clip.h"

#include "HostSuites.h"

#include <zebcore/Strings.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Client {

namespace {

PoolID NewPoolID()
{
    static std::atomic<PoolID> last = 0;
    // Counts from 1, and atomically, so that clips made on different threads don't share a pool.
    return ++last;
}

uint32_t TimecodeFlagsFor(const imFileInfoRec8& info)
{
    using namespace TimeDisplayFlags;
    constexpr double kRateWithoutVideo = 25;
    const bool hasRate = info.timescale != 0 && info.frameDuration != 0;
    const double rate =
        hasRate ? static_cast<double>(info.timescale) / info.frameDuration : kRateWithoutVideo;
    // 30000/1001 is 29.97 and becomes 30. The clamp keeps the rate within its own bits, clear of
    // the flags beside it.
    return kTimecode | kHourUnits | kHourTens |
           static_cast<uint32_t>(std::clamp<double>(std::round(rate), 1, kRateMask));
}

} // namespace

Clip::Clip(const Module& module, const std::filesystem::path& file, uint32_t stream)
    : mModule(module),
      mPath(zebcore::string::UTF8to16((std::filesystem::current_path() / file).native())),
      mFileType(module.FileTypeOf(file)),
      mPool(NewPoolID())
{
    // Set before the query, which carries the stream number over into the fresh record.
    mInfo.clipID = stream;
    Reopen();
    QueryInfo();
}

void Clip::Quiet() const
{
    Check(mModule.Call(Selector::Quiet, nullptr, mObject), "quiet the clip");
}

void Clip::Reopen()
{
    uint64_t handle = 0;
    FileOpenRec record{
        .file = {.fileType = mFileType, .path = mPath.c_str()}, .importer = mObject, .poolID = mPool};
    const HostResult result = mModule.Call(Selector::OpenFile, &handle, &record);
    // Taken over before the check, so that the importer's last word on its object is kept even if
    // opening failed.
    mObject = record.importer;
    Check(result, "open it");
}

void Clip::Close()
{
    // The exchanges empty both members, so a second Close neither closes the object again nor
    // frees the same block twice.
    if (mObject) mModule.Call(Selector::CloseFile, nullptr, std::exchange(mObject, nullptr));
    Host::GetHostParams()->Memory().disposeBlock(std::exchange(mInfo.sourceSettings, nullptr));
}

HostResult Clip::QueryInfo()
{
    FileAccessRec file{.fileType = mFileType, .path = mPath.c_str()};
    // Everything from an earlier query is cleared except the object, the settings block and the
    // stream number. Without the block, the settings chosen so far would be lost and their memory
    // with them.
    mInfo = {.importer = mObject, .sourceSettings = mInfo.sourceSettings, .clipID = mInfo.clipID};
    // The result is kept and not checked, because codes such as MoreStreams tell the caller
    // something.
    mInfoResult = mModule.Call(Selector::GetFileInfo, &file, &mInfo);
    mObject = mInfo.importer;
    mCodecDescription = Host::TakeString(std::exchange(mInfo.codecDescription, {}));

    mPixelFormats.clear();
    PixelFormatRec offer{.importer = mObject};
    // The number of formats found so far is the index of the next one; the first answer other than
    // Ok ends the list.
    while (HasVideo() && mModule.CallWithIndex(Selector::EnumeratePixelFormats, mPixelFormats.size(),
                                               &offer) == HostResult::Ok)
        mPixelFormats.push_back(offer.pixelFormat);
    return mInfoResult;
}

int32_t Clip::FrameCount() const
{
    if (!HasVideo()) return 0;
    if (mInfo.isStill) return 1;
    // A part of a frame at the end isn't counted: a duration of 3,500 with frames of 1,001 gives
    // 3. A negative duration counts as empty.
    return mInfo.frameDuration == 0
               ? 0
               : static_cast<int32_t>(std::max(mInfo.duration.Get(), 0) / mInfo.frameDuration);
}

std::span<uint8_t> Clip::Settings() const
{
    void* block = mInfo.sourceSettings;
    // Only a view of the block: it must not be used after Close.
    return {static_cast<uint8_t*>(block),
            static_cast<size_t>(Host::GetHostParams()->Memory().getBlockSize(block))};
}

void Clip::ShowSettingsDialog() const
{
    SourceSettingsDialogRec record{.settings = mInfo.sourceSettings};
    Check(Call(Selector::ShowSourceSettingsDialog, record), "show its source settings");
}

FrameFormat Clip::FormatOf(const FrameRequest& request) const
{
    FrameFormat format = request.format;
    // A size of 0 by 0 asks for the stream's own size, and Any for the first format that the
    // importer offered.
    if (format.width == 0 && format.height == 0) format = {mInfo.width, mInfo.height, format.pixelFormat};
    if (format.pixelFormat == HostPixelFormat::Any && !mPixelFormats.empty())
        format.pixelFormat = mPixelFormats.front();
    return format;
}

imSourceVideoRec Clip::RecordOf(const FrameRequest& request, const FrameFormat& format, Qpix& slot) const
{
    // The record points to the caller's format and slot, so both must live until the call that
    // uses it has returned.
    return {.importer = mObject,
            .frameTime = TimeOf(request.index),
            .formats = &format,
            .formatCount = 1,
            .outFrame = &slot,
            .settings = Settings().data(),
            .settingsSize = static_cast<int32_t>(Settings().size()),
            .mode = request.mode,
            .speed = 1.0,
            .playbackRate = request.playbackRate,
            .colorSpace = request.colorSpace};
}

int64_t Clip::TimeOf(int32_t frame) const
{
    // A still has no rate; its one frame stands at the start.
    if (mInfo.isStill) return 0;
    int64_t ticksPerFrame = 0;
    const Status status =
        Host::GetSuite<LegacySuite>().getTicksPerFrame(mInfo.timescale, mInfo.frameDuration, &ticksPerFrame);
    // A host may also answer 0, and success, for a rate that it can't express.
    if (Failed(status) || ticksPerFrame <= 0)
        throw ImportError("the host has no time for frames at a rate of " + std::to_string(mInfo.timescale) +
                              "/" + std::to_string(mInfo.frameDuration),
                          HostResult::Error);
    int64_t time = 0;
    // The product of a large frame number and a long frame may not fit in 64 bits, and signed
    // overflow would be undefined.
    if (__builtin_mul_overflow(ticksPerFrame, frame, &time))
        throw ImportError("frame " + std::to_string(frame) + " lies beyond the host's time line",
                          HostResult::Error);
    return time;
}

Pln::PlenarPtr Clip::ReadFrame(const FrameRequest& request) const
{
    const FrameFormat format = FormatOf(request);
    Qpix slot = nullptr;
    imSourceVideoRec record = RecordOf(request, format, slot);
    const HostResult result = Call(Selector::GetSourceVideo, record);
    // Adopted before the check, so that a frame delivered along with an error is still released if
    // Check throws.
    Pln::PlenarPtr frame = AdoptFrame(slot);

    const std::string name = "frame " + std::to_string(request.index);
    Check(result, "read " + name);
    // Success without a frame is a failure too.
    if (!frame) throw ImportError("the importer delivered no " + name, result);
    return frame;
}

void Clip::ReadAudio(int64_t position, AudioChannels& channels) const
{
    std::vector<float*> buffers;
    buffers.reserve(channels.size());
    for (std::vector<float>& channel : channels)
        buffers.push_back(channel.data());
    // The length of the first channel stands for all of them, so no other may be shorter: the
    // importer is told to write this many samples to each.
    const auto frameCount = static_cast<uint32_t>(channels.empty() ? 0 : channels.front().size());
    imImportAudioRec7 record{.position = position, .frameCount = frameCount, .buffers = buffers.data()};
    Check(Call(Selector::ImportAudio, record), "read the sound from sample " + std::to_string(position));
}

AudioChannels Clip::ReadAudio(int64_t position, uint32_t frameCount) const
{
    // No sample has this value, so one that the importer didn't write stands out.
    AudioChannels channels(mInfo.channelCount,
                           std::vector(frameCount, std::numeric_limits<float>::quiet_NaN()));
    ReadAudio(position, channels);
    return channels;
}

std::string Clip::Description(std::optional<uint32_t> timeDisplayFlags) const
{
    constexpr int32_t kUsualCapacity = 16 << 10;
    FileDescriptionRec record{.capacity = kUsualCapacity,
                              .timeDisplayFlags = timeDisplayFlags.value_or(TimecodeFlagsFor(mInfo))};
    std::vector<char> text;
    // Runs once if 16,384 bytes are enough. If the importer raises the capacity in the record, say
    // to 20,000, the text is now smaller than that, so it grows and the call is repeated.
    while (std::cmp_less(text.size(), record.capacity.Get())) {
        text.resize(record.capacity);
        record.buffer = text.data();
        Check(Call(Selector::GetFileDescription, record), "describe it");
    }
    // The buffer is larger than the text, which ends at the first zero, or at the end of the
    // buffer if there is none.
    return {text.begin(), std::ranges::find(text, '\0')};
}

TimeInfoRec Clip::TimeInfo() const
{
    TimeInfoRec record;
    const HostResult result = Call(Selector::GetTimeInfo, record);
    // A file without timecode is no error; the record is returned as the importer left it.
    if (result != HostResult::NoTimecode) Check(result, "read its timecode");
    return record;
}

// The importer parses the movie for every call, so this starts with room for the usual answer instead of
// asking for the count.
std::vector<std::u16string> Clip::Files() const
{
    constexpr size_t kGrowth = 16;
    // The room grows from 16 to 256 to 4,096 and so on, with a new path string and new slots for
    // each attempt.
    for (size_t room = kGrowth;; room *= kGrowth) {
        HostString path;
        Host::GetSuite<StringSuite>().fromUTF16(mPath.c_str(), &path);
        std::vector<HostString> slots(room);
        FileListRec record{.path = path, .count = static_cast<int32_t>(room), .files = slots.data()};
        const HostResult result = CallFirst(Selector::GetFileList, record);
        Host::TakeString(path);

        std::vector<std::u16string> files;
        // The slots are emptied before the result is looked at, so the strings are taken over even
        // when the call failed or has to be repeated.
        for (const HostString& slot : slots)
            if (std::u16string file = Host::TakeString(slot); !file.empty()) files.push_back(std::move(file));
        if (result == HostResult::NotHandled) return {mPath};
        Check(result, "list its files");
        // A full list may have been cut short, so exactly 16 files lead to another attempt with
        // room for 256.
        if (files.size() < room) return files;
    }
}

void Clip::ScanCaptions(const std::function<void(const Caption&)>& receive) const
{
    imInitiateAsyncClosedCaptionScanRec scan;
    HostResult result = Call(Selector::InitiateAsyncClosedCaptionScan, scan);
    const auto complete = [this](void* cursor) {
        imCompleteAsyncClosedCaptionScanRec record{.cursor = cursor};
        Call(Selector::CompleteAsyncClosedCaptionScan, record);
    };
    // Completes the scan on every way out, including an exception from the receiver, but only if
    // the importer gave a cursor.
    const std::unique_ptr<void, decltype(complete)> cursor(scan.cursor.Get(), complete);

    constexpr size_t kCapacity = 1 << 20;
    std::vector<uint8_t> buffer(kCapacity);
    while (result == HostResult::Ok) {
        imGetNextClosedCaptionRec next{
            .cursor = cursor.get(), .buffer = buffer.data(), .capacity = kCapacity};
        result = Call(Selector::GetNextClosedCaption, next);
        if (result != HostResult::Ok) break;
        receive({next.time * next.timeMultiplier,
                 next.timescale,
                 next.format,
                 {buffer.data(), buffer.data() + next.byteCount}});
    }
    // NoCaptions is how a scan ends, and also how a file without captions answers at the start; in
    // that case the receiver is never called.
    if (result != HostResult::NoCaptions) Check(result, "read its captions");
}

std::unique_ptr<Clip> OpenStream(const Clip& first, uint32_t stream)
{
    auto clip = std::make_unique<Clip>(first.GetModule(), zebcore::string::UTF16to8(first.Path()), stream);
    if (clip->HasAudio()) return clip;
    // A stream that was described but has no sound counts as missing; otherwise the importer's own
    // result is passed on.
    const HostResult result = IsDescribed(clip->InfoResult()) ? HostResult::NoSuchStream : clip->InfoResult();
    throw ImportError("can't open stream " + std::to_string(stream) + ": " + Explain(result), result);
}

std::vector<std::unique_ptr<Clip>> OpenFurtherStreams(const Clip& first)
{
    std::vector<std::unique_ptr<Clip>> streams;
    // Each stream's own result says whether another follows. The pointer leads to the Clip and not
    // into the vector, so it stays good when the vector grows.
    for (const Clip* last = &first; last->InfoResult() == HostResult::MoreStreams;)
        last = streams.emplace_back(OpenStream(first, last->Info().clipID + 1)).get();
    return streams;
}

Pln::PlenarPtr AdoptFrame(Qpix reference)
{
    // Gets its own hold on the frame before the reference is given up; the other way round, the
    // frame could be gone already.
    Pln::PlenarPtr frame = Pln::GetPlenarFromQpix(reference);
    Pln::DisposeQpixFromPlenar(reference);
    return frame;
}

} // namespace Client
