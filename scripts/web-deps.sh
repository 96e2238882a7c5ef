#!/usr/bin/env bash
# Builds the C libraries that the web build links (Bullet, FreeType, zlib, SQLite, libogg,
# libvorbis) for WebAssembly from Debian's source packages, into a prefix in a cache outside
# the clone, and prints that prefix's absolute path as its last line of standard output:
#
#   prefix=$(scripts/web-deps.sh)             build once, then reuse
#   prefix=$(scripts/web-deps.sh --rebuild)   build this recipe's prefix again
#
# The prefix holds include/ and lib/*.a: static, position-dependent, -O2, no threads.
# Everything else goes to standard error; each library's build output goes to a log that
# is shown when it fails. Installs nothing: scripts/setup.sh --web provides the tools.
set -euo pipefail

rebuild=0
for arg in "$@"; do
  case "$arg" in
    --rebuild) rebuild=1 ;;
    *) echo "usage: $0 [--rebuild]" >&2; exit 2 ;;
  esac
done

script=$(readlink -f "${BASH_SOURCE[0]}")
here=$(dirname "$script")
packages=(bullet freetype zlib sqlite3 libogg libvorbis)
# From an empty cache: about 1 minute on 15 cores, 1.5 minutes on two (taskset -c 0,1).
jobs=$(nproc)
# -O3 was no faster: Bullet stepping 400 bodies for 1200 steps under node took 1.30 s either way.
opt=-O2

say() { echo "web-deps: $*" >&2; }
die() { echo "web-deps: error: $*" >&2; exit 1; }

# Emscripten's JavaScript optimizer loads acorn from Debian's node modules, which a node
# that is not Debian's does not search by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

for tool in emcc em++ emar emcmake emconfigure emmake node cmake make cc tclsh apt-get dpkg-source flock; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' is not installed; run scripts/setup.sh --web"
done
# The check after the build renders a letter of the game's display face.
font=/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf
[ -f "$font" ] || die "$font is missing; run scripts/setup.sh --web"
emcc_version=$(emcc --version 2>/dev/null | head -n 1) || true
[ -n "$emcc_version" ] || die "emcc does not run; run scripts/setup.sh --web"

# The exact source packages apt would download: their .dsc names and checksums.
if ! uris=$(apt-get source --print-uris -qq "${packages[@]}" 2>&1); then
  die "apt-get source cannot find the source packages (${uris//$'\n'/ }); run scripts/setup.sh --web"
fi
dscs=$(printf '%s\n' "$uris" | awk '$2 ~ /\.dsc$/ { print $2, $4 }' | sort)
[ "$(printf '%s\n' "$dscs" | grep -c .)" -eq ${#packages[@]} ] ||
  die "apt-get source did not offer all of ${packages[*]}; run scripts/setup.sh --web"

# A prefix is named after everything that decides its contents, so a new package version,
# compiler, recipe or check gets a prefix of its own.
key=$( {
  printf '%s\n' "$dscs"
  printf '%s\n' "$emcc_version"
  sha256sum <"$script"
  sha256sum <"$here/web-deps-check.cpp"
} | sha256sum | cut -c1-16)

cache=${CUTBOARD_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cutboard/web-deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd -P)
prefix=$cache/$key
work=$cache/$key.work
done_mark=$prefix/.complete

# One build of a key at a time; a second run waits here and then finds the prefix complete.
exec 9>"$cache/$key.lock"
if ! flock -n 9; then
  say "waiting for another build of $prefix"
  flock 9
fi

if [ "$rebuild" -eq 1 ]; then
  rm -rf "$prefix"
fi
if [ -f "$done_mark" ]; then
  say "up to date: $prefix"
  echo "$prefix"
  exit 0
fi

# A prefix without its mark is what an interrupted build left: start it again from nothing.
rm -rf "$prefix" "$work"
mkdir -p "$prefix/include" "$prefix/lib" "$work/src" "$work/build" "$work/logs"
say "building in $work (logs in $work/logs), $jobs jobs"
start=$SECONDS

# Runs a command with its output in the library's log; on failure shows the log's end and
# stops, keeping the work directory for a look.
step() {
  local lib=$1
  shift
  if ! "$@" >>"$work/logs/$lib.log" 2>&1; then
    tail -n 40 "$work/logs/$lib.log" >&2
    die "$lib: '$*' failed; full log: $work/logs/$lib.log"
  fi
}

source_dir() {
  local dirs=("$work/src/$1"-*/)
  if [ ${#dirs[@]} -ne 1 ] || [ ! -d "${dirs[0]}" ]; then
    die "$1: no single unpacked source directory in $work/src"
  fi
  echo "${dirs[0]%/}"
}

# The same flags for every library: optimised, static, no threads, no position-independent code.
# Configure checks that run a test program (type sizes) run it under node; emcmake's own
# choice of node options is one that current node refuses.
cmake_common=(
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=$opt -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELEASE=$opt -DNDEBUG"
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  "-DCMAKE_INSTALL_PREFIX=$prefix"
)

(cd "$work/src" && step download apt-get source -q "${packages[@]}")
say "downloaded and unpacked ${packages[*]} in $((SECONDS - start)) s"

build_zlib() {
  local src
  src=$(source_dir zlib)
  (
    cd "$src"
    step zlib env CFLAGS="$opt" emconfigure ./configure --static --prefix="$prefix"
    step zlib emmake make -j"$jobs" libz.a
    step zlib emmake make install
  )
}

build_freetype() {
  local src b=$work/build/freetype
  src=$(source_dir freetype)
  step freetype emcmake cmake -S "$src" -B "$b" "${cmake_common[@]}" \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_REQUIRE_ZLIB=ON "-DZLIB_INCLUDE_DIR=$prefix/include" "-DZLIB_LIBRARY=$prefix/lib/libz.a"
  step freetype cmake --build "$b" -j"$jobs"
  step freetype cmake --install "$b"
}

# Only the three libraries the game links, with their headers, in single precision as
# Debian's own build. Bullet is the one C++ library: it is compiled with the exception
# handling the game is linked with.
build_bullet() {
  local src b=$work/build/bullet lib
  src=$(source_dir bullet)
  step bullet emcmake cmake -S "$src" -B "$b" "${cmake_common[@]}" \
    "-DCMAKE_CXX_FLAGS=-fwasm-exceptions" \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBULLET2_MULTITHREADING=OFF -DINSTALL_CMAKE_FILES=OFF \
    -DINSTALL_LIBS=ON
  step bullet cmake --build "$b" -j"$jobs" --target LinearMath BulletCollision BulletDynamics
  for lib in LinearMath BulletCollision BulletDynamics; do
    step bullet cmake --install "$b/src/$lib"
  done
  install -m 644 "$src/src/btBulletCollisionCommon.h" "$src/src/btBulletDynamicsCommon.h" \
    "$prefix/include/bullet/"
}

# Debian's source is SQLite's full tree: a native configure and make write the single-file
# amalgamation (its generators are C programs and tclsh scripts run on this machine), which
# is then compiled for WebAssembly.
build_sqlite3() {
  local src b=$work/build/sqlite3
  src=$(source_dir sqlite3)
  mkdir -p "$b"
  (
    cd "$b"
    step sqlite3 env -u CFLAGS -u CPPFLAGS -u LDFLAGS CC=cc "$src/configure" \
      --disable-tcl --disable-readline --disable-load-extension --disable-threadsafe
    step sqlite3 make -j"$jobs" sqlite3.c sqlite3.h
    step sqlite3 emcc "$opt" -DNDEBUG -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
      -c sqlite3.c -o sqlite3.o
    step sqlite3 emar rcs libsqlite3.a sqlite3.o
    install -m 644 libsqlite3.a "$prefix/lib/"
    install -m 644 sqlite3.h sqlite3ext.h "$prefix/include/"
  )
}

build_libogg() {
  local src b=$work/build/libogg
  src=$(source_dir libogg)
  step libogg emcmake cmake -S "$src" -B "$b" "${cmake_common[@]}" \
    -DINSTALL_DOCS=OFF -DINSTALL_PKG_CONFIG_MODULE=OFF -DINSTALL_CMAKE_PACKAGE_MODULE=OFF
  step libogg cmake --build "$b" -j"$jobs"
  step libogg cmake --install "$b"
}

# libvorbis and libvorbisfile; the encoder is left out.
build_libvorbis() {
  local src b=$work/build/libvorbis
  src=$(source_dir libvorbis)
  step libvorbis emcmake cmake -S "$src" -B "$b" "${cmake_common[@]}" \
    "-DOGG_INCLUDE_DIR=$prefix/include" "-DOGG_LIBRARY=$prefix/lib/libogg.a" \
    -DINSTALL_CMAKE_PACKAGE_MODULE=OFF
  step libvorbis cmake --build "$b" -j"$jobs" --target vorbis vorbisfile
  install -m 644 "$b/lib/libvorbis.a" "$b/lib/libvorbisfile.a" "$prefix/lib/"
  mkdir -p "$prefix/include/vorbis"
  install -m 644 "$src/include/vorbis/codec.h" "$src/include/vorbis/vorbisfile.h" \
    "$prefix/include/vorbis/"
}

for lib in zlib freetype bullet sqlite3 libogg libvorbis; do
  lib_start=$SECONDS
  "build_$lib"
  say "built $lib in $((SECONDS - lib_start)) s"
done

# Only headers and static libraries are kept: the package files and manual pages that some
# installs add name paths in this prefix and are not used.
rm -rf "$prefix/lib/pkgconfig" "$prefix/lib/cmake" "$prefix/share"
for lib in libBulletDynamics libBulletCollision libLinearMath libfreetype libz libsqlite3 \
  libvorbisfile libvorbis libogg; do
  [ -f "$prefix/lib/$lib.a" ] || die "$lib.a was not installed into $prefix/lib"
done

say "checking the libraries under node"
check=$work/check
mkdir -p "$check"
step check em++ -std=c++20 "$opt" -fwasm-exceptions -Wall -Wextra -Werror \
  -isystem "$prefix/include" -isystem "$prefix/include/bullet" -isystem "$prefix/include/freetype2" \
  "$here/web-deps-check.cpp" -o "$check/check.js" --embed-file "$font@/font.otf" -L"$prefix/lib" \
  -lBulletDynamics -lBulletCollision -lLinearMath -lfreetype -lsqlite3 -lvorbisfile -lvorbis \
  -logg -lz
if ! (cd "$check" && node --no-experimental-fetch check.js) >"$work/logs/check.log" 2>&1; then
  cat "$work/logs/check.log" >&2
  die "the check of the built libraries failed; the prefix is not marked complete"
fi

{
  echo "Built by scripts/web-deps.sh with $emcc_version from:"
  printf '%s\n' "$dscs"
} >"$prefix/SOURCES"
touch "$done_mark"
rm -rf "$work"
say "built in $((SECONDS - start)) s; $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
