#include "RawDoubles.h"

#include "HostConfiguration.h"
#include "TestPicture.h"
#include "WindowsHooks.h"

#include <Brasque/RawUtilities.h>
#include <Lumbra/ColorSpaces.h>
#include <Plenar/Plenar.h>
#include <zebcore/FileSupport.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace Testing {

namespace {

using Brasque::CodecErrorType;

constexpr FourCC kCanonCodec = "CRAW"_fourcc;
constexpr std::string_view kCanonClipMetadata = "camera";
constexpr int kKelvinStep = 100;
constexpr int kBarPlaces = 16;

// The size alone tells whose settings the bytes are, so the structs read this way must differ in
// size. The copy also spares the bytes from having to be aligned.
template <typename Settings>
std::optional<Settings> SettingsIn(std::span<const uint8_t> bytes)
{
    Settings settings;
    if (bytes.size() != sizeof settings) return std::nullopt;
    std::memcpy(&settings, bytes.data(), sizeof settings);
    return settings;
}

// Of blue, green and red. Without settings they are those of the defaults.
std::array<float, 3> GainsOf(std::span<const uint8_t> metadata, std::span<const uint8_t> settingsBytes)
{
    // ProRes settings fail the Canon size check, so they start from the Canon defaults and replace
    // just the two values that both kinds have.
    auto settings = SettingsIn<CanonRawSettings>(settingsBytes).value_or(CanonRawSettings{});
    if (const auto proRes = SettingsIn<ProResRawSettings>(settingsBytes)) {
        settings.exposure = proRes->exposure;
        settings.colorSpace = proRes->colorSpace;
    }
    // These curves never clip, so no setting is ever without effect.
    const auto squeeze = [](float gain) { return gain / (1 + gain); };
    // An exposure of 2 doubles the light, and a gamma of 10 multiplies it by 2.25.
    const float light = std::exp2(settings.exposure / 2) * (1 + static_cast<float>(settings.gamma % 11) / 8);
    // It is 1 at 5600 K. At 2800 K it is 0.5, which doubles the light in blue and halves it in
    // red.
    const float warmth = static_cast<float>(settings.colorTemperature) / 5600;
    // The last byte of CanonMetadataOf is the low byte of the frame number, so frame 3 adds 0.375
    // to blue. The values repeat after eight frames.
    const float flicker = metadata.empty() ? 0 : static_cast<float>(metadata.back() % 8) / 8;
    return {squeeze(light / warmth + flicker), squeeze(light * std::exp2(-settings.tint / 32)),
            squeeze(light * warmth * (0.75F + static_cast<float>(settings.colorSpace) / 4))};
}

// Reads what CanonMetadataOf wrote: 32 in the first byte is 3200 K. It answers false, with the
// settings untouched, unless the clip carries the text that MakeCanonRawMovie put in its 'uuid'
// box and the sample has both bytes.
bool ReadCanonAsShot(const Brasque::CodecContext& clip, std::span<const uint8_t> metadata,
                     CanonRawSettings& settings)
{
    if (!std::ranges::equal(clip.metadataBox->Bytes(), kCanonClipMetadata) || metadata.size() < 2)
        return false;
    settings.asShotColorTemperature = metadata[0] * kKelvinStep;
    settings.asShotTint = metadata[1];
    return true;
}

TrackSpec MakeRawTrack(FourCC codec, const RawClip& clip)
{
    std::vector<Bytes> frames;
    for (int32_t frame = 0; frame < clip.frameCount; ++frame)
        frames.push_back(RawSampleOf(frame));
    return MakeVideoTrack({.codec = codec, .width = clip.width, .height = clip.height}, frames);
}

} // namespace

Bytes RawSampleOf(int32_t frame)
{
    // The frame number goes last because DevelopRawPicture places its bar by the final byte.
    return Concat({TextBytes("sensor data"), Be32(frame)});
}

Bytes CanonMetadataOf(int32_t frame)
{
    // Frame 5 says 37, which is 3700 K. The temperature fits its byte up to frame 223.
    return Concat(
        {Be8(kAsShotKelvin / kKelvinStep + frame), Be8(static_cast<uint8_t>(kAsShotTint)), Be32(frame)});
}

MovieSpec MakeProResRawMovie(const RawClip& clip)
{
    return {.tracks = {MakeRawTrack("aprn"_fourcc, clip)}};
}

MovieSpec MakeCanonRawMovie(const RawClip& clip)
{
    TrackSpec metadata{.mediaType = "meta"_fourcc, .descriptions = {MakePlainDescription("CTMD"_fourcc)}};
    for (int32_t frame = 0; frame < clip.frameCount; ++frame)
        metadata.samples.push_back({CanonMetadataOf(frame)});
    const auto uuid = Brasque::GetCanonMetadataBoxUuid().GuidToBytes();
    return {.tracks = {MakeRawTrack(kCanonCodec, clip), metadata},
            .movieBoxes = {
                MakeBox("uuid"_fourcc, {Bytes(uuid.begin(), uuid.end()), TextBytes(kCanonClipMetadata)})}};
}

// Draws in floating point and converts to the wanted format only at the end. The sample must not
// be empty, since its last byte is read; DecompressPixels turns empty ones away first.
Bytes DevelopRawPicture(const FrameFormat& format, std::span<const uint8_t> sample,
                        std::span<const uint8_t> metadata, std::span<const uint8_t> settings)
{
    const auto [blue, green, red] = GainsOf(metadata, settings);
    TestPicture picture(Pixels::kBGRXFloat, format.width, format.height);
    const Lmb::Picture topDown = picture.View().Flipped();
    for (int y = 0; y < format.height; ++y) {
        auto* row = reinterpret_cast<Lmb::FloatPixel*>(topDown.Row(y));
        // Falls from 1 in the top row towards 0.2: with 32 rows the last has 0.225.
        const float shade = 1 - 0.8F * static_cast<float>(y) / static_cast<float>(format.height);
        for (int x = 0; x < format.width; ++x) {
            // At a width of 64 a bar is 4 pixels wide, and the sample of frame 3 darkens x from 12
            // to 15. Samples 16 frames apart share a place.
            const float level =
                x * kBarPlaces / format.width == sample.back() % kBarPlaces ? shade / 4 : shade;
            row[x] = {level * blue, level * green, level * red, 1};
        }
    }
    return picture.As(format.pixelFormat).bytes;
}

struct RawDecoderDouble::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    Defect defect = Defect::None;
    Counts counts;
    bool holdsDecodes = false;
    std::deque<std::function<void()>> held;

    bool Has(Defect wanted)
    {
        const std::scoped_lock lock(mutex);
        return defect == wanted;
    }

    // Counts the event, and answers whether it is spared the defect.
    bool Passes(int Counts::* counter, Defect fatal)
    {
        const std::scoped_lock lock(mutex);
        // Counted before the defect is looked at, so failed attempts are in the counts too.
        ++(counts.*counter);
        return defect != fatal;
    }
};

class RawDecoderDouble::Decompressor final : public Brasque::DecompressorBase {
public:
    Decompressor(std::shared_ptr<Shared> shared, FourCC codec) : mShared(std::move(shared)), mCodec(codec) {}

    bool NeedsCodecContext() const override { return mCodec == kCanonCodec; }
    void SetCodecContext(const std::shared_ptr<const Brasque::CodecContext>& context) override
    {
        mContext = context;
    }
    void EndDecompression() override { mShared->Passes(&Counts::ended, Defect::None); }

    CodecErrorType BeginDecompression(const FrameFormat&, const Brasque::CodecParams&,
                                      const zebcore::proplist::PropList&) override
    {
        // This comes before the count, so a set-up that throws isn't in setUps.
        if (mShared->Has(Defect::RunsOutOfMemory)) throw std::bad_alloc();
        // Passes has to stand first: the attempt is then counted even when a Canon decompressor
        // has no context and is refused for that.
        mIsSetUp =
            mShared->Passes(&Counts::setUps, Defect::RefusesSetUp) && (mContext || !NeedsCodecContext());
        return mIsSetUp ? CodecErrorType::None : CodecErrorType::BadParameter;
    }

    CodecErrorType DecompressPixels(const Brasque::CompressedSample& sample, const FrameFormat& format,
                                    Qpix& frame, const Brasque::DecodeInfo& info) override
    {
        // Passes stands first here as well, so a decode that fails for want of set-up or bytes is
        // still counted.
        if (!mShared->Passes(&Counts::decodes, Defect::FailsToDecode) || !mIsSetUp || sample.bytes.empty())
            return CodecErrorType::DecodeFailed;
        // An ordinary frame stands for one in the GPU's memory.
        if (!frame)
            frame =
                Pln::NewQpixWithPlenar(Pixels::kBGRXFloat, {0, 0, format.width, format.height}, {}, {1, 1});
        const Pln::PlenarPtr target = Pln::GetPlenarFromQpix(frame);
        Lmb_CopyMemory(
            DevelopRawPicture(target->Format(), sample.bytes, info.FrameMetadata(), info.Settings()),
            target->Pixels());
        return CodecErrorType::None;
    }

    CodecErrorType DecompressPixelsAsync(const Completion& completion,
                                         const Brasque::CompressedSample& sample, const FrameFormat& format,
                                         Qpix frame, const Brasque::DecodeInfo& info) override
    {
        // Only the address of the bytes is kept, so that a caller who lets go of them is found out.
        const auto decode = [=, this, bytes = sample.bytes] {
            // The qualified name runs the base class's version; a plain call would come back to
            // this override. The lambda holds a bare this, so the decompressor must be kept alive
            // until a held decode has run.
            DecompressorBase::DecompressPixelsAsync(completion, {bytes}, format, frame, info);
        };
        std::unique_lock lock(mShared->mutex);
        // A refusal neither queues the decode nor calls the completion.
        if (mShared->defect == Defect::RefusesAsync) return CodecErrorType::Unsupported;
        if (mShared->holdsDecodes) {
            mShared->held.emplace_back(decode);
            // Wakes AwaitHeldDecodes, which checks the length of the queue again.
            mShared->changed.notify_all();
        } else {
            // A decode may come back to methods that take this mutex, and one thread can't lock a
            // std::mutex twice.
            lock.unlock();
            decode();
        }
        return CodecErrorType::None;
    }

private:
    std::shared_ptr<Shared> mShared;
    FourCC mCodec;
    // Null until SetCodecContext. For Canon, BeginDecompression refuses without it.
    std::shared_ptr<const Brasque::CodecContext> mContext;
    bool mIsSetUp = false;
};

RawDecoderDouble::RawDecoderDouble(std::vector<FourCC> codecs)
    : mCodecs(std::move(codecs)), mShared(std::make_shared<Shared>())
{
    for (const FourCC codec : mCodecs) {
        // The factory captures the shared state and not this, so decompressors may outlive the
        // double.
        RegisterAnsweringDecompressor(codec, Brasque::CodecVendor::Default, [shared = mShared, codec] {
            using Made = std::pair<Brasque::DecompressorPtr, CodecErrorType>;
            if (!shared->Passes(&Counts::made, Defect::CannotBeMade))
                return Made{nullptr, CodecErrorType::Unsupported};
            const CodecErrorType answer =
                shared->Has(Defect::MadeWithAnError) ? CodecErrorType::BadParameter : CodecErrorType::None;
            return Made{std::make_shared<Decompressor>(shared, codec), answer};
        });
    }
}

RawDecoderDouble::~RawDecoderDouble()
{
    // A decode that a test left held keeps its request, and the decompressor that keeps this: it ends now.
    std::unique_lock lock(mShared->mutex);
    // The queue is emptied under the lock and run after it. With holding switched off, a decode
    // that arrives meanwhile runs at once and isn't left in a queue that nobody empties.
    const std::deque<std::function<void()>> held = std::exchange(mShared->held, {});
    mShared->holdsDecodes = false;
    lock.unlock();
    for (const std::function<void()>& decode : held)
        decode();
    for (const FourCC codec : mCodecs)
        RegisterDecompressor(codec, Brasque::CodecVendor::Default, {});
}

void RawDecoderDouble::SetDefect(Defect defect)
{
    const std::scoped_lock lock(mShared->mutex);
    mShared->defect = defect;
}

RawDecoderDouble::Counts RawDecoderDouble::GetCounts() const
{
    const std::scoped_lock lock(mShared->mutex);
    return mShared->counts;
}

void RawDecoderDouble::HoldDecodes()
{
    const std::scoped_lock lock(mShared->mutex);
    mShared->holdsDecodes = true;
}

void RawDecoderDouble::AwaitHeldDecodes(size_t count)
{
    std::unique_lock lock(mShared->mutex);
    // The limit makes a test fail with a message where it would otherwise hang.
    if (!mShared->changed.wait_for(lock, std::chrono::minutes(1),
                                   [&] { return mShared->held.size() >= count; }))
        throw std::runtime_error("the decodes never started");
}

void RawDecoderDouble::CompleteOldestDecode()
{
    AwaitHeldDecodes(1);
    std::unique_lock lock(mShared->mutex);
    // Taken out of the queue under the lock but run without it, since the decode and its
    // completion may use this double again.
    const std::function<void()> decode = std::move(mShared->held.front());
    mShared->held.pop_front();
    lock.unlock();
    decode();
}

InstalledCanonRaw::InstalledCanonRaw() : RawDecoderDouble({kCanonCodec})
{
    Brasque::RegisterCanonAsShotReader(ReadCanonAsShot);
}

InstalledCanonRaw::~InstalledCanonRaw()
{
    // This runs before the base destructor, so the reader is gone by the time that leftover
    // decodes finish.
    Brasque::RegisterCanonAsShotReader({});
}

InstalledProResRaw::InstalledProResRaw() : RawDecoderDouble({"aprn"_fourcc, "aprh"_fourcc})
{
    using namespace zebcore::filesupport;
    WriteText(mFolder / "PRRawDecoder.dll", "");
    WriteText(mFolder / "PRRawDebayer.dll", "");
    const Dir folder(mFolder.Path().u16string());
    Host::WindowsHooks& windows = Host::GetWindowsHooks();
    // The first folder isn't made here, so a search has to go on to the second to find the
    // libraries.
    windows.registryValueNames[uR"(SOFTWARE\Microsoft\Windows\CurrentVersion\Installer\Folders)"] = {
        uR"(C:\Uninstalled\)", folder.FullPath() + u"/"};
    // The key is the full path as File spells it, so a lookup has to spell it the same way.
    windows.productVersions[File(folder, u"PRRawDebayer.dll").FullPath()] = {1, 2};

    Host::Configuration& host = Host::GetConfiguration();
    host.hasGPU = true;
    // 8 GiB. The shift needs the 64-bit type, as the result doesn't fit in an int.
    host.gpuDevices[Frx::DeviceFramework::Primary] = {"A graphics card", uint64_t{8} << 30, true};
    host.rendererID = "be93941a-7488-4117-8a46-7e3596950307";
}

InstalledProResRaw::~InstalledProResRaw()
{
    // Both maps are emptied whole, entries from elsewhere included. The GPU and renderer stay as
    // the constructor set them.
    Host::GetWindowsHooks().registryValueNames.clear();
    Host::GetWindowsHooks().productVersions.clear();
}

} // namespace Testing
