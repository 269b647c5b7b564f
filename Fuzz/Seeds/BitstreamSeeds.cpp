/*
 * Makes the H.264 and HEVC seeds by having ffmpeg encode a single plain picture with several sets
 * of encoder options. Each option set changes what the stream's headers say, and the result is
 * truncated to keep the seeds small.
 */
#include "Ffmpeg.h"
#include "Seeds.h"

namespace Fuzz {

namespace {

// One picture for each set of the encoder's arguments, cut off well after the headers.
Seeds EncodedPictures(const std::string& name, const std::string& encoder,
                      std::initializer_list<std::string> variants)
{
    constexpr size_t kMostBytes = 4096;
    Seeds seeds;
    for (const std::string& variant : variants) {
        // 66 and 162 aren't multiples of 16, so H.264 has to code 80x176 and state a cropping. A
        // variant's own `-s` comes later and sets another size.
        const std::string arguments =
            "-f lavfi -i color=s=66x162 -frames:v 1 -c:v " + encoder + " " + variant;
        Testing::Bytes& seed =
            seeds.emplace_back(Testing::ReadBytes(Testing::GeneratedClip(name, arguments)));
        seed.resize(std::min(seed.size(), kMostBytes));
    }
    return seeds;
}

} // namespace

Seeds H264Seeds()
{
    return EncodedPictures(
        "seed.h264", "libx264",
        {"-profile:v baseline", "-pix_fmt yuv422p10le -flags +ildct -x264-params slices=8:keyint=1",
         "-pix_fmt yuv444p -color_range pc -colorspace bt709 -aspect 7:5 -x264-params cqm=jvt:slices=10",
         "-b:v 100k -x264-params nal-hrd=cbr:vbv-maxrate=100:vbv-bufsize=100:aud=1",
         "-s 1920x1080 -pix_fmt yuv422p10le -x264-params avcintra-class=100"});
}

Seeds HEVCSeeds()
{
    // Ends in x265's parameter list, so it must come last in a variant, where further parameters
    // can be joined on with a colon.
    const std::string plain = "-x265-params log-level=none:info=0";
    return EncodedPictures(
        "seed.hevc", "libx265",
        {plain, "-pix_fmt yuv444p10le -color_range pc -colorspace bt2020nc " + plain,
         "-aspect 7:5 " + plain + ":temporal-layers=1:scaling-list=default:display-window=2,2,2,2"});
}

} // namespace Fuzz
