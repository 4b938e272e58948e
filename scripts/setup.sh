# Shared set-up of ./run.sh and ./test.sh: Debian packages, configure, build.
# Sourced, not run: it defines talvo_setup and TALVO_BUILD_DIR.

TALVO_PACKAGES=(cmake g++ ninja-build ccache clang-format libgl-dev qt6-base-dev qt6-svg-dev qt6-httpserver-dev
                qt6-websockets-dev qt6-tools-dev libqrencode-dev qtkeychain-qt6-dev libzip-dev libsimdjson-dev pkg-config
                xvfb xauth zlib1g-dev)
# What making and checking the packages needs: dpkg-shlibdeps for the Debian package's dependencies,
# the desktop-entry and URL-handler tools, and the Windows resource compiler and installer maker.
TALVO_PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils xdg-utils binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev nsis)

talvo_missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
    done
}

# Installs the named packages, or the build's own when none is named.
talvo_install_packages() {
    local missing
    if [ $# -eq 0 ]; then
        set -- "${TALVO_PACKAGES[@]}"
    fi
    missing=$(talvo_missing_packages "$@" | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "TALVO needs these Debian packages; install them and run this command again:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        return 1
    fi
    echo "Installing Debian packages: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# Configures (first time) and builds incrementally. A sanitizer build lives in its own folder.
# TALVO_WITH_PACKAGING=1 also installs what the packaging tests need.
talvo_setup() {
    if [ "${TALVO_WITH_PACKAGING:-0}" = 1 ]; then
        talvo_install_packages "${TALVO_PACKAGES[@]}" "${TALVO_PACKAGING_PACKAGES[@]}" || return 1
    else
        talvo_install_packages || return 1
    fi
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    # Share compiled objects between clones of the project (relative paths in the cache keys);
    # the sloppiness lets ccache cache sources compiled against the precompiled headers.
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
    export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
    local sanitize=OFF
    TALVO_BUILD_DIR="$root/build"
    if [ "${TALVO_SANITIZE:-0}" = 1 ]; then
        sanitize=ON
        TALVO_BUILD_DIR="$root/build-sanitize"
    fi
    # A configure error (a missing source among them) stops here; warnings are errors. Line tables
    # are all the debug information tests and sanitizer reports need, and a third of a build less.
    if ! cmake -S "$root" -B "$TALVO_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DTALVO_ALLOWED_ORIGINS= -DTALVO_SANITIZE=$sanitize -DTALVO_WERROR=ON >/dev/null; then
        echo "The build is misconfigured (see above)." >&2
        return 1
    fi
    cmake --build "$TALVO_BUILD_DIR" --parallel "$(nproc)"
}
