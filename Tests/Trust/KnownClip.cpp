/*
 * Makes small movies along with the frames and sound that reading them must give, and compares
 * what a clip delivers with those. For a recipe, ffmpeg encodes the movie and then decodes it
 * again as the reference; the limited pool's frames are developed from its raw samples instead.
 * MakeKnownClip gathers path, frame function and sound into a KnownClip, where an empty part means
 * that the stream has no video or no sound. The read methods check inside ResultOf, so wrong
 * content fails the test while a refused read only makes them answer false.
 */
#include "KnownClip.h"

#include "Ffmpeg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Testing {

namespace {

constexpr char kLimitedPoolName[] = "LimitedPool";

struct Recipe {
    std::string name;
    std::string size;
    std::string encoding;
    std::string decoding; // to the first format offered; empty for a stream without video
    int channelCount = 0; // of the stream
    uint32_t stream = kVideoStream;
};

// Their chunks lie side by side, so that the two streams share their reads.
const std::string kTwoMonoTracks = "-filter_complex [1]channelsplit[l][r] -map [l] -map [r] -c:a pcm_s24le";
// Substituted noise would depend on where decoding began.
const std::string kStereoAAC = "-map 1 -c:a aac -aac_pns 0";
// For the platform's decoder.
const std::string kStereoAC3 = "-map 1 -c:a ac3 -b:a 640k";

// SecondStream is encoded like Uncompressed but opened at stream 1. Its empty decoding leaves
// frameOf null, so only the second mono track is expected of it. A recipe that maps no sound must
// leave channelCount at 0.
const Recipe kRecipes[] = {
    {"Uncompressed", "96x64", "-c:v v210 " + kTwoMonoTracks, "-c:v copy", 1},
    {"SecondStream", "96x64", "-c:v v210 " + kTwoMonoTracks, "", 1, 1},
    {"Repacked", "34x18", "-c:v rawvideo -pix_fmt argb", "-pix_fmt bgra"},
    {"DV", "720x480", "-c:v dvvideo -pix_fmt yuv411p -map 1 -c:a pcm_s16be", "-c:v copy", 2},
    {"ProRes", "96x64", "-c:v prores_ks -profile:v hq -pix_fmt yuv422p10le " + kStereoAAC, "-c:v v210", 2},
    {"DNxHR", "256x120", "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p", "-pix_fmt uyvy422"},
    {"MPEG2", "96x64", "-c:v mpeg2video -sc_threshold 1000000000 -q:v 4 -g 9 -bf 2", "-pix_fmt yuv420p"},
    {"Animation", "96x64", "-c:v qtrle -pix_fmt argb -g 8 " + kStereoAC3, "-pix_fmt argb", 2},
};

// No two frames are alike, and the sound sweeps, so nothing from another place can pass for what is wanted.
std::filesystem::path MovieFrom(const Recipe& recipe)
{
    // The 20 frames last 0.667 s and the sound 0.65 s, which is 31,200 samples and so above the
    // 28,800 of kKnownSoundLength. The faststart flag puts the header first, as KnownClip::movie
    // requires.
    return GeneratedClip("Known.mov",
                         "-f lavfi -i testsrc2=s=" + recipe.size +
                             ":r=30000/1001,trim=end_frame=" + std::to_string(KnownClip::kFrameCount) +
                             " -f lavfi -i aevalsrc=sin(4000*t*t)/2|sin(7000*t*t)/3:s=48000:d=0.65" +
                             " -map 0 -movflags faststart " + recipe.encoding);
}

auto FramesByFfmpeg(const std::filesystem::path& movie, const std::string& decoding)
{
    // Passthrough keeps ffmpeg from repeating or dropping frames, which would spoil the division
    // by kFrameCount below. A 34x18 bgra frame takes 2,448 bytes, so frame 3 is bytes 7,344 to
    // 9,791.
    const Bytes frames = FfmpegOutput(movie, "-map 0:v -vsync passthrough " + decoding + " -f rawvideo");
    return [frames](const Client::Clip&, int32_t index) {
        const auto size = std::ssize(frames) / KnownClip::kFrameCount;
        return Bytes(frames.begin() + index * size, frames.begin() + (index + 1) * size);
    };
}

Client::AudioChannels SoundByFfmpeg(const std::filesystem::path& movie, const Recipe& recipe)
{
    const Bytes bytes = FfmpegOutput(movie, "-map 0:a:" + std::to_string(recipe.stream) + " -f f32le");
    Client::AudioChannels channels(recipe.channelCount);
    // The floats come interleaved: with two channels, 0 and 2 go to the first and 1 and 3 to the
    // second. A channelCount of 0 would divide by zero, so MakeKnownClip calls this only for
    // streams with sound.
    for (size_t index = 0; index < bytes.size() / sizeof(float); ++index)
        std::memcpy(&channels[index % channels.size()].emplace_back(), &bytes[index * sizeof(float)],
                    sizeof(float));
    return channels;
}

Bytes CanonFrameOf(const Client::Clip& clip, int32_t index)
{
    // The picture depends on the clip's format and settings, so it is developed anew at each call.
    // TopDown puts the rows in the order that CheckFrame compares.
    const FrameFormat format = clip.FormatOf({});
    const Bytes stored =
        DevelopRawPicture(format, RawSampleOf(index), CanonMetadataOf(index), clip.Settings());
    return TestPicture(format.pixelFormat, format.width, format.height, stored).TopDown();
}

} // namespace

void KnownClip::CheckFrame(const Client::Clip& clip, int32_t index, const Pln::Plenar& frame) const
{
    EXPECT_TRUE(Client::TopDownBytes(frame) == frameOf(clip, index)) << "frame " << index << " of " << movie;
}

void KnownClip::CheckSound(int64_t position, const Client::AudioChannels& channels) const
{
    // AC-3's dither depends on where decoding began.
    constexpr float kDither = 1e-3f;
    const auto isClose = [](float found, float wanted) { return std::abs(found - wanted) < kDither; };

    ASSERT_EQ(channels.size(), sound.size());
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        const std::vector<float>& found = channels[channel];
        // The known sound must reach position plus the samples found, since std::equal is given no
        // end for it.
        EXPECT_TRUE(std::equal(found.begin(), found.end(), sound[channel].begin() + position, isClose))
            << found.size() << " samples from " << position << " of " << movie;
    }
}

bool KnownClip::ReadFrame(const Client::Clip& clip, int32_t index) const
{
    // A wrong picture is recorded by EXPECT_TRUE, which leaves the result Ok: the answer tells
    // only whether the read went through.
    return ResultOf([&] { CheckFrame(clip, index, *clip.ReadFrame({index})); }) == HostResult::Ok;
}

bool KnownClip::ReadSound(const Client::Clip& clip, int64_t position, uint32_t count) const
{
    return ResultOf([&] { CheckSound(position, clip.ReadAudio(position, count)); }) == HostResult::Ok;
}

bool KnownClip::RequestFrames(const Client::Clip& clip, const Client::AsyncClip& async,
                              std::span<const int32_t> indices) const
{
    std::list<Host::FrameCache::Claim> claims;
    for (const int32_t index : indices) {
        claims.emplace_back(Host::GetFrameCache(), Host::CacheKey::OfFrame(clip.Pool(), kVideoStream, index));
        // Only the ends set the direction: 3, 2, 1 plays at -1, and so does 10, 11, 12, 1, while a
        // single frame plays at 1.
        async.Initiate({.index = index, .playbackRate = indices.back() < indices.front() ? -1.0 : 1.0});
    }

    bool haveAllCome = true;
    for (const int32_t index : indices) {
        // A missing frame doesn't end the loop, so every request is awaited before the claims go.
        if (const Pln::PlenarPtr frame = async.Await({index}))
            CheckFrame(clip, index, *frame);
        else
            haveAllCome = false;
    }
    return haveAllCome;
}

bool KnownClip::IsDescribedBy(const Client::Clip& clip) const
{
    return clip.HasVideo() == HasVideo() && clip.HasAudio() == HasSound();
}

std::vector<std::string> KnownClipNames()
{
    std::vector<std::string> names{kLimitedPoolName};
    for (const Recipe& recipe : kRecipes)
        names.push_back(recipe.name);
    return names;
}

KnownClip KnownClipTest::MakeKnownClip(const std::string& name) const
{
    if (name == kLimitedPoolName) {
        MovieSpec spec = MakeCanonRawMovie({.width = 16, .height = 8, .frameCount = KnownClip::kFrameCount});
        spec.movieBoxFirst = true;
        return {.movie = WriteMovie(mScratch / "Known.crm", spec), .frameOf = CanonFrameOf};
    }

    // The name must be one that KnownClipNames gives.
    const Recipe& recipe = *std::ranges::find(kRecipes, name, &Recipe::name);
    KnownClip known{MovieFrom(recipe), recipe.stream};
    if (!recipe.decoding.empty()) known.frameOf = FramesByFfmpeg(known.movie, recipe.decoding);
    if (recipe.channelCount > 0) known.sound = SoundByFfmpeg(known.movie, recipe);
    return known;
}

std::unique_ptr<Client::Clip> KnownClipTest::TryToOpen(const KnownClip& known)
{
    std::unique_ptr<Client::Clip> clip;
    // The assignment happens only once the constructor has succeeded, so a throw leaves the
    // pointer null.
    ResultOf([&] { clip = std::make_unique<Client::Clip>(Module(), known.movie, known.stream); });
    return clip;
}

} // namespace Testing
