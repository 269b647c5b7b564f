# Sourced by Benchmarks/run: the movies that are timed. Each is made once and kept in $clips.

frame_count=480
v210_frame_count=240

# Noise keeps the encoders at their real bit rates.
pictures=(-f lavfi -i 'testsrc2=size=1920x1080:rate=25,format=yuv422p,noise=alls=12:allf=t')
sound='anoisesrc=color=pink:sample_rate=48000:amplitude=0.5'
stereo=(-f lavfi -i "$sound:seed=1[left];$sound:seed=2[right];[left][right]amerge")

encode() {
    ffmpeg -nostdin -v error -y "$@"
}

# repeated FILE TIMES OPTION...: encodes a short movie and stores it so many times in a row, which is far
# quicker than encoding it all and is the same work to read.
repeated() {
    local file=$1 times=$2 part=$clips/part.mov
    shift 2
    encode "$@" "$part"
    encode -stream_loop $((times - 1)) -i "$part" -map 0 -c copy -timecode 01:00:00:00 "$file"
    rm "$part"
}

# intra_frames FILE COUNT OPTION...
intra_frames() {
    local file=$1 count=$2 different=24
    shift 2
    repeated "$file" $((count / different)) "${pictures[@]}" -frames:v $different "$@"
}

# two_hours FILE OPTION...: only the length of the sample tables matters, so the pictures are tiny.
two_hours() {
    local file=$1
    shift
    repeated "$file" 900 -f lavfi -i color=size=64x36:rate=25 "${stereo[@]}" -t 8 \
        -c:v prores_ks -profile:v proxy "$@"
}

make_prores() { intra_frames "$1" $frame_count -c:v prores_ks -profile:v hq -pix_fmt yuv422p10le; }
make_dnxhr() { intra_frames "$1" $frame_count -c:v dnxhd -profile:v dnxhr_hq; }
make_v210() { intra_frames "$1" $v210_frame_count -c:v v210; }
make_avci() {
    intra_frames "$1" $frame_count -c:v libx264 -avcintra-class 100 -pix_fmt yuv422p10le \
        -color_primaries bt709 -color_trc bt709 -colorspace bt709
}
make_aac() { encode "${stereo[@]}" -t 600 -c:a aac -aac_coder fast -b:a 192k "$1"; }
make_long_pcm() { two_hours "$1" -c:a pcm_s16le; }
make_long_aac() { two_hours "$1" -c:a aac -aac_coder fast -b:a 64k; }

make_xdcam() {
    encode "${pictures[@]}" -frames:v $frame_count -c:v mpeg2video -g 12 -bf 2 -sc_threshold 1000000000 \
        -flags +ildct+ilme -top 1 -b:v 50M -minrate 50M -maxrate 50M -bufsize 17825792 "$1"
}

# eight_tracks FILE SECONDS: eight mono 24-bit tracks.
eight_tracks() {
    local maps=()
    for _ in {1..8}; do maps+=(-map 0); done
    encode -f lavfi -i "$sound" -t "$2" "${maps[@]}" -c:a pcm_s24le "$1"
}

make_pcm() { eight_tracks "$1" 600; }

# As a user's tools copy a clip in a loop: the last chunk of each pass is shorter than the others.
make_pcm_looped() {
    local part=$clips/part.mov
    eight_tracks "$part" 10
    encode -stream_loop 59 -i "$part" -map 0 -c copy "$1"
    rm "$part"
}

# make_clips NAME...: a movie appears whole or not at all.
make_clips() {
    local name
    mkdir -p "$clips"
    for name in "$@"; do
        [[ ! -f $clips/$name.mov ]] || continue
        echo "Making $name.mov" >&2
        "make_$name" "$clips/unfinished.mov"
        mv "$clips/unfinished.mov" "$clips/$name.mov"
    done
}
