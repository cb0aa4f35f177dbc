# Shared by scripts/build-windows and scripts/test-windows: the cross
# compiler, a Windows Qt, and the CMake build for 64-bit Windows.
. scripts/common.sh

KVELAR_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 xz-utils zip"
QT_WINDOWS_ARCHIVE="qt6.4.2-mingw64-posix.tar.xz"
QT_WINDOWS_CACHE="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kvelar"

# Prints the Windows Qt prefix: KVELAR_QT_WINDOWS, else the archive from
# the team's shared toolchains (../shared/toolchains beside the project)
# unpacked into the cache, else Qt built from Debian's qt6-base source
# package into the cache (about an hour on two cores).
kvelar_qt_windows() {
    if [ -n "${KVELAR_QT_WINDOWS:-}" ]; then
        echo "$KVELAR_QT_WINDOWS"
        return
    fi
    local prefix="$QT_WINDOWS_CACHE/qt6.4.2-mingw64-posix"
    if [ ! -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
        mkdir -p "$QT_WINDOWS_CACHE"
        local archive="" candidate
        for candidate in "../shared/toolchains" "/work/shared/toolchains" "$QT_WINDOWS_CACHE"; do
            [ -f "$candidate/$QT_WINDOWS_ARCHIVE" ] && archive="$candidate/$QT_WINDOWS_ARCHIVE" && break
        done
        if [ -z "$archive" ]; then
            echo "No Windows Qt: building it from Debian's qt6-base source into $QT_WINDOWS_CACHE (about an hour)." >&2
            bash scripts/build-qt-windows "$QT_WINDOWS_CACHE" >&2
            archive="$QT_WINDOWS_CACHE/$QT_WINDOWS_ARCHIVE"
        fi
        tar -C "$QT_WINDOWS_CACHE" -xJf "$archive"
    fi
    echo "$prefix"
}

# kvelar_build_windows BUILD_DIR TESTING(ON|OFF) [targets...]
kvelar_build_windows() {
    local dir=$1 testing=$2
    shift 2
    local qt
    qt=$(kvelar_qt_windows)
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DKVELAR_QT_WINDOWS="$qt" -DCMAKE_PREFIX_PATH="$qt" -DQt6_DIR="$qt/lib/cmake/Qt6" \
        -DBUILD_TESTING="$testing" -DKVELAR_BENCH=OFF >/dev/null
    cmake --build "$dir" --parallel ${1:+--target "$@"}
}
