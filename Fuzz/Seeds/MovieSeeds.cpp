/*
 * Collects movie seeds from two sources: clips that ffmpeg encodes from argument strings, and
 * movies put together box by box for what ffmpeg can't write. The small helpers fill in a plain
 * picture or sound track, and the movie functions then add edits, references, captions or
 * annotations to it. `MovieSeeds` turns both lists into files and reads their bytes back, the
 * encoded ones first.
 */
#include "Ffmpeg.h"
#include "MovieBuilder.h"
#include "Seeds.h"

namespace Fuzz {

using namespace Testing;

namespace {

// ---- What ffmpeg can write

std::string Video(const std::string& encoder, int frames = 3, const std::string& size = "32x16")
{
    // The encoder's name comes last, so the string passed for it can carry any further output
    // options, such as a pixel format, a tag or even a sound encoder.
    return "-f lavfi -i testsrc2=s=" + size + " -frames:v " + std::to_string(frames) + " -c:v " + encoder;
}

std::string Sound(const std::string& encoder)
{
    // Options that follow the encoder in the string come after these, so `-ac 6` overrides the
    // `-ac 2` given here.
    return "-f lavfi -i sine=d=0.1:r=32000 -ac 2 -b:a 64k -c:a " + encoder;
}

std::vector<std::string> EncodedMovies()
{
    // Frame counts differ from the default where the structure needs it: nine MPEG-2 pictures in
    // groups of at most four make at least three groups, and five `qtrle` pictures with `-g 3`
    // reach a second key frame.
    return {
        Video("prores_ks -profile:v proxy -flags +ildct -timecode 01:00:00:00 -metadata:s:v reel_name=A"),
        Video("prores_ks -profile:v 4444 -pix_fmt yuva444p10le -color_primaries bt2020 -color_trc smpte2084"),
        Video("dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p", 2, "256x120"),
        Video("dnxhd -profile:v dnxhr_444 -pix_fmt gbrp10le", 1, "256x120"),
        Video("libx264 -pix_fmt yuv422p10le -g 1 -tag:v ai12 -strict unofficial"),
        Video(
            "mpeg2video -pix_fmt yuv422p -g 1 -tag:v mx5p -strict unofficial -bsf:v imxdump -vf lutyuv=0:0:0",
            1, "720x608"),
        Video("mpeg2video -g 4 -bf 2", 9),
        Video("mpeg2video -g 4 -bf 2 -pix_fmt yuv422p -flags +ildct -tag:v xd5c -strict unofficial", 6),
        Video("mjpeg"),
        Video("png -pix_fmt rgba"),
        Video("cfhd", 2, "32x32"),
        Video("hap"),
        Video("qtrle -pix_fmt argb -g 1"),
        Video("qtrle -pix_fmt rgb24 -g 3", 5),
        Video("qtrle -pix_fmt gray"),
        Video("v210", 2),
        Video("r210", 2),
        Video("dvvideo -pix_fmt yuv411p -r 30000/1001", 1, "720x480"),
        // With a tone of 0.1 s, this movie ends before the sound's encoder has given a packet.
        "-f lavfi -i sine=d=0.2:r=8000 " + Video("libx264 -pix_fmt yuv420p -c:a aac"),
        Sound("aac -f mp4"),
        // Plain movies, whose tables the host reads from their own boxes. A fourth picture lets the sound's
        // encoder finish before the pictures end the movie.
        Sound("aac"),
        "-f lavfi -i sine=d=0.1:r=8000 " + Video("prores_ks -profile:v proxy -c:a aac", 4),
        "-f lavfi -i sine=d=0.1:r=8000 " +
            Video("dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a aac", 4, "256x120"),
        Sound("libmp3lame"),
        Sound("ac3"),
        Sound("alac -t 0.02"),
        Sound("adpcm_ima_qt -t 0.02"),
        Sound("pcm_f64be -t 0.002"),
        Sound("pcm_s24le -ac 6 -ar 96000 -t 0.001"),
    };
}

// ---- What it can't

TrackSpec PlainVideo(VideoEntry entry = {})
{
    // Four bytes for each pixel, whatever codec or depth the entry states. The three frames are
    // identical, since the seeds are about the boxes and not the picture.
    const Bytes frame(entry.width * entry.height * sizeof(uint32_t), 0x80);
    return MakeVideoTrack(entry, {frame, frame, frame});
}

TrackSpec PlainSound(const SoundEntry& entry)
{
    constexpr uint32_t kFramesPerChunk = 8;
    // Enough bytes for three chunks of eight frames. Mono sound of 24 bits takes 3 × 8 × 1 × 24 /
    // 8 = 72 bytes.
    return MakeSoundTrack(entry, Bytes(3 * kFramesPerChunk * entry.channels * entry.bits / 8, 1),
                          kFramesPerChunk);
}

MovieSpec AnnotatedMovie()
{
    // A box is built from the inside out: `equi` goes into `proj` here, and `proj` into the `sv3d`
    // extension below.
    const Bytes sphere = MakeBox("proj"_fourcc, {MakeFullBox("equi"_fourcc, 0, 0, {Zeros(16)})});
    const TrackSpec video =
        PlainVideo({.codec = "raw "_fourcc,
                    .compressorName = "None",
                    .extensions = {ColorExtension(1, 1, 1), MakeBox("pasp"_fourcc, {Be32(4), Be32(3)}),
                                   MakeBox("fiel"_fourcc, {Be8(2), Be8(9)}), MakeBox("sv3d"_fourcc, {sphere}),
                                   MakeFullBox("st3d"_fourcc, 0, 0, {Be8(1)})}});
    // The timecode track comes second, after the picture that it belongs to. The user data and the
    // metadata are two separate ways to annotate the movie, and both are filled.
    return {.tracks = {video, MakeTimecodeTrack({30000, 1001, 30, true, "A001"}, 90000)},
            .userData = {TextUserData("TIM", "01:00:00:00"), TextUserData("TSC", "25"),
                         TextUserData("TSZ", "1"), TextUserData("nam", "Name"),
                         MakeBox("FIEL"_fourcc, {Zeros(18)})},
            .metadata = {{"com.arri.camera.look.lut3d_with_cdl", Zeros(8), MetadataSpec::kBinary},
                         {"com.arri.camera.LookFileBurnedIn", TextBytes("No")},
                         {"com.apple.quicktime.model", TextBytes("Camera")}}};
}

MovieSpec EditedMovie()
{
    TrackSpec video = PlainVideo();
    // An empty edit delays the picture by 24 units, then 48 units play from media time 1 instead
    // of 0. Durations count in the movie's time scale, but media times in the track's own.
    video.edits = {{.duration = 24, .mediaTime = EditSpec::kEmpty}, {.duration = 48, .mediaTime = 1}};
    TrackSpec sound = PlainSound({.codec = "twos"_fourcc, .sampleRate = 600});
    // The sound gets a delay and a starting point that differ from the picture's, so neither
    // track's edits can stand for the other's.
    sound.edits = {{.duration = 2, .mediaTime = EditSpec::kEmpty}, {.duration = 10, .mediaTime = 3}};
    return {.tracks = {video, sound}, .mediaGap = 8};
}

MovieSpec MovieOfSeveralSounds()
{
    // Used for two tracks, so the movie has two mono tracks with the same description, followed by
    // one of another codec, sample size and entry version.
    const TrackSpec mono = PlainSound({.codec = "in24"_fourcc,
                                       .channels = 1,
                                       .bits = 24,
                                       .version = 1,
                                       .extensions = {LittleEndianExtension(), ChannelLabelsExtension({3})}});
    return {.tracks = {mono, mono,
                       PlainSound({.codec = "lpcm"_fourcc, .bits = 32, .version = 2, .formatFlags = 9})}};
}

MovieSpec CaptionedMovie(FourCC format, const Bytes& sample)
{
    // The same sample twice, so that the caption track has more than one to step through.
    return {.tracks = {PlainVideo(), MakeCaptionTrack(format, {sample, sample})}};
}

// An absolute path may name the movie itself, but a seed can't know its own; these are looked for and missed.
MovieSpec ReferenceMovie()
{
    TrackSpec video = PlainVideo();
    video.dataReference = AliasReference("/Volumes/Media/movie.mov", 1, 1);
    TrackSpec sound = PlainSound({});
    // The space in the file's name is escaped as `%20`, so the reader has to decode the URL to get
    // the path.
    sound.dataReference = UrlReference("file:///media/a%20b.mov");
    return {.tracks = {video, sound}};
}

std::vector<MovieSpec> BuiltMovies()
{
    // Four bytes, 94 20 C1 C2, that serve both caption formats: as the contents of `cdat` and
    // `cdt2`, and as the end of a `ccdp` box.
    const Bytes pairs = Be32(0x9420C1C2);
    return {
        AnnotatedMovie(),
        EditedMovie(),
        MovieOfSeveralSounds(),
        ReferenceMovie(),
        CaptionedMovie("c608"_fourcc,
                       Concat({MakeBox("cdat"_fourcc, {pairs}), MakeBox("cdt2"_fourcc, {pairs})})),
        CaptionedMovie("c708"_fourcc, MakeBox("ccdp"_fourcc, {Be32(0x96690D3F), Be32(0x43000072), pairs})),
        {.tracks = {PlainVideo(), PlainSound({})},
         .userData = {MakeBox("kggf"_fourcc, {Be32(1)})},
         .movieBoxFirst = true,
         .missingBytes = 100},
        {.tracks = {PlainVideo({.codec = "raw "_fourcc, .depth = 8, .palette = {0xFF0000, 0x00FF00}})}},
        {.tracks = {PlainVideo({.codec = "CRAW"_fourcc})}},
        {.tracks = {PlainVideo({.codec = "aprn"_fourcc})}}};
}

} // namespace

Seeds MovieSeeds()
{
    Seeds seeds;
    for (const std::string& arguments : EncodedMovies())
        seeds.push_back(ReadBytes(GeneratedClip("seed.mov", arguments)));
    // The folder must outlive the loop. Each movie goes to the same name in it, which works
    // because its bytes are read back before the next one is written.
    const ScratchFolder folder;
    for (const MovieSpec& movie : BuiltMovies())
        seeds.push_back(ReadBytes(WriteMovie(folder / "seed.mov", movie)));
    return seeds;
}

} // namespace Fuzz
