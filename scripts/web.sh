#!/usr/bin/env bash
# Builds Lane Rush for the browser (and `sim` for node) into build-web/ with Debian's emscripten.
# LANERUSH_WEB_SAVES=portal builds a page that saves through a portal's storage functions;
# LANERUSH_WEB_TEST_PAGES=ON builds that one too, beside the usual one (build-web/page-portal).
# Bullet, SQLite, FreeType, Ogg and Vorbis are compiled from Debian's source packages into
# build-web/deps/prefix, which is kept, so a second run only rebuilds the game. Nothing is
# fetched but Debian packages.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
OUT="${LANERUSH_WEB_BUILD_DIR:-$ROOT/build-web}"
DEPS="$OUT/deps"
PREFIX="$DEPS/prefix"
JOBS="${LANERUSH_JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs  # emscripten's optimiser needs node's acorn from here

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

install_missing() {
    local packages=(emscripten nodejs tcl dpkg-dev cmake pkg-config make
        nlohmann-json3-dev libglm-dev libstb-dev libspdlog-dev libfmt-dev libcli11-dev python3)
    local missing=()
    for pkg in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "web: installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        $SUDO apt-get update -qq
        $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

SOURCES_ENTRY=/etc/apt/sources.list.d/lanerush-web-src.sources
remove_sources_entry() {
    if [ -e "$SOURCES_ENTRY" ]; then
        $SUDO rm -f "$SOURCES_ENTRY"
        $SUDO apt-get update -qq || true
    fi
}

# Debian's source packages need a deb-src entry; it is added for the fetch only and removed
# again however the fetch ends.
SOURCE_PACKAGES=(bullet:CMakeLists.txt sqlite3:configure freetype:CMakeLists.txt libogg:configure libvorbis:configure)
fetch_sources() {
    mkdir -p "$DEPS/src"
    local wanted=()
    for entry in "${SOURCE_PACKAGES[@]}"; do
        compgen -G "$DEPS/src/${entry%%:*}-*/${entry#*:}" >/dev/null || wanted+=("${entry%%:*}")
    done
    [ ${#wanted[@]} -gt 0 ] || return 0
    local uris
    uris=$(awk '/^URIs:/ {for (i = 2; i <= NF; i++) print $i}' /etc/apt/sources.list.d/debian.sources \
        /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -m1 -v security || true)
    [ -n "$uris" ] || uris=http://deb.debian.org/debian
    local suite
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    trap remove_sources_entry EXIT
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uris" "$suite" | $SUDO tee "$SOURCES_ENTRY" >/dev/null
    $SUDO apt-get update -qq
    (cd "$DEPS/src" && apt-get source -qq "${wanted[@]}")
    remove_sources_entry
    trap - EXIT
}

# The header-only libraries come from /usr/include, but the compiler must not see the host's
# libc headers there: each one is linked into the prefix, with CMake configs that work there.
prepare_headers() {
    mkdir -p "$PREFIX/include" "$PREFIX/share/cmake/spdlog" "$PREFIX/lib/pkgconfig"
    for dir in nlohmann glm stb spdlog fmt CLI; do
        ln -sfn "/usr/include/$dir" "$PREFIX/include/$dir"
    done
    for pkg in nlohmann_json glm CLI11; do
        rm -rf "$PREFIX/share/cmake/$pkg"
        cp -r "/usr/share/cmake/$pkg" "$PREFIX/share/cmake/$pkg"
    done
    # Debian's spdlog config names its shared library; here spdlog and fmt are header-only.
    cat >"$PREFIX/share/cmake/spdlog/spdlogConfig.cmake" <<'CFG'
if(NOT TARGET spdlog::spdlog)
  add_library(spdlog::spdlog INTERFACE IMPORTED)
  get_filename_component(_spdlog_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  set_target_properties(spdlog::spdlog PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_spdlog_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
endif()
set(spdlog_FOUND TRUE)
CFG
}

build_sqlite() {
    [ -f "$PREFIX/lib/libsqlite3.a" ] && return
    local src
    src=$(ls -d "$DEPS"/src/sqlite3-*/ | head -1)
    # The source package has no amalgamation; its own build makes one (with tclsh).
    rm -rf "$DEPS/sqlite-host" && mkdir -p "$DEPS/sqlite-host"
    (cd "$DEPS/sqlite-host" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
    (cd "$DEPS/sqlite-host" &&
        emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o &&
        emar rcs "$PREFIX/lib/libsqlite3.a" sqlite3.o)
    cp "$DEPS/sqlite-host/sqlite3.h" "$DEPS/sqlite-host/sqlite3ext.h" "$PREFIX/include/"
}

# A library with a CMake build, built static for emscripten into the prefix.
build_cmake() {
    local name=$1 marker=$2
    shift 2
    [ -f "$PREFIX/lib/$marker" ] && return
    local src
    src=$(ls -d "$DEPS/src/$name"-*/ | head -1)
    emcmake cmake -S "$src" -B "$DEPS/$name-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$DEPS/$name-build" -j"$JOBS" >/dev/null
    cmake --install "$DEPS/$name-build" >/dev/null
}

# A library with an autotools build, configured for emscripten into the prefix.
build_autotools() {
    local name=$1 marker=$2
    shift 2
    [ -f "$PREFIX/lib/$marker" ] && return
    local src
    src=$(ls -d "$DEPS/src/$name"-*/ | head -1)
    rm -rf "$DEPS/$name-build" && mkdir -p "$DEPS/$name-build"
    (cd "$DEPS/$name-build" &&
        PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH="" \
            emconfigure "$src/configure" --host=wasm32-unknown-linux-gnu --prefix="$PREFIX" --disable-shared --enable-static "$@" >/dev/null &&
        emmake make -s -j"$JOBS" >/dev/null && emmake make -s install >/dev/null)
}

build_game() {
    # emcmake leaves pkg-config free to find the host's .pc files; only the prefix's may serve.
    export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH=""
    emcmake cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DLANERUSH_TESTS=OFF -DLANERUSH_BENCH=OFF \
        -DLANERUSH_WEB_SAVES="${LANERUSH_WEB_SAVES:-indexeddb}" \
        -DLANERUSH_WEB_TEST_PAGES="${LANERUSH_WEB_TEST_PAGES:-OFF}" >/dev/null
    cmake --build "$OUT" -j"$JOBS"
}

install_missing
fetch_sources
prepare_headers
build_sqlite
build_cmake bullet pkgconfig/bullet.pc -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF
# Only the outline formats and the SDF renderer the game uses; no compressed-font libraries.
build_cmake freetype pkgconfig/freetype2.pc -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_autotools libogg libogg.a
build_autotools libvorbis libvorbisfile.a OGG_CFLAGS="-I$PREFIX/include" OGG_LIBS="-L$PREFIX/lib -logg" --disable-docs --disable-examples --disable-oggtest
build_game

cat <<MSG

web: built into $OUT
  play in a browser:  python3 scripts/serve_web.py --port 8000 $OUT/page
                      then open http://127.0.0.1:8000/ (the files go out gzip-compressed)
  sim under node:     node $OUT/lanerush.js sim --races 3
MSG
