#!/usr/bin/env bash
# Cross-builds the Windows dependencies that Debian does not package for MinGW: Brotli and libcurl
# (Schannel TLS, HTTP and HTTPS only) from Debian's own source packages, and GoogleTest from
# /usr/src/googletest. Installs into build/windows-deps/prefix; a finished prefix is reused.
# The source packages are fetched with a private apt state, so the system's apt lists stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$ROOT/build/windows-deps
PREFIX=$DEPS/prefix
DEPS_VERSION=v2  # raise when the set or the options change
STAMP=$PREFIX/.complete-$DEPS_VERSION
JOBS=${JOBS:-2}
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake

# A copy outside the work tree outlives fresh clones on the same machine (CI builds in one).
CACHE=${GLYPHERY_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/glyphery/windows-deps-$DEPS_VERSION}

if [[ -f $STAMP ]]; then
  echo "windows-deps: cached in $PREFIX"
  exit 0
fi
if [[ -f $CACHE/$(basename "$STAMP") ]]; then
  mkdir -p "$PREFIX" && cp -a "$CACHE/." "$PREFIX/"
  echo "windows-deps: restored from $CACHE"
  exit 0
fi
mkdir -p "$DEPS/src" "$PREFIX"

# --- Debian source packages through a private apt state -----------------------------------
APT=$DEPS/apt
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$APT/sources.list.d"
: > "$APT/status"
# The security archive's mirror here lists sources it does not serve (404), so the release and its
# updates suite are used; a point release's sources carry the security fixes published before it.
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] || continue
  awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types:[^\n]*deb/ && !/security/' "$f" |
    sed 's/^Types:.*/Types: deb-src/' > "$APT/sources.list.d/$(basename "$f")"
done
if [[ -f /etc/apt/sources.list ]]; then
  grep -E '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' > "$APT/sources.list" || true
else
  : > "$APT/sources.list"
fi
apt_private() {
  apt-get -q -o Dir::State="$APT" -o Dir::State::Lists="$APT/lists" -o Dir::State::status="$APT/status" \
    -o Dir::Cache="$APT/cache" -o Dir::Etc::SourceList="$APT/sources.list" \
    -o Dir::Etc::SourceParts="$APT/sources.list.d" -o APT::Sandbox::User=root "$@"
}
fetch_source() {  # name -> prints the unpacked folder
  local name=$1
  local dir
  dir=$(find "$DEPS/src" -maxdepth 1 -type d -name "$name-*" | head -n1)
  if [[ -z $dir ]]; then
    (cd "$DEPS/src" && apt_private source "$name" >&2)
    dir=$(find "$DEPS/src" -maxdepth 1 -type d -name "$name-*" | head -n1)
  fi
  [[ -n $dir ]] || { echo "windows-deps: no source for $name" >&2; exit 1; }
  echo "$dir"
}
if [[ ! -f $APT/.updated ]]; then
  rm -rf "$APT/lists"/*Sources* && mkdir -p "$APT/lists/partial"
  apt_private update >&2
  touch "$APT/.updated"
fi

# The libraries keep source file names (curl's __FILE__ in its messages): relative ones, so that
# no program linked with them carries the folder of whichever clone built the cache.
NO_BUILD_PATHS="-ffile-prefix-map=$DEPS=windows-deps"
cmake_cross() {  # source build-dir extra-args...
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$NO_BUILD_PATHS" -DCMAKE_CXX_FLAGS="$NO_BUILD_PATHS" "$@" >/dev/null
  nice -n 10 cmake --build "$build" -j"$JOBS" >/dev/null
  cmake --install "$build" >/dev/null
}

# --- Brotli --------------------------------------------------------------------------------
echo "windows-deps: brotli"
BROTLI_SRC=$(fetch_source brotli)
cmake_cross "$BROTLI_SRC" "$DEPS/build-brotli" -DBROTLI_DISABLE_TESTS=ON -DBROTLI_BUNDLED_MODE=OFF

# --- libcurl: Schannel, HTTP/HTTPS only, no CA bundle path (Windows' own store is used) ---------
echo "windows-deps: curl (a few minutes)"
CURL_SRC=$(fetch_source curl)
cmake_cross "$CURL_SRC" "$DEPS/build-curl" \
  -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
  -DHTTP_ONLY=ON -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_HSTS=ON \
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF \
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_UNIX_SOCKETS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
  -DENABLE_MANUAL=OFF -DCURL_STATICLIB=ON

# --- GoogleTest ----------------------------------------------------------------------------
echo "windows-deps: googletest"
cmake_cross /usr/src/googletest "$DEPS/build-googletest" -Dgtest_disable_pthreads=OFF

touch "$STAMP"
mkdir -p "$CACHE" && cp -a "$PREFIX/." "$CACHE/" || echo "windows-deps: could not keep a copy in $CACHE"
echo "windows-deps: ready in $PREFIX"
