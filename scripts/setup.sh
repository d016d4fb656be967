# Shared by ./test.sh and ./run.sh: installs the Debian packages the build and the tests need.
# Sourced, not run. Idempotent: only missing packages are installed, and apt-get update runs
# only when something must be installed.

# Build tools and libraries of the product.
PM_BUILD_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    # python3 draws the program icon at build time.
    python3
    # The codec's inflate: zlib for streams, libdeflate for whole buffers of a known size.
    zlib1g-dev libdeflate-dev
    # The UI: Qt 6 with Qt Quick and the QML modules the screens import; JSON for the settings.
    qt6-base-dev qt6-declarative-dev qt6-tools-dev libqt6concurrent6
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript
    qml6-module-qtquick-templates
    # The frame's screens: diagonal gradients, fonts for all sixteen languages, the icon font.
    qml6-module-qtquick-shapes fonts-roboto-unhinted fonts-noto-cjk
    fonts-material-design-icons-iconfont
    nlohmann-json3-dev
    # Qt's own translations: the file dialog follows the program's language.
    qt6-translations-l10n
)

# Test-only tools and libraries.
PM_TEST_PACKAGES=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    # clang-format: the tests check that every source is formatted.
    clang-format
    libimage-exiftool-perl
    # The end-to-end test runs the program in a virtual X server with a light window manager,
    # reads its window and clicks in it as a user would (XTest).
    xvfb xauth libx11-dev libxtst-dev openbox
    # ImageMagick: the transforms' reference in tests and benchmarks.
    imagemagick libmagick++-dev
    # JPEG: cjpeg/djpeg make and decode the conformance files, the wallpapers are real
    # 5120 x 2880 photographs, libjpeg-turbo and TurboJPEG are the benchmarks' references.
    libjpeg-turbo-progs plasma-workspace-wallpapers libjpeg62-turbo-dev libturbojpeg0-dev
    # PNG: apngasm makes animated PNGs for the decoder's tests; libpng is the benchmark's
    # reference (on the wallpapers' PNGs).
    apngasm libpng-dev
    # The PNG conformance suite (PngSuite), which libsixel-examples ships among its examples.
    libsixel-examples
    # jpeginfo checks the encoder's files.
    jpeginfo
    # valgrind's memcheck shows that decoders write every byte of the storage they leave
    # unfilled.
    valgrind
    # time: the decode-cost script reads each decode's peak memory through it.
    time
    # jpegoptim: the compression benchmark's second peer for a target size.
    jpegoptim
    # The further decoders' reference tools, test-file makers and benchmark peers: WebP (cwebp,
    # dwebp, webpmux, img2webp, gif2webp; libwebp), GIF (gifsicle; giflib), TIFF and fax
    # (tiffcp, fax2tiff; libtiff), OpenEXR (exrheader, oiiotool; the OpenEXR library), PNM and
    # BMP (netpbm), Pillow for fax files, and the desktop's WebP wallpapers.
    webp libwebp-dev gifsicle libgif-dev libtiff-tools libtiff-dev
    openexr openimageio-tools libopenexr-dev netpbm python3-pil gnome-backgrounds
    # vpxenc makes lossy key frames with several token partitions and loop-filter deltas, which
    # cwebp never writes.
    vpx-tools
)

# The Windows host's step only: the mingw-w64 cross compiler, and Wine with an X server to run the
# host and its tests (64-bit Wine alone; the host is a 64-bit program).
PM_HOST_PACKAGES=(
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    wine wine64 xvfb python3
)

pm_missing_packages() {
    # One dpkg-query for the whole list: a call per package costs seconds on every start.
    local -A installed=()
    local name status
    while read -r name status; do
        [ "$status" = installed ] && installed[${name%%:*}]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
    local missing=()
    local pkg
    for pkg in "$@"; do
        [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
    done
    echo "${missing[@]}"
}

pm_install_packages() {
    local missing
    missing=$(pm_missing_packages "$@")
    if [ -z "$missing" ]; then
        return 0
    fi
    echo "== installing: $missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
    # shellcheck disable=SC2086
    $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends $missing
}

pm_jobs() {
    nproc 2>/dev/null || echo 2
}
