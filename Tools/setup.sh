# Sourced by ./run and ./check: installs what the machine lacks and configures a build.

build_packages=(
    ccache clang-19 cmake ffmpeg libavcodec-dev libavformat-dev libavutil-dev
    libbenchmark-dev libboost-dev libcli11-dev libfltk1.3-dev libgmock-dev libgtest-dev libmurmurhash-dev
    libswscale-dev libx11-dev libxft-dev fonts-dejavu-core lld-19 ninja-build nlohmann-json3-dev pkg-config
)
check_packages=(clang-format-19 clang-tidy-19 libclang-rt-19-dev llvm-19 tzdata xdotool xvfb)

install_packages() {
    if ! command -v dpkg-query >/dev/null; then
        echo "This isn't Debian. Tarquil needs your system's equivalents of: $*" >&2
        return
    fi
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}" >&2
    ((EUID == 0)) || as_root=(sudo)
    # After an interrupted installation, apt refuses to work until this has run.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive dpkg --configure --pending >&2
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# Runs a command and shows its output only if it fails.
quietly() {
    local output
    output=$("$@" 2>&1) || { echo "$output" >&2; return 1; }
}
